#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// A program that opens sockets by hand (a benchmark, a screenshot run) works only inside a
// private network namespace: outside one, this starts the program again through
// scripts/netns-run and does not return; it ends the process when that cannot be done. Inside
// one, it returns at once.
inline void EnterPrivateNetwork(int argc, char** argv, const char* program)
{
    if (const char* inside = std::getenv("KESTREL_IN_NETNS"); inside && std::strcmp(inside, "1") == 0)
        return;
    const std::string runner = std::string(KESTREL_SOURCE_DIR) + "/scripts/netns-run";
    std::vector<char*> args{const_cast<char*>(runner.c_str())};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(runner.c_str(), args.data());
    const std::string message = std::string(program) + ": cannot enter a network namespace";
    std::perror(message.c_str());
    std::exit(1);
}
