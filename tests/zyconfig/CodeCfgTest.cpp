/*
 * Tests the encoding configuration lookups on fresh copies of samples::ChnCodeCfg and
 * samples::CodeCfg: channel entries, main-stream resolution lists, sub-stream lists keyed by the
 * main size, per-stream getters and setters, and the derived frame-rate and bitrate limits.
 * Streams are numbered 1 to 4. Indexes, streams or sizes outside the sample give null, false, 0 or
 * -1 rather than an error. Each test takes its own copy, so one test's setters do not reach
 * another.
 */
#include "CZYCommon.h"
#include "ConfigSamples.h"
#include "ZYConfigTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(CZYCodeCfg, ChannelEntriesAreFoundByChannel)
{
    CZYCodeCfg cfg = samples::CodeCfg();
    ASSERT_NE(cfg.GetChnCodeCfg(1), nullptr);
    EXPECT_EQ(cfg.GetChnCodeCfg(1)->m_nChannel, 1);
    // The sample holds channels 0 and 1 only, so channel 5 is absent.
    EXPECT_EQ(cfg.GetChnCodeCfg(5), nullptr);
    cfg.RemoveAllChnCodeCfg();
    // After RemoveAllChnCodeCfg even channel 0, which was present, is gone.
    EXPECT_EQ(cfg.GetChnCodeCfg(0), nullptr);
}

TEST(CZYChnCodeCfg, MainStreamResolutionsBySize)
{
    CZYChnCodeCfg cfg = samples::ChnCodeCfg(0);
    // The sample lists 1920x1080, 1280x960 and 1280x720 at indexes 0 to 2, so index 3 and index -1
    // are both past the list.
    ASSERT_EQ(cfg.GetMainstreamSupportResolutionTypeCount(), 3);
    EXPECT_EQ(cfg.GetMainstreamSupportResolutionType(1)->GetZYSize(), CZYSize(1280, 960));
    EXPECT_EQ(cfg.GetMainstreamSupportResolutionType(3), nullptr);
    EXPECT_EQ(cfg.GetMainstreamSupportResolutionType(-1), nullptr);

    // The match is by encode resolution type, not by exact size, so 1920x1088 finds the 1920x1080
    // entry, whose group is 1 in the sample.
    const CZYResolutionType* found = cfg.GetMainstreamSupportResolutionTypeByRetype(CZYSize(1920, 1088));
    ASSERT_NE(found, nullptr) << "1920 x 1088 encodes as 1080p";
    EXPECT_EQ(found->GetZYSize(), CZYSize(1920, 1080));
    EXPECT_EQ(found->getResGroup(), 1);
    EXPECT_EQ(cfg.GetMainstreamSupportResolutionTypeByRetype(CZYSize(720, 720)), nullptr);
    // 720x720 is not listed, and an empty CZYSize matches no entry.
    EXPECT_EQ(cfg.GetMainstreamSupportResolutionTypeByRetype(CZYSize()), nullptr);
}

TEST(CZYChnCodeCfg, SetCurReTypeIgnoresMissingTypeAndBadStream)
{
    CZYChnCodeCfg cfg = samples::ChnCodeCfg(0);
    const CZYResolutionType* type720 = cfg.GetMainstreamSupportResolutionTypeByRetype(CZYSize(1280, 720));
    // Stream 1 is the main stream; on success the chosen type becomes the stream's current type.
    EXPECT_TRUE(cfg.SetCurReType(1, type720));
    EXPECT_EQ(cfg.GetCurReType(1).GetZYSize(), CZYSize(1280, 720));
    // A null type is refused and the previous current type stays. Streams 0 and 5 lie outside 1 to
    // 4 and are refused too.
    EXPECT_FALSE(cfg.SetCurReType(1, nullptr));
    EXPECT_EQ(cfg.GetCurReType(1).GetZYSize(), CZYSize(1280, 720));
    EXPECT_FALSE(cfg.SetCurReType(0, type720));
    EXPECT_FALSE(cfg.SetCurReType(5, type720));
    // Reading a stream outside the range gives an invalid type rather than null.
    EXPECT_FALSE(cfg.GetCurReType(9).isValid());
}

TEST(CZYChnCodeCfg, OtherStreamResolutionsFollowTheMainSize)
{
    CZYChnCodeCfg cfg = samples::ChnCodeCfg(0);
    // Sub-stream lists are keyed by stream and main size: stream 2 with a 1920x1080 main finds the
    // two-entry list, whose index 1 is 352x288.
    const CZYStreamSupportReType* list =
        cfg.GetOtherstreamSupportResolutionTypeByMainReType(2, CZYSize(1920, 1080));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetStreamSupportReTypeCount(), 2);
    EXPECT_EQ(list->GetStreamSupportReTypeByIndex(1)->GetZYSize(), CZYSize(352, 288));
    EXPECT_EQ(list->GetStreamSupportReTypeByIndex(2), nullptr);
    EXPECT_NE(list->FindStreamSupportReType(CZYSize(640, 360)), nullptr);
    EXPECT_EQ(list->FindStreamSupportReType(CZYSize(640, 480)), nullptr);

    // Stream 3 has no list, and no list is keyed on a 1280x720 main.
    EXPECT_EQ(cfg.GetOtherstreamSupportResolutionTypeByMainReType(3, CZYSize(1920, 1080)), nullptr);
    EXPECT_EQ(cfg.GetOtherstreamSupportResolutionTypeByMainReType(2, CZYSize(1280, 720)), nullptr);
    // With a third size given, the call returns the single entry of that size from the list for
    // the main size; 640x480 under 1280x960 is group 2.
    const CZYResolutionType* current =
        cfg.GetOtherstreamSupportResolutionTypeByMainReType(2, CZYSize(1280, 960), CZYSize(640, 480));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getResGroup(), 2);
}

TEST(CZYChnCodeCfg, StreamAccessorsReadAndWriteTheirStream)
{
    CZYChnCodeCfg cfg = samples::ChnCodeCfg(0);
    // The sample marks stream 3 unsupported, and stream 0 is out of range.
    EXPECT_TRUE(cfg.GetIsSupportOtherStream(4));
    EXPECT_FALSE(cfg.GetIsSupportOtherStream(3));
    EXPECT_FALSE(cfg.GetIsSupportOtherStream(0));
    // The compression mask has bits 7 and 8 set, so format 8 is supported and 9 is not. Format 40
    // lies beyond a 32-bit mask and reads as unsupported.
    EXPECT_TRUE(cfg.GetIsSupportCompressionFormat(2, 8));
    EXPECT_FALSE(cfg.GetIsSupportCompressionFormat(2, 9));
    EXPECT_FALSE(cfg.GetIsSupportCompressionFormat(2, 40));
    // The sample's complexity list is 23, 7, 24 and 8, so 24 is found and 25 is not.
    EXPECT_TRUE(cfg.GetIsSupportComplexityType(24));
    EXPECT_FALSE(cfg.GetIsSupportComplexityType(25));

    cfg.SetCurCompression(2, 7);
    cfg.SetCuriEncProfile(2, 1);
    cfg.SetIsStreamAudioEnable(2, true);
    cfg.SetIsStreamVideoEnable(2, false);
    cfg.SetStreamCurFPS(2, 12);
    cfg.SetStreamCurBRC(2, 1);
    cfg.SetStreamQuality(2, 4);
    cfg.SetStreamBitrate(2, 777);
    cfg.SetStreamGOP(2, 40);
    cfg.SetIsStreamH246PlusEnable(2, true);
    EXPECT_EQ(cfg.GetCurCompression(2), 7);
    EXPECT_EQ(cfg.GetCuriEncProfile(2), 1);
    EXPECT_TRUE(cfg.GetIsStreamAudioEnable(2));
    EXPECT_FALSE(cfg.GetIsStreamVideoEnable(2));
    EXPECT_EQ(cfg.GetStreamCurFPS(2), 12);
    EXPECT_EQ(cfg.GetStreamCurBRC(2), 1);
    EXPECT_EQ(cfg.GetStreamQuality(2), 4);
    EXPECT_EQ(cfg.GetStreamBitrate(2), 777);
    EXPECT_EQ(cfg.GetStreamGOP(2), 40);
    EXPECT_TRUE(cfg.GetIsStreamH246PlusEnable(2));
    // The other streams are untouched.
    EXPECT_EQ(cfg.GetCurCompression(1), 7);
    EXPECT_EQ(cfg.GetStreamBitrate(1), 1024);
    // A stream outside 1..4 is ignored.
    cfg.SetStreamBitrate(7, 1);
    // Writes to stream 7 are dropped, and reads of it give 0 for bitrate and -1 for BRC.
    EXPECT_EQ(cfg.GetStreamBitrate(7), 0);
    EXPECT_EQ(cfg.GetStreamCurBRC(7), -1);
}

TEST(CZYChnCodeCfg, AbilityPresentOnlyWhenGiven)
{
    CZYChnCodeCfg cfg = samples::ChnCodeCfg(0);
    // Only streams 1 and 2 have m_bHasAbility set in the sample.
    ASSERT_NE(cfg.GetStreamAbility(1), nullptr);
    EXPECT_EQ(cfg.GetStreamAbility(1)->m_wMaxGop, 150);
    EXPECT_EQ(cfg.GetStreamAbility(4), nullptr);
}

TEST(CZYChnCodeCfg, MaxFpsIsTheLowerOfStreamAndResolution)
{
    CZYChnCodeCfg cfg = samples::ChnCodeCfg(0);
    // Stream 1 returns the stream for writing. Its limit is raised to 30, above the 25 that the
    // 1920x1080 entry allows.
    cfg.Stream(1)->m_nMaxFps = 30;
    int a = -1, b = -1, c = -1;
    ASSERT_TRUE(
        cfg.GetMaxFPS(1, 25, 25, 25, CZYSize(1920, 1080), CZYSize(1280, 720), CZYSize(99, 99), &a, &b, &c));
    // a is 25 because the 1920x1080 entry caps it below 30. b is 30 because 1280x720 allows 30.
    EXPECT_EQ(a, 25);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(c, 30) << "a size outside the list is limited by the stream alone";
    // A first argument of 0 makes the call return false.
    EXPECT_FALSE(cfg.GetMaxFPS(0, 0, 0, 0, CZYSize(), CZYSize(), CZYSize(), &a, nullptr, nullptr));
}

TEST(CZYChnCodeCfg, BitRatesRiseWithQualityAndPixels)
{
    CZYChnCodeCfg cfg = samples::ChnCodeCfg(0);
    // Best quality 5 at 1920x1080 and 25 fps gives 4096.
    EXPECT_EQ(cfg.GetStreamBitRateValue(1, CZYSize(1920, 1080), 5, 25), 4096);
    int previous = 0;
    // The value must rise strictly from quality 0 to 5 and start above 0.
    for (int q = 0; q <= 5; ++q) {
        int value = cfg.GetStreamBitRateValue(1, CZYSize(1920, 1080), q, 25);
        EXPECT_GT(value, previous);
        previous = value;
    }
    // At the same quality, fewer pixels give a smaller value.
    EXPECT_LT(cfg.GetStreamBitRateValue(2, CZYSize(640, 360), 5, 25), 4096);
    // A zero size or 0 fps gives 0, and huge inputs still give a positive result.
    EXPECT_EQ(cfg.GetStreamBitRateValue(1, CZYSize(), 5, 25), 0);
    EXPECT_EQ(cfg.GetStreamBitRateValue(1, CZYSize(1920, 1080), 5, 0), 0);
    EXPECT_GT(cfg.GetStreamBitRateValue(1, CZYSize(100000, 100000), 99, 100000), 0) << "no overflow";
}

TEST(CZYChnCodeCfg, EncodingEnumerationsNameTheStoredValues)
{
    struct Case
    {
        int value;
        int expected;
    };
    // Pins each enumerator to its number, because stored values and the samples use these numbers
    // directly, for example 7 and 8 in the compression mask.
    const Case cases[] = {
        {ZY_CAPTURE_COMP_H264, 7},       {ZY_CAPTURE_COMP_H265, 8},    {ZY_CAPTURE_COMP_H264_BASELINE, 23},
        {ZY_CAPTURE_COMP_H264_HIGH, 24}, {ZY_CAPTURE_BRC_CONSTANT, 0}, {ZY_CAPTURE_BRC_VARIABLE, 1},
        {ZY_QUALITY_LOWEST, 0},          {ZY_QUALITY_BEST, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected);

    // The encoding dialog passes these values straight to the codec object.
    CZYChnCodeCfg cfg = samples::ChnCodeCfg(0);
    EXPECT_TRUE(cfg.GetIsSupportCompressionFormat(2, ZY_CAPTURE_COMP_H265));
    EXPECT_TRUE(cfg.GetIsSupportComplexityType(ZY_CAPTURE_COMP_H264_HIGH));
    cfg.SetCurCompression(1, ZY_CAPTURE_COMP_H265);
    cfg.SetStreamCurBRC(1, ZY_CAPTURE_BRC_VARIABLE);
    cfg.SetStreamQuality(1, ZY_QUALITY_BEST);
    EXPECT_EQ(cfg.GetCurCompression(1), ZY_CAPTURE_COMP_H265);
    EXPECT_EQ(cfg.GetStreamCurBRC(1), ZY_CAPTURE_BRC_VARIABLE);
    EXPECT_EQ(cfg.GetStreamQuality(1), ZY_QUALITY_BEST);
    EXPECT_GT(cfg.GetStreamBitRateValue(1, CZYSize(1920, 1080), ZY_QUALITY_BEST, 25),
              cfg.GetStreamBitRateValue(1, CZYSize(1920, 1080), ZY_QUALITY_LOWEST, 25));
}

TEST(CZYCommon, EncodeResolutionTypes)
{
    // 1080 and 1088 lines map to one type, while 720 and 960 lines differ. Width and height are
    // not interchangeable, and 0x0 maps to 0.
    EXPECT_EQ(CZYCommon::GetEncodeResolution(1920, 1080), CZYCommon::GetEncodeResolution(1920, 1088));
    EXPECT_NE(CZYCommon::GetEncodeResolution(1280, 720), CZYCommon::GetEncodeResolution(1280, 960));
    EXPECT_NE(CZYCommon::GetEncodeResolution(1000, 700), CZYCommon::GetEncodeResolution(700, 1000));
    EXPECT_EQ(CZYCommon::GetEncodeResolution(0, 0), 0);
}

} // namespace
