#pragma once

#include <QString>
#include <cstdint>
#include <string>

class QLineEdit;

// An edit that stands for an IP-address control: it takes digits and dots only, and its text is
// read as a dotted IPv4 address. Values are in host order (first octet in the top byte); a blank
// field is the empty address.
class IpAddressField final
{
public:
    // Lets the user type digits and dots only; what is typed stays as typed, so that text that is
    // no address (five groups, a group of four digits) is refused by Read, never shortened into
    // one.
    static void Install(QLineEdit* edit);
    // A blank field reads as 0; false for text that is not a whole dotted IPv4 address.
    static bool Read(const QString& text, std::uint32_t& value);
    static QString Dotted(std::uint32_t value);
    // The UTF-8 text to store for a field that Read accepted: its address in plain dotted form
    // (no leading zeros), or empty for a blank field.
    static std::string StoredText(const QString& text);
};
