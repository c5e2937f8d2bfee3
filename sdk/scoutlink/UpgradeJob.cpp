/*
 * Runs one firmware upgrade on its own thread once start is called. It sends a Begin call
 * announcing the image size, then Data calls carrying their offset, then End, then polls Status
 * every kPollIntervalMs until the device reports done or failure. Each step's outcome goes through
 * report, which stays silent once stop was asked. stop sets the flag under the mutex and wakes
 * waitStop, which the thread checks before each chunk and between polls. Callbacks carry m_handle,
 * so setHandle has to come before start or they report 0.
 */
#include "UpgradeJob.h"

#include "LoginSession.h"
#include "wire/MessageTypes.h"

#include <algorithm>
#include <chrono>
#include <span>

namespace kestrel::scoutlink {

namespace wu = wire::upgrade;

UpgradeJob::UpgradeJob(std::shared_ptr<LoginSession> session, int loginHandle,
                       std::vector<std::uint8_t> image, SDK_UpgradeProgressCallback callback, void* context)
    : m_session(std::move(session)), m_loginHandle(loginHandle), m_image(std::move(image)),
      m_callback(callback), m_context(context)
{}

UpgradeJob::~UpgradeJob()
{
    stop();
}

bool UpgradeJob::start()
{
    std::lock_guard lock(m_mutex);
    // A job starts at most once, and never after stop.
    if (m_started || m_stop)
        return false;
    m_started = true;
    // The thread keeps the job alive, so a close from inside the callback is safe.
    m_thread = std::thread([self = shared_from_this()] { self->run(); });
    return true;
}

void UpgradeJob::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    // Called from the callback on the job's own thread; joining its own thread is an error, so it
    // is detached and ends at its next stop check.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

bool UpgradeJob::waitStop(int ms)
{
    std::unique_lock lock(m_mutex);
    // Returns true once stop was asked; with 0 ms it only checks the flag.
    return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void UpgradeJob::report(int total, int done)
{
    {
        std::lock_guard lock(m_mutex);
        // After stop, no new callback begins.
        if (m_stop)
            return;
    }
    if (m_callback)
        m_callback(m_handle, m_loginHandle, total, done, m_context);
}

void UpgradeJob::run()
{
    const int total = static_cast<int>(m_image.size());
    wire::Message request(wu::Begin, 0);
    request.addInt64(wu::TagTotalSize, total);
    wire::Message response;
    if (m_session->call(request, response, kCallTimeoutMs) != LoginSession::CallResult::Ok ||
        response.status() != wire::status::Ok) {
        report(0, -2);
        return;
    }
    std::size_t sent = 0;
    while (sent < m_image.size()) {
        if (waitStop(0))
            return;
        // The last chunk is shorter when fewer than ChunkSize bytes remain.
        const std::size_t chunk = std::min<std::size_t>(wu::ChunkSize, m_image.size() - sent);
        wire::Message data(wu::Data, 0);
        data.addInt64(wu::TagOffset, static_cast<std::int64_t>(sent));
        data.addBytes(wu::TagData, std::span<const std::uint8_t>(m_image.data() + sent, chunk));
        if (m_session->call(data, response, kCallTimeoutMs) != LoginSession::CallResult::Ok ||
            response.status() != wire::status::Ok) {
            report(0, -2);
            return;
        }
        sent += chunk;
        // Progress is reported in bytes: done of total.
        report(total, static_cast<int>(sent));
    }
    wire::Message end(wu::End, 0);
    if (m_session->call(end, response, kCallTimeoutMs) != LoginSession::CallResult::Ok ||
        response.status() != wire::status::Ok) {
        report(0, -2);
        return;
    }
    // The device installs on its own; follow it until it finishes, fails or we are closed.
    int lastProgress = -1;
    while (!waitStop(kPollIntervalMs)) {
        wire::Message poll(wu::Status, 0);
        const auto result = m_session->call(poll, response, kCallTimeoutMs);
        // A timed-out poll is not a failure; the loop waits one more interval and asks again.
        if (result == LoginSession::CallResult::TimedOut)
            continue;
        if (result != LoginSession::CallResult::Ok || response.status() != wire::status::Ok) {
            report(0, -2);
            return;
        }
        // An answer without a state counts as failed. Progress is clamped, so 150 reads as 100 and
        // a missing value as 0.
        const std::int32_t state = response.int32(wu::TagState).value_or(wu::StateFailed);
        const std::int32_t progress = std::clamp(response.int32(wu::TagProgress).value_or(0), 0, 100);
        if (state == wu::StateDone) {
            report(0, -1);
            return;
        }
        if (state != wu::StateInstalling) {
            report(0, -2);
            return;
        }
        // Only a changed percentage is reported, so repeated polls at 40 give one callback.
        if (progress != lastProgress) {
            lastProgress = progress;
            report(-1, progress);
        }
    }
}

} // namespace kestrel::scoutlink
