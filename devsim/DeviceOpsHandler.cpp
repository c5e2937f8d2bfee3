#include "DeviceOpsHandler.h"

#include "SimulatedDevice.h"
#include "Simulator.h"
#include "wire/MessageTypes.h"

namespace kestrel::devsim {

namespace ss = wire::session;
namespace st = wire::status;

namespace {
constexpr std::size_t kMaxPasswordBytes = 95;
constexpr std::uint32_t kKeepNetwork = 0x80000000u;
} // namespace

std::vector<std::uint16_t> DeviceOpsHandler::messageTypes() const
{
    return {ss::Login, ss::Logout, ss::Query, ss::Reboot, ss::RestoreDefaults, ss::GetUsers, ss::ModifyUser};
}

bool DeviceOpsHandler::needsLogin(std::uint16_t type) const
{
    return type != ss::Login;
}

wire::Message DeviceOpsHandler::handle(SessionContext& context, const wire::Message& request)
{
    SimulatedDevice& device = context.device;
    switch (request.type()) {
    case ss::Login:
        return login(context, request);
    case ss::Logout: {
        context.closeAfterReply = true;
        return request.makeResponse(st::Ok);
    }
    case ss::Query: {
        if (request.int32(ss::TagQueryKind).value_or(0) != 50)
            return request.makeResponse(st::Refused);
        wire::Message response = request.makeResponse(st::Ok);
        std::lock_guard lock(device.mutex);
        response.addText(ss::TagText, device.state.versionQueryText());
        return response;
    }
    case ss::Reboot: {
        std::string ip;
        {
            std::lock_guard lock(device.mutex);
            ++device.state.rebootCount;
            ip = device.state.ip;
            device.restartLocked();
        }
        context.closeAfterReply = true;
        context.simulator.log("device " + ip + " reboots");
        return request.makeResponse(st::Ok);
    }
    case ss::RestoreDefaults:
        return restoreDefaults(context, request);
    case ss::GetUsers: {
        wire::Message response = request.makeResponse(st::Ok);
        std::lock_guard lock(device.mutex);
        // Names and groups only: a device never hands out passwords.
        for (const auto& u : device.state.users)
            response.addText(ss::TagUser, u.name);
        for (const auto& u : device.state.users)
            response.addInt32(ss::TagUserGroup, u.group);
        return response;
    }
    case ss::ModifyUser:
        return modifyUser(context, request);
    default:
        return request.makeResponse(st::UnknownMessage);
    }
}

wire::Message DeviceOpsHandler::login(SessionContext& context, const wire::Message& request)
{
    const std::string user = request.text(ss::TagUser).value_or(std::string());
    const std::string password = request.text(ss::TagPassword).value_or(std::string());
    SimulatedDevice& device = context.device;
    std::int32_t status = st::Ok;
    std::string ip;
    int deviceClass = 0;
    {
        std::lock_guard lock(device.mutex);
        DeviceState& d = device.state;
        ip = d.ip;
        deviceClass = static_cast<int>(d.deviceClass);
        DeviceUser* known = d.findUser(user);
        ++d.loginsWithPassword[password];
        int& failures = d.failedLogins[user];
        if (context.loggedIn)
            status = st::AlreadyLoggedIn;
        else if (d.faults.refuseLogin != 0)
            status = d.faults.refuseLogin;
        else if (!known)
            status = st::NoSuchUser;
        else if (d.lockAfter > 0 && failures >= d.lockAfter)
            status = st::UserLocked;
        else if (known->password != password) {
            ++failures;
            status = st::WrongPassword;
        } else {
            failures = 0;
            ++d.loginCount;
        }
        if (!known)
            d.failedLogins.erase(user);
    }
    if (status != st::Ok) {
        context.simulator.log("device " + ip + ": login of \"" + user + "\" from " + context.peer +
                              " refused (" + std::to_string(status) + ")");
        return request.makeResponse(status);
    }
    context.loggedIn = true;
    context.user = user;
    context.simulator.log("device " + ip + ": \"" + user + "\" logged in from " + context.peer);
    wire::Message response = request.makeResponse(st::Ok);
    response.addInt32(ss::TagSessionId, static_cast<std::int32_t>(device.epoch.load()));
    response.addInt32(ss::TagDeviceClass, deviceClass);
    return response;
}

wire::Message DeviceOpsHandler::modifyUser(SessionContext& context, const wire::Message& request)
{
    const auto user = request.text(ss::TagUser);
    const auto oldPassword = request.text(ss::TagOldPassword);
    const auto newPassword = request.text(ss::TagNewPassword);
    if (!user || !oldPassword || !newPassword)
        return request.makeResponse(st::BadRequest);
    SimulatedDevice& device = context.device;
    std::int32_t status = st::Ok;
    std::string ip;
    {
        std::lock_guard lock(device.mutex);
        DeviceState& d = device.state;
        ip = d.ip;
        const DeviceUser* caller = d.findUser(context.user);
        DeviceUser* target = d.findUser(*user);
        if (!target)
            status = st::NoSuchUser;
        else if (!caller || (caller->group != 0 && caller != target))
            status = st::Refused;
        else if (target->password != *oldPassword)
            status = st::WrongPassword;
        else if (newPassword->empty() || newPassword->size() > kMaxPasswordBytes)
            status = st::Refused;
        else
            target->password = *newPassword;
    }
    context.simulator.log("device " + ip + ": password change of \"" + *user + "\" " +
                          (status == st::Ok ? "done" : "refused (" + std::to_string(status) + ")"));
    return request.makeResponse(status);
}

wire::Message DeviceOpsHandler::restoreDefaults(SessionContext& context, const wire::Message& request)
{
    const auto mask = static_cast<std::uint32_t>(request.int64(ss::TagMask).value_or(0));
    SimulatedDevice& device = context.device;
    std::string ip;
    {
        std::lock_guard lock(device.mutex);
        DeviceState& d = device.state;
        if (d.faults.defaultsFail) {
            context.simulator.log("device " + d.ip + " refuses to restore its factory settings");
            return request.makeResponse(st::Refused);
        }
        DeviceState restored = device.factory;
        if ((mask & kKeepNetwork) != 0) {
            restored.ip = d.ip;
            restored.netmask = d.netmask;
            restored.gateway = d.gateway;
            restored.dns1 = d.dns1;
            restored.dns2 = d.dns2;
            restored.dhcp = d.dhcp;
        }
        // What happened to the device stays countable; the faults belong to the simulation.
        restored.faults = d.faults;
        restored.rebootCount = d.rebootCount + 1;
        restored.defaultsCount = d.defaultsCount + 1;
        restored.exportCount = d.exportCount;
        restored.importCount = d.importCount;
        restored.upgradeCount = d.upgradeCount;
        restored.loginCount = d.loginCount;
        restored.loginsWithPassword = d.loginsWithPassword;
        restored.firmwareSize = d.firmwareSize;
        restored.version = d.version;
        restored.releaseTime = d.releaseTime;
        d = std::move(restored);
        ip = d.ip;
        device.restartLocked();
    }
    context.closeAfterReply = true;
    context.simulator.log("device " + ip + " restores its factory settings");
    return request.makeResponse(st::Ok);
}

} // namespace kestrel::devsim
