/*
 * Implements the library's C entry points on top of DeviceSearch, LoginSession, SessionTable and
 * UpgradeJob. Login and upgrade handles are issued by SessionTable, and most calls look up their
 * session there. Device calls build a wire::Message, send it through callOk, and copy the response
 * into the caller's buffer in a fixed byte layout. Searches go through search, which sizes a
 * DeviceSearch from the buffer. Most functions return 1 or 0; SDK_Login and SDK_UpgradeOpen return
 * a handle.
 */
#include "Scoutlink.h"

#include "DeviceSearch.h"
#include "LoginSession.h"
#include "SearchCancel.h"
#include "SessionTable.h"
#include "UpgradeJob.h"
#include "wire/LoginGate.h"
#include "wire/MessageTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using kestrel::scoutlink::DeviceSearch;
using kestrel::scoutlink::LoginSession;
using kestrel::scoutlink::SearchCancel;
using kestrel::scoutlink::SessionTable;
using kestrel::scoutlink::UpgradeJob;
namespace wire = kestrel::wire;
namespace ss = kestrel::wire::session;

namespace {

// Used when a caller passes a timeout of 0 or less, and by calls that take no timeout.
constexpr int kDefaultCallTimeoutMs = 5000;
// For calls that carry whole configuration files.
constexpr int kFileCallTimeoutMs = 15000;
// Configuration files and firmware images larger than this are refused.
constexpr long kMaxConfigFileBytes = 4L * 1024 * 1024;
constexpr long kMaxFirmwareBytes = 256L * 1024 * 1024;

// Guards g_customerId, which SDK_SetCustomer writes.
std::mutex g_customerMutex;
std::string g_customerId;

std::string boundedText(const void* base, std::size_t offset, std::size_t span)
{
    const char* p = static_cast<const char*>(base) + offset;
    // Stops at the first NUL or after span bytes, so an unterminated field gives exactly span
    // characters and never reads past its slot.
    return std::string(p, strnlen(p, span));
}

// Sends a request on a login and returns the response when the device answered Ok.
bool callOk(int loginHandle, wire::Message& request, wire::Message& response, int timeoutMs)
{
    const auto session = SessionTable::instance().login(loginHandle);
    if (!session)
        return false;
    // Success needs both a transport result of Ok and a device status of Ok in the response. An
    // unknown handle fails before anything is sent.
    return session->call(request, response, timeoutMs > 0 ? timeoutMs : kDefaultCallTimeoutMs) ==
               LoginSession::CallResult::Ok &&
           response.status() == wire::status::Ok;
}

bool readFile(const char* path, long limit, std::vector<std::uint8_t>& out)
{
    if (!path || !*path)
        return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    // Empty files and files over the limit are refused; a 5 MiB configuration file exceeds the 4
    // MiB limit.
    ok = ok && size > 0 && size <= limit && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

int search(void* buffer, int bufferSize, int* count, int timeoutMs, const char* startIp, const char* endIp)
{
    // The buffer must hold at least one entry.
    if (!buffer || !count || bufferSize < SDK_SEARCH_ENTRY_SIZE)
        return 0;
    *count = 0;
    if (SearchCancel::instance().cancelled())
        return 1; // nothing found
    // Entries that fit in the buffer, rounded down: room for 3.5 entries gives 3.
    DeviceSearch search(static_cast<std::size_t>(bufferSize / SDK_SEARCH_ENTRY_SIZE));
    const bool ok =
        startIp ? (endIp && search.runPoint(startIp, endIp, timeoutMs)) : search.runBroadcast(timeoutMs);
    if (!ok)
        return 0;
    search.writeEntries(static_cast<std::uint8_t*>(buffer));
    *count = static_cast<int>(search.count());
    return 1;
}

} // namespace

extern "C" {

int SDK_Init(int, void*)
{
    // Ignores its arguments and always succeeds.
    return 1;
}

void SDK_SetCustomer(const char* customerId)
{
    std::lock_guard lock(g_customerMutex);
    // A null id stores an empty string.
    g_customerId = customerId ? customerId : "";
}

int SDK_SearchDevices_v1_v3_MultiEth(void* buffer, int bufferSize, int* count, int, int timeoutMs)
{
    return search(buffer, bufferSize, count, timeoutMs, nullptr, nullptr);
}

int SDK_SearchDevices_v4(void* buffer, int bufferSize, int* count, int, int timeoutMs, const char* startIp,
                         const char* endIp)
{
    // This variant never falls back to broadcast; both addresses are required.
    if (!startIp || !endIp)
        return 0;
    return search(buffer, bufferSize, count, timeoutMs, startIp, endIp);
}

void ScoutlinkCancelSearches(int cancel)
{
    // Any nonzero value sets the shared cancel switch, and 0 clears it.
    SearchCancel::instance().set(cancel != 0);
}

int SDK_Login(const char* ip, int tcpPort, const char* user, const char* password, void*, int* error, int,
              int, int, int)
{
    int ignored = 0;
    // error may be null; the code is then written to a local and dropped.
    int& err = error ? *error : ignored;
    if (!ip) {
        err = SDK_LOGIN_OTHER;
        return 0;
    }
    // Null user or password are sent as empty strings. On failure, open writes the login error
    // through err and returns null.
    auto session = LoginSession::open(ip, tcpPort, user ? user : "", password ? password : "", err);
    if (!session)
        return 0;
    // The handle of the new login, issued by the table.
    return SessionTable::instance().addLogin(std::move(session));
}

int ScoutlinkLoginAlive(int loginHandle)
{
    const auto session = SessionTable::instance().login(loginHandle);
    // alive may itself close a session whose device has ended the stream.
    return session && session->alive() ? 1 : 0;
}

int ScoutlinkCredentialsRefused(const char* ip, const char* user, const char* password)
{
    if (!ip)
        return 0;
    // The login error numbers of a refusal are the device's statuses.
    return wire::LoginGate::instance().refusal(ip, user ? user : "", password ? password : "");
}

int ScoutlinkLoginRelease(int loginHandle)
{
    // Removed from the table first, so the handle is invalid even while closing. Release sends no
    // logout message to the device.
    const auto session = SessionTable::instance().takeLogin(loginHandle);
    if (!session)
        return 0;
    session->close();
    return 1;
}

int SDK_Logout(int loginHandle)
{
    const auto session = SessionTable::instance().takeLogin(loginHandle);
    if (!session)
        return 0;
    wire::Message request(ss::Logout, 0);
    wire::Message response;
    // The logout answer is awaited for at most one second and its result is ignored; the session
    // is closed and 1 returned either way.
    session->call(request, response, 1000);
    session->close();
    return 1;
}

int SDK_QueryDevice(int loginHandle, int kind, char* buffer, int bufferSize, int* returnedLength,
                    int timeoutMs)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    wire::Message request(ss::Query, 0);
    request.addInt32(ss::TagQueryKind, kind);
    wire::Message response;
    if (!callOk(loginHandle, request, response, timeoutMs))
        return 0;
    const std::string text = response.text(ss::TagText).value_or(std::string());
    // Keeps one byte for the terminator. With bufferSize 8 and the text "abcdefghij", 7 characters
    // are copied, then a NUL, and returnedLength is 7.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    if (returnedLength)
        *returnedLength = static_cast<int>(n);
    return 1;
}

int SDK_ExportConfigFile(int loginHandle, int, const char* path, int, int)
{
    if (!path || !*path)
        return 0;
    wire::Message request(ss::ExportConfig, 0);
    wire::Message response;
    if (!callOk(loginHandle, request, response, kFileCallTimeoutMs))
        return 0;
    const auto data = response.bytes(ss::TagData);
    if (!data)
        return 0;
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return 0;
    const bool written = std::fwrite(data->data(), 1, data->size(), f) == data->size();
    const bool closed = std::fclose(f) == 0;
    // A file that was not fully written or not closed is deleted, so no partial export is left at
    // path.
    if (!written || !closed) {
        std::remove(path);
        return 0;
    }
    return 1;
}

int SDK_ImportConfigFile(int loginHandle, const char* path, int, int, int, int, int)
{
    std::vector<std::uint8_t> data;
    // The whole file is read into memory and must not exceed kMaxConfigFileBytes.
    if (!readFile(path, kMaxConfigFileBytes, data))
        return 0;
    wire::Message request(ss::ImportConfig, 0);
    request.addBytes(ss::TagData, data);
    wire::Message response;
    return callOk(loginHandle, request, response, kFileCallTimeoutMs) ? 1 : 0;
}

int SDK_GetConfig(int loginHandle, int block, int channel, void* buffer, int bufferSize, int* returnedSize,
                  int, int, void*)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    wire::Message request(ss::GetConfig, 0);
    request.addInt32(ss::TagBlock, block);
    request.addInt32(ss::TagChannel, channel);
    wire::Message response;
    if (!callOk(loginHandle, request, response, kDefaultCallTimeoutMs))
        return 0;
    const auto data = response.bytes(ss::TagData);
    if (!data)
        return 0;
    if (returnedSize)
        *returnedSize = static_cast<int>(data->size());
    if (data->size() > static_cast<std::size_t>(bufferSize))
        return 0;
    std::memcpy(buffer, data->data(), data->size());
    return 1;
}

int SDK_SetConfig(int loginHandle, int block, int channel, const void* buffer, int size, int)
{
    if (!buffer || size <= 0)
        return 0;
    wire::Message request(ss::SetConfig, 0);
    request.addInt32(ss::TagBlock, block);
    request.addInt32(ss::TagChannel, channel);
    request.addBytes(ss::TagData, std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(buffer),
                                                                static_cast<std::size_t>(size)));
    wire::Message response;
    return callOk(loginHandle, request, response, kDefaultCallTimeoutMs) ? 1 : 0;
}

int SDK_GetUserList(int loginHandle, void* buffer, int timeoutMs)
{
    if (!buffer)
        return 0;
    wire::Message request(ss::GetUsers, 0);
    wire::Message response;
    if (!callOk(loginHandle, request, response, timeoutMs))
        return 0;
    const auto names = response.texts(ss::TagUser);
    const auto groups = response.int32s(ss::TagUserGroup);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const std::size_t count = std::min<std::size_t>(names.size(), SDK_USER_MAX);
    // The whole table area is cleared first, so unused slots, name terminators and password fields
    // read as zeros. The buffer must hold SDK_USER_TABLE_OFFSET plus SDK_USER_MAX entries.
    std::memset(bytes, 0, SDK_USER_TABLE_OFFSET + SDK_USER_MAX * SDK_USER_ENTRY_SIZE);
    const auto putInt = [](std::uint8_t* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    };
    putInt(bytes, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* entry = bytes + SDK_USER_TABLE_OFFSET + i * SDK_USER_ENTRY_SIZE;
        // Each entry begins with its 1-based position as a little-endian number. A user with no
        // matching group value gets group 0; with three names and two groups, the third user has
        // group 0.
        putInt(entry, static_cast<std::uint32_t>(i + 1));
        putInt(entry + 4, static_cast<std::uint32_t>(i < groups.size() ? groups[i] : 0));
        // Names are cut to one byte less than the field, so the zero from the clear still ends
        // them.
        const std::size_t n = std::min<std::size_t>(names[i].size(), SDK_USER_FIELD_SIZE - 1);
        std::memcpy(entry + SDK_USER_ENTRY_NAME, names[i].data(), n);
        // The device never hands out stored passwords: the password field stays empty.
    }
    return 1;
}

int SDK_ModifyUser(int loginHandle, int operation, const void* newEntry, const void* oldEntry, int timeoutMs)
{
    // Only password changes are accepted, and both entries are required.
    if (operation != SDK_USER_CHANGE_PASSWORD || !newEntry || !oldEntry)
        return 0;
    const std::string user = boundedText(newEntry, SDK_USER_ENTRY_NAME, SDK_USER_FIELD_SIZE);
    // The name must be non-empty and the same in both entries; the old password comes from the old
    // entry and the new one from the new entry.
    if (user.empty() || user != boundedText(oldEntry, SDK_USER_ENTRY_NAME, SDK_USER_FIELD_SIZE))
        return 0;
    wire::Message request(ss::ModifyUser, 0);
    request.addText(ss::TagUser, user);
    request.addText(ss::TagOldPassword, boundedText(oldEntry, SDK_USER_ENTRY_PASSWORD, SDK_USER_FIELD_SIZE));
    request.addText(ss::TagNewPassword, boundedText(newEntry, SDK_USER_ENTRY_PASSWORD, SDK_USER_FIELD_SIZE));
    wire::Message response;
    return callOk(loginHandle, request, response, timeoutMs) ? 1 : 0;
}

int SDK_Reboot(int loginHandle)
{
    wire::Message request(ss::Reboot, 0);
    wire::Message response;
    return callOk(loginHandle, request, response, kDefaultCallTimeoutMs) ? 1 : 0;
}

int SDK_RestoreDefaults(int loginHandle, unsigned int mask)
{
    wire::Message request(ss::RestoreDefaults, 0);
    // Widened through unsigned, so a mask of 0xFFFFFFFF is sent as 4294967295, not as -1.
    request.addInt64(ss::TagMask, static_cast<std::int64_t>(mask));
    wire::Message response;
    return callOk(loginHandle, request, response, kDefaultCallTimeoutMs) ? 1 : 0;
}

int SDK_UpgradeOpen(int loginHandle, const char* firmwarePath, SDK_UpgradeProgressCallback callback,
                    void* context, int)
{
    auto session = SessionTable::instance().login(loginHandle);
    // A session the device has already ended is refused before the firmware file is read.
    if (!session || session->broken())
        return 0;
    std::vector<std::uint8_t> image;
    // The whole image, up to 256 MiB, is read into memory and moved into the job.
    if (!readFile(firmwarePath, kMaxFirmwareBytes, image))
        return 0;
    auto job =
        std::make_shared<UpgradeJob>(std::move(session), loginHandle, std::move(image), callback, context);
    const int handle = SessionTable::instance().addUpgrade(job);
    // The handle only exists once the job is in the table, so the job learns it afterwards.
    job->setHandle(handle);
    return handle;
}

int SDK_UpgradeStart(int upgradeHandle)
{
    const auto job = SessionTable::instance().upgrade(upgradeHandle);
    // 1 only when the handle is known and the job reports that it started.
    return job && job->start() ? 1 : 0;
}

int SDK_UpgradeClose(int upgradeHandle)
{
    const auto job = SessionTable::instance().takeUpgrade(upgradeHandle);
    if (!job)
        return 0;
    // The job leaves the table before it is stopped, so its handle no longer resolves.
    job->stop();
    return 1;
}

} // extern "C"
