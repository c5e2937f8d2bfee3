// Search benchmark: a fleet of simulated devices on loopback, one multi-interface search with
// a 3000 ms window per round. Reports how many devices were found and how long after the
// window the call returned.
//
//   search_bench [devices=1024] [rounds=5] [timeout-ms=3000]
//
// It only runs inside a private network namespace and re-enters one through scripts/netns-run.

#include "BenchSupport.h"
#include "FleetFile.h"
#include "Scoutlink.h"
#include "Simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "search_bench");
    const int devices = argc > 1 ? std::atoi(argv[1]) : 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int timeoutMs = argc > 3 ? std::atoi(argv[3]) : 3000;
    if (devices <= 0 || rounds <= 0 || timeoutMs < 0) {
        std::fprintf(stderr, "usage: search_bench [devices] [rounds] [timeout-ms]\n");
        return 2;
    }

    kestrel::devsim::Simulator simulator(
        kestrel::devsim::FleetFile::generate(static_cast<std::size_t>(devices)));
    std::string error;
    if (!simulator.start(error)) {
        std::fprintf(stderr, "search_bench: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> buffer(SDK_SEARCH_BUFFER_SIZE);
    std::vector<double> overshoots;
    int worstFound = devices;
    std::printf("fleet: %d devices, window: %d ms, rounds: %d\n", devices, timeoutMs, rounds);
    for (int r = 0; r < rounds; ++r) {
        std::fill(buffer.begin(), buffer.end(), 0);
        int count = 0;
        const auto start = std::chrono::steady_clock::now();
        const int result =
            SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), SDK_SEARCH_BUFFER_SIZE, &count, 2, timeoutMs);
        const double elapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double overshoot = elapsedMs - timeoutMs;
        overshoots.push_back(overshoot);
        worstFound = std::min(worstFound, count);
        std::printf("round %d: result %d, found %d of %d, returned %.2f ms after the window\n", r + 1, result,
                    count, devices, overshoot);
    }
    std::sort(overshoots.begin(), overshoots.end());
    const int expected = std::min(devices, SDK_MAX_SEARCH_ENTRIES);
    std::printf("summary: fewest found %d of %d; after the window min %.2f ms, median %.2f ms, max %.2f ms\n",
                worstFound, expected, overshoots.front(), overshoots[overshoots.size() / 2],
                overshoots.back());
    bench::Figure(bench::Format("devices found by one search (fewest of %d rounds)", rounds),
                  bench::Format("%d of %d", worstFound, devices),
                  bench::Format("%d of %d", expected, devices), bench::Against(worstFound == expected));
    bench::Figure(
        bench::Format("call returns after its %d ms window", timeoutMs),
        bench::Format("median %.1f ms, max %.1f ms", overshoots[overshoots.size() / 2], overshoots.back()));
    simulator.stop();
    // A search that misses devices is a failure of the search, not only a slow figure.
    return worstFound == expected ? 0 : 1;
}
