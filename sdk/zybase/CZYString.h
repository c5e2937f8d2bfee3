#pragma once

#include "CZYObject.h"

#include <cstddef>
#include <string>
#include <string_view>

// A byte string (UTF-8 by convention) as the configuration objects take it.
class CZYString final : public CZYObject
{
public:
    CZYString() = default;
    explicit CZYString(std::string_view text);
    CZYString(const char* text, std::size_t length);

    // A copy of this string; the configuration setters take their text this way.
    CZYString Clone() const { return *this; }

    const char* c_str() const { return m_text.c_str(); }
    std::size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    const std::string& str() const { return m_text; }
    void assign(std::string_view text) { m_text.assign(text); }

    bool operator==(const CZYString& other) const { return m_text == other.m_text; }

private:
    std::string m_text;
};
