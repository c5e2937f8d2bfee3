#pragma once

#include <QString>

// Texts in which a right-to-left language meets left-to-right values. Numbers, versions,
// addresses and times keep their own order inside right-to-left text only when they are set
// apart as isolates (U+2068 FIRST STRONG ISOLATE ... U+2069 POP DIRECTIONAL ISOLATE): without
// them "2026-12-12 18:00:00" reads "18:00:00 2026-12-12" and "4000 GB" reads "GB 4000". Qt's text
// layout honours isolates and draws the marks as nothing. In a left-to-right language every
// function returns its texts unchanged, so nothing there changes.
class BidiText final
{
public:
    static constexpr char16_t kFirstStrongIsolate = 0x2068;
    static constexpr char16_t kPopDirectionalIsolate = 0x2069;
    static constexpr char16_t kLeftToRightIsolate = 0x2066;
    static constexpr char16_t kRightToLeftIsolate = 0x2067;

    // Whether text holds a letter of a right-to-left script (Hebrew, Arabic, Persian, ...).
    static bool HasRightToLeftLetters(const QString& text);
    // text between the two isolate marks, whatever the language; an empty text stays empty.
    static QString Isolated(const QString& text);
    // A value to be placed inside a translated text: isolated when the loaded language is right
    // to left, else unchanged.
    static QString Value(const QString& value);
    // A text with right-to-left letters, with every left-to-right run in it (a Latin word or
    // phrase, a number, "H.264+/H.265+", "I (100ms)") isolated, so that the run's own signs stay
    // where the run puts them: a right-to-left paragraph would move the last "+" of
    // "H.264+/H.265+" to the run's other end. A run starts at a left-to-right letter or a digit,
    // reaches to the next right-to-left letter and ends with its last letter, digit, "+", "%"-like
    // sign or closing bracket of its own; blanks and punctuation after it stay outside. Parts
    // already isolated are kept as they are; whatever the language, nothing else changes.
    static QString IsolateLeftToRightRuns(const QString& text);
    // Two parts read as one text, in this order: first, separator, second. When the loaded
    // language is right to left, a part without right-to-left letters (a value, an untranslated
    // key) is isolated, so that it keeps its own order and the parts read from the right; when
    // neither part has right-to-left letters, the whole is a right-to-left isolate, so that its
    // parts still read from the right.
    static QString Join(const QString& first, const QString& separator, const QString& second);
};
