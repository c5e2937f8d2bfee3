#include "LineBreaks.h"

bool LineBreaks::OpensGroup(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QChar(0xFF08) || c == QChar(0xFF3B);
}

bool LineBreaks::ClosesGroup(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QChar(0xFF09) || c == QChar(0xFF3D);
}

namespace {

// Chinese and Japanese characters, between any two of which a line may break.
bool BreaksBetweenCharacters(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return (c.unicode() >= 0x3000 && c.unicode() <= 0x30FF) ||
               (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
    }
}

// Whether a line could break before text[at] inside a group. Only these places get a joiner: a
// joiner elsewhere would hand the line breaker of a script without blanks (Thai), which does not
// know it, a place to break. No line breaks after an opening or before a closing bracket.
bool BreakableInsideGroup(const QString& text, qsizetype at)
{
    const QChar before = text.at(at - 1);
    const QChar after = text.at(at);
    if (LineBreaks::OpensGroup(before) || LineBreaks::ClosesGroup(after))
        return false;
    return before.isSpace() || after.isSpace() || before == QLatin1Char('/') || before == QLatin1Char('-') ||
           after == QLatin1Char('/') || BreaksBetweenCharacters(before) || BreaksBetweenCharacters(after);
}

// A slash with no blank on either side joins the parts of a unit ("Kb/s").
bool BreakableAtSlash(const QString& text, qsizetype at)
{
    const QChar before = text.at(at - 1);
    const QChar after = text.at(at);
    const bool slashBefore = before == QLatin1Char('/') && at >= 2 && !text.at(at - 2).isSpace();
    const bool slashAfter = after == QLatin1Char('/') && at + 1 < text.size() && !text.at(at + 1).isSpace();
    return (slashBefore && !after.isSpace()) || (slashAfter && !before.isSpace());
}

} // namespace

QString LineBreaks::KeepGroupsWhole(const QString& text)
{
    QString kept;
    kept.reserve(text.size() * 2);
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A mark and the second half of a surrogate pair stay with the character before them.
        const bool attached = c.isLowSurrogate() || c.isMark();
        if (i > 0 && !attached &&
            (depth > 0 ? BreakableInsideGroup(text, i) : BreakableAtSlash(text, i)))
            kept += QChar(kWordJoiner);
        kept += c;
        if (OpensGroup(c))
            ++depth;
        else if (ClosesGroup(c) && depth > 0)
            --depth;
    }
    return kept;
}
