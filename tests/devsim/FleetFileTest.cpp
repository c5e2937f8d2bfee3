/*
 * Tests for FleetFile, which turns fleet text made of "[device]" sections of "key = value" lines
 * into a vector of DeviceState (parse, load), writes such a vector back as text (format) or to a
 * file (write), and makes fleets of loopback devices (generate). The tests check that every key
 * lands in its field, that each broken file is refused with a message naming the line, that a
 * failed parse leaves the output vector alone, and that formatted fleets, fault settings and
 * high-bit flags come back unchanged from a parse. A written file must end up readable by its
 * owner only, whatever mode it had before.
 */
#include "FleetFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>

using kestrel::devsim::DeviceClass;
using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;

TEST(FleetFile, ReadsEveryKey)
{
    // The first device uses every key: a user with a password and group, one with a password only,
    // one with a name only, each fault kind, and an unknown key with a trailing comment. The
    // second device gives only mac, ip and one fault, so it shows the defaults.
    const std::string text = R"(# two devices
[device]
class = recorder
mac = 02:4B:53:AA:BB:CC
ip = 127.9.0.1
netmask = 255.255.255.0
gateway = 127.9.0.254
dns1 = 127.0.0.53
dns2 = 127.0.0.54
dhcp = on
tcp_port = 9700
http_port = 8080
onvif_port = 0
rtsp_port = 1554
type = NVR
model = NVR-3216
cloud_id = KS123
version = V4.0.1
release_time = 2025-11-30
device_time = 2026-01-01 00:00:00
start_time = 2025-12-31 23:00:00
customer = C0123
flags = 0x09
user = admin zeduv
user = viewer look 1
user = guest
lock_after = 3
upgrade_ms = 250
fault = slow 1200
fault = refuse 7
fault = upgrade-stall 55
fault = upgrade-fail 80
fault = garbage
fault = duplicate
fault = export-fail
fault = model-stuck
fault = defaults-fail
fault = late 0x0209 6000
channels = 16   # kept for other handlers
version_query = NVR Build:7

[device]
mac = 02:4B:53:AA:BB:CD
ip = 127.9.0.2
fault = silent
)";
    std::vector<DeviceState> devices;
    std::string error;
    ASSERT_TRUE(FleetFile::parse(text, devices, error)) << error;
    ASSERT_EQ(devices.size(), 2u);
    const DeviceState& d = devices[0];
    EXPECT_EQ(d.deviceClass, DeviceClass::Recorder);
    EXPECT_EQ(d.mac, "02:4B:53:AA:BB:CC");
    EXPECT_EQ(d.ip, "127.9.0.1");
    EXPECT_EQ(d.netmask, "255.255.255.0");
    EXPECT_EQ(d.gateway, "127.9.0.254");
    EXPECT_EQ(d.dns1, "127.0.0.53");
    EXPECT_EQ(d.dns2, "127.0.0.54");
    // "on" reads as 1.
    EXPECT_EQ(d.dhcp, 1);
    EXPECT_EQ(d.tcpPort, 9700);
    EXPECT_EQ(d.httpPort, 8080);
    EXPECT_EQ(d.onvifPort, 0);
    EXPECT_EQ(d.rtspPort, 1554);
    EXPECT_EQ(d.type, "NVR");
    EXPECT_EQ(d.model, "NVR-3216");
    EXPECT_EQ(d.cloudId, "KS123");
    EXPECT_EQ(d.version, "V4.0.1");
    EXPECT_EQ(d.releaseTime, "2025-11-30");
    EXPECT_EQ(d.deviceTime, "2026-01-01 00:00:00");
    EXPECT_EQ(d.startTime, "2025-12-31 23:00:00");
    EXPECT_EQ(d.customerCode, "C0123");
    // Hex "0x09" reads as 9.
    EXPECT_EQ(d.flags, 9);
    ASSERT_EQ(d.users.size(), 3u);
    EXPECT_EQ(d.users[1].name, "viewer");
    EXPECT_EQ(d.users[1].password, "look");
    EXPECT_EQ(d.users[1].group, 1);
    // A user line with only a name gets an empty password.
    EXPECT_EQ(d.users[2].password, "");
    EXPECT_EQ(d.lockAfter, 3);
    EXPECT_EQ(d.upgradeMs, 250);
    EXPECT_EQ(d.faults.slowMs, 1200);
    EXPECT_EQ(d.faults.refuseLogin, 7);
    EXPECT_EQ(d.faults.upgradeStallAt, 55);
    EXPECT_EQ(d.faults.upgradeFailAt, 80);
    EXPECT_TRUE(d.faults.garbage);
    EXPECT_TRUE(d.faults.duplicate);
    // The first device lists no "silent" fault, so that flag keeps its default even though many
    // other faults are set.
    EXPECT_FALSE(d.faults.silent);
    EXPECT_TRUE(d.faults.exportFail);
    EXPECT_TRUE(d.faults.modelStuck);
    EXPECT_TRUE(d.faults.defaultsFail);
    EXPECT_EQ(d.faults.lateType, 0x0209);
    EXPECT_EQ(d.faults.lateMs, 6000);
    // An unknown key is kept in extra, with the spaces and the "#" comment after its value
    // dropped.
    EXPECT_EQ(d.extra.at("channels"), "16");
    // A version query answer of the fleet's own.
    EXPECT_EQ(d.versionQueryText(), "NVR Build:7");
    // A device without version_query answers with a default text.
    EXPECT_EQ(devices[1].versionQueryText(), "V1.0.0 Build:20260101");
    EXPECT_FALSE(devices[1].faults.exportFail);
    EXPECT_FALSE(devices[1].faults.modelStuck);
    EXPECT_FALSE(devices[1].faults.defaultsFail);
    EXPECT_EQ(devices[1].faults.lateType, 0);
    EXPECT_TRUE(devices[1].faults.silent);
    // A section without a class line makes a camera.
    EXPECT_EQ(devices[1].deviceClass, DeviceClass::Camera);
}

TEST(FleetFile, RefusesBrokenFilesWithTheLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Each case pairs a broken text with a fragment of the expected error; lines count from 1. The
    // missing-ip case has no line number because it can only be found once the section has ended.
    // 70000 is over the largest port, 65535, and 256 is over the largest octet, 255.
    const Case cases[] = {
        {"mac = 02:4B:53:00:00:01\n", "line 1: key outside a [device] section"},
        {"[device]\nmac = 02:4B:53:00:00:01\n", "a device needs mac and ip"},
        {"[device]\nmac = 02-4B-53-00-00-01\nip = 127.0.0.2\n", "line 2: mac: bad MAC"},
        {"[device]\nmac = 02:4B:53:00:00:01\nip = 127.0.0.256\n", "line 3: ip: bad IPv4 address"},
        {"[device]\nmac = 02:4B:53:00:00:01\nip = 127.0.0.2\ntcp_port = 70000\n",
         "line 4: tcp_port: bad number"},
        {"[device]\nmac = 02:4B:53:00:00:01\nip = 127.0.0.2\nclass = printer\n", "line 4: class"},
        {"[device]\nmac = 02:4B:53:00:00:01\nip = 127.0.0.2\nfault = slow\n", "line 4: fault"},
        {"[device]\nmac = 02:4B:53:00:00:01\nip = 127.0.0.2\nfault = explode\n",
         "line 4: fault: unknown fault"},
        {"[device]\nmac = 02:4B:53:00:00:01\nip = 127.0.0.2\nfault = late 0x0209\n",
         "line 4: fault: late needs a message type and milliseconds"},
        {"[fleet]\n", "line 1: unknown section [fleet]"},
        {"[device]\nip 127.0.0.2\n", "line 2: expected key = value"},
    };
    for (const auto& c : cases) {
        // The list starts with one element, so a failed parse that appended or cleared would show
        // in its size.
        std::vector<DeviceState> devices{DeviceState{}};
        std::string error;
        EXPECT_FALSE(FleetFile::parse(c.text, devices, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
        EXPECT_EQ(devices.size(), 1u) << "a failed parse leaves the list alone";
    }
}

TEST(FleetFile, GeneratesDistinctLoopbackDevicesAndWritesThemBack)
{
    const auto devices = FleetFile::generate(600, "127.1.0.250");
    ASSERT_EQ(devices.size(), 600u);
    std::set<std::string> ips;
    std::set<std::string> macs;
    int recorders = 0;
    for (const auto& d : devices) {
        ips.insert(d.ip);
        macs.insert(d.mac);
        EXPECT_EQ(d.ip.rfind("127.", 0), 0u);
        EXPECT_NE(d.ip.substr(d.ip.rfind('.')), ".0");
        EXPECT_NE(d.ip.substr(d.ip.rfind('.')), ".255");
        // A bool adds 0 or 1; 150 of 600 makes every fourth device a recorder.
        recorders += d.deviceClass == DeviceClass::Recorder;
        if (d.deviceClass == DeviceClass::Recorder) {
            EXPECT_EQ(d.onvifPort, 0);
        }
    }
    EXPECT_EQ(ips.size(), 600u);
    EXPECT_EQ(macs.size(), 600u);
    EXPECT_EQ(recorders, 150);
    EXPECT_EQ(devices[0].ip, "127.1.0.250");
    EXPECT_EQ(devices[5].ip, "127.1.1.1");

    // Faults and a password-less user are set on a copy so the round trip shows that format writes
    // each of them and that parse reads them back on the right device.
    auto withFaults = devices;
    withFaults[1].faults.slowMs = 300;
    withFaults[2].faults.silent = true;
    withFaults[4].faults.exportFail = true;
    withFaults[4].faults.modelStuck = true;
    withFaults[4].faults.defaultsFail = true;
    withFaults[5].faults.lateType = 0x0209;
    withFaults[5].faults.lateMs = 6000;
    withFaults[3].users.push_back({"guest", "", 0});
    std::vector<DeviceState> back;
    std::string error;
    ASSERT_TRUE(FleetFile::parse(FleetFile::format(withFaults), back, error)) << error;
    ASSERT_EQ(back.size(), withFaults.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].mac, withFaults[i].mac);
        EXPECT_EQ(back[i].ip, withFaults[i].ip);
        EXPECT_EQ(back[i].model, withFaults[i].model);
        EXPECT_EQ(back[i].flags, withFaults[i].flags);
        EXPECT_EQ(back[i].onvifPort, withFaults[i].onvifPort);
        EXPECT_EQ(back[i].users.size(), withFaults[i].users.size());
    }
    EXPECT_EQ(back[1].faults.slowMs, 300);
    EXPECT_TRUE(back[2].faults.silent);
    EXPECT_TRUE(back[4].faults.exportFail);
    EXPECT_TRUE(back[4].faults.modelStuck);
    EXPECT_TRUE(back[4].faults.defaultsFail);
    // Device 3 had no faults set, so none may appear on it after the round trip.
    EXPECT_FALSE(back[3].faults.defaultsFail);
    EXPECT_EQ(back[5].faults.lateType, 0x0209);
    EXPECT_EQ(back[5].faults.lateMs, 6000);
    EXPECT_FALSE(back[3].faults.exportFail);
    EXPECT_EQ(back[3].users.back().password, "");
}

TEST(FleetFile, FlagsWithTheHighBitSurviveWritingAndReading)
{
    struct Case
    {
        const char* value;
        int flags;
    };
    // "-1" and "0xffffffff" both mean all 32 bits set; 0x80000009 has the top bit set and so is
    // negative as an int; an upper-case "0X" prefix and a negative decimal are read too.
    const Case cases[] = {
        {"-1", -1},  {"0xffffffff", -1}, {"0x80000009", static_cast<int>(0x80000009u)},
        {"0X09", 9}, {"-9", -9},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string("[device]\nmac = 02:4B:53:00:00:01\nip = 127.0.0.2\nflags = ") + c.value + "\n";
        std::vector<DeviceState> devices;
        std::string error;
        ASSERT_TRUE(FleetFile::parse(text, devices, error)) << c.value << ": " << error;
        EXPECT_EQ(devices.at(0).flags, c.flags) << c.value;

        // Whatever spelling format picks for a negative value, parsing it must give the same int.
        std::vector<DeviceState> back;
        ASSERT_TRUE(FleetFile::parse(FleetFile::format(devices), back, error)) << c.value << ": " << error;
        EXPECT_EQ(back.at(0).flags, c.flags) << c.value;
    }
    // "0x100000000" needs 33 bits; the others have a sign after the prefix, no digits, a non-hex
    // digit or no valid prefix.
    for (const char* bad : {"0x100000000", "0x-1", "0x", "0x1g", "1x"}) {
        std::vector<DeviceState> devices;
        std::string error;
        EXPECT_FALSE(FleetFile::parse(
            std::string("[device]\nmac = 02:4B:53:00:00:01\nip = 127.0.0.2\nflags = ") + bad + "\n", devices,
            error))
            << bad;
    }
}

TEST(FleetFile, AWrittenFleetIsReadableByItsOwnerAloneEvenOverAWiderFile)
{
    // mkdtemp fills in the XXXXXX of this buffer in place.
    char folder[] = "/tmp/kestrel-fleet-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/fleet.txt";
    const std::vector<DeviceState> devices = FleetFile::generate(2);
    for (const mode_t before : {mode_t{0644}, mode_t{0666}}) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, before);
        ASSERT_GE(fd, 0);
        // open applies its mode only to a new file and filters it through the umask, so fchmod
        // sets the exact mode before write runs.
        ASSERT_EQ(::fchmod(fd, before), 0);
        ::close(fd);
        ASSERT_TRUE(FleetFile::write(path, devices));
        struct stat info{};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // Only the permission bits are compared: owner read and write, nothing for group or
        // others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << std::oct << before;
        std::vector<DeviceState> back;
        std::string error;
        ASSERT_TRUE(FleetFile::load(path, back, error)) << error;
        EXPECT_EQ(back.size(), devices.size());
    }
    ::unlink(path.c_str());
    // A folder that refuses the file: false, nothing written.
    ::rmdir(folder);
    // The file was unlinked and the now empty folder removed, so the path's parent no longer
    // exists.
    EXPECT_FALSE(FleetFile::write(path, devices));
}
