/*
 * Checks the helpers on configuration objects: device channel numbering, with digital channels
 * following the local ones; OSD name truncation; function options by number; lookups by channel
 * number; and the current preset index.
 */
#include "ConfigSamples.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CZYDeviceInfo, DigitalChannelsFollowTheLocalOnes)
{
    CZYDeviceInfo info = samples::DeviceInfo(); // 4 local, 8 digital
    EXPECT_EQ(info.ChannelCount(), 12);
    EXPECT_FALSE(info.IsDigitChannel(3));
    // Channels 0 to 3 are local and 4 to 11 digital. 12 is past the total, and -1 is neither.
    EXPECT_TRUE(info.IsDigitChannel(4));
    EXPECT_TRUE(info.IsDigitChannel(11));
    EXPECT_FALSE(info.IsDigitChannel(12));
    EXPECT_FALSE(info.IsDigitChannel(-1));
    EXPECT_TRUE(info.bIsUvr());
}

TEST(CZYChnOSDCfg, NameIsCutAtTheLimitOnACharacterBoundary)
{
    CZYChnOSDCfg osd;
    std::string name = "CAM 1";
    osd.SetOSDName(name.c_str(), static_cast<int>(name.size()));
    EXPECT_EQ(osd.GetOSDName(), "CAM 1");
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "北"; // 3 bytes each
    osd.SetOSDName(wide.c_str(), static_cast<int>(wide.size()));
    // 30 three-byte characters make 90 bytes. The name is kept to 63 bytes, 21 whole characters,
    // so no character is split.
    EXPECT_EQ(osd.GetOSDName().size(), 63u);
    // A null pointer or a negative length leaves the name empty.
    osd.SetOSDName(nullptr, 5);
    EXPECT_EQ(osd.GetOSDName(), "");
    osd.SetOSDName("abc", -1);
    EXPECT_EQ(osd.GetOSDName(), "");
}

TEST(CZYAbilityFunctionOption, OptionsByNumber)
{
    CZYAbilityFunctionOption ability;
    EXPECT_FALSE(ability.IsSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE));
    ability.SetSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE, true);
    // ZY_FUNC_PASSWORD_RULE is option 110. Options outside 0 to 255 read false, and setting 300 is
    // ignored.
    EXPECT_TRUE(ability.IsSupportFunctionOpt(110));
    EXPECT_FALSE(ability.IsSupportFunctionOpt(111));
    EXPECT_FALSE(ability.IsSupportFunctionOpt(-1));
    EXPECT_FALSE(ability.IsSupportFunctionOpt(256));
    ability.SetSupportFunctionOpt(300, true);
    ability.SetSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE, false);
    EXPECT_FALSE(ability.IsSupportFunctionOpt(110));
}

TEST(CZYChannelSetting, EntriesByChannel)
{
    CZYChannelSetting table = samples::ChannelSetting();
    ASSERT_NE(table.GetChnSetting(7), nullptr);
    EXPECT_EQ(table.GetChnSetting(7)->m_nChannelNo, 7);
    EXPECT_EQ(table.GetChnSetting(8), nullptr);
    EXPECT_EQ(table.GetChnSetting(-1), nullptr);
}

TEST(CZYChannelsState, StatesByChannel)
{
    CZYChannelsState states = samples::ChannelsState();
    ASSERT_NE(states.GetChnState(4), nullptr);
    EXPECT_EQ(states.GetChnState(4)->m_nState, CZYChannelState::kConnected);
    EXPECT_EQ(states.GetChnState(5), nullptr);
}

TEST(CZYPtzPresetPointCfg, AddedPresetBecomesCurrent)
{
    CZYPtzAdvCfg adv = samples::PtzAdvCfg();
    CZYPtzPresetPoint point;
    // 300 & 0xff is 44, which fits the 8-bit preset number.
    point.set_preset_num(static_cast<std::uint8_t>(300 & 0xff));
    point.set_speed(5);
    point.set_dwell_time(5);
    point.set_tour_index(0);
    point.set_preset_name(CZYString(std::string(100, 'n')).Clone());
    adv.m_preset.add_coPreset_info(point);
    adv.m_preset.set_cur_index(adv.m_preset.coPreset_info_size() - 1);
    ASSERT_NE(adv.m_preset.current(), nullptr);
    EXPECT_EQ(adv.m_preset.current()->preset_num(), 44);
    // The 100-character name is stored as 64 characters.
    EXPECT_EQ(adv.m_preset.current()->preset_name().size(), 64u);
    // The list holds 4 presets, so index 99 selects none.
    adv.m_preset.set_cur_index(99);
    EXPECT_EQ(adv.m_preset.current(), nullptr);
}

} // namespace
