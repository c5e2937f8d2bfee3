#include "ZYPrintf.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::string FormatList(const char* format, va_list args)
{
    if (!format)
        return {};
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(needed));
}

} // namespace

std::string ZYFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatList(format, args);
    va_end(args);
    return text;
}

void ZYPrintf(const char* format, ...)
{
    if (!std::getenv("KESTREL_ZY_DEBUG"))
        return;
    va_list args;
    va_start(args, format);
    std::string text = FormatList(format, args);
    va_end(args);
    text.push_back('\n');
    std::fputs(text.c_str(), stderr);
}
