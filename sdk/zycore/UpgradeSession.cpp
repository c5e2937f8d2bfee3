/*
 * Runs one firmware upgrade: Start checks the file and sends the begin request on the caller's
 * thread, then a worker thread sends the file in chunks, asks the device to write it and polls its
 * status. Progress and status are atomics; the mutex guards the observer and the start and stop
 * flags, and Stop wakes the worker's polling sleep through the condition variable. The worker
 * holds its own shared pointer to the session, so Start needs the session owned by a shared
 * pointer.
 */
#include "UpgradeSession.h"

#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"
#include "ZYWireCommands.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

UpgradeSession::UpgradeSession(std::unique_ptr<DeviceTransport> transport, std::array<std::string, 3> keys,
                               int timeoutMs)
    : m_keys(std::move(keys)), m_timeoutMs(timeoutMs), m_transport(std::move(transport))
{}

UpgradeSession::~UpgradeSession()
{
    // On the worker's own thread Stop skips the join, which would deadlock; detaching lets the
    // joinable thread object be destroyed without terminating the program.
    Stop();
    // The thread holds the session, so the last holder can only be that thread itself, ending.
    if (m_thread.joinable())
        m_thread.detach();
}

bool UpgradeSession::Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                             std::vector<std::uint8_t>& answer)
{
    answer.clear();
    // Every transport error collapses to false, as does a reset transport.
    return m_transport && m_transport->Request(command, body, answer, m_timeoutMs) == ZY_OK;
}

int UpgradeSession::Start(const char* firmwarePath)
{
    std::lock_guard lock(m_mutex);
    // A session starts at most once and never after Stop; a failed begin leaves m_started false,
    // so Start may be tried again.
    if (m_started || m_stopping)
        return ZY_ERR_STATE;
    if (!firmwarePath || !*firmwarePath)
        return ZY_ERR_INVALID_PARAM;
    std::error_code ec;
    std::filesystem::path path(firmwarePath);
    if (!std::filesystem::is_regular_file(path, ec))
        return ZY_ERR_FILE;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The 512 MiB cap keeps the size within the begin request's 32-bit field.
    if (ec || size == 0 || size > kMaxFirmwareSize)
        return ZY_ERR_FILE;
    m_file.open(path, std::ios::binary);
    if (!m_file)
        return ZY_ERR_FILE;
    m_fileSize = static_cast<std::uint32_t>(size);

    ZYFieldWriter begin;
    begin.PutU32(1, m_fileSize);
    begin.PutText(2, path.filename().string());
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        begin.PutText(static_cast<std::uint16_t>(3 + i), m_keys[i]);
    std::vector<std::uint8_t> answer;
    if (!Request(zywire::kUpgradeBegin, begin.Bytes(), answer)) {
        m_file.close();
        return ZY_ERR_DEVICE;
    }
    m_started = true;
    m_status = ZY_UPGRADE_TRANSFERRING;
    m_thread = std::thread([self = shared_from_this()] { self->Run(); });
    return ZY_OK;
}

int UpgradeSession::Attach(CZYObject* observer, ZYUpgradeCallback callback)
{
    std::lock_guard lock(m_mutex);
    m_observer = observer;
    m_callback = callback;
    return ZY_OK;
}

void UpgradeSession::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The lock is released before joining, since the worker takes the same mutex between chunks
    // and in Sleep.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    int status = m_status.load();
    // A session that was never started also ends as failed; no callback runs here.
    if (status != ZY_UPGRADE_FINISHED)
        m_status = ZY_UPGRADE_FAILED;
}

bool UpgradeSession::Sleep(int ms)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void UpgradeSession::Report(int progress, int status)
{
    int oldProgress = m_progress.exchange(progress);
    int oldStatus = m_status.exchange(status);
    if (oldProgress == progress && oldStatus == status)
        return;
    CZYObject* observer;
    ZYUpgradeCallback callback;
    {
        std::lock_guard lock(m_mutex);
        observer = m_observer;
        callback = m_callback;
    }
    // Copied under the lock but called outside it, so the callback may call Attach without
    // deadlocking.
    if (callback)
        callback(observer, m_handle.load(), progress, status);
}

void UpgradeSession::Run()
{
    // The file and, at the end, the link close as soon as they are done with, not when the caller
    // closes the handle.
    bool ok = SendFile();
    m_file.close();
    ok = ok && FollowDevice();
    m_transport.reset();
    if (!ok)
        Report(m_progress.load(), ZY_UPGRADE_FAILED);
}

bool UpgradeSession::SendFile()
{
    std::vector<char> chunk(zywire::kUpgradeChunk);
    std::uint32_t sent = 0;
    std::vector<std::uint8_t> answer;
    while (sent < m_fileSize) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
        }
        // A 200000-byte file goes as chunks of 65536, 65536, 65536 and 3392 bytes.
        std::uint32_t want = std::min<std::uint32_t>(zywire::kUpgradeChunk, m_fileSize - sent);
        m_file.read(chunk.data(), want);
        if (static_cast<std::uint32_t>(m_file.gcount()) != want)
            return false; // the file shrank under us
        ZYFieldWriter data;
        data.PutU32(1, sent);
        data.PutText(2, std::string_view(chunk.data(), want));
        if (!Request(zywire::kUpgradeData, data.Bytes(), answer))
            return false;
        sent += want;
        // The transfer fills the first half of the progress.
        Report(static_cast<int>(std::uint64_t{sent} * 50 / m_fileSize), ZY_UPGRADE_TRANSFERRING);
    }
    return Request(zywire::kUpgradeEnd, {}, answer);
}

bool UpgradeSession::FollowDevice()
{
    Report(50, ZY_UPGRADE_APPLYING);
    std::vector<std::uint8_t> answer;
    // The first status request comes only after a 200 ms wait; Stop ends the loop with false.
    while (Sleep(kStatusPollMs)) {
        if (!Request(zywire::kUpgradeStatus, {}, answer))
            return false;
        int progress = -1;
        int state = -1;
        ZYFieldReader reader(answer.data(), answer.size());
        int rc = ZYForEachField(reader, [&](const ZYField& f) {
            switch (f.tag) {
            case 1:
                return f.GetInt(progress);
            case 2:
                return f.GetInt(state);
            default:
                return 0;
            }
        });
        // A missing progress field stays -1 and fails here, like any value outside 0..100.
        if (rc != ZY_CFG_OK || progress < 0 || progress > 100)
            return false;
        if (state == ZY_UPGRADE_FINISHED) {
            Report(100, ZY_UPGRADE_FINISHED);
            return true;
        }
        // Any other state, a missing one included, ends the upgrade as failed.
        if (state != ZY_UPGRADE_APPLYING)
            return false;
        // The device's 0..100 fills the second half: 37 reports 50 + 18 = 68.
        Report(50 + progress / 2, ZY_UPGRADE_APPLYING);
    }
    return false;
}
