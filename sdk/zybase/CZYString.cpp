/*
 * Both constructors copy the text; a null pointer gives an empty string.
 */
#include "CZYString.h"

CZYString::CZYString(std::string_view text) : m_text(text) {}

CZYString::CZYString(const char* text, std::size_t length)
    : m_text(text ? std::string(text, length) : std::string())
{}
