#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::devsim {

// The moving test picture a simulated device streams: seven colour bands whose hue turns, a white
// bar sweeping across once every four seconds and, on a dark band, the device and stream
// ("127.1.0.1:9600  MAIN STREAM") and the size, rate and frame number.
class ZyTestPicture final
{
public:
    // Draws frame number frame into rgb (width x height pixels, three bytes each).
    static void render(std::vector<std::uint8_t>& rgb, int width, int height, int fps, std::int64_t frame,
                       const std::string& caption, const std::string& detail);

private:
    static void drawText(std::vector<std::uint8_t>& rgb, int width, int height, int top, int scale,
                         const std::string& text);
};

} // namespace kestrel::devsim
