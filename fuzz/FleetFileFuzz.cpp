// Feeds arbitrary bytes to the simulator as a fleet file. A refused file names its line and
// leaves the caller's devices alone; an accepted one holds only devices with a valid MAC and IP,
// and the file the simulator writes for them (--write-fleet) reads back to the same devices.
#include "DeviceState.h"
#include "FleetFile.h"
#include "wire/StreamIo.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;

bool macShape(const std::string& mac)
{
    if (mac.size() != 17)
        return false;
    for (std::size_t i = 0; i < 17; ++i) {
        const unsigned char c = static_cast<unsigned char>(mac[i]);
        if (i % 3 == 2 ? c != ':' : !std::isxdigit(c))
            return false;
    }
    return true;
}

bool port(int value, bool zeroAllowed)
{
    return (value > 0 || (zeroAllowed && value == 0)) && value <= 65535;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<DeviceState> devices(1);
    devices[0].mac = "sentinel";
    std::string error;
    if (!FleetFile::parse(text, devices, error)) {
        if (error.rfind("line ", 0) != 0 || devices.size() != 1 || devices[0].mac != "sentinel")
            std::abort();
        return 0;
    }
    for (const auto& d : devices) {
        if (!macShape(d.mac) || !kestrel::wire::parseIpv4(d.ip) || !kestrel::wire::parseIpv4(d.netmask) ||
            !port(d.tcpPort, false) || !port(d.httpPort, false) || !port(d.onvifPort, true) ||
            !port(d.rtspPort, false) || (d.dhcp != 1 && d.dhcp != 2))
            std::abort();
    }

    const std::string written = FleetFile::format(devices);
    std::vector<DeviceState> again;
    if (!FleetFile::parse(written, again, error) || again.size() != devices.size() ||
        FleetFile::format(again) != written)
        std::abort();
    return 0;
}
