#pragma once

// A simulated fleet in a child process, so that its own sockets stay out of the benchmark's
// descriptor counts.

#include "FleetFile.h"
#include "Simulator.h"

#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace bench {

// Plays the devices in a forked child until the parent closes keepAlive, the write end of a pipe
// the child reads; the child's pid once every device answers, 0 when it did not start. Call it
// before the benchmark starts any thread.
inline pid_t StartFleetProcess(std::vector<kestrel::devsim::DeviceState> devices, int& keepAlive)
{
    int ready[2];
    int alive[2];
    if (devices.empty() || ::pipe(ready) != 0 || ::pipe(alive) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(alive[1]);
        kestrel::devsim::Simulator simulator(std::move(devices));
        std::string error;
        if (!simulator.start(error))
            _exit(1);
        const char one = 1;
        if (::write(ready[1], &one, 1) != 1)
            _exit(1);
        char byte;
        while (::read(alive[0], &byte, 1) > 0) {
        }
        simulator.stop();
        _exit(0);
    }
    ::close(ready[1]);
    ::close(alive[0]);
    char byte = 0;
    const bool started = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    keepAlive = alive[1];
    return started ? child : 0;
}

} // namespace bench
