// A program of the search library's users, built with libscoutlink.a and libkestrel_wire.a alone
// (and the threads library): that it links shows that the device libraries stand alone. Started
// beside a simulated fleet in a private network namespace (scripts/devsim-netns), it searches once
// and succeeds when it found every device.
//
//   scoutlink_standalone_search EXPECTED [window-ms=3000]

#include "Scoutlink.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    const int expected = argc > 1 ? std::atoi(argv[1]) : 0;
    const int windowMs = argc > 2 ? std::atoi(argv[2]) : 3000;
    if (expected <= 0 || expected > SDK_MAX_SEARCH_ENTRIES || windowMs <= 0) {
        std::fprintf(stderr, "usage: scoutlink_standalone_search EXPECTED [window-ms]\n");
        return 2;
    }
    SDK_Init(0, nullptr);
    std::vector<unsigned char> buffer(SDK_SEARCH_BUFFER_SIZE);
    int count = 0;
    const int result =
        SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), SDK_SEARCH_BUFFER_SIZE, &count, 2, windowMs);
    std::printf("search result %d: found %d of %d devices\n", result, count, expected);
    return count == expected ? 0 : 1;
}
