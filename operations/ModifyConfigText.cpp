#include "ModifyConfigText.h"

#include <cstdlib>
#include <string>

namespace {

// A leading signed decimal number as the C library reads it; 0 without digits.
int LeadingNumber(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

QString ModifyConfigText::LimitName(const QString& name)
{
    QString text = name;
    while (text.toUtf8().size() > kMaxNameBytes) {
        text.chop(1);
        // A surrogate pair is one character: never leave half of it behind.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

ModifyConfigText::Size ModifyConfigText::ParseResolution(const QString& text)
{
    const qsizetype bracket = text.indexOf(QLatin1Char('('));
    const std::string cut = (bracket < 0 ? text : text.left(bracket)).toUtf8().toStdString();
    const std::size_t star = cut.find('*');
    if (star == std::string::npos)
        return {LeadingNumber(cut), LeadingNumber(cut)};
    return {LeadingNumber(cut.substr(0, star)), LeadingNumber(cut.substr(star + 1))};
}
