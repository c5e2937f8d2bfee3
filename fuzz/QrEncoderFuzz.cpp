// Feeds arbitrary texts of up to 2956 bytes, with a requested version taken from the first byte,
// to the QR encoder: it either refuses cleanly (an empty text, or one too long for version 40)
// or builds a symbol of the right size whose fixed patterns stand where they belong.
#include "CQrEncoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void CheckFinder(const CQrEncoder& qr, int left, int top)
{
    for (int dy = -1; dy <= 7; ++dy) {
        for (int dx = -1; dx <= 7; ++dx) {
            const int x = left + dx;
            const int y = top + dy;
            if (x < 0 || y < 0 || x >= qr.ModuleCount() || y >= qr.ModuleCount()) {
                continue;
            }
            const bool inside = dx >= 0 && dx <= 6 && dy >= 0 && dy <= 6;
            const bool ring = dx == 0 || dx == 6 || dy == 0 || dy == 6;
            const bool core = dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4;
            Check(qr.IsDark(x, y) == (inside && (ring || core)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1 + 2956) {
        return 0;
    }
    const int requested = data[0] % 43 - 1; // -1 to 41, both ends outside the valid range
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str(); // the encoder reads up to the first zero byte

    static CQrEncoder qr;
    int version = requested;
    if (!qr.EncodeData(version, text.c_str())) {
        // Any text of 1663 bytes or fewer fits version 40 at level Q as bytes.
        Check(text.empty() || text.size() > 1663);
        Check(version == requested);
        return 0;
    }

    Check(version >= 1 && version <= 40);
    Check(qr.Version() == version);
    if (requested >= 1 && requested <= 40) {
        Check(version >= requested);
    }
    const int modules = qr.ModuleCount();
    Check(modules == 4 * version + 17);
    CheckFinder(qr, 0, 0);
    CheckFinder(qr, modules - 7, 0);
    CheckFinder(qr, 0, modules - 7);
    for (int i = 8; i < modules - 8; ++i) {
        Check(qr.IsDark(i, 6) == (i % 2 == 0));
        Check(qr.IsDark(6, i) == (i % 2 == 0));
    }
    Check(qr.IsDark(8, modules - 8));
    Check(!qr.IsDark(modules, 0) && !qr.IsDark(0, modules) && !qr.IsDark(-1, -1));

    // The segments cover the text from start to end, each within its count field.
    int offset = 0;
    for (int i = 0; i < qr.SegmentCount(); ++i) {
        const CQrEncoder::Segment& segment = qr.SegmentAt(i);
        Check(segment.start == offset && segment.length > 0);
        offset += segment.length;
    }
    Check(offset == static_cast<int>(text.size()));
    Check(qr.CodewordCount() > CQrEncoder::DataCapacity(version));
    return 0;
}
