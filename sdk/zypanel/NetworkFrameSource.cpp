#include "NetworkFrameSource.h"

#include "ZYPanel.h"
#include "wire/DeviceLogin.h"
#include "wire/MessageTypes.h"
#include "wire/RetryPause.h"
#include "wire/StreamIo.h"
#include "wire/ZyMessageTypes.h"

#include <QBuffer>
#include <QImageReader>
#include <chrono>
#include <sys/socket.h>

namespace wire = kestrel::wire;

namespace {

constexpr int kMaxSide = 4096;

} // namespace

std::unique_ptr<NetworkFrameSource> NetworkFrameSource::Create(const CZYUrl& url)
{
    if (!url.IsValid() || !url.IsLiveView() || url.GetPort() <= 0 || url.GetPort() > 65535)
        return nullptr;
    const int stream = url.GetStreamId();
    if (stream < 1 || stream > 3)
        return nullptr;
    return std::make_unique<NetworkFrameSource>(url);
}

NetworkFrameSource::NetworkFrameSource(CZYUrl url) : m_url(std::move(url))
{
    m_stream = m_url.GetStreamId();
    const std::string idc = m_url.GetParam("idc");
    int channel = 0;
    for (char c : idc) {
        if (c < '0' || c > '9' || channel > 1000) {
            channel = 0;
            break;
        }
        channel = channel * 10 + (c - '0');
    }
    m_channel = channel > 0 ? channel : 1;
}

NetworkFrameSource::~NetworkFrameSource()
{
    Stop();
}

bool NetworkFrameSource::Start(FrameSink sink)
{
    Stop();
    m_stopping = false;
    m_delivered = 0;
    m_broken = 0;
    m_sequence = -1;
    m_state = ZY_VIEW_CONNECTING;
    m_thread = std::thread([this, sink = std::move(sink)] { Run(sink); });
    return true;
}

void NetworkFrameSource::Stop()
{
    m_stopping = true;
    {
        std::lock_guard lock(m_fdMutex);
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_state != ZY_VIEW_REFUSED)
        m_state = ZY_VIEW_IDLE;
}

bool NetworkFrameSource::SleepUnlessStopped(std::chrono::milliseconds pause)
{
    const auto until = std::chrono::steady_clock::now() + pause;
    while (!m_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !m_stopping;
}

void NetworkFrameSource::Run(FrameSink sink)
{
    wire::RetryPause pause;
    // The view was started by the user, whose action offers the credentials once; every later
    // login is the program's own.
    bool usersLogin = true;
    for (;;) {
        const StreamEnd end = Stream(sink, usersLogin);
        usersLogin = false;
        switch (end) {
        case StreamEnd::Stopped:
            return;
        case StreamEnd::Refused:
            m_state = ZY_VIEW_REFUSED;
            return;
        case StreamEnd::Lost:
            // It played: the device is looked for again from the shortest pause.
            pause.reset();
            m_state = ZY_VIEW_CONNECTING;
            break;
        case StreamEnd::Unreachable:
            m_state = ZY_VIEW_CONNECTING;
            break;
        case StreamEnd::ConnectionLimit:
            m_state = ZY_VIEW_CONNECTION_LIMIT;
            break;
        }
        if (!SleepUnlessStopped(pause.next()))
            return;
    }
}

NetworkFrameSource::StreamEnd NetworkFrameSource::Stream(const FrameSink& sink, bool usersLogin)
{
    wire::LoginAttempt attempt = wire::logIn(
        wire::LoginTarget{m_url.GetHost(), m_url.GetPort(), m_url.GetUser(), m_url.GetPassword()},
        usersLogin ? wire::LoginInitiative::User : wire::LoginInitiative::Background,
        wire::LoginTimes{kTimeoutMs, kTimeoutMs, 2 * kTimeoutMs}, &m_stopping);
    if (m_stopping)
        return StreamEnd::Stopped;
    switch (attempt.outcome) {
    case wire::LoginOutcome::Accepted:
        break;
    case wire::LoginOutcome::Refused:
    case wire::LoginOutcome::Barred:
    case wire::LoginOutcome::Withheld:
        return StreamEnd::Refused;
    case wire::LoginOutcome::ConnectionLimit:
        return StreamEnd::ConnectionLimit;
    default:
        return StreamEnd::Unreachable; // busy, silent, nothing listening: the device may get over it
    }
    const wire::UniqueFd fd = std::move(attempt.fd);
    {
        std::lock_guard lock(m_fdMutex);
        if (m_stopping)
            return StreamEnd::Stopped;
        m_fd = fd.get();
    }
    struct Forget
    {
        NetworkFrameSource* self;
        ~Forget()
        {
            std::lock_guard lock(self->m_fdMutex);
            self->m_fd = -1;
        }
    } forget{this};

    // The login took request id 1.
    std::uint32_t nextId = 2;
    auto frameRequest = [&](std::int64_t after) {
        wire::Message request(wire::live::Frame, nextId++);
        request.addInt32(wire::live::TagChannel, m_channel);
        request.addInt32(wire::live::TagStream, m_stream);
        request.addInt64(wire::live::TagAfter, after);
        return request;
    };
    // A stream that played and broke starts the pauses again from the shortest; one that broke
    // before its first frame (no such stream, a device that ends every link at once) is tried at
    // the growing pace of a device that does not answer, not once a second for ever.
    bool played = false;
    const auto lost = [&] {
        if (m_stopping)
            return StreamEnd::Stopped;
        return played ? StreamEnd::Lost : StreamEnd::Unreachable;
    };
    wire::Message request = frameRequest(-1);
    if (!wire::sendMessage(fd.get(), request, kTimeoutMs))
        return lost();
    while (!m_stopping) {
        wire::Message frame;
        if (wire::readMessage(fd.get(), frame, kTimeoutMs, wire::live::MaxFrameBytes + 1024) !=
            wire::ReadResult::Ok)
            return lost();
        if (!frame.isResponse() || frame.requestId() != request.requestId() ||
            frame.type() != wire::live::Frame)
            continue;
        if (frame.status() != wire::status::Ok)
            return lost(); // no such channel or stream: try again later
        const std::int64_t sequence = frame.int64(wire::live::TagSequence).value_or(-1);
        // Ask for the next picture before decoding this one, so the device renders while we decode.
        request = frameRequest(sequence);
        if (!wire::sendMessage(fd.get(), request, kTimeoutMs))
            return lost();

        const int width = frame.int32(wire::live::TagWidth).value_or(0);
        const int height = frame.int32(wire::live::TagHeight).value_or(0);
        const auto jpeg = frame.bytes(wire::live::TagJpeg);
        if (!jpeg || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
            jpeg->size() > wire::live::MaxFrameBytes) {
            ++m_broken;
            continue;
        }
        // The picture's own header must give the announced size before anything is decoded.
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(jpeg->data()),
                                                   static_cast<qsizetype>(jpeg->size()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "JPG");
        QImage image;
        if (reader.size() == QSize(width, height))
            image = reader.read();
        if (image.isNull() || image.width() != width || image.height() != height) {
            ++m_broken;
            continue;
        }
        if (m_stopping)
            return StreamEnd::Stopped;
        m_sequence = sequence;
        m_state = ZY_VIEW_PLAYING;
        sink(image);
        ++m_delivered;
        played = true;
    }
    return StreamEnd::Stopped;
}
