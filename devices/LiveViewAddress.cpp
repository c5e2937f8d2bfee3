#include "LiveViewAddress.h"

std::string LiveViewAddress(const std::string& user, const std::string& password, const std::string& host,
                            int port, int streamKind)
{
    const int streamId = streamKind == 3 ? 2 : 1;
    std::string address = "zoxa://" + user;
    if (!password.empty()) {
        address += ':';
        for (const char c : password) {
            address += c;
            if (c == '@')
                address += '@';
        }
    }
    address += '@' + host + ':' + std::to_string(port) + "/mode=real&idc=1&ids=" + std::to_string(streamId);
    return address;
}
