/*
 * Reads and writes the text description of a simulated fleet and can also make one up. parse()
 * walks the text line by line, strips comments, opens a new DeviceState on each [device] header
 * and feeds every key = value line to applyKey(), which validates the value and sets the matching
 * member, keeping keys it does not know in extra. Each device is checked as a whole when the next
 * section starts or the text ends. generate() builds devices in memory, format() turns devices
 * back into keys that parse() accepts, and write() stores that text in a file only its owner can
 * read.
 */
#include "FleetFile.h"

#include "wire/StreamIo.h"

#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::devsim {

namespace {

// Strips whitespace from both ends; an all-blank string gives an empty one.
std::string trim(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Splits on runs of whitespace, so a word inside a value, such as a password, cannot itself
// contain a space.
std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Reads a whole decimal or 0x-prefixed number into out; trailing text, an empty string or a bare
// 0x is refused.
bool toInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // Hex is a bit pattern: all 32 bits, as the file writer prints any value (negative too).
        std::uint32_t bits = 0;
        const char* end = text.data() + text.size();
        const auto r = std::from_chars(text.data() + 2, end, bits, 16);
        if (r.ec != std::errc() || r.ptr != end)
            return false;
        // Example: 0xFFFFFFFF reads as -1 and 0x09 as 9.
        out = static_cast<int>(bits);
        return true;
    }
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Accepts exactly six pairs of hex digits in either letter case, with a colon at indexes 2, 5, 8,
// 11 and 14.
bool validMac(const std::string& mac)
{
    if (mac.size() != 17)
        return false;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i % 3 == 2 ? mac[i] != ':' : !std::isxdigit(static_cast<unsigned char>(mac[i])))
            return false;
    }
    return true;
}

bool validPort(int port)
{
    return port > 0 && port <= 65535;
}

// Applies one key; false with a reason when the value is not acceptable.
bool applyKey(DeviceState& d, const std::string& key, const std::string& value, std::string& why)
{
    int n = 0;
    const auto number = [&](int& target, bool port) {
        // Ports must lie in 1..65535; onvif_port alone may also be 0, the value a recorder without
        // that service carries. Non-port numbers take any int.
        if (!toInt(value, n) || (port && !validPort(n) && !(n == 0 && &target == &d.onvifPort))) {
            why = "bad number";
            return false;
        }
        target = n;
        return true;
    };
    const auto address = [&](std::string& target, bool optional) {
        // An optional address may be left empty; anything else must parse as dotted IPv4.
        if ((optional && value.empty()) || wire::parseIpv4(value)) {
            target = value;
            return true;
        }
        why = "bad IPv4 address";
        return false;
    };
    if (key == "class") {
        if (value == "camera")
            d.deviceClass = DeviceClass::Camera;
        else if (value == "recorder")
            d.deviceClass = DeviceClass::Recorder;
        else {
            why = "class is camera or recorder";
            return false;
        }
        return true;
    }
    if (key == "mac") {
        if (!validMac(value)) {
            why = "bad MAC";
            return false;
        }
        d.mac = value;
        return true;
    }
    if (key == "ip")
        return address(d.ip, false);
    if (key == "netmask")
        return address(d.netmask, false);
    if (key == "gateway")
        return address(d.gateway, true);
    if (key == "dns1")
        return address(d.dns1, true);
    if (key == "dns2")
        return address(d.dns2, true);
    if (key == "dhcp") {
        if (value != "on" && value != "off") {
            why = "dhcp is on or off";
            return false;
        }
        d.dhcp = value == "on" ? 1 : 2;
        return true;
    }
    if (key == "tcp_port")
        return number(d.tcpPort, true);
    if (key == "http_port")
        return number(d.httpPort, true);
    if (key == "onvif_port")
        return number(d.onvifPort, true);
    if (key == "rtsp_port")
        return number(d.rtspPort, true);
    if (key == "flags")
        return number(d.flags, false);
    if (key == "lock_after")
        return number(d.lockAfter, false);
    if (key == "upgrade_ms")
        return number(d.upgradeMs, false);
    // Each user line appends, so a repeated name makes a second entry; the password defaults to
    // empty and the group to 0.
    if (key == "user") {
        const auto w = words(value);
        if (w.empty() || w.size() > 3) {
            why = "user is: name [password [group]]";
            return false;
        }
        DeviceUser u{w[0], w.size() > 1 ? w[1] : std::string(), 0};
        if (w.size() > 2 && !toInt(w[2], u.group)) {
            why = "bad group";
            return false;
        }
        d.users.push_back(u);
        return true;
    }
    // Flag faults take no argument and fall through to unknown fault when given one; numeric
    // faults need exactly one number.
    if (key == "fault") {
        const auto w = words(value);
        const auto arg = [&](int& target) {
            if (w.size() != 2 || !toInt(w[1], target)) {
                why = "fault needs a number";
                return false;
            }
            return true;
        };
        if (w.empty()) {
            why = "empty fault";
            return false;
        }
        if (w[0] == "silent" && w.size() == 1)
            d.faults.silent = true;
        else if (w[0] == "garbage" && w.size() == 1)
            d.faults.garbage = true;
        else if (w[0] == "duplicate" && w.size() == 1)
            d.faults.duplicate = true;
        else if (w[0] == "slow")
            return arg(d.faults.slowMs);
        else if (w[0] == "refuse")
            return arg(d.faults.refuseLogin);
        else if (w[0] == "upgrade-stall")
            return arg(d.faults.upgradeStallAt);
        else if (w[0] == "upgrade-fail")
            return arg(d.faults.upgradeFailAt);
        else if (w[0] == "export-fail" && w.size() == 1)
            d.faults.exportFail = true;
        else if (w[0] == "model-stuck" && w.size() == 1)
            d.faults.modelStuck = true;
        else if (w[0] == "defaults-fail" && w.size() == 1)
            d.faults.defaultsFail = true;
        else if (w[0] == "late") {
            // Both numbers go through toInt, so the message type may be written in hex, as
            // format() does.
            if (w.size() != 3 || !toInt(w[1], d.faults.lateType) || !toInt(w[2], d.faults.lateMs)) {
                why = "late needs a message type and milliseconds";
                return false;
            }
        } else {
            why = "unknown fault";
            return false;
        }
        return true;
    }
    // Plain text keys are stored as given, spaces inside the value included; a repeated key keeps
    // its last value.
    std::string* text = nullptr;
    if (key == "type")
        text = &d.type;
    else if (key == "model")
        text = &d.model;
    else if (key == "cloud_id")
        text = &d.cloudId;
    else if (key == "version")
        text = &d.version;
    else if (key == "release_time")
        text = &d.releaseTime;
    else if (key == "device_time")
        text = &d.deviceTime;
    else if (key == "start_time")
        text = &d.startTime;
    else if (key == "customer")
        text = &d.customerCode;
    if (text) {
        *text = value;
        return true;
    }
    // Any other key lands in extra unchecked, again with the last value winning.
    d.extra[key] = value;
    return true;
}

} // namespace

// Devices are built in a local list and moved into devices only when the whole text passed, so a
// failure leaves the caller's list untouched and error names the first bad line.
bool FleetFile::parse(const std::string& text, std::vector<DeviceState>& devices, std::string& error)
{
    std::vector<DeviceState> parsed;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // Checks the device just ended: mac and ip are required, and the configuration-object keys are
    // tried on a throwaway ZyDeviceState so a mistake surfaces at load.
    const auto finish = [&]() {
        if (parsed.empty())
            return true;
        const DeviceState& d = parsed.back();
        if (d.mac.empty() || d.ip.empty())
            return fail("a device needs mac and ip");
        // Keys of the configuration objects, checked now so that a typing error shows at load.
        if (std::string why; !ZyDeviceState().prepare(d, &why))
            return fail(why);
        return true;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Everything from the first # on is a comment, so no value can contain that character.
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = trim(line);
        if (line.empty())
            continue;
        // Only [device] is known; a header also closes the previous device before the next one
        // starts.
        if (line.front() == '[') {
            if (line != "[device]")
                return fail("unknown section " + line);
            if (!finish())
                return false;
            parsed.emplace_back();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("expected key = value");
        // Key lines before the first header have no device to go to.
        if (parsed.empty())
            return fail("key outside a [device] section");
        std::string why;
        const std::string key = trim(line.substr(0, eq));
        if (!applyKey(parsed.back(), key, trim(line.substr(eq + 1)), why))
            return fail(key + ": " + why);
    }
    // The last device has no following header, so it is checked here.
    if (!finish())
        return false;
    devices = std::move(parsed);
    return true;
}

// The file is read whole in binary mode and handed to parse(); line numbers in error count from
// its first line.
bool FleetFile::load(const std::string& path, std::vector<DeviceState>& devices, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), devices, error);
}

std::vector<DeviceState> FleetFile::generate(std::size_t count, const std::string& firstIp)
{
    std::vector<DeviceState> devices;
    const auto first = wire::parseIpv4(firstIp);
    // An unparsable firstIp falls back to a fixed start address; the address is kept in host order
    // so ++ steps the last octet and carries into the next.
    std::uint32_t address = first ? ntohl(first->s_addr) : 0x7F010001u;
    for (std::size_t i = 0; i < count; ++i) {
        // Skips host parts 0 and 255: after x.y.0.254 come x.y.0.255 and x.y.1.0, both skipped, so
        // the next device gets x.y.1.1.
        while ((address & 0xFF) == 0 || (address & 0xFF) == 0xFF)
            ++address;
        DeviceState d;
        in_addr a{};
        a.s_addr = htonl(address++);
        d.ip = wire::ipv4Text(a);
        char mac[18];
        // The device index fills the last three MAC bytes, so MACs are unique for up to 16777216
        // devices and repeat after that.
        std::snprintf(mac, sizeof mac, "02:4B:53:%02X:%02X:%02X", static_cast<unsigned>((i >> 16) & 0xFF),
                      static_cast<unsigned>((i >> 8) & 0xFF), static_cast<unsigned>(i & 0xFF));
        d.mac = mac;
        // Indexes 3, 7, 11 and so on are recorders, which get no ONVIF port; even indexes also set
        // flag bit 3, odd ones only bit 0.
        const bool recorder = i % 4 == 3;
        d.deviceClass = recorder ? DeviceClass::Recorder : DeviceClass::Camera;
        d.type = recorder ? "NVR" : "IPC";
        d.model = recorder ? "NVR-3208" : "IPC-2130";
        d.onvifPort = recorder ? 0 : 8080;
        d.flags = (i % 2 == 0) ? 0x09 : 0x01;
        char cloud[32];
        // Example: index 5 gives cloud id KS4000000005.
        std::snprintf(cloud, sizeof cloud, "KS%010zu", 4000000000u + i);
        d.cloudId = cloud;
        d.version = "V5.2." + std::to_string(i % 10);
        d.releaseTime = "2026-03-01";
        // Every generated device has the same single administrator.
        d.users.push_back({"admin", "zeduv", 0});
        devices.push_back(std::move(d));
    }
    return devices;
}

// Emits keys in the form applyKey() accepts; flags and the late type go out in hex, which toInt()
// reads back as a 32-bit pattern, so negative values survive.
std::string FleetFile::format(const std::vector<DeviceState>& devices)
{
    std::ostringstream out;
    out << "# Kestrel simulated fleet\n";
    for (const auto& d : devices) {
        out << "\n[device]\n";
        out << "class = " << (d.deviceClass == DeviceClass::Camera ? "camera" : "recorder") << "\n";
        out << "mac = " << d.mac << "\nip = " << d.ip << "\nnetmask = " << d.netmask
            << "\ngateway = " << d.gateway << "\ndns1 = " << d.dns1 << "\ndns2 = " << d.dns2
            << "\ndhcp = " << (d.dhcp == 1 ? "on" : "off") << "\ntcp_port = " << d.tcpPort
            << "\nhttp_port = " << d.httpPort << "\nonvif_port = " << d.onvifPort
            << "\nrtsp_port = " << d.rtspPort << "\ntype = " << d.type << "\nmodel = " << d.model
            << "\ncloud_id = " << d.cloudId << "\nversion = " << d.version
            << "\nrelease_time = " << d.releaseTime << "\ncustomer = " << d.customerCode << "\nflags = 0x"
            << std::hex << d.flags << std::dec << "\n";
        if (!d.deviceTime.empty())
            out << "device_time = " << d.deviceTime << "\n";
        if (!d.startTime.empty())
            out << "start_time = " << d.startTime << "\n";
        for (const auto& u : d.users) {
            out << "user = " << u.name;
            // Password and group are written only together and only for a non-empty password,
            // since words() cannot hold an empty middle word.
            if (!u.password.empty())
                out << " " << u.password << " " << u.group;
            out << "\n";
        }
        const DeviceFaults& f = d.faults;
        if (f.silent)
            out << "fault = silent\n";
        if (f.garbage)
            out << "fault = garbage\n";
        if (f.duplicate)
            out << "fault = duplicate\n";
        if (f.slowMs)
            out << "fault = slow " << f.slowMs << "\n";
        if (f.refuseLogin)
            out << "fault = refuse " << f.refuseLogin << "\n";
        // -1 means the fault is off, so 0 is written as a real stall point.
        if (f.upgradeStallAt >= 0)
            out << "fault = upgrade-stall " << f.upgradeStallAt << "\n";
        if (f.upgradeFailAt >= 0)
            out << "fault = upgrade-fail " << f.upgradeFailAt << "\n";
        if (f.exportFail)
            out << "fault = export-fail\n";
        if (f.modelStuck)
            out << "fault = model-stuck\n";
        if (f.defaultsFail)
            out << "fault = defaults-fail\n";
        if (f.lateType != 0)
            out << "fault = late 0x" << std::hex << f.lateType << std::dec << " " << f.lateMs << "\n";
        if (d.lockAfter)
            out << "lock_after = " << d.lockAfter << "\n";
        out << "upgrade_ms = " << d.upgradeMs << "\n";
        // Keys from extra go last, in the map's sorted order.
        for (const auto& [k, v] : d.extra)
            out << k << " = " << v << "\n";
    }
    return out.str();
}

// Every step's failure turns into false; a short write counts as a failure, and the descriptor is
// closed on every path once open succeeds.
bool FleetFile::write(const std::string& path, const std::vector<DeviceState>& devices)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // open() keeps the mode of a file that exists already: narrow it before a password is in it.
    bool ok = ::fchmod(fd, 0600) == 0;
    const std::string text = format(devices);
    ok = ok && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

} // namespace kestrel::devsim
