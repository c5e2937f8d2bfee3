/*
 * Speaks the device's session protocol directly over one TCP connection, to act as a second client
 * beside the session library. The constructor connects, and each of Login, ModifyUser and Reboot
 * sends one request through Call, which frames the text fields, checks that the response echoes
 * the request's type and id, and returns the first int32 status field it finds. Frames are a
 * 16-byte little-endian header followed by a body of fields, each a 2-byte tag, a 1-byte kind, a
 * 4-byte size and the value. Any connection, framing or parse failure returns -1.
 */
#include "PlainDeviceClient.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Message types of the session family and the field tags they use (PROTOCOL.md, section 3).
constexpr std::uint16_t kLogin = 0x0201;
constexpr std::uint16_t kReboot = 0x0204;
constexpr std::uint16_t kModifyUser = 0x0209;
constexpr std::uint16_t kTagStatus = 1;
constexpr std::uint16_t kTagUser = 16;
constexpr std::uint16_t kTagPassword = 17;
constexpr std::uint16_t kTagOldPassword = 25;
constexpr std::uint16_t kTagNewPassword = 26;
constexpr std::uint8_t kKindInt32 = 1;
constexpr std::uint8_t kKindText = 3;
// 4 magic bytes, a version byte, a flag byte, a 2-byte type, a 4-byte id and a 4-byte body length.
constexpr std::size_t kHeaderSize = 16;
// Limits a response body to 8 MiB so a bad length cannot force a huge allocation.
constexpr std::uint32_t kMaxBody = 8u << 20;

// Writes the low byte first: 0x0201 with 2 bytes gives 01 02.
void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads from the last byte back to the first, the inverse of PutLittle: 01 02 gives 0x0201.
std::uint32_t GetLittle(const std::uint8_t* in, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | in[i];
    return value;
}

// Loops because send may accept only part of the buffer; MSG_NOSIGNAL makes a closed peer return
// an error instead of raising SIGPIPE.
bool SendAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// A return of 0 means the peer closed the connection, and it counts as a failure like an error.
bool ReceiveAll(int fd, std::uint8_t* into, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, into + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

PlainDeviceClient::PlainDeviceClient(const std::string& ip, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // On a bad address the constructor returns before any socket exists, so m_fd keeps its initial
    // value.
    if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
        return;
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    // Five-second send and receive timeouts make a silent device fail the call instead of blocking
    // it.
    const timeval limit{5, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // A failed connect closes the socket and marks it -1, which makes every Call return -1.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PlainDeviceClient::~PlainDeviceClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int PlainDeviceClient::Login(const std::string& user, const std::string& password)
{
    return Call(kLogin, {{kTagUser, user}, {kTagPassword, password}});
}

int PlainDeviceClient::ModifyUser(const std::string& user, const std::string& oldPassword,
                                  const std::string& newPassword)
{
    return Call(kModifyUser,
                {{kTagUser, user}, {kTagOldPassword, oldPassword}, {kTagNewPassword, newPassword}});
}

int PlainDeviceClient::Reboot()
{
    // A restart request carries no fields, so its body is empty.
    return Call(kReboot, {});
}

int PlainDeviceClient::ChangePassword(const std::string& ip, int port, const std::string& user,
                                      const std::string& oldPassword, const std::string& newPassword)
{
    PlainDeviceClient client(ip, port);
    const int login = client.Login(user, oldPassword);
    // A failed login returns its own status, and ModifyUser is never sent.
    return login != 0 ? login : client.ModifyUser(user, oldPassword, newPassword);
}

int PlainDeviceClient::Call(std::uint16_t type, const TextFields& fields)
{
    if (m_fd < 0)
        return -1;
    std::vector<std::uint8_t> body;
    for (const auto& [tag, text] : fields) {
        PutLittle(body, tag, 2);
        body.push_back(kKindText);
        PutLittle(body, static_cast<std::uint32_t>(text.size()), 4);
        body.insert(body.end(), text.begin(), text.end());
    }
    // Each request gets the next id, and the response must echo it.
    const std::uint32_t id = m_nextId++;
    // Magic "KSWR", version 1 and flag 0 mark a request.
    std::vector<std::uint8_t> frame{'K', 'S', 'W', 'R', 1, 0};
    PutLittle(frame, type, 2);
    PutLittle(frame, id, 4);
    PutLittle(frame, static_cast<std::uint32_t>(body.size()), 4);
    frame.insert(frame.end(), body.begin(), body.end());
    if (!SendAll(m_fd, frame))
        return -1;

    // The response: magic, version 1, the response flag, and the request's type and id.
    std::uint8_t header[kHeaderSize];
    if (!ReceiveAll(m_fd, header, kHeaderSize) || std::memcmp(header, "KSWR\x01\x01", 6) != 0 ||
        GetLittle(header + 6, 2) != type || GetLittle(header + 8, 4) != id)
        return -1;
    const std::uint32_t length = GetLittle(header + 12, 4);
    if (length > kMaxBody)
        return -1;
    std::vector<std::uint8_t> answer(length);
    if (!ReceiveAll(m_fd, answer.data(), answer.size()))
        return -1;
    // The first int32 field with the status tag.
    for (std::size_t at = 0; at + 7 <= answer.size();) {
        const std::uint32_t tag = GetLittle(&answer[at], 2);
        const std::uint8_t kind = answer[at + 2];
        const std::uint32_t size = GetLittle(&answer[at + 3], 4);
        // The size is checked as a subtraction, which cannot wrap because the loop keeps at + 7
        // within the body; a field running past the end fails the call.
        if (size > answer.size() - at - 7)
            return -1;
        // Only a 4-byte int32 field with the status tag counts; other fields are skipped by their
        // size.
        if (tag == kTagStatus && kind == kKindInt32 && size == 4)
            return static_cast<int>(GetLittle(&answer[at + 7], 4));
        at += 7 + size;
    }
    // A response without a status field is treated as a failure.
    return -1;
}
