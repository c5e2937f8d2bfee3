/*
 * Tests for ConfigHandler's import and export of device configuration text, each applied to a
 * DeviceState built by camera(). A well-formed file with one block must change the model, the
 * ports and the block map, and bump the import counter; exporting that state must leave out the
 * user's password and must come back unchanged after another import and export. Block lines whose
 * key is not "block." followed by plain digits must make the whole import fail and leave the state
 * exactly as it was.
 */
#include "ConfigHandler.h"
#include "DeviceState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kestrel::devsim::ConfigHandler;
using kestrel::devsim::DeviceClass;
using kestrel::devsim::DeviceState;

namespace {

DeviceState camera()
{
    DeviceState d;
    d.deviceClass = DeviceClass::Camera;
    d.mac = "02:4B:53:00:00:01";
    d.ip = "127.1.0.1";
    d.model = "IPC-2130";
    d.users = {{"admin", "zeduv", 0}};
    return d;
}

std::string rtspBlockHex()
{
    // 260 zero bytes as 520 hex digits; the first two bytes become 0x2b, 0x02, which read
    // little-endian give 0x022b = 43 + 2 × 256 = 555.
    std::string hex(260 * 2, '0');
    hex.replace(0, 4, "2b02"); // port 555
    return hex;
}

std::string file(const std::string& blockLine)
{
    // The caller's block line goes after the fixed header lines and must end in its own newline.
    return "[kestrel-device-config]\nformat = 1\nclass = camera\nmodel = IPC-5120\ntcp_port = 9601\n"
           "http_port = 81\nonvif_port = 81\nrtsp_port = 555\n" +
           blockLine;
}

} // namespace

TEST(ConfigImport, AppliesAWellFormedFileAndItsOwnExport)
{
    DeviceState d = camera();
    ASSERT_TRUE(ConfigHandler::importText(file("block.155 = " + rtspBlockHex() + "\n"), d));
    EXPECT_EQ(d.model, "IPC-5120");
    EXPECT_EQ(d.tcpPort, 9601);
    EXPECT_EQ(d.rtspPort, 555);
    ASSERT_EQ(d.blocks.count(155), 1u);
    EXPECT_EQ(d.blocks.at(155).size(), 260u);
    EXPECT_EQ(d.importCount, 1);

    const std::string exported = ConfigHandler::exportText(d);
    EXPECT_EQ(exported.find("zeduv"), std::string::npos);
    DeviceState again = camera();
    ASSERT_TRUE(ConfigHandler::importText(exported, again));
    // Re-importing the export into a fresh camera and exporting again must give the same text, so
    // an export is a fixed point of import then export.
    EXPECT_EQ(ConfigHandler::exportText(again), exported);
}

TEST(ConfigImport, RefusesABlockLineWhoseNumberIsNotANumber)
{
    const std::string hex = rtspBlockHex();
    // Each key differs from a valid "block.155" by a trailing letter, a trailing space, no digits,
    // a leading letter, a sign or a fractional part.
    for (const std::string key :
         {"block.155x", "block.155 ", "block.", "block.x155", "block.-155", "block.155.0"}) {
        DeviceState d = camera();
        // Kept to show that a rejected block line undoes the header lines before it, such as model
        // and tcp_port, so import is all or nothing.
        const DeviceState before = d;
        EXPECT_FALSE(ConfigHandler::importText(file(key + " = " + hex + "\n"), d)) << key;
        EXPECT_EQ(d.importCount, 0) << key;
        EXPECT_EQ(d.blocks.size(), before.blocks.size()) << key;
        EXPECT_EQ(d.model, before.model) << key;
        EXPECT_EQ(d.tcpPort, before.tcpPort) << key;
    }
}
