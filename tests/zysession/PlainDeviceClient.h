#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Another client of a device, as a second program on the network would be: written from
// sdk/PROTOCOL.md alone, with plain sockets and frames built by hand, so that what it changes on a
// device does not depend on the libraries under test. Blocking; every step waits at most 5 s.
class PlainDeviceClient final
{
public:
    PlainDeviceClient(const std::string& ip, int port);
    ~PlainDeviceClient();
    PlainDeviceClient(const PlainDeviceClient&) = delete;
    PlainDeviceClient& operator=(const PlainDeviceClient&) = delete;

    // Each gives the response's status (section 1 of the protocol), or -1 when the device could not
    // be reached, did not answer, or answered something that is not a response to the request.
    int Login(const std::string& user, const std::string& password);
    int ModifyUser(const std::string& user, const std::string& oldPassword, const std::string& newPassword);
    // The device answers, then restarts and ends the connection.
    int Reboot();

    // Logs in as user and changes its own password; 0 when the device took it.
    static int ChangePassword(const std::string& ip, int port, const std::string& user,
                              const std::string& oldPassword, const std::string& newPassword);

private:
    using TextFields = std::vector<std::pair<std::uint16_t, std::string>>;

    int Call(std::uint16_t type, const TextFields& fields);

    int m_fd = -1;
    std::uint32_t m_nextId = 1;
};
