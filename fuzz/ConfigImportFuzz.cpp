// Feeds arbitrary bytes to a simulated device as the body of a configuration import, both
// straight to the file reader and as an import request of a session. A refused file leaves the
// device exactly as it was; an accepted one leaves valid ports and blocks of the right sizes,
// never touches the users, and the device's own export of the result imports to the same device.
// A camera and a recorder never both accept one file.
#include "ConfigHandler.h"
#include "DeviceState.h"
#include "FleetFile.h"
#include "MessageHandler.h"
#include "SimulatedDevice.h"
#include "Simulator.h"
#include "wire/Message.h"
#include "wire/MessageTypes.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kestrel::devsim::ConfigHandler;
using kestrel::devsim::DeviceClass;
using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::SessionContext;
using kestrel::devsim::Simulator;
namespace ss = kestrel::wire::session;

DeviceState device(DeviceClass deviceClass)
{
    DeviceState d;
    d.deviceClass = deviceClass;
    d.mac = deviceClass == DeviceClass::Camera ? "02:4B:53:00:00:01" : "02:4B:53:00:00:02";
    d.ip = deviceClass == DeviceClass::Camera ? "127.1.0.1" : "127.1.0.2";
    d.type = deviceClass == DeviceClass::Camera ? "IPC" : "NVR";
    d.model = deviceClass == DeviceClass::Camera ? "IPC-2130" : "NVR-3208";
    d.onvifPort = deviceClass == DeviceClass::Camera ? 8080 : 0;
    d.flags = 0x09;
    d.users = {{"admin", "zeduv", 0}, {"guest", "1234", 1}};
    d.storeBlock(155, std::vector<std::uint8_t>(260, 0x37));
    return d;
}

// Everything an import may change or must not, as one comparable text.
std::string describe(const DeviceState& d)
{
    std::string out = FleetFile::format({d}) + ConfigHandler::exportText(d);
    out += "imports=" + std::to_string(d.importCount) + "\n" + d.importedConfig;
    return out;
}

bool port(int value, bool zeroAllowed)
{
    return (value > 0 || (zeroAllowed && value == 0)) && value <= 65535;
}

// Every block line of an accepted file is "block.<number> = <hex>".
bool blockKeysWellFormed(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const auto eq = line.find(" = ");
        if (eq == std::string::npos || line.rfind("block.", 0) != 0)
            continue;
        if (eq == 6 || line.find_first_not_of("0123456789", 6) != eq)
            return false;
    }
    return true;
}

bool checkImport(const std::string& text, const DeviceState& base)
{
    DeviceState d = base;
    if (!ConfigHandler::importText(text, d)) {
        if (describe(d) != describe(base))
            std::abort();
        return false;
    }
    if (d.importCount != base.importCount + 1 || d.importedConfig != text ||
        d.users.size() != base.users.size())
        std::abort();
    for (std::size_t i = 0; i < d.users.size(); ++i) {
        if (d.users[i].name != base.users[i].name || d.users[i].password != base.users[i].password ||
            d.users[i].group != base.users[i].group)
            std::abort();
    }
    if (!port(d.tcpPort, false) || !port(d.httpPort, false) || !port(d.onvifPort, true) ||
        !port(d.rtspPort, false) || d.model.size() > 127 || !blockKeysWellFormed(text))
        std::abort();
    for (const auto& [number, bytes] : d.blocks) {
        if (bytes.empty() || base.block(number).size() != bytes.size())
            std::abort();
    }

    // The device's own export of what it took must import to the same device.
    const std::string exported = ConfigHandler::exportText(d);
    if (exported.find("zeduv") != std::string::npos)
        std::abort();
    DeviceState again = base;
    if (!ConfigHandler::importText(exported, again) || ConfigHandler::exportText(again) != exported ||
        FleetFile::format({again}) != FleetFile::format({d}))
        std::abort();
    return true;
}

// The same body as an import request in a session.
void checkRequest(Simulator& simulator, const std::string& text, const DeviceState& base, bool accepted)
{
    simulator.modify(0, [&](DeviceState& d) { d = base; });
    auto& device = simulator.device(0);
    const unsigned epoch = device.epoch.load();
    SessionContext context{device, simulator, "127.0.0.1", "admin", true, false};
    kestrel::wire::Message request(ss::ImportConfig, 7);
    request.addBytes(ss::TagData, std::vector<std::uint8_t>(text.begin(), text.end()));
    ConfigHandler handler;
    const auto response = handler.handle(context, request);
    const bool ok = response.status() == kestrel::wire::status::Ok;
    if (!response.isResponse() || response.requestId() != 7 || ok != accepted ||
        context.closeAfterReply != accepted || (device.epoch.load() != epoch) != accepted)
        std::abort();
    DeviceState expected = base;
    if (accepted) {
        ConfigHandler::importText(text, expected);
        ++expected.rebootCount;
    }
    if (describe(simulator.snapshot(0)) != describe(expected) ||
        simulator.snapshot(0).rebootCount != expected.rebootCount)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const DeviceState camera = device(DeviceClass::Camera);
    static const DeviceState recorder = device(DeviceClass::Recorder);
    static Simulator simulator({camera});

    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool cameraTook = checkImport(text, camera);
    const bool recorderTook = checkImport(text, recorder);
    if (cameraTook && recorderTook)
        std::abort();
    checkRequest(simulator, text, camera, cameraTook);
    return 0;
}
