#include "IpAddressField.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

void IpAddressField::Install(QLineEdit* edit)
{
    // What an address control lets through while the user types: digits and dots, in any number
    // and order. Read decides what is whole. A key that would make a fifth group or a fourth digit
    // must still show as typed: refused, the next digit would join another group and turn
    // 1.2.3.4.5 into 1.2.3.45 or 1.2.3.2555 into 1.2.3.255, an address nobody typed.
    static const QRegularExpression digitsAndDots(QStringLiteral("[0-9.]*"));
    edit->setValidator(new QRegularExpressionValidator(digitsAndDots, edit));
}

bool IpAddressField::Read(const QString& text, std::uint32_t& value)
{
    const QString trimmed = text.trimmed();
    value = 0;
    if (trimmed.isEmpty())
        return true;
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    std::uint32_t result = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        const int octet = part.toInt();
        if (octet > 255)
            return false;
        result = (result << 8) | static_cast<std::uint32_t>(octet);
    }
    // Octets are decimal, also with leading zeros.
    value = result;
    return true;
}

QString IpAddressField::Dotted(std::uint32_t value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFFu)
        .arg((value >> 8) & 0xFFu)
        .arg(value & 0xFFu);
}

std::string IpAddressField::StoredText(const QString& text)
{
    std::uint32_t value = 0;
    if (text.trimmed().isEmpty() || !Read(text, value))
        return {};
    return Dotted(value).toStdString();
}
