#include "BidiText.h"

#include "Language.h"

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
    return part(first) + separator + part(second);
}
