#pragma once

#include <string>

// printf-style debug output. It goes to standard error only when the environment variable
// KESTREL_ZY_DEBUG is set, so that the once-a-second polls stay quiet in normal use.
void ZYPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text that ZYPrintf would print.
std::string ZYFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
