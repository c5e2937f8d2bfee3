// devsim: plays a fleet of simulated cameras and recorders on loopback addresses.
// Run it inside a private network namespace (scripts/devsim-netns).

#include "FleetFile.h"
#include "Simulator.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::Simulator;

namespace {

// Printed for `--help` (exit 0), for an unknown or incomplete option and for an empty fleet (both
// exit 2).
void usage()
{
    std::fprintf(stderr,
                 "usage: devsim [--fleet FILE] [--generate N] [--first-ip ADDRESS] [--write-fleet FILE]\n"
                 "              [--ready-file PATH] [--quiet]\n"
                 "  --fleet FILE        devices described in FILE (see devsim/FLEET.md)\n"
                 "  --generate N        N more devices from --first-ip (default 127.1.0.1) up\n"
                 "  --write-fleet FILE  write the fleet file of these devices to FILE (owner only) and end\n"
                 "  --ready-file PATH   create PATH once every device answers\n"
                 "  --quiet             no event lines\n");
}

bool parseCount(const char* text, std::size_t& out)
{
    // Accepts only a whole decimal string from 1 to 1000000: "12x" stops `end` at 'x' and is
    // refused, and "" or "0" gives v == 0 and is refused.
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!end || *end != '\0' || v == 0 || v > 1000000)
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<DeviceState> devices;
    std::size_t generate = 0;
    std::string firstIp = "127.1.0.1";
    std::string readyFile;
    std::string writeFleet;
    bool quiet = false;
    // An option that needs a value but is the last argument fails its `hasValue` test and ends in
    // usage. Repeated `--fleet` files add up in order, while a repeated `--generate` or
    // `--first-ip` keeps the last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--fleet" && hasValue) {
            std::string error;
            std::vector<DeviceState> loaded;
            if (!FleetFile::load(argv[++i], loaded, error)) {
                std::fprintf(stderr, "devsim: %s: %s\n", argv[i], error.c_str());
                return 2;
            }
            devices.insert(devices.end(), loaded.begin(), loaded.end());
        } else if (arg == "--generate" && hasValue) {
            if (!parseCount(argv[++i], generate)) {
                std::fprintf(stderr, "devsim: --generate needs a count from 1 to 1000000\n");
                return 2;
            }
        } else if (arg == "--first-ip" && hasValue) {
            firstIp = argv[++i];
        } else if (arg == "--ready-file" && hasValue) {
            readyFile = argv[++i];
        } else if (arg == "--write-fleet" && hasValue) {
            writeFleet = argv[++i];
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            usage();
            return arg == "--help" ? 0 : 2;
        }
    }
    // Generated devices come after every fleet-file device, counting up from `firstIp`.
    if (generate > 0) {
        const auto more = FleetFile::generate(generate, firstIp);
        devices.insert(devices.end(), more.begin(), more.end());
    }
    if (devices.empty()) {
        usage();
        return 2;
    }
    // Writing the fleet ends the run before any simulator is built or started.
    if (!writeFleet.empty()) {
        if (!FleetFile::write(writeFleet, devices)) {
            std::fprintf(stderr, "devsim: cannot write %s\n", writeFleet.c_str());
            return 1;
        }
        return 0;
    }

    // Signals are taken by sigwait below; every thread started later inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Counted from the device list before it is handed to the simulator, so the ready line can
    // report it.
    const auto garbageOnly = static_cast<std::size_t>(
        std::count_if(devices.begin(), devices.end(), [](const DeviceState& d) { return d.faults.garbage; }));
    Simulator simulator(devices);
    // The logger locks this mutex around each line, so that lines from different callers never
    // interleave with one another.
    std::mutex outputMutex;
    if (!quiet) {
        simulator.setLogger([&outputMutex](const std::string& line) {
            std::lock_guard lock(outputMutex);
            std::printf("devsim: %s\n", line.c_str());
            std::fflush(stdout);
        });
    }
    std::string error;
    // On failure nothing reports the devices as ready and no ready file is made, so a script
    // waiting for that file keeps waiting.
    if (!simulator.start(error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    // A device that answers only with garbage is never listed by the program: say so, so that
    // the count the program shows is not taken for a fault.
    if (garbageOnly > 0)
        std::printf("devsim: %zu devices ready (%zu of them answer only with garbage, by design, and are not listed)\n",
                    simulator.deviceCount(), garbageOnly);
    else
        std::printf("devsim: %zu devices ready\n", simulator.deviceCount());
    std::fflush(stdout);
    // Created only after `start` succeeded. It holds the device count followed by a newline.
    if (!readyFile.empty()) {
        std::ofstream ready(readyFile);
        ready << simulator.deviceCount() << "\n";
    }
    int received = 0;
    // Waits for SIGINT or SIGTERM, which stay blocked from the mask set above. Which of the two
    // arrived makes no difference.
    sigwait(&signals, &received);
    // The simulator is stopped before the final line is printed and before `main` returns.
    simulator.stop();
    std::printf("devsim: stopped\n");
    return 0;
}
