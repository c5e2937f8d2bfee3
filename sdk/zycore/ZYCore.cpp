/*
 * Implements the library's public calls: device calls look up their shared DeviceSession by
 * handle, build a body and send it through DeviceSession::Request, while upgrade calls keep
 * UpgradeSession objects in a process-wide handle table. Each call holds the shared pointer from
 * its lookup, so a concurrent close cannot free the object under it.
 */
#include "ZYCore.h"

#include "DeviceSession.h"
#include "DeviceSessionTable.h"
#include "UpgradeSession.h"
#include "ZYCommandTable.h"
#include "ZYHandleTable.h"
#include "ZYWireCommands.h"

#include <array>
#include <memory>
#include <string>

namespace {

ZYHandleTable<UpgradeSession>& Upgrades()
{
    // Built on first use; C++ makes this initialisation thread-safe.
    static ZYHandleTable<UpgradeSession> table;
    return table;
}

int Effective(int timeoutMs)
{
    // Zero or negative means the default: 0 gives 5000.
    return timeoutMs > 0 ? timeoutMs : ZY_DEFAULT_TIMEOUT_MS;
}

} // namespace

int ZYDeviceOpen(ZYHANDLE* session, const CZYUrl& url, int /*reserved*/, void* /*reserved2*/)
{
    if (!session)
        return ZY_ERR_INVALID_PARAM;
    *session = 0;
    if (!url.IsValid())
        return ZY_ERR_INVALID_URL;
    // Opening always uses the default time-out; the session table writes the handle through the
    // reference.
    return DeviceSessionTable::Instance().Open(url, ZY_DEFAULT_TIMEOUT_MS, *session);
}

int ZYDeviceIoControl(ZYHANDLE session, unsigned int command, IZYConfig* input, IZYConfig* output,
                      int timeoutMs)
{
    std::shared_ptr<DeviceSession> device = DeviceSessionTable::Instance().Find(session);
    if (!device)
        return ZY_ERR_INVALID_HANDLE;
    const ZYCommandTable::Entry* entry = ZYCommandTable::Find(command);
    if (!entry)
        return ZY_ERR_UNSUPPORTED;

    // The object that goes out: the query of a read, the settings of a write.
    IZYConfig* object = entry->direction == ZYCommandTable::kWrite ? input : output;
    // For a read the output carries the query, so it is serialized and sent too; its type must
    // match the table's.
    if (!object || object->ObjectType() != entry->objectType)
        return ZY_ERR_INVALID_PARAM;
    std::vector<std::uint8_t> body;
    if (object->Serialize(body) != ZY_CFG_OK)
        return ZY_ERR_INVALID_PARAM;

    std::vector<std::uint8_t> answer;
    int rc = device->Request(command, body, answer, Effective(timeoutMs));
    if (rc != ZY_OK)
        return rc;
    // A write of either kind discards the answer body.
    if (entry->direction != ZYCommandTable::kRead)
        return ZY_OK;
    // output is non-null here, since a read checked it as the outgoing object.
    return output->Deserialize(answer) == ZY_CFG_OK ? ZY_OK : ZY_ERR_MALFORMED;
}

int ZYDevicePTZControl(ZYHANDLE session, int command, int channel, int param1, int param2, int /*reserved*/,
                       int stop)
{
    std::shared_ptr<DeviceSession> device = DeviceSessionTable::Instance().Find(session);
    if (!device)
        return ZY_ERR_INVALID_HANDLE;
    // Only the channel is checked; the command and both parameters go to the device as given.
    if (channel < 0)
        return ZY_ERR_INVALID_PARAM;
    ZYFieldWriter writer;
    writer.PutI32(1, command);
    writer.PutI32(2, channel);
    writer.PutI32(3, param1);
    writer.PutI32(4, param2);
    // Any non-zero stop becomes 1.
    writer.PutI32(5, stop ? 1 : 0);
    std::vector<std::uint8_t> answer;
    // The answer body is discarded; only the result code returns.
    return device->Request(zywire::kPtzControl, writer.Bytes(), answer, ZY_DEFAULT_TIMEOUT_MS);
}

int ZYUpgradeOpen(ZYHANDLE* session, const char* url, const char* key1, const char* key2, const char* key3)
{
    if (!session)
        return ZY_ERR_INVALID_PARAM;
    *session = 0;
    if (!url)
        return ZY_ERR_INVALID_URL;
    std::unique_ptr<DeviceTransport> transport;
    // The login runs on the user's initiative with the default time-out; any failure is returned
    // as is, with *session left 0.
    int rc = ZYConnectDevice(CZYUrl(url), ZY_DEFAULT_TIMEOUT_MS, kestrel::wire::LoginInitiative::User, transport);
    if (rc != ZY_OK)
        return rc;
    // A null key becomes an empty string, still sent as its field.
    auto text = [](const char* key) { return key ? std::string(key) : std::string(); };
    auto upgrade = std::make_shared<UpgradeSession>(
        std::move(transport), std::array<std::string, 3>{text(key1), text(key2), text(key3)},
        ZY_DEFAULT_TIMEOUT_MS);
    // Nothing reports before Start, so the session may learn its number after it is listed.
    *session = Upgrades().Add(upgrade);
    upgrade->SetHandle(*session);
    return ZY_OK;
}

int ZYUpgradeStart(ZYHANDLE session, const char* firmwarePath)
{
    std::shared_ptr<UpgradeSession> upgrade = Upgrades().Find(session);
    return upgrade ? upgrade->Start(firmwarePath) : ZY_ERR_INVALID_HANDLE;
}

int ZYUpgradeAttach(ZYHANDLE session, CZYObject* observer, ZYUpgradeCallback callback)
{
    std::shared_ptr<UpgradeSession> upgrade = Upgrades().Find(session);
    return upgrade ? upgrade->Attach(observer, callback) : ZY_ERR_INVALID_HANDLE;
}

int ZYUpgradeStop(ZYHANDLE session)
{
    std::shared_ptr<UpgradeSession> upgrade = Upgrades().Find(session);
    if (!upgrade)
        return ZY_ERR_INVALID_HANDLE;
    upgrade->Stop();
    return ZY_OK;
}

int ZYUpgradeClose(ZYHANDLE session)
{
    std::shared_ptr<UpgradeSession> upgrade = Upgrades().Remove(session);
    if (!upgrade)
        return ZY_ERR_INVALID_HANDLE;
    // Removed first, so no later lookup finds it; the stop then waits for the worker unless called
    // from it.
    upgrade->Stop();
    return ZY_OK;
}

int ZYUpgradeGetProgress(ZYHANDLE session)
{
    std::shared_ptr<UpgradeSession> upgrade = Upgrades().Find(session);
    return upgrade ? upgrade->Progress() : 0;
}

int ZYUpgradeGetStatus(ZYHANDLE session)
{
    std::shared_ptr<UpgradeSession> upgrade = Upgrades().Find(session);
    return upgrade ? upgrade->Status() : ZY_UPGRADE_FAILED;
}
