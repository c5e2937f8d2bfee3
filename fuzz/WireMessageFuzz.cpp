// Feeds arbitrary bytes to the message codec, once as a whole frame (a datagram) and once as a
// TCP stream of frames. A frame that decodes must re-encode to exactly its own bytes, and those
// decode to the same message. Reading the bytes from a socket must yield the same messages and
// the same end (clean close or garbage) as cutting them into frames in memory.
#include "wire/Message.h"
#include "wire/StreamIo.h"
#include "wire/UniqueFd.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <sys/socket.h>
#include <vector>

namespace {

using kestrel::wire::FieldKind;
using kestrel::wire::Message;
namespace wire = kestrel::wire;

// The socket leg holds the whole stream in the socket buffer at once.
constexpr std::size_t kMaxStreamBytes = 64 * 1024;

bool sameMessage(const Message& a, const Message& b)
{
    if (a.type() != b.type() || a.requestId() != b.requestId() || a.isResponse() != b.isResponse() ||
        a.fields().size() != b.fields().size())
        return false;
    for (std::size_t i = 0; i < a.fields().size(); ++i) {
        const auto& x = a.fields()[i];
        const auto& y = b.fields()[i];
        if (x.tag != y.tag || x.kind != y.kind || x.value != y.value)
            return false;
    }
    return true;
}

// Reads every field back through the typed accessors: each must find the first field of its
// tag and kind, and see the value that field holds.
void checkAccessors(const Message& m)
{
    for (const auto& f : m.fields()) {
        const Message::Field* first = nullptr;
        for (const auto& g : m.fields()) {
            if (g.tag == f.tag && g.kind == f.kind) {
                first = &g;
                break;
            }
        }
        switch (f.kind) {
        case FieldKind::Int32: {
            const auto v = m.int32(f.tag);
            if (!v || first->value.size() != 4)
                std::abort();
            const auto u = static_cast<std::uint32_t>(*v);
            for (int i = 0; i < 4; ++i) {
                if (first->value[static_cast<std::size_t>(i)] != ((u >> (8 * i)) & 0xFF))
                    std::abort();
            }
            break;
        }
        case FieldKind::Int64: {
            const auto v = m.int64(f.tag);
            if (!v || first->value.size() != 8)
                std::abort();
            const auto u = static_cast<std::uint64_t>(*v);
            for (int i = 0; i < 8; ++i) {
                if (first->value[static_cast<std::size_t>(i)] != ((u >> (8 * i)) & 0xFF))
                    std::abort();
            }
            break;
        }
        case FieldKind::Text: {
            const auto v = m.text(f.tag);
            if (!v || std::vector<std::uint8_t>(v->begin(), v->end()) != first->value)
                std::abort();
            break;
        }
        case FieldKind::Bytes:
            if (m.bytes(f.tag) != first->value)
                std::abort();
            break;
        }
    }
    (void)m.status();
}

void checkFrame(std::span<const std::uint8_t> input)
{
    const auto message = Message::decode(input);
    // The same frame under the datagram limit decodes exactly when its body fits that limit.
    const auto small = Message::decode(input, static_cast<std::uint32_t>(wire::kMaxDatagramSize));
    if (small.has_value() != (message && message->bodySize() <= wire::kMaxDatagramSize))
        std::abort();
    if (!message)
        return;
    const auto header = Message::decodeHeader(input);
    if (!header || header->type != message->type() || header->requestId != message->requestId() ||
        header->response != message->isResponse() || header->bodySize != message->bodySize() ||
        input.size() != wire::kHeaderSize + message->bodySize())
        std::abort();
    checkAccessors(*message);

    const auto bytes = message->encode();
    if (!std::equal(bytes.begin(), bytes.end(), input.begin(), input.end()))
        std::abort();
    const auto again = Message::decode(bytes);
    if (!again || !sameMessage(*message, *again))
        std::abort();
}

enum class End
{
    Closed,
    Garbage,
};

// Cuts the bytes into frames the way a reader of a stream does: a header, then its body.
End splitStream(std::span<const std::uint8_t> input, std::vector<Message>& out)
{
    std::size_t pos = 0;
    for (;;) {
        if (input.size() - pos < wire::kHeaderSize)
            return End::Closed; // the peer closed, possibly inside a header
        const auto header = Message::decodeHeader(input.subspan(pos, wire::kHeaderSize));
        if (!header)
            return End::Garbage;
        pos += wire::kHeaderSize;
        if (input.size() - pos < header->bodySize)
            return End::Closed; // the peer closed inside a body
        const auto message = Message::decodeBody(*header, input.subspan(pos, header->bodySize));
        if (!message)
            return End::Garbage;
        pos += header->bodySize;
        out.push_back(*message);
    }
}

// Writes the bytes into one end of a local socket pair, closes it, and reads frames from the
// other end until the stream ends.
bool readStream(std::span<const std::uint8_t> input, std::vector<Message>& out, End& end)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    wire::UniqueFd reader(fds[0]);
    wire::UniqueFd writer(fds[1]);
    const int room = 4 * static_cast<int>(kMaxStreamBytes);
    ::setsockopt(writer.get(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(reader.get(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    if (!input.empty() && !wire::writeAll(writer.get(), input.data(), input.size(), 0))
        return false;
    writer.reset();
    for (;;) {
        Message m;
        switch (wire::readMessage(reader.get(), m, 0)) {
        case wire::ReadResult::Ok:
            out.push_back(std::move(m));
            break;
        case wire::ReadResult::Closed:
            end = End::Closed;
            return true;
        case wire::ReadResult::Garbage:
            end = End::Garbage;
            return true;
        case wire::ReadResult::TimedOut:
            // Everything was written before the first read; nothing can still be on its way.
            std::abort();
        }
    }
}

void checkStream(std::span<const std::uint8_t> input)
{
    std::vector<Message> split;
    const End splitEnd = splitStream(input, split);
    for (const auto& m : split) {
        checkAccessors(m);
        const auto again = Message::decode(m.encode());
        if (!again || !sameMessage(m, *again))
            std::abort();
    }

    if (input.size() > kMaxStreamBytes)
        return;
    std::vector<Message> read;
    End readEnd = End::Closed;
    if (!readStream(input, read, readEnd))
        return; // no socket pair to be had: nothing to compare
    if (readEnd != splitEnd || read.size() != split.size())
        std::abort();
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!sameMessage(read[i], split[i]))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    checkFrame(input);
    checkStream(input);
    return 0;
}
