#include "NetworkAddressRule.h"

#include <QStringList>

bool NetworkAddressRule::IsValidNetmask(std::uint32_t mask)
{
    if (mask == 0)
        return true;
    const std::uint32_t lowest = mask & (~mask + 1u);
    // Setting every bit from the lowest set one up must leave the mask as it is.
    const std::uint32_t filled = ~(lowest - 1u);
    return mask == filled;
}

bool NetworkAddressRule::Accepts(std::uint32_t address, std::uint32_t mask, std::uint32_t gateway)
{
    if (address == 0 || mask == 0 || gateway == 0)
        return false;
    if ((address & 0xFFu) == 0xFFu)
        return false;
    if (!IsValidNetmask(mask))
        return false;
    return (address & mask) == (gateway & mask);
}

bool NetworkAddressRule::ReadField(const QString& text, std::uint32_t& value)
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

QString NetworkAddressRule::Dotted(std::uint32_t value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFFu)
        .arg((value >> 8) & 0xFFu)
        .arg(value & 0xFFu);
}

std::string NetworkAddressRule::FieldText(const QString& text)
{
    std::uint32_t value = 0;
    if (text.trimmed().isEmpty() || !ReadField(text, value))
        return {};
    return Dotted(value).toStdString();
}
