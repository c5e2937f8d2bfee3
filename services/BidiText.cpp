#include "BidiText.h"

#include "Language.h"
#include "LineBreaks.h"

#include <algorithm>

bool BidiText::HasRightToLeftLetters(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text.at(i).unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const QChar::Direction direction = QChar::direction(codePoint);
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return true;
    }
    return false;
}

QString BidiText::Isolated(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(kFirstStrongIsolate) + text + QChar(kPopDirectionalIsolate);
}

QString BidiText::Value(const QString& value)
{
    return CLanguage::IsRightToLeft() ? Isolated(value) : value;
}

QString BidiText::Join(const QString& first, const QString& separator, const QString& second)
{
    if (!CLanguage::IsRightToLeft())
        return first + separator + second;
    const auto part = [](const QString& text) { return HasRightToLeftLetters(text) ? text : Isolated(text); };
    const QString joined = part(first) + separator + part(second);
    if (HasRightToLeftLetters(first) || HasRightToLeftLetters(second))
        return joined;
    // Without a right-to-left letter the whole would read left to right ("127.1.0.21  70%" with
    // the address at the left), the other way round from the same parts beside a translated word.
    return QChar(kRightToLeftIsolate) + joined + QChar(kPopDirectionalIsolate);
}

namespace {

bool OpensIsolate(QChar c)
{
    return c == QChar(BidiText::kFirstStrongIsolate) || c == QChar(BidiText::kLeftToRightIsolate) ||
           c == QChar(BidiText::kRightToLeftIsolate);
}

bool StartsLeftToRightRun(QChar c)
{
    return c.direction() == QChar::DirL || c.direction() == QChar::DirEN;
}

// Characters that end a left-to-right run: right-to-left letters, paragraph and segment
// separators, and the isolate marks themselves.
bool EndsLeftToRightRun(QChar c)
{
    const QChar::Direction direction = c.direction();
    return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirB ||
           direction == QChar::DirS || OpensIsolate(c) || c == QChar(BidiText::kPopDirectionalIsolate);
}

// What a run keeps as its last character: letters, digits, their marks, "+" and the signs that
// follow a number ("%", "#").
bool BelongsToRunEnd(QChar c)
{
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirAN:
    case QChar::DirET:
    case QChar::DirNSM:
        return true;
    default:
        return c == QLatin1Char('+');
    }
}

// The end (exclusive) of the left-to-right run that starts at from.
qsizetype RunEnd(const QString& text, qsizetype from)
{
    qsizetype end = from + 1;
    int openBrackets = 0;
    for (qsizetype i = from; i < text.size() && !EndsLeftToRightRun(text.at(i)); ++i) {
        const QChar c = text.at(i);
        if (LineBreaks::OpensGroup(c)) {
            ++openBrackets;
        } else if (LineBreaks::ClosesGroup(c) && openBrackets > 0) {
            // A bracket closed inside the run belongs to it.
            --openBrackets;
            end = i + 1;
        } else if (BelongsToRunEnd(c)) {
            end = i + 1;
        }
    }
    return end;
}

} // namespace

QString BidiText::IsolateLeftToRightRuns(const QString& text)
{
    QString isolated;
    isolated.reserve(text.size() + 8);
    int isolateDepth = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (OpensIsolate(c)) {
            ++isolateDepth;
        } else if (c == QChar(kPopDirectionalIsolate)) {
            isolateDepth = std::max(0, isolateDepth - 1);
        } else if (isolateDepth == 0 && StartsLeftToRightRun(c)) {
            const qsizetype end = RunEnd(text, i);
            isolated += Isolated(text.mid(i, end - i));
            i = end;
            continue;
        }
        isolated += c;
        ++i;
    }
    return isolated;
}
