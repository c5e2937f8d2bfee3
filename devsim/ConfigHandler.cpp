#include "ConfigHandler.h"

#include "SimulatedDevice.h"
#include "Simulator.h"
#include "wire/MessageTypes.h"

#include <charconv>
#include <map>
#include <sstream>

namespace kestrel::devsim {

namespace ss = wire::session;
namespace st = wire::status;

namespace {

constexpr char kHeader[] = "[kestrel-device-config]";
constexpr std::size_t kMaxImportBytes = 1024 * 1024;
constexpr int kBlockModel = 191;

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

bool unhex(const std::string& text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned v = 0;
        const auto r = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
        if (r.ec != std::errc() || r.ptr != text.data() + i + 2)
            return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

bool toPort(const std::string& text, int& out)
{
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0 || v > 65535)
        return false;
    out = v;
    return true;
}

const char* className(DeviceClass c)
{
    return c == DeviceClass::Camera ? "camera" : "recorder";
}

} // namespace

std::vector<std::uint16_t> ConfigHandler::messageTypes() const
{
    return {ss::GetConfig, ss::SetConfig, ss::ExportConfig, ss::ImportConfig};
}

std::string ConfigHandler::exportText(const DeviceState& d)
{
    std::ostringstream out;
    out << kHeader << "\nformat = 1\nclass = " << className(d.deviceClass) << "\nmodel = " << d.model
        << "\ntcp_port = " << d.tcpPort << "\nhttp_port = " << d.httpPort << "\nonvif_port = " << d.onvifPort
        << "\nrtsp_port = " << d.rtspPort << "\n";
    for (const auto& [number, bytes] : d.blocks)
        out << "block." << number << " = " << hex(bytes) << "\n";
    return out.str();
}

bool ConfigHandler::importText(const std::string& text, DeviceState& device)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return false;
    std::map<std::string, std::string> values;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const auto eq = line.find(" = ");
        if (eq == std::string::npos)
            return false;
        values[line.substr(0, eq)] = line.substr(eq + 3);
    }
    if (values["format"] != "1" || values["class"] != className(device.deviceClass))
        return false;
    DeviceState next = device;
    if (!toPort(values["tcp_port"], next.tcpPort) || !toPort(values["http_port"], next.httpPort) ||
        !toPort(values["onvif_port"], next.onvifPort) || !toPort(values["rtsp_port"], next.rtspPort) ||
        next.tcpPort == 0 || next.httpPort == 0 || next.rtspPort == 0)
        return false;
    if (values["model"].size() > 127)
        return false;
    next.model = values["model"];
    for (const auto& [key, value] : values) {
        if (key.rfind("block.", 0) != 0)
            continue;
        int number = 0;
        std::vector<std::uint8_t> bytes;
        const std::string digits = key.substr(6);
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !unhex(value, bytes) ||
            bytes.empty() || next.block(number).size() != bytes.size())
            return false;
        next.blocks[number] = bytes;
    }
    next.importedConfig = text;
    ++next.importCount;
    device = std::move(next);
    return true;
}

wire::Message ConfigHandler::handle(SessionContext& context, const wire::Message& request)
{
    SimulatedDevice& device = context.device;
    switch (request.type()) {
    case ss::GetConfig: {
        const int number = request.int32(ss::TagBlock).value_or(-1);
        std::vector<std::uint8_t> block;
        {
            std::lock_guard lock(device.mutex);
            block = device.state.block(number);
        }
        if (block.empty())
            return request.makeResponse(st::NoSuchBlock);
        wire::Message response = request.makeResponse(st::Ok);
        response.addBytes(ss::TagData, block);
        return response;
    }
    case ss::SetConfig: {
        const int number = request.int32(ss::TagBlock).value_or(-1);
        const auto data = request.bytes(ss::TagData);
        std::lock_guard lock(device.mutex);
        if (device.state.block(number).empty())
            return request.makeResponse(st::NoSuchBlock);
        // A stuck model is acknowledged and never stored: a read-back shows the old model.
        const bool stuck = number == kBlockModel && device.state.faults.modelStuck;
        if (!data || (!stuck && !device.state.storeBlock(number, *data)))
            return request.makeResponse(st::Refused);
        context.simulator.log("device " + device.state.ip + ": block " + std::to_string(number) + " stored");
        return request.makeResponse(st::Ok);
    }
    case ss::ExportConfig: {
        std::lock_guard lock(device.mutex);
        if (device.state.faults.exportFail)
            return request.makeResponse(st::Refused);
        wire::Message response = request.makeResponse(st::Ok);
        ++device.state.exportCount;
        const std::string text = exportText(device.state);
        response.addBytes(ss::TagData, std::vector<std::uint8_t>(text.begin(), text.end()));
        return response;
    }
    case ss::ImportConfig: {
        const auto data = request.bytes(ss::TagData);
        if (!data || data->size() > kMaxImportBytes)
            return request.makeResponse(st::BadRequest);
        std::string ip;
        bool ok = false;
        {
            std::lock_guard lock(device.mutex);
            ok = importText(std::string(data->begin(), data->end()), device.state);
            // A device restarts to apply an imported configuration.
            if (ok) {
                ++device.state.rebootCount;
                device.restartLocked();
            }
            ip = device.state.ip;
        }
        context.simulator.log("device " + ip + ": configuration file " +
                              (ok ? "imported, rebooting" : "refused"));
        if (!ok)
            return request.makeResponse(st::Refused);
        context.closeAfterReply = true;
        return request.makeResponse(st::Ok);
    }
    default:
        return request.makeResponse(st::UnknownMessage);
    }
}

} // namespace kestrel::devsim
