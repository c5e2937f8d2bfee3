#include "ZyStreamHandler.h"

#include "JpegEncoder.h"
#include "SimulatedDevice.h"
#include "Simulator.h"
#include "ZyDeviceState.h"
#include "ZyTestPicture.h"
#include "wire/MessageTypes.h"
#include "wire/ZyMessageTypes.h"

#include <algorithm>
#include <thread>

namespace kestrel::devsim {

namespace st = wire::status;
namespace wl = wire::live;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxSide = 4096;

const char* streamName(int stream)
{
    return stream == 1 ? "MAIN STREAM" : "SUB STREAM";
}

} // namespace

ZyStreamHandler::ZyStreamHandler() : m_start(Clock::now()) {}

std::vector<std::uint16_t> ZyStreamHandler::messageTypes() const
{
    return {wl::Frame};
}

wire::Message ZyStreamHandler::handle(SessionContext& context, const wire::Message& request)
{
    const int channel = request.int32(wl::TagChannel).value_or(1);
    const auto stream = request.int32(wl::TagStream);
    const std::int64_t after = request.int64(wl::TagAfter).value_or(-1);
    if (!stream)
        return request.makeResponse(st::BadRequest);

    int width = 0;
    int height = 0;
    int fps = 0;
    std::string caption;
    {
        std::lock_guard lock(context.device.mutex);
        DeviceState& d = context.device.state;
        d.zy.prepare(d);
        // The stream as the device's encoding set it up: its current size and rate.
        if (channel < 1 || channel > d.zy.channelCount())
            return request.makeResponse(st::Refused);
        const CZYStreamCodeCfg* s = d.zy.codec[static_cast<std::size_t>(channel - 1)].Stream(*stream);
        if (!s || !s->m_bSupported || !s->m_bVideoEnable || *stream > 2)
            return request.makeResponse(st::Refused);
        width = s->m_curReType.GetZYSize().m_nWidth;
        height = s->m_curReType.GetZYSize().m_nHeight;
        fps = std::clamp(s->m_nFps, 1, 60);
        caption = d.ip + ":" + std::to_string(d.tcpPort) + "  " + streamName(*stream);
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return request.makeResponse(st::Refused);

    // Frame n is due n / fps seconds after the simulator started; the next one after the client's
    // is sent when it is due, or the newest at once when the client has fallen behind.
    const auto periodUs = 1000000 / fps;
    auto elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_start).count();
    std::int64_t frame = elapsedUs / periodUs;
    if (after >= 0 && frame <= after) {
        frame = after + 1;
        std::this_thread::sleep_until(m_start + std::chrono::microseconds(frame * periodUs));
    }

    // Each session thread keeps its own buffers, so a steady stream does not allocate per frame.
    thread_local std::vector<std::uint8_t> rgb;
    thread_local JpegEncoder encoder(80);
    thread_local std::vector<std::uint8_t> jpeg;
    const std::string detail = "CH " + std::to_string(channel) + "  " + std::to_string(width) + "X" +
                               std::to_string(height) + "  " + std::to_string(fps) + " FPS  FRAME " +
                               std::to_string(frame);
    ZyTestPicture::render(rgb, width, height, fps, frame, caption, detail);
    if (!encoder.encode(rgb.data(), width, height, jpeg) || jpeg.size() > wl::MaxFrameBytes)
        return request.makeResponse(st::Refused);

    wire::Message response = request.makeResponse(st::Ok);
    response.addInt32(wl::TagWidth, width);
    response.addInt32(wl::TagHeight, height);
    response.addInt32(wl::TagFps, fps);
    response.addInt64(wl::TagSequence, frame);
    response.addBytes(wl::TagJpeg, jpeg);
    return response;
}

} // namespace kestrel::devsim
