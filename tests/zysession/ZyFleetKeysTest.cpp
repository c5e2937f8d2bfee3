// The fleet-file keys of the configuration objects: defaults for cameras and recorders, every key
// read, and keys that do not parse refused when the fleet is loaded.

#include "FleetFile.h"

#include <gtest/gtest.h>

namespace {

using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;

// Builds a one-device fleet of the given class with a fixed mac and ip, appends keys, and returns
// the first device. If parsing fails, the EXPECT reports the error and a default DeviceState comes
// back.
DeviceState Parse(const std::string& keys, const std::string& cls = "camera")
{
    std::vector<DeviceState> devices;
    std::string error;
    EXPECT_TRUE(FleetFile::parse(
        "[device]\nclass = " + cls + "\nmac = 02:00:00:00:00:01\nip = 127.9.0.1\n" + keys, devices, error))
        << error;
    if (devices.empty())
        return {};
    DeviceState d = devices[0];
    // The zy objects are read only after prepare, as in the fixture's Device().
    d.zy.prepare(d);
    return d;
}

TEST(ZyFleetKeys, DefaultsForCamerasAndRecorders)
{
    // With no keys a camera has one channel, a 1920x1080 main stream at 25 fps, a 640x360 sub
    // stream, the OSD name "CH1", no channel list and a minimum password length of 8.
    const DeviceState camera = Parse("");
    EXPECT_EQ(camera.zy.channelCount(), 1);
    EXPECT_EQ(camera.zy.deviceInfo.m_wChannelCount, 1);
    EXPECT_FALSE(camera.zy.deviceInfo.bIsUvr());
    EXPECT_EQ(camera.zy.codec[0].GetCurReType(1).GetZYSize(), CZYSize(1920, 1080));
    EXPECT_EQ(camera.zy.codec[0].GetStreamCurFPS(1), 25);
    EXPECT_EQ(camera.zy.codec[0].GetCurReType(2).GetZYSize(), CZYSize(640, 360));
    EXPECT_EQ(camera.zy.osd[0].GetOSDName(), "CH1");
    EXPECT_TRUE(camera.zy.channels.m_channels.empty());
    EXPECT_EQ(camera.zy.passwordRule.m_byMinLength, 8);

    // A recorder with no keys has 8 channels, the UVR flag set, 8 channel states, three found
    // cameras and no presets.
    const DeviceState recorder = Parse("", "recorder");
    EXPECT_EQ(recorder.zy.channelCount(), 8);
    EXPECT_EQ(recorder.zy.deviceInfo.m_wDigitChannelCount, 8);
    EXPECT_TRUE(recorder.zy.deviceInfo.bIsUvr());
    EXPECT_EQ(recorder.zy.channels.GetChnCount(), 8);
    EXPECT_EQ(recorder.zy.channelStates.m_states.size(), 8u);
    EXPECT_EQ(recorder.zy.foundCameras.m_entries.size(), 3u);
    EXPECT_EQ(recorder.zy.presets.coPreset_info_size(), 0);
}

TEST(ZyFleetKeys, EveryKeyIsRead)
{
    // Every key at once on a recorder; channels = 3 makes codec[2] the last channel.
    const DeviceState d = Parse("channels = 3\nmain_stream = 1280x720@30\nsub_stream = 352x288@15\n"
                                "channel_name = Door \npassword_rule = 0 6 1\n"
                                "found_cameras = 127.0.9.7:8080 Lobby, 127.0.9.8\n"
                                "bandwidth = 1M 2M 3M 4M\nptz_presets = 5\nfisheye = 0\nupgrade_key = k1\n",
                                "recorder");
    EXPECT_EQ(d.zy.channelCount(), 3);
    EXPECT_EQ(d.zy.codec[2].GetCurReType(1).GetZYSize(), CZYSize(1280, 720));
    EXPECT_EQ(d.zy.codec[2].GetStreamCurFPS(1), 30);
    EXPECT_EQ(d.zy.codec[2].GetCurReType(2).GetZYSize(), CZYSize(352, 288));
    EXPECT_EQ(d.zy.codec[2].GetStreamCurFPS(2), 15);
    // With "Door " as the value, channel index 1 shows "Door2": the trailing space is gone and the
    // channel number follows the name.
    EXPECT_EQ(d.zy.osd[1].GetOSDName(), "Door2");
    // The password_rule fields are read in order: enable 0, then minimum length 6.
    EXPECT_EQ(d.zy.passwordRule.m_byEnable, 0);
    EXPECT_EQ(d.zy.passwordRule.m_byMinLength, 6);
    // found_cameras takes comma-separated "ip[:port] [host]" entries; the second entry has no port
    // and gets 80.
    ASSERT_EQ(d.zy.foundCameras.m_entries.size(), 2u);
    EXPECT_EQ(d.zy.foundCameras.m_entries[0].m_strIp, "127.0.9.7");
    EXPECT_EQ(d.zy.foundCameras.m_entries[0].m_nPort, 8080);
    EXPECT_EQ(d.zy.foundCameras.m_entries[0].m_strHostName, "Lobby");
    EXPECT_EQ(d.zy.foundCameras.m_entries[1].m_nPort, 80);
    // The four bandwidth values are kept as text, so index 3 is "4M".
    EXPECT_EQ(d.zy.bandwidth[3], "4M");
    EXPECT_EQ(d.zy.presets.coPreset_info_size(), 5);
    EXPECT_EQ(d.zy.fishEyeShow[0], 0) << "the default is 1";
    EXPECT_EQ(d.zy.upgradeKey, "k1");
}

TEST(ZyFleetKeys, KeysThatDoNotParseAreRefused)
{
    // Each line carries a single bad key: a channel count of 0 or 65, a stream without @fps, a
    // zero size or zero fps, a two-field password rule, three bandwidth values or an overlong one,
    // 300 presets, fisheye 2, and port 0.
    const char* bad[] = {
        "channels = 0",
        "channels = 65",
        "channels = two",
        "main_stream = 1920x1080",
        "sub_stream = 0x0@25",
        "main_stream = 1920x1080@0",
        "password_rule = 1 8",
        "bandwidth = 1 2 3",
        "bandwidth = 1 2 3 4567890123456789",
        "ptz_presets = 300",
        "fisheye = 2",
        "found_cameras = 127.0.9.7:0",
    };
    // Each bad line is parsed in a fleet of its own, so one refusal cannot hide another.
    for (const char* line : bad) {
        std::vector<DeviceState> devices;
        std::string error;
        EXPECT_FALSE(FleetFile::parse(
            std::string("[device]\nclass = recorder\nmac = 02:00:00:00:00:01\nip = 127.9.0.1\n") + line +
                "\n",
            devices, error))
            << line;
        // The error must name the key: the text before the first space, e.g. "channels" from
        // "channels = 0".
        EXPECT_NE(error.find(std::string(line).substr(0, std::string(line).find(' '))), std::string::npos)
            << error;
    }
}

} // namespace
