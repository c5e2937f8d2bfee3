#include "CZYUrl.h"

#include <charconv>

namespace {

constexpr std::string_view kScheme = "zoxa://";

bool ParsePort(std::string_view text, int& port)
{
    // At most five digits keeps the value under 100000, so it cannot overflow an int before the
    // range check; "08080" passes as 8080.
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

CZYUrl::CZYUrl(std::string_view url)
{
    SetUrl(url);
}

void CZYUrl::Reset()
{
    m_valid = false;
    m_user.clear();
    m_password.clear();
    m_host.clear();
    m_port = 0;
    m_path.clear();
}

bool CZYUrl::SetUrl(std::string_view url)
{
    // The raw text is stored before Reset, which leaves it alone, so it is kept even when parsing
    // fails.
    m_url.assign(url);
    Reset();
    // A string shorter than the scheme simply compares unequal.
    if (url.substr(0, kScheme.size()) != kScheme)
        return false;
    std::string_view rest = url.substr(kScheme.size());

    // The user name runs to the first ':' (a password follows) or '@' (no password).
    std::size_t pos = rest.find_first_of(":@");
    if (pos == std::string_view::npos)
        return false;
    // Because of how the user name is cut, it can hold neither ':' nor '@'.
    std::string user(rest.substr(0, pos));
    std::string password;
    std::size_t i = pos;
    if (rest[pos] == ':') {
        // The password ends at the first "@" that is not half of an "@@" pair, read left to right.
        i = pos + 1;
        bool closed = false;
        while (i < rest.size()) {
            if (rest[i] == '@') {
                // For example, password text "a@@@host:1" gives the password "a@": the doubled
                // pair yields one '@' and the third '@' closes the password.
                if (i + 1 < rest.size() && rest[i + 1] == '@') {
                    password.push_back('@');
                    i += 2;
                    continue;
                }
                closed = true;
                break;
            }
            password.push_back(rest[i]);
            ++i;
        }
        // A password with no closing '@' leaves no host, so the URL is refused.
        if (!closed)
            return false;
    }
    // rest[i] is the '@' before the host.
    std::string_view hostPart = rest.substr(i + 1);
    std::size_t colon = hostPart.find(':');
    // The host runs to the first ':' after the '@' and must not be empty.
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view host = hostPart.substr(0, colon);
    if (host.find_first_of("/@") != std::string_view::npos)
        return false;
    std::string_view afterHost = hostPart.substr(colon + 1);
    std::size_t slash = afterHost.find('/');
    // With no '/', substr takes the whole rest as the port text and the path stays empty.
    std::string_view portText = afterHost.substr(0, slash);
    int port = 0;
    if (!ParsePort(portText, port))
        return false;

    // Members are filled only here, once every part has parsed, so a failed SetUrl leaves them as
    // Reset set them.
    m_user = std::move(user);
    m_password = std::move(password);
    m_host.assign(host);
    m_port = port;
    if (slash != std::string_view::npos)
        m_path.assign(afterHost.substr(slash + 1));
    m_valid = true;
    return true;
}

std::string CZYUrl::GetParam(std::string_view key) const
{
    std::string_view path = m_path;
    while (!path.empty()) {
        std::size_t amp = path.find('&');
        std::string_view pair = path.substr(0, amp);
        std::size_t eq = pair.find('=');
        // The first matching key wins and a pair without '=' is skipped; for example, path
        // "ids=2&ch=1" with key "ch" gives "1".
        if (eq != std::string_view::npos && pair.substr(0, eq) == key)
            return std::string(pair.substr(eq + 1));
        if (amp == std::string_view::npos)
            break;
        path.remove_prefix(amp + 1);
    }
    // A missing key and an empty value both give an empty string.
    return {};
}

int CZYUrl::GetStreamId() const
{
    std::string ids = GetParam("ids");
    int value = 0;
    auto [end, ec] = std::from_chars(ids.data(), ids.data() + ids.size(), value);
    // The whole text must be a positive int; "3x", "", "0" or an out-of-range number all give 1.
    if (ec != std::errc() || end != ids.data() + ids.size() || value < 1)
        return 1;
    return value;
}

std::string CZYUrl::EscapePassword(std::string_view password)
{
    std::string out;
    out.reserve(password.size());
    for (char c : password) {
        out.push_back(c);
        // Each '@' is doubled, which SetUrl undoes: "p@ss" becomes "p@@ss".
        if (c == '@')
            out.push_back('@');
    }
    return out;
}

std::string CZYUrl::Compose(std::string_view user, std::string_view password, std::string_view host, int port,
                            std::string_view path)
{
    std::string out(kScheme);
    out.append(user);
    // An empty password drops the ':' as well, which SetUrl reads back as no password.
    if (!password.empty()) {
        out.push_back(':');
        out.append(EscapePassword(password));
    }
    out.push_back('@');
    out.append(host);
    out.push_back(':');
    out.append(std::to_string(port));
    // The '/' is always written, so an empty path still leaves the URL ending in '/'.
    out.push_back('/');
    out.append(path);
    return out;
}
