#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions between the windows' UTF-16 texts, UTF-8 and the "ANSI code page".
// On this platform the ANSI code page is UTF-8; the pair AnsiToUtf16 / Utf16ToAnsi is the one
// place that says so, and every caller that means "ANSI" goes through it.
namespace platform {

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16, lenient: every byte sequence that does not decode becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// The number of UTF-16 code units Utf8ToUtf16 makes of text, counted without making them.
std::size_t Utf16Length(std::string_view text);

// UTF-8 to UTF-16, strict: false (out untouched) when the text is not valid UTF-8.
bool Utf8ToUtf16Strict(std::string_view text, std::u16string& out);

bool IsValidUtf8(std::string_view text);

// The ANSI code page (UTF-8 here).
std::string Utf16ToAnsi(std::u16string_view text);
std::u16string AnsiToUtf16(std::string_view text);

} // namespace platform
