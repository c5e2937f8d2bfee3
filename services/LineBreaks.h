#pragma once

#include <QString>

// Texts that a word-wrapped label may show on two lines. Qt breaks a line wherever the Unicode
// line-breaking rules allow it, which includes after the slash of "Kb/s" and inside a bracketed
// unit; a caption should rather break between its words. Word joiners (U+2060) remove those
// break opportunities; they are drawn as nothing and keep Arabic and Persian letters joined.
class LineBreaks final
{
public:
    static constexpr char16_t kWordJoiner = 0x2060;

    // text with every (...) and [...] group and every slash-joined unit ("Kb/s", "H.264+/H.265+")
    // held together, so that it breaks only at its blanks or before a group. Joiners go only
    // where a line could break: at blanks, slashes and hyphens, and between Chinese or Japanese
    // characters.
    static QString KeepGroupsWhole(const QString& text);

    // The brackets of a group: round and square, in their narrow and full-width forms.
    static bool OpensGroup(QChar c);
    static bool ClosesGroup(QChar c);
};
