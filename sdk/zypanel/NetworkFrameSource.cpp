#include "NetworkFrameSource.h"

#include "wire/MessageTypes.h"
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
}

bool NetworkFrameSource::SleepUnlessStopped(int ms)
{
    for (int waited = 0; waited < ms && !m_stopping; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !m_stopping;
}

void NetworkFrameSource::Run(FrameSink sink)
{
    while (!m_stopping) {
        if (!Stream(sink))
            break;
        if (!SleepUnlessStopped(kRetryMs))
            break;
    }
}

bool NetworkFrameSource::Stream(const FrameSink& sink)
{
    // Connects in short slices, so that Stop never waits long for a device that does not answer.
    wire::UniqueFd fd;
    constexpr int kSliceMs = 250;
    for (int waited = 0;; waited += kSliceMs) {
        if (m_stopping || waited >= kTimeoutMs)
            return true;
        const auto result =
            wire::connectTcp(m_url.GetHost(), static_cast<std::uint16_t>(m_url.GetPort()), kSliceMs, fd);
        if (result == wire::ConnectResult::Connected)
            break;
        if (result != wire::ConnectResult::TimedOut)
            return true;
    }
    {
        std::lock_guard lock(m_fdMutex);
        if (m_stopping)
            return true;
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

    std::uint32_t nextId = 1;
    auto call = [&](wire::Message& request, wire::Message& response) {
        if (!wire::sendMessage(fd.get(), request, kTimeoutMs))
            return false;
        for (;;) {
            if (wire::readMessage(fd.get(), response, kTimeoutMs, wire::live::MaxFrameBytes + 1024) !=
                wire::ReadResult::Ok)
                return false;
            if (response.isResponse() && response.requestId() == request.requestId())
                return response.type() == request.type();
        }
    };

    wire::Message login(wire::session::Login, nextId++);
    login.addText(wire::session::TagUser, m_url.GetUser());
    login.addText(wire::session::TagPassword, m_url.GetPassword());
    wire::Message answer;
    if (!call(login, answer))
        return true;
    switch (answer.status()) {
    case wire::status::Ok:
        break;
    case wire::status::WrongPassword:
    case wire::status::NoSuchUser:
    case wire::status::UserLocked:
    case wire::status::Blacklisted:
        return false;
    default:
        return true; // busy, or anything else the device may get over
    }

    auto frameRequest = [&](std::int64_t after) {
        wire::Message request(wire::live::Frame, nextId++);
        request.addInt32(wire::live::TagChannel, m_channel);
        request.addInt32(wire::live::TagStream, m_stream);
        request.addInt64(wire::live::TagAfter, after);
        return request;
    };
    wire::Message request = frameRequest(-1);
    if (!wire::sendMessage(fd.get(), request, kTimeoutMs))
        return true;
    while (!m_stopping) {
        wire::Message frame;
        if (wire::readMessage(fd.get(), frame, kTimeoutMs, wire::live::MaxFrameBytes + 1024) !=
            wire::ReadResult::Ok)
            return true;
        if (!frame.isResponse() || frame.requestId() != request.requestId() ||
            frame.type() != wire::live::Frame)
            continue;
        if (frame.status() != wire::status::Ok)
            return true; // no such channel or stream: try again later
        const std::int64_t sequence = frame.int64(wire::live::TagSequence).value_or(-1);
        // Ask for the next picture before decoding this one, so the device renders while we decode.
        request = frameRequest(sequence);
        if (!wire::sendMessage(fd.get(), request, kTimeoutMs))
            return true;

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
            return true;
        m_sequence = sequence;
        sink(image);
        ++m_delivered;
    }
    return true;
}
