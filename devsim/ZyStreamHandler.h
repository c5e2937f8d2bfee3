#pragma once

#include "MessageHandler.h"

#include <chrono>

namespace kestrel::devsim {

// Live video: each request asks for the frame after the one the client has; the answer comes
// when that frame is due at the stream's rate, as a JPEG of the moving test picture at the
// stream's current size (cameras per channel, recorders one stream per channel).
class ZyStreamHandler final : public MessageHandler
{
public:
    ZyStreamHandler();

    std::vector<std::uint16_t> messageTypes() const override;
    wire::Message handle(SessionContext& context, const wire::Message& request) override;

private:
    std::chrono::steady_clock::time_point m_start;
};

} // namespace kestrel::devsim
