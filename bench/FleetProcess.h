#pragma once

// A simulated fleet in a child process, so that its own sockets stay out of the benchmark's
// descriptor counts.

#include "FleetFile.h"
#include "Simulator.h"

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace bench {

// The address of camera index (from 0) of a benchmark's camera fleet in 127.net.0.0/16.
inline std::string CameraIp(int net, int index)
{
    return "127." + std::to_string(net) + "." + std::to_string(index / 250) + "." +
           std::to_string(index % 250 + 1);
}

// count cameras at CameraIp(net, 0...), as a fleet file describes them: model IPC-B with both
// compressions and every stream, the user admin with the password zeduv, installations of
// upgradeMs. Each MAC holds net's digits, so that two fleets never share one.
inline std::vector<kestrel::devsim::DeviceState> CameraFleet(int count, int net, int upgradeMs)
{
    std::string fleet;
    for (int i = 0; i < count; ++i) {
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:4B:%02d:00:%02X:%02X", net % 100, i / 256, i % 256);
        fleet += "[device]\nclass = camera\nmac = " + std::string(mac) + "\nip = " + CameraIp(net, i) +
                 "\nmodel = IPC-B\nuser = admin zeduv 0\ncodecs = h265 h264\nstreams = sub third alarm\n"
                 "upgrade_ms = " +
                 std::to_string(upgradeMs) + "\n";
    }
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    kestrel::devsim::FleetFile::parse(fleet, devices, error);
    return devices;
}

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
