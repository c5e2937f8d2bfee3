#include "LineBreaks.h"

#include <gtest/gtest.h>

namespace {

// "^" stands for a word joiner in the expected texts.
QString Joined(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('^'), QChar(LineBreaks::kWordJoiner));
}

TEST(LineBreaks, GroupsAndSlashJoinedUnitsAreHeldTogether)
{
    const char* const cases[][2] = {
        {"Bit Rate (Kb/s)", "Bit Rate (Kb^/^s)"},
        {"ビットレート(Kb/s)", "ビットレート(Kb^/^s)"},
        {"(キロビット)", "(キ^ロ^ビ^ッ^ト)"},
        {"I-Frame Interval\u200B(100ms)", "I-Frame Interval\u200B(100ms)"},
        {"ช่วง I-เฟรม (100 ms)", "ช่วง I-เฟรม (100^ ^ms)"},
        {"[1 s] x", "[1^ ^s] x"},
        {"H.264+/H.265+", "H.264+^/^H.265+"},
        {"Kb/s", "Kb^/^s"},
        // A slash between blanks separates words; it is no unit.
        {"Ja / Nein", "Ja / Nein"},
        {"no group", "no group"},
        {"", ""},
        // An unclosed group holds the rest; a stray closing bracket nothing.
        {"a (b c", "a (b^ ^c"},
        {"a) b", "a) b"},
        // Letters of one word keep together by themselves; marks stay on their letter.
        {"(بِت (ثانیه))", "(بِت^ ^(ثانیه))"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(LineBreaks::KeepGroupsWhole(QString::fromUtf8(entry[0])), Joined(entry[1])) << entry[0];
}

} // namespace
