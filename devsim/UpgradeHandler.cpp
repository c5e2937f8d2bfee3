/*
 * Runs a device's firmware upgrade as a small state machine kept in the device's UpgradeRun, all
 * under the device mutex. Begin checks the announced size and starts a fresh run, Data appends
 * chunks that must arrive in order at the current end of the image, and End switches to installing
 * and stamps the start time. Each Status call derives progress from the time since End against the
 * device's upgradeMs, applies the stall and fail faults, and on completion updates the device's
 * version, counters and epoch before ending the session.
 */
#include "UpgradeHandler.h"

#include "SimulatedDevice.h"
#include "Simulator.h"
#include "wire/MessageTypes.h"

#include <algorithm>

namespace kestrel::devsim {

namespace wu = wire::upgrade;
namespace st = wire::status;

std::vector<std::uint16_t> UpgradeHandler::messageTypes() const
{
    return {wu::Begin, wu::Data, wu::End, wu::Status};
}

std::string UpgradeHandler::imageVersion(const std::vector<std::uint8_t>& image)
{
    static const std::string prefix = "KESTREL-FW ";
    // An image without the exact prefix has no version, and the caller then keeps the device's
    // current one.
    if (image.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), image.begin()))
        return {};
    std::string version;
    // Reading stops at a newline, the image end or 31 characters, so "KESTREL-FW 2.1\n..." gives
    // "2.1"; any control or non-ASCII byte before that makes the whole version empty.
    for (std::size_t i = prefix.size(); i < image.size() && image[i] != '\n' && version.size() < 31; ++i) {
        const char c = static_cast<char>(image[i]);
        if (c < 0x20 || c > 0x7E)
            return {};
        version.push_back(c);
    }
    return version;
}

wire::Message UpgradeHandler::handle(SessionContext& context, const wire::Message& request)
{
    SimulatedDevice& device = context.device;
    std::unique_lock lock(device.mutex);
    UpgradeRun& run = device.upgrade;
    DeviceState& d = device.state;
    switch (request.type()) {
    case wu::Begin: {
        const std::int64_t total = request.int64(wu::TagTotalSize).value_or(0);
        // A missing, zero, negative or oversized total is refused without touching the current
        // run.
        if (total <= 0 || static_cast<std::uint64_t>(total) > kMaxImageBytes)
            return request.makeResponse(st::Refused);
        // Only a run in progress is busy; a failed or finished run is replaced by the next Begin.
        if (run.state == wu::StateReceiving || run.state == wu::StateInstalling)
            return request.makeResponse(st::Busy);
        run = UpgradeRun{};
        run.state = wu::StateReceiving;
        run.total = static_cast<std::uint64_t>(total);
        context.simulator.log("device " + d.ip + ": upgrade of " + std::to_string(total) + " bytes begins");
        return request.makeResponse(st::Ok);
    }
    case wu::Data: {
        const auto offset = request.int64(wu::TagOffset);
        const auto data = request.bytes(wu::TagData);
        // The offset must equal the bytes already held: after 65536 bytes the next chunk must say
        // 65536. Any mismatch, a missing field or overrunning the total fails the run, so the
        // client must start again with Begin.
        if (run.state != wu::StateReceiving || !offset || !data ||
            static_cast<std::uint64_t>(*offset) != run.image.size() ||
            run.image.size() + data->size() > run.total) {
            run.state = wu::StateFailed;
            return request.makeResponse(st::Refused);
        }
        run.image.insert(run.image.end(), data->begin(), data->end());
        return request.makeResponse(st::Ok);
    }
    case wu::End: {
        if (run.state != wu::StateReceiving || run.image.size() != run.total) {
            run.state = wu::StateFailed;
            return request.makeResponse(st::Refused);
        }
        run.state = wu::StateInstalling;
        run.installStart = std::chrono::steady_clock::now();
        return request.makeResponse(st::Ok);
    }
    case wu::Status: {
        int progress = 0;
        if (run.state == wu::StateInstalling) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - run.installStart)
                                     .count();
            // With upgradeMs 20000 and 5000 ms elapsed, progress is 5000*100/20000 = 25; zero or
            // negative upgradeMs completes at the first Status.
            progress = d.upgradeMs <= 0
                           ? 100
                           : static_cast<int>(std::min<long long>(100, elapsed * 100 / d.upgradeMs));
            // The stall is checked first, so a stalled run stays installing at that percentage and
            // never reaches the fail or done branches.
            if (d.faults.upgradeStallAt >= 0 && progress >= d.faults.upgradeStallAt) {
                progress = d.faults.upgradeStallAt;
            } else if (d.faults.upgradeFailAt >= 0 && progress >= d.faults.upgradeFailAt) {
                run.state = wu::StateFailed;
                context.simulator.log("device " + d.ip + ": upgrade failed at " + std::to_string(progress) +
                                      "%");
            } else if (progress >= 100) {
                run.state = wu::StateDone;
                const std::string version = imageVersion(run.image);
                if (!version.empty())
                    d.version = version;
                d.firmwareSize = run.image.size();
                ++d.upgradeCount;
                ++d.rebootCount;
                // The image is no longer needed once installed; this frees its memory.
                run.image.clear();
                run.image.shrink_to_fit();
                context.simulator.log("device " + d.ip + ": upgrade done, rebooting");
            }
        } else if (run.state == wu::StateDone) {
            progress = 100;
        }
        wire::Message response = request.makeResponse(st::Ok);
        response.addInt32(wu::TagState, run.state);
        response.addInt32(wu::TagProgress, progress);
        // The response already carries the done state and 100 %, so resetting the run afterwards
        // lets the device take a new Begin.
        if (run.state == wu::StateDone) {
            // The new firmware starts: this session ends once the answer is out.
            run = UpgradeRun{};
            device.epoch.fetch_add(1);
            context.closeAfterReply = true;
        }
        return response;
    }
    default:
        return request.makeResponse(st::UnknownMessage);
    }
}

} // namespace kestrel::devsim
