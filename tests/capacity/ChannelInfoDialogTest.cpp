/*
 * Tests the channel row dialog of the capacity calculator page through a CapacityTestHost, which
 * writes its own Encode.ini and opens the dialog with the page's Add button. Two table-driven
 * suites check how the resolution value is parsed and which bit rates are offered for a standard,
 * resolution, frame rate, encoding and quality. Single tests cover the first-show defaults,
 * frame-rate clamping on a standard switch, the quality combo following the bit rate, clamping of
 * the channel count, the OK, Close and Escape paths, and re-texting on a language message. Each
 * test builds a fresh host and opens the dialog with Add before it reads any dialog child.
 */
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CapacityTestHost.h"
#include "CxSkinButton.h"
#include "UserMessages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects the item texts in list order so a whole list can be compared with one expectation; an
// empty combo gives an empty list.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// One parsing case: a label printed on failure, the raw Encode.ini value, and the names and
// item-data ids the resolution combo must then hold, in the same order.
struct ResolutionCase
{
    const char* what;
    QByteArray value;
    QStringList names;
    QList<int> ids;
};

// How the "id,name|..." value of Encode.ini turns into the resolution list.
const ResolutionCase kResolutionCases[] = {
    {"three items without a closing bar",
     "0,960P|1,720P|9,1080P",
     {QStringLiteral("960P"), QStringLiteral("720P"), QStringLiteral("1080P")},
     {0, 1, 9}},
    {"the same with a closing bar",
     "0,960P|1,720P|9,1080P|",
     {QStringLiteral("960P"), QStringLiteral("720P"), QStringLiteral("1080P")},
     {0, 1, 9}},
    {"ascending id order whatever the file order",
     "9,1080P|0,960P|3,D1|",
     {QStringLiteral("960P"), QStringLiteral("D1"), QStringLiteral("1080P")},
     {0, 3, 9}},
    {"a repeated id keeps the first name", "4,CIF|4,Other|", {QStringLiteral("CIF")}, {4}},
    {"UTF-8 names", "1,\xE9\xAB\x98\xE6\xB8\x85|", {QString::fromUtf8("\xE9\xAB\x98\xE6\xB8\x85")}, {1}},
    {"a name longer than 31 bytes is cut",
     "2,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789|",
     {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234")},
     {2}},
    {"an item without an id is left out", "720P|3,D1|", {QStringLiteral("D1")}, {3}},
    {"an empty value gives an empty list", "", {}, {}},
};

// Value-parameterised fixture with no state of its own; each test instance receives one
// ResolutionCase.
class ResolutionListTest : public ::testing::TestWithParam<ResolutionCase>
{
};

// The combo keeps each resolution's numeric id as item data, which is checked apart from the text,
// and the last item, the highest id, is current. In the empty case the count is 0 and currentIndex
// is -1, which still equals count - 1.
TEST_P(ResolutionListTest, ListsNamesInIdOrderAndSelectsTheHighest)
{
    const ResolutionCase& c = GetParam();
    CapacityTestHost host(c.value);
    host.ClickPage("addButton");
    auto* combo = host.DialogChild<QComboBox>("resolutionCombo");
    EXPECT_EQ(Items(combo), c.names) << c.what;
    QList<int> ids;
    for (int i = 0; i < combo->count(); ++i)
        ids << combo->itemData(i).toInt();
    EXPECT_EQ(ids, c.ids) << c.what;
    EXPECT_EQ(combo->currentIndex(), combo->count() - 1) << c.what;
}

// Every entry of kResolutionCases runs as its own test instance.
INSTANTIATE_TEST_SUITE_P(Cases, ResolutionListTest, ::testing::ValuesIn(kResolutionCases));

// The path is changed before Add, so the first show reads a file that does not exist: the
// resolution list stays empty and each of the six bit-rate slots, one per quality level, holds 0.
TEST(ChannelInfoDialog, MissingEncodeFileGivesEmptyListsAndZeroBitRates)
{
    CapacityTestHost host;
    host.Dialog().SetEncodePath("/nonexistent/Encode.ini");
    host.ClickPage("addButton");
    EXPECT_EQ(host.DialogChild<QComboBox>("resolutionCombo")->count(), 0);
    EXPECT_EQ(Items(host.DialogChild<QComboBox>("bitRateCombo")),
              QStringList({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0"), QStringLiteral("0")}));
}

// While the dialog is up the main window is disabled and only the dialog takes input. PAL offers 1
// to 25 fps with 25 chosen, the quality combo cannot be changed by hand and starts at its sixth
// level, Best, and bit-rate index 5 matches that level.
TEST(ChannelInfoDialog, FirstShowSetsDefaults)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    ASSERT_TRUE(host.Dialog().isVisible());
    EXPECT_FALSE(host.MainWindow().isEnabled());
    EXPECT_TRUE(host.Dialog().isEnabled());
    EXPECT_EQ(host.Dialog().Title(), QStringLiteral("Add Channel"));
    EXPECT_EQ(host.DialogChild<CxSkinButton>("okButton")->Caption(), QStringLiteral("Add Channel"));
    EXPECT_TRUE(host.DialogChild<QRadioButton>("palRadio")->isChecked());
    EXPECT_EQ(host.DialogChild<QLineEdit>("channelsEdit")->text(), QStringLiteral("1"));
    auto* frames = host.DialogChild<QComboBox>("frameRateCombo");
    EXPECT_EQ(frames->count(), 25);
    EXPECT_EQ(frames->currentText(), QStringLiteral("25"));
    EXPECT_EQ(Items(host.DialogChild<QComboBox>("encodingCombo")),
              QStringList({QStringLiteral("H.264"), QStringLiteral("H.265"), QStringLiteral("H.264+"),
                           QStringLiteral("H.265+")}));
    auto* quality = host.DialogChild<QComboBox>("qualityCombo");
    EXPECT_FALSE(quality->isEnabled());
    EXPECT_EQ(quality->currentText(), QStringLiteral("Best"));
    // Highest id 9 (PAL maxima at 25 fps): 1024 1536 2048 2560 3072 4096, best selected.
    auto* bitRates = host.DialogChild<QComboBox>("bitRateCombo");
    EXPECT_EQ(Items(bitRates),
              QStringList({QStringLiteral("1024"), QStringLiteral("1536"), QStringLiteral("2048"),
                           QStringLiteral("2560"), QStringLiteral("3072"), QStringLiteral("4096")}));
    EXPECT_EQ(bitRates->currentIndex(), 5);
}

// One bit-rate case: whether to click the NTSC radio, the texts to pick in the resolution,
// frame-rate and encoding combos, the quality index whose bit rate is read, and the text expected
// there.
struct OptionCase
{
    const char* what;
    bool ntsc;
    const char* resolution;
    const char* fps;
    const char* encoding;
    int quality;
    const char* expected;
};

// The offered value is trunc(generated[q][fps - 1] * factor).
const OptionCase kOptionCases[] = {
    {"PAL id 0, 25 fps, best, H.264", false, "1280x960 (960P)", "25", "H.264", 5, "2560"},
    // 2560 * 0.375 = 960.
    {"PAL id 0, 25 fps, best, H.265+", false, "1280x960 (960P)", "25", "H.265+", 5, "960"},
    // 95 * 0.5 = 47.5 -> 47.
    {"PAL id 0, 1 fps, lowest, H.265", false, "1280x960 (960P)", "1", "H.265", 0, "47"},
    // trunc(81 + 14 * 431 / 29 + 0.5) = 289.
    {"NTSC id 0, 15 fps, lowest, H.264", true, "1280x960 (960P)", "15", "H.264", 0, "289"},
    // NTSC id 1 quality 3: 163 + 29 * 861 / 29 = 1024 at 30 fps; H.264+ halves it to 512.
    {"NTSC id 1, 30 fps, good, H.264+", true, "1280x720 (720P)", "30", "H.264+", 3, "512"},
};

class BitrateOptionTest : public ::testing::TestWithParam<OptionCase>
{
};

// The picks run in the order standard, resolution, frame rate, encoding, and each pick rebuilds
// the bit-rate list. The list must still hold six values, one per quality, and c.quality indexes
// the one to check. For example, PAL id 0 at 25 fps with best quality and H.264 (factor 1) is
// 2560, the base of the H.265+ case.
TEST_P(BitrateOptionTest, OffersTheComputedValue)
{
    const OptionCase& c = GetParam();
    CapacityTestHost host;
    host.ClickPage("addButton");
    if (c.ntsc)
        QTest::mouseClick(host.DialogChild<QRadioButton>("ntscRadio"), Qt::LeftButton);
    host.Pick("resolutionCombo", QString::fromLatin1(c.resolution));
    host.Pick("frameRateCombo", QString::fromLatin1(c.fps));
    host.Pick("encodingCombo", QString::fromLatin1(c.encoding));
    auto* bitRates = host.DialogChild<QComboBox>("bitRateCombo");
    ASSERT_EQ(bitRates->count(), 6) << c.what;
    EXPECT_EQ(bitRates->itemText(c.quality), QString::fromLatin1(c.expected)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BitrateOptionTest, ::testing::ValuesIn(kOptionCases));

// NTSC widens the list to 30 entries and keeps 25 chosen. After picking 30, switching to PAL,
// whose list stops at 25, clamps the choice to 25, and going back to NTSC does not bring back 30.
TEST(ChannelInfoDialog, StandardSwitchKeepsTheFrameRateWithinRange)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    auto* frames = host.DialogChild<QComboBox>("frameRateCombo");
    QTest::mouseClick(host.DialogChild<QRadioButton>("ntscRadio"), Qt::LeftButton);
    EXPECT_EQ(frames->count(), 30);
    EXPECT_EQ(frames->currentText(), QStringLiteral("25"));
    host.Pick("frameRateCombo", QStringLiteral("30"));
    QTest::mouseClick(host.DialogChild<QRadioButton>("palRadio"), Qt::LeftButton);
    EXPECT_EQ(frames->count(), 25);
    EXPECT_EQ(frames->currentText(), QStringLiteral("25"));
    QTest::mouseClick(host.DialogChild<QRadioButton>("ntscRadio"), Qt::LeftButton);
    EXPECT_EQ(frames->currentText(), QStringLiteral("25"));
}

// Setting the bit-rate index moves the quality combo to the same index, so both combos stay in
// step.
TEST(ChannelInfoDialog, QualityFollowsTheBitRateChoice)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    auto* bitRates = host.DialogChild<QComboBox>("bitRateCombo");
    auto* quality = host.DialogChild<QComboBox>("qualityCombo");
    bitRates->setCurrentIndex(2);
    EXPECT_EQ(quality->currentIndex(), 2);
    EXPECT_EQ(quality->currentText(), QStringLiteral("Standard"));
    // A new frame rate rebuilds the values and keeps the quality.
    host.Pick("frameRateCombo", QStringLiteral("10"));
    EXPECT_EQ(bitRates->currentIndex(), 2);
    // PAL id 9 quality 2 at 10 fps: trunc(381 + 9 * 1667 / 24 + 0.5) = trunc(1006.625) = 1006.
    EXPECT_EQ(bitRates->currentText(), QStringLiteral("1006"));
}

// Each entry replaces the whole text, and the edit clamps its value to 1..1024 while typing: 2000
// and 1025 show 1024, 0 shows 1, and values in range stay as typed.
TEST(ChannelInfoDialog, ChannelsEditIsClampedWhileTyping)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    auto* channels = host.DialogChild<QLineEdit>("channelsEdit");
    const std::pair<const char*, const char*> cases[] = {
        {"2000", "1024"}, {"0", "1"}, {"16", "16"}, {"1024", "1024"}, {"1025", "1024"}};
    for (const auto& [typed, shown] : cases) {
        CapacityTestHost::TypeInto(channels, QString::fromLatin1(typed));
        EXPECT_EQ(channels->text(), QString::fromLatin1(shown)) << typed;
    }
}

TEST(ChannelInfoDialog, AnEmptiedChannelsEditTakesTheNumberTypedNext)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    auto* channels = host.DialogChild<QLineEdit>("channelsEdit");
    CapacityTestHost::TypeInto(channels, QStringLiteral("16"));
    // Deleted digit by digit: emptied, the edit holds its minimum, selected.
    channels->end(false);
    QTest::keyClick(channels, Qt::Key_Backspace);
    QTest::keyClick(channels, Qt::Key_Backspace);
    EXPECT_EQ(channels->text(), QStringLiteral("1"));
    EXPECT_EQ(channels->selectedText(), QStringLiteral("1"));
    // The number typed now is the number the row gets.
    QTest::keyClicks(channels, QStringLiteral("16"));
    EXPECT_EQ(channels->text(), QStringLiteral("16"));
    // OK builds the row from the edit as it stands, and column 1 of the new row holds the channel
    // count.
    host.ClickDialog("okButton");
    CMyColorListCtrlEx* list = host.Page().ChannelList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("16"));
}

// Three clicks on OK add three identical rows and leave the dialog open with the main window still
// disabled, so rows can be added one after another without reopening.
TEST(ChannelInfoDialog, AddSendsEveryRowAndStaysOpen)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    CapacityTestHost::TypeInto(host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("4"));
    host.Pick("frameRateCombo", QStringLiteral("12"));
    host.Pick("encodingCombo", QStringLiteral("H.265"));
    host.DialogChild<QComboBox>("bitRateCombo")->setCurrentIndex(1);
    for (int i = 0; i < 3; ++i)
        host.ClickDialog("okButton");
    EXPECT_TRUE(host.Dialog().isVisible());
    EXPECT_FALSE(host.MainWindow().isEnabled());
    CMyColorListCtrlEx* list = host.Page().ChannelList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // PAL id 9 quality 1 at 12 fps: trunc(286 + 11 * 1250 / 24 + 0.5) = 859; H.265 halves it: 429.
    const QStringList expected = {QString(),
                                  QStringLiteral("4"),
                                  QStringLiteral("PAL"),
                                  QStringLiteral("H.265"),
                                  QStringLiteral("Low"),
                                  QStringLiteral("1920x1080 (1080P)"),
                                  QStringLiteral("12"),
                                  QStringLiteral("429")};
    // Column 0 is the check column and has no text. Every row built here carries item data 1 and
    // starts unticked.
    for (int row = 0; row < 3; ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column = 0; column < CDlgCapacityCalculator::ColumnCount; ++column)
            EXPECT_EQ(item->text(column), expected[column]) << row << " " << column;
        EXPECT_EQ(CMyColorListCtrlEx::ItemData(item), 1u);
        EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    }
    // The record keeps the values of the last row sent: quality as the index 1, frame rate and
    // channels as numbers, and the H.265 bit rate 429.
    const CapacityChannelRecord& record = host.Dialog().Record();
    EXPECT_EQ(record.channels, 4);
    EXPECT_EQ(record.quality, 1);
    EXPECT_EQ(record.standard, "PAL");
    EXPECT_EQ(record.encodeFormat, "H.265");
    EXPECT_EQ(record.resolution, "1920x1080 (1080P)");
    EXPECT_EQ(record.fps, 12);
    EXPECT_EQ(record.bitRate, 429);
}

// Close hides the dialog and enables the main window again. The record still takes the typed 7
// channels, but no row reaches the list.
TEST(ChannelInfoDialog, CloseKeepsTheRecordWithoutSendingIt)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    CapacityTestHost::TypeInto(host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("7"));
    QTest::mouseClick(host.Dialog().CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(host.Dialog().isVisible());
    EXPECT_TRUE(host.MainWindow().isEnabled());
    EXPECT_EQ(host.Page().ChannelList()->topLevelItemCount(), 0);
    EXPECT_EQ(host.Dialog().Record().channels, 7);
}

// Return on the dialog, on the edit or on the focused OK button adds no row and leaves the dialog
// open. Escape then hides it without building the record, which stays at 0 channels because no row
// was ever sent.
TEST(ChannelInfoDialog, EscapeHidesWithoutBuildingAndEnterDoesNothing)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    CapacityTestHost::TypeInto(host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("7"));
    QTest::keyClick(&host.Dialog(), Qt::Key_Return);
    QTest::keyClick(host.DialogChild<QLineEdit>("channelsEdit"), Qt::Key_Return);
    auto* ok = host.DialogChild<CxSkinButton>("okButton");
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_TRUE(host.Dialog().isVisible());
    EXPECT_EQ(host.Page().ChannelList()->topLevelItemCount(), 0);
    QTest::keyClick(&host.Dialog(), Qt::Key_Escape);
    EXPECT_FALSE(host.Dialog().isVisible());
    EXPECT_TRUE(host.MainWindow().isEnabled());
    EXPECT_EQ(host.Dialog().Record().channels, 0);
}

// After a row with NTSC and 9 channels, a new Add resets the channel count to 1 and quality and
// bit rate to the best index 5, while the standard comes from the record.
TEST(ChannelInfoDialog, AddModeStartsFromOneChannelAndTheLastStandard)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    QTest::mouseClick(host.DialogChild<QRadioButton>("ntscRadio"), Qt::LeftButton);
    CapacityTestHost::TypeInto(host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("9"));
    host.ClickDialog("okButton");
    QTest::mouseClick(host.Dialog().CloseButton(), Qt::LeftButton);

    host.ClickPage("addButton");
    EXPECT_EQ(host.DialogChild<QLineEdit>("channelsEdit")->text(), QStringLiteral("1"));
    EXPECT_TRUE(host.DialogChild<QRadioButton>("ntscRadio")->isChecked());
    EXPECT_EQ(host.DialogChild<QComboBox>("qualityCombo")->currentIndex(), 5);
    EXPECT_EQ(host.DialogChild<QComboBox>("bitRateCombo")->currentIndex(), 5);
}

// The standard shown on a new Add comes from the record, not from the radio ticked last: after
// Escape, reopening restores PAL with its 25 frame rates, 25 chosen, and the PAL best value for id
// 9.
TEST(ChannelInfoDialog, ShowFollowsTheRecordStandardWithItsFrameRatesAndTable)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    host.ClickDialog("okButton"); // record: PAL
    // NTSC ticked, then Escape: the record still says PAL.
    QTest::mouseClick(host.DialogChild<QRadioButton>("ntscRadio"), Qt::LeftButton);
    host.Pick("frameRateCombo", QStringLiteral("30"));
    QTest::keyClick(&host.Dialog(), Qt::Key_Escape);

    host.ClickPage("addButton");
    EXPECT_TRUE(host.DialogChild<QRadioButton>("palRadio")->isChecked());
    auto* frames = host.DialogChild<QComboBox>("frameRateCombo");
    EXPECT_EQ(frames->count(), 25);
    EXPECT_EQ(frames->currentText(), QStringLiteral("25"));
    // PAL id 9 best at 25 fps.
    EXPECT_EQ(host.DialogChild<QComboBox>("bitRateCombo")->currentText(), QStringLiteral("4096"));
}

// After another language file is loaded and the language message is sent, the title and quality
// texts change while the chosen quality index 3 is kept. The radio text PAL stays the same in both
// languages.
TEST(ChannelInfoDialog, ReTextsOnLanguageMessage)
{
    CapacityTestHost host;
    host.ClickPage("addButton");
    auto* quality = host.DialogChild<QComboBox>("qualityCombo");
    host.DialogChild<QComboBox>("bitRateCombo")->setCurrentIndex(3);
    ASSERT_TRUE(CapacityTestHost::LoadLanguage(QStringLiteral("chs.lang")));
    platform::SendMessage(&host.Page(), WM_USER_LANGUAGE, 0, 0);
    // The page posts the message on to the dialog.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.Dialog().Title(), QString::fromUtf8("添加通道"));
    EXPECT_EQ(quality->currentIndex(), 3);
    EXPECT_EQ(quality->currentText(), QString::fromUtf8("好"));
    EXPECT_EQ(host.DialogChild<QRadioButton>("palRadio")->text(), QStringLiteral("PAL"));
}

} // namespace
