#pragma once

#include <cstdint>
#include <initializer_list>
#include <string.h>
#include <string>
#include <vector>

// Passwords that a job copies are overwritten before their memory goes back. explicit_bzero is
// used because the optimiser may drop plain stores into memory that is about to be freed.

inline void WipeText(std::string& text)
{
    // The whole capacity: a text that was shortened still holds older bytes beyond its size.
    text.resize(text.capacity());
    explicit_bzero(text.data(), text.size());
    text.clear();
}

inline void WipeBytes(std::vector<std::uint8_t>& bytes)
{
    explicit_bzero(bytes.data(), bytes.size());
}

// Wipes the texts it names when its scope ends, on every way out.
class WipeOnExit final
{
public:
    WipeOnExit(std::initializer_list<std::string*> texts) : m_texts(texts) {}
    ~WipeOnExit()
    {
        for (std::string* text : m_texts)
            WipeText(*text);
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::vector<std::string*> m_texts;
};
