/*
 * Converts between UTF-16, UTF-8 and the ANSI code page, which is UTF-8 here. One UTF-8 decoder
 * serves the lenient and strict converters, the validity check and the length count, so they agree
 * on where a sequence ends. In the lenient path each ill-formed subpart becomes exactly one
 * U+FFFD. Both encoders take a whole code point.
 */
#include "CodePage.h"

#include <cstdint>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks one to four bytes by range. For example, U+20AC is below 0x10000 and gives E2 82 AC.
// Callers pass no surrogate values: Utf16ToUtf8 replaces unpaired ones first.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Above the basic plane, cp-0x10000 is split into a high and a low ten bits. For example, U+1F600
// leaves 0xF600, giving D83D DE00.
void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one character at text[pos]. On success returns the code point and advances pos
// past it; on an ill-formed sequence returns -1 and advances pos past its maximal subpart,
// so that each such subpart becomes one replacement character.
std::int32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    // The range the next continuation byte must lie in. Some leads narrow it for the second byte
    // only, and it is reset for the rest.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t cp = 0;
    // C0 and C1 could only start overlong forms, and F5..FF or a stray continuation byte start
    // nothing, so all of these fall to the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) {
            low = 0xA0; // no overlong forms
        } else if (lead == 0xED) {
            high = 0x9F; // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F; // nothing above U+10FFFF
        }
    } else {
        ++pos;
        return -1;
    }
    // pos passes each byte only once it is accepted, so a failure leaves pos on the offending
    // byte. For example, E2 41 stops before 41, which is then read as a character of its own.
    ++pos;
    for (int i = 1; i < length; ++i) {
        if (pos >= text.size()) {
            return -1;
        }
        const std::uint8_t b = byte(pos);
        if (b < low || b > high) {
            return -1;
        }
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
    }
    return static_cast<std::int32_t>(cp);
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate followed by a low one is one code point. For example, D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const char32_t cp =
                0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // There are never more units than bytes: four bytes give two units, and every other sequence
    // or ill-formed subpart gives one.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::int32_t cp = DecodeUtf8(text, pos);
        AppendUtf16(out, cp < 0 ? kReplacement : static_cast<char32_t>(cp));
    }
    return out;
}

std::size_t Utf16Length(std::string_view text)
{
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII, most of any profile file, needs no decoding.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            ++units;
            continue;
        }
        // A character beyond the basic plane takes a surrogate pair; an ill-formed sequence
        // one replacement character, as Utf8ToUtf16 writes them.
        units += DecodeUtf8(text, pos) >= 0x10000 ? 2u : 1u;
    }
    return units;
}

bool Utf8ToUtf16Strict(std::string_view text, std::u16string& out)
{
    std::u16string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::int32_t cp = DecodeUtf8(text, pos);
        if (cp < 0) {
            return false;
        }
        AppendUtf16(result, static_cast<char32_t>(cp));
    }
    // out is assigned only here, so a failure leaves the caller's string as it was.
    out = std::move(result);
    return true;
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (DecodeUtf8(text, pos) < 0) {
            return false;
        }
    }
    return true;
}

std::string Utf16ToAnsi(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

std::u16string AnsiToUtf16(std::string_view text)
{
    return Utf8ToUtf16(text);
}

} // namespace platform
