#pragma once

#include "CZYObject.h"

#include <string>
#include <string_view>

// A zoxa device address:
//   "zoxa://user:password@host:port/path" or, with an empty password, "zoxa://user@host:port/path".
// Every "@" of the password is written "@@"; the user name carries no escaping. The path is empty
// for a device session, "mode=real&idc=1&ids=N" for live video of stream N, or a web-interface path.
class CZYUrl final : public CZYObject
{
public:
    CZYUrl() = default;
    explicit CZYUrl(std::string_view url);

    // Takes a new address text (UTF-8) and parses it; false when it is not a zoxa address. The text is
    // kept either way, so an address that does not parse still reads back as given.
    bool SetUrl(std::string_view url);
    CZYUrl& operator=(std::string_view url)
    {
        SetUrl(url);
        return *this;
    }

    const std::string& GetUrl() const { return m_url; }
    bool IsEmpty() const { return m_url.empty(); }
    bool IsValid() const { return m_valid; }

    const std::string& GetUser() const { return m_user; }
    const std::string& GetPassword() const { return m_password; } // unescaped
    const std::string& GetHost() const { return m_host; }
    int GetPort() const { return m_port; }
    const std::string& GetPath() const { return m_path; }

    // The value of "key=value" in a path of '&'-separated pairs; empty when absent.
    std::string GetParam(std::string_view key) const;
    // True for a live-video address (mode=real).
    bool IsLiveView() const { return GetParam("mode") == "real"; }
    // The stream of a live-video address (ids), 1 (main stream) when absent or not a number.
    int GetStreamId() const;

    // Every "@" written "@@".
    static std::string EscapePassword(std::string_view password);
    // The address text of the forms above.
    static std::string Compose(std::string_view user, std::string_view password, std::string_view host,
                               int port, std::string_view path);

private:
    void Reset();

    std::string m_url;
    bool m_valid = false;
    std::string m_user;
    std::string m_password;
    std::string m_host;
    int m_port = 0;
    std::string m_path;
};
