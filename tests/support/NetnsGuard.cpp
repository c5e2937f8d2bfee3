// Linked into every test that opens sockets. Such a test broadcasts to 255.255.255.255 and
// talks to the simulator on the program's real ports, so it must only ever run inside a
// private network namespace that holds nothing but loopback (scripts/netns-run). Started any
// other way, for example by hand from the machine's own namespace, it stops before main().
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <unistd.h>

namespace {

bool OnlyLoopbackInterfaces()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool onlyLoopback = true;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name != nullptr && std::strcmp(entry->ifa_name, "lo") != 0) {
            onlyLoopback = false;
        }
    }
    freeifaddrs(list);
    return onlyLoopback;
}

const bool g_checked = [] {
    if (!OnlyLoopbackInterfaces()) {
        std::fputs("This test sends broadcasts and must run inside a private network namespace that "
                   "holds only loopback: run it through scripts/netns-run (ctest does).\n",
                   stderr);
        _exit(2);
    }
    return true;
}();

} // namespace
