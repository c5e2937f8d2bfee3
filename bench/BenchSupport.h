#pragma once

// Helpers the benchmark programs share.

#include "../tests/support/PrivateNetwork.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace bench {

// User and system CPU time of this process so far.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The resident memory of this process (VmRSS of /proc/self/status) in KiB; -1 when unread.
inline long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// printf into a string.
inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// Whether a figure reached its goal; NoGoal for figures that are only reported.
enum class Verdict
{
    NoGoal,
    Met,
    Missed
};

inline Verdict Against(bool goalMet)
{
    return goalMet ? Verdict::Met : Verdict::Missed;
}

// One row of the table scripts/bench.sh prints after every benchmark has run, written as the line
//   FIGURE <tab> name <tab> result <tab> goal <tab> met|missed|-
// on the standard output (an empty goal: the figure has none). Flushed at once, so that the
// figures measured before a crash still reach the table.
inline void Figure(const std::string& name, const std::string& result, const std::string& goal = {},
                   Verdict verdict = Verdict::NoGoal)
{
    // A tab or a line break inside a field would split the line differently.
    const auto clean = [](std::string text) {
        for (char& c : text) {
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        }
        return text;
    };
    const char* verdictText = verdict == Verdict::Met ? "met" : verdict == Verdict::Missed ? "missed" : "-";
    std::printf("FIGURE\t%s\t%s\t%s\t%s\n", clean(name).c_str(), clean(result).c_str(), clean(goal).c_str(),
                verdictText);
    std::fflush(stdout);
}

} // namespace bench
