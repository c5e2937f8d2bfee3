/*
 * Drives the capacity calculator page through a CapacityTestHost, which gives each test a fresh
 * main window and page. Rows go in as add or modify messages that carry a CapacityChannelRecord's
 * address in WPARAM. Rows are ticked, edits typed into and buttons clicked through the host, and
 * the results are read back as label texts. The CDlgTip queues are emptied around each test, so a
 * test sees only the pop-ups it causes and answers only the ones it queues.
 */
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CapacityChannelRecord.h"
#include "CapacityTestHost.h"
#include "CxSkinButton.h"
#include "UserMessages.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A PAL H.264 1080P row at 25 fps with the given channels and bit rate. The quality defaults to 5.
// Only the channels and bit rate feed the results.
CapacityChannelRecord Row(int channels, int bitRate, int quality = 5)
{
    CapacityChannelRecord record;
    record.channels = channels;
    record.quality = quality;
    record.standard = "PAL";
    record.encodeFormat = "H.264";
    record.resolution = "1920x1080 (1080P)";
    record.fps = 25;
    record.bitRate = bitRate;
    return record;
}

// m_host is a member, so each test builds and tears down its own window, page and Encode.ini.
class CapacityCalculatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both queues are cleared before the test. Answers are cleared again afterwards so an
        // unused queued answer cannot reach the next test's pop-up.
        CDlgTip::clearNextAnswers();
        CDlgTip::clearShownMessages();
    }
    void TearDown() override { CDlgTip::clearNextAnswers(); }

    void Send(const CapacityChannelRecord& record)
    {
        // The record travels by address with LPARAM zero. NullRecordIsIgnored sends a zero WPARAM
        // to check the page skips it.
        platform::SendMessage(&m_host.Page(), WM_USER_CAPACITY_ADD_CHANNEL,
                              reinterpret_cast<platform::WPARAM>(&record), 0);
    }
    CMyColorListCtrlEx* List() { return m_host.Page().ChannelList(); }
    QString Result(const char* name) { return m_host.ResultText(name); }
    // Clicks 10 pixels into section 0 at half the header's height. Section 0 is the "All" check
    // column, which ticks or unticks every row.
    void ClickHeaderCheckColumn()
    {
        QHeaderView* header = List()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    }
    // The texts shown when no row is ticked. The unit suffix stays even at zero.
    void ExpectAllResultsZero()
    {
        EXPECT_EQ(Result("recordDaysLabel"), QStringLiteral("0 Days"));
        EXPECT_EQ(Result("diskSpaceLabel"), QStringLiteral("0 GB"));
        EXPECT_EQ(Result("bandwidthLabel"), QStringLiteral("0 Mbps"));
        EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("0"));
        EXPECT_EQ(Result("totalBitrateLabel"), QStringLiteral("0 Kb/s"));
    }

    CapacityTestHost m_host;
};

// A new page has no rows, zero results and eight centred columns with fixed widths.
TEST_F(CapacityCalculatorTest, StartsEmptyWithZeroResultsAndItsColumns)
{
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    ExpectAllResultsZero();
    const QStringList headers = {
        QStringLiteral("All"),        QStringLiteral("Channels"),      QStringLiteral("Video Standard"),
        QStringLiteral("Encoding"),   QStringLiteral("Image Quality"), QStringLiteral("Resolution"),
        QStringLiteral("Frame Rate"), QStringLiteral("Bit Rate")};
    const int widths[] = {42, 68, 100, 124, 115, 95, 115, 100};
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(List()->headerItem()->text(column), headers[column]);
        EXPECT_EQ(List()->columnWidth(column), widths[column]);
        EXPECT_EQ(List()->ColumnAlignment(column), Qt::AlignCenter);
    }
    // Fitted into the main window below and right of its 60-pixel bands.
    EXPECT_EQ(m_host.Page().geometry(), QRect(60, 60, 1151, 640));
}

// Only ticked rows count, so the row is ticked before the disk values are typed.
TEST_F(CapacityCalculatorTest, RecordDaysFromDiskSize)
{
    Send(Row(4, 2048));
    m_host.TickRow(0, true);
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("diskSizeEdit"), QStringLiteral("1000"));
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("diskHoursEdit"), QStringLiteral("24"));
    // 7812499968 / (86400 * 8192) = 11.04.
    EXPECT_EQ(Result("recordDaysLabel"), QStringLiteral("11 Days"));
    // RecordDays() gives the same truncated integer the label shows.
    EXPECT_EQ(m_host.Page().RecordDays(), 11);
    // Halving the hours doubles the days: 22.08.
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("diskHoursEdit"), QStringLiteral("12"));
    EXPECT_EQ(Result("recordDaysLabel"), QStringLiteral("22 Days"));
}

// Uses the days and time-hours pair of edits, which feed only the disk-space result.
TEST_F(CapacityCalculatorTest, DiskSpaceFromRecordingTime)
{
    Send(Row(1, 1024));
    m_host.TickRow(0, true);
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("daysEdit"), QStringLiteral("30"));
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("timeHoursEdit"), QStringLiteral("24"));
    // 86400 * 1024 * 30 * 128 / 10^9 = 339.74 -> 340.
    EXPECT_EQ(Result("diskSpaceLabel"), QStringLiteral("340 GB"));
    // The disk-size box is not touched by these edits.
    EXPECT_EQ(Result("recordDaysLabel"), QStringLiteral("0 Days"));
}

// Bandwidth is summed from each ticked row's channels x bit rate shifted right by 10. Channel
// total sums the channels. The bit-rate total sums each row's bit rate alone.
TEST_F(CapacityCalculatorTest, BandwidthChannelTotalAndBitRateTotal)
{
    for (int i = 0; i < 4; ++i)
        Send(Row(1, 512));
    for (int i = 0; i < 4; ++i)
        m_host.TickRow(i, true);
    // Each row's 512 / 1024 is dropped before summing.
    EXPECT_EQ(Result("bandwidthLabel"), QStringLiteral("0 Mbps"));
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("4"));
    EXPECT_EQ(Result("totalBitrateLabel"), QStringLiteral("2048 Kb/s"));

    // Rows 4 and 5: 4 x 512 = 2048 gives 2 Mbps, and 16 x 2048 = 32768 gives 32 Mbps.
    Send(Row(4, 512));
    Send(Row(16, 2048));
    // Unticking rows 0 to 3 leaves row 4 as the only counted row.
    for (int i = 0; i < 4; ++i)
        m_host.TickRow(i, false);
    m_host.TickRow(4, true);
    EXPECT_EQ(Result("bandwidthLabel"), QStringLiteral("2 Mbps"));
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("4"));
    m_host.TickRow(4, false);
    m_host.TickRow(5, true);
    EXPECT_EQ(Result("bandwidthLabel"), QStringLiteral("32 Mbps"));
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("16"));
    // The per-channel bit rate, not multiplied by the channels.
    EXPECT_EQ(Result("totalBitrateLabel"), QStringLiteral("2048 Kb/s"));
}

// With all four inputs filled, unticking the last rows must clear every result, not only the ones
// driven by the bit rates.
TEST_F(CapacityCalculatorTest, UntickingEveryRowZeroesEveryResult)
{
    Send(Row(4, 2048));
    Send(Row(2, 1024));
    m_host.TickRow(0, true);
    m_host.TickRow(1, true);
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("diskSizeEdit"), QStringLiteral("1000"));
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("diskHoursEdit"), QStringLiteral("24"));
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("daysEdit"), QStringLiteral("30"));
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("timeHoursEdit"), QStringLiteral("24"));
    EXPECT_NE(Result("recordDaysLabel"), QStringLiteral("0 Days"));
    m_host.TickRow(0, false);
    m_host.TickRow(1, false);
    ExpectAllResultsZero();
}

// Each edit holds its text within range as keys arrive. Hours stop at 24 and days at 366. Ten
// nines keep nine digits, leading zeros go, and a lone minus shows 0.
TEST_F(CapacityCalculatorTest, InputEditsAreClampedWhileTyping)
{
    struct Case
    {
        const char* edit;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"diskHoursEdit", "25", "24"},
        {"timeHoursEdit", "25", "24"},
        {"daysEdit", "400", "366"},
        {"daysEdit", "366", "366"},
        {"diskSizeEdit", "9999999999", "999999999"},
        {"diskSizeEdit", "007", "7"},
        {"diskHoursEdit", "-", "0"},
    };
    for (const Case& c : cases) {
        auto* edit = m_host.PageChild<QLineEdit>(c.edit);
        CapacityTestHost::TypeInto(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.edit << " " << c.typed;
    }
}

// A marker text on the label shows whether the page rewrote it. 1000 GB gives 11.04 days and 2000
// GB gives 22.08 days.
TEST_F(CapacityCalculatorTest, ResultLabelIsRewrittenOnlyWhenItsNumberChanges)
{
    Send(Row(4, 2048));
    m_host.TickRow(0, true);
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("diskSizeEdit"), QStringLiteral("1000"));
    CapacityTestHost::TypeInto(m_host.PageChild<QLineEdit>("diskHoursEdit"), QStringLiteral("24"));
    ASSERT_EQ(Result("recordDaysLabel"), QStringLiteral("11 Days"));
    auto* days = m_host.PageChild<QLabel>("recordDaysLabel");
    // setText skips the typing helper but still fires the edit's change handling that
    // recalculates.
    days->setText(QStringLiteral("marker"));
    // 1010 GB still gives 11 days (11.15): the label is left alone.
    m_host.PageChild<QLineEdit>("diskSizeEdit")->setText(QStringLiteral("1010"));
    EXPECT_EQ(days->text(), QStringLiteral("marker"));
    // 2000 GB gives 22 days.
    m_host.PageChild<QLineEdit>("diskSizeEdit")->setText(QStringLiteral("2000"));
    EXPECT_EQ(days->text(), QStringLiteral("22 Days"));
}

// With no ticked row, Modify and Delete each show one information tip with one button. No dialog
// opens and nothing is removed.
TEST_F(CapacityCalculatorTest, ModifyAndDeleteWithoutTickedRowAsk)
{
    Send(Row(1, 512));
    for (const char* button : {"modifyButton", "deleteButton"}) {
        CDlgTip::clearShownMessages();
        // Queues the OK answer for the tip this click raises, so the click returns.
        CDlgTip::setNextAnswer(CDlgPopupBase::kResultOk);
        m_host.ClickPage(button);
        const QList<CDlgTip::ShownMessage> shown = CDlgTip::shownMessages();
        ASSERT_EQ(shown.size(), 1) << button;
        EXPECT_EQ(shown[0].text, QStringLiteral("Please check a channel first.")) << button;
        EXPECT_EQ(shown[0].title, QStringLiteral("Message")) << button;
        EXPECT_EQ(shown[0].style, CDlgTip::kStyleInformation) << button;
        EXPECT_FALSE(shown[0].twoButtons) << button;
        EXPECT_FALSE(m_host.Dialog().isVisible()) << button;
        EXPECT_EQ(List()->topLevelItemCount(), 1) << button;
    }
}

// Rows 0, 1 and 3 are ticked and row 2 is not. The one dialog edit must overwrite all three and
// leave row 2 as it was.
TEST_F(CapacityCalculatorTest, ModifyOverwritesEveryTickedRow)
{
    Send(Row(1, 512, 0));
    Send(Row(2, 768, 1));
    Send(Row(3, 1024, 2));
    Send(Row(4, 2048, 3));
    for (int row : {0, 1, 3})
        m_host.TickRow(row, true);
    m_host.ClickPage("modifyButton");
    ASSERT_TRUE(m_host.Dialog().isVisible());
    EXPECT_EQ(m_host.Dialog().Title(), QStringLiteral("Modify Channel"));
    // The main window stays disabled while the channel dialog is open and is enabled again once OK
    // closes it.
    EXPECT_FALSE(m_host.MainWindow().isEnabled());
    CapacityTestHost::TypeInto(m_host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("8"));
    // 720P carries id 1 in the host's default Resolution list. That id picks the PAL row whose
    // quality 4 maximum, 1536, the rows get.
    m_host.Pick("resolutionCombo", QStringLiteral("1280x720 (720P)"));
    // Index 4 of the bit-rate combo shows as quality "Better" in column 4. It is also the row's
    // item data, 4.
    m_host.DialogChild<QComboBox>("bitRateCombo")->setCurrentIndex(4);
    m_host.ClickDialog("okButton");
    EXPECT_FALSE(m_host.Dialog().isVisible());
    EXPECT_TRUE(m_host.MainWindow().isEnabled());

    // PAL id 1 quality 4 at 25 fps: the maximum, 1536.
    for (int row : {0, 1, 3}) {
        QTreeWidgetItem* item = List()->topLevelItem(row);
        EXPECT_EQ(item->text(1), QStringLiteral("8")) << row;
        EXPECT_EQ(item->text(4), QStringLiteral("Better")) << row;
        EXPECT_EQ(item->text(5), QStringLiteral("1280x720 (720P)")) << row;
        EXPECT_EQ(item->text(7), QStringLiteral("1536")) << row;
        EXPECT_EQ(CMyColorListCtrlEx::ItemData(item), 4u) << row;
    }
    EXPECT_EQ(List()->topLevelItem(2)->text(1), QStringLiteral("3"));
    EXPECT_EQ(List()->topLevelItem(2)->text(7), QStringLiteral("1024"));
    // 3 * 8 channels; 3 * 8 * 1536 = 36864 Kb/s = 36 Mbps; bit-rate total 3 * 1536.
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("24"));
    // Each row gives 8 x 1536 = 12288, shifted right by 10 to 12. Three rows make 36.
    EXPECT_EQ(Result("bandwidthLabel"), QStringLiteral("36 Mbps"));
    EXPECT_EQ(Result("totalBitrateLabel"), QStringLiteral("4608 Kb/s"));
}

// Adds a 6-channel row through the dialog and closes it, then ticks that row and opens Modify. The
// dialog shows the last record's values and its OK button reads "Modify Channel".
TEST_F(CapacityCalculatorTest, ModifyFillsTheDialogFromTheLastRecord)
{
    m_host.ClickPage("addButton");
    CapacityTestHost::TypeInto(m_host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("6"));
    m_host.ClickDialog("okButton");
    QTest::mouseClick(m_host.Dialog().CloseButton(), Qt::LeftButton);
    m_host.TickRow(0, true);
    m_host.ClickPage("modifyButton");
    EXPECT_EQ(m_host.DialogChild<QLineEdit>("channelsEdit")->text(), QStringLiteral("6"));
    EXPECT_EQ(m_host.DialogChild<CxSkinButton>("okButton")->Caption(), QStringLiteral("Modify Channel"));
}

// Deleting rows 1 and 3 leaves the 1- and 3-channel rows. Neither is ticked, so every result drops
// to zero.
TEST_F(CapacityCalculatorTest, DeleteRemovesTickedRowsAndZeroesResults)
{
    for (int channels = 1; channels <= 4; ++channels)
        Send(Row(channels, 1024));
    m_host.TickRow(1, true);
    m_host.TickRow(3, true);
    EXPECT_FALSE(m_host.Page().AllTicked());
    m_host.ClickPage("deleteButton");
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    EXPECT_EQ(List()->topLevelItem(0)->text(1), QStringLiteral("1"));
    EXPECT_EQ(List()->topLevelItem(1)->text(1), QStringLiteral("3"));
    ExpectAllResultsZero();
}

// A header click on an empty list leaves AllTicked false. With rows, each click toggles every
// row's tick and the results follow.
TEST_F(CapacityCalculatorTest, HeaderTicksAllAndDeleteThenClearsTheList)
{
    // Without rows the header click does nothing.
    ClickHeaderCheckColumn();
    EXPECT_FALSE(m_host.Page().AllTicked());

    for (int i = 0; i < 3; ++i)
        Send(Row(2, 1024));
    ClickHeaderCheckColumn();
    EXPECT_TRUE(m_host.Page().AllTicked());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(List()->topLevelItem(row)->checkState(0), Qt::Checked);
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("6"));
    ClickHeaderCheckColumn();
    EXPECT_FALSE(m_host.Page().AllTicked());
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("0"));
    // The fourth click ticks all three rows again, so Delete below removes every row.
    ClickHeaderCheckColumn();

    m_host.ClickPage("deleteButton");
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    ExpectAllResultsZero();

    // The cleared list starts over: ticking one of two new rows deletes that row only.
    Send(Row(1, 512));
    Send(Row(2, 512));
    m_host.TickRow(1, true);
    EXPECT_FALSE(m_host.Page().AllTicked());
    m_host.ClickPage("deleteButton");
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    EXPECT_EQ(List()->topLevelItem(0)->text(1), QStringLiteral("1"));
}

// AllTicked is true only while every row is ticked. It follows single ticks, unticks and newly
// added unticked rows.
TEST_F(CapacityCalculatorTest, AllTickedFlagFollowsTheCheckBoxes)
{
    Send(Row(1, 512));
    Send(Row(1, 512));
    m_host.TickRow(0, true);
    EXPECT_FALSE(m_host.Page().AllTicked());
    m_host.TickRow(1, true);
    EXPECT_TRUE(m_host.Page().AllTicked());
    m_host.TickRow(0, false);
    EXPECT_FALSE(m_host.Page().AllTicked());
    // A new row is not ticked, so not every row is.
    m_host.TickRow(0, true);
    ASSERT_TRUE(m_host.Page().AllTicked());
    Send(Row(1, 512));
    EXPECT_FALSE(m_host.Page().AllTicked());
}

// Clicks the real check indicator rather than calling setCheckState. The style is asked where the
// indicator sits in column 0 of the row, so the mouse path must also tick the row and recount.
TEST_F(CapacityCalculatorTest, ClickingACheckBoxCounts)
{
    Send(Row(3, 1024));
    QTreeWidgetItem* item = List()->topLevelItem(0);
    const QRect cell = List()->visualItemRect(item);
    QStyleOptionViewItem option;
    option.rect = QRect(List()->header()->sectionViewportPosition(0), cell.top(), List()->columnWidth(0),
                        cell.height());
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator =
        List()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, List());
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, indicator.center());
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("3"));
    EXPECT_EQ(Result("totalBitrateLabel"), QStringLiteral("1024 Kb/s"));
}

// The results come from the record stored with each row. Overwriting the cell texts with junk
// leaves 4 x 2048 = 8192, shifted right by 10 to 8 Mbps.
TEST_F(CapacityCalculatorTest, ResultsComeFromTheRowRecordsNotFromTheCellTexts)
{
    Send(Row(4, 2048));
    m_host.TickRow(0, true);
    m_host.PageChild<QLineEdit>("diskSizeEdit")->setText(QStringLiteral("1000"));
    m_host.PageChild<QLineEdit>("diskHoursEdit")->setText(QStringLiteral("24"));
    ASSERT_EQ(Result("recordDaysLabel"), QStringLiteral("11 Days"));
    // Rewritten cells change the row (and recalculate) but not the record the row was filled from.
    QTreeWidgetItem* item = List()->topLevelItem(0);
    item->setText(1, QStringLiteral("x"));
    item->setText(7, QStringLiteral("abc"));
    EXPECT_EQ(Result("totalBitrateLabel"), QStringLiteral("2048 Kb/s"));
    EXPECT_EQ(Result("bandwidthLabel"), QStringLiteral("8 Mbps"));
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("4"));
    EXPECT_EQ(Result("recordDaysLabel"), QStringLiteral("11 Days"));
    // A modification replaces the record, and the results follow it.
    const CapacityChannelRecord sixteen = Row(16, 2048);
    // The modify message goes to the ticked row 0. It replaces that row's record and cell texts,
    // giving 16 x 2048 = 32768, shifted right by 10 to 32 Mbps.
    platform::SendMessage(&m_host.Page(), WM_USER_CAPACITY_MODIFY_CHANNEL,
                          reinterpret_cast<platform::WPARAM>(&sixteen), 0);
    EXPECT_EQ(item->text(1), QStringLiteral("16"));
    EXPECT_EQ(Result("totalBitrateLabel"), QStringLiteral("2048 Kb/s"));
    EXPECT_EQ(Result("bandwidthLabel"), QStringLiteral("32 Mbps"));
    EXPECT_EQ(Result("channelTotalLabel"), QStringLiteral("16"));
}

// After loading chs.lang, the language message re-texts the headers, existing quality cells,
// buttons, captions and result units.
TEST_F(CapacityCalculatorTest, LanguageMessageReTextsThePageAndItsRows)
{
    Send(Row(1, 512, 2));
    ASSERT_TRUE(CapacityTestHost::LoadLanguage(QStringLiteral("chs.lang")));
    platform::SendMessage(&m_host.Page(), WM_USER_LANGUAGE, 0, 0);
    EXPECT_EQ(List()->headerItem()->text(1), QString::fromUtf8("通道数"));
    EXPECT_EQ(List()->topLevelItem(0)->text(4), QString::fromUtf8("一般"));
    EXPECT_EQ(m_host.PageChild<CxSkinButton>("addButton")->Caption(), QString::fromUtf8("添加通道"));
    EXPECT_EQ(Result("recordDaysLabel"), QString::fromUtf8("0 天"));
    EXPECT_EQ(m_host.PageChild<QLabel>("channelTotalCaptionLabel")->text(), QString::fromUtf8("总通道数"));
}

// After relayout the page fills the main window below and right of the 60-pixel bands: 1400 - 60 =
// 1340 and 900 - 60 = 840.
TEST_F(CapacityCalculatorTest, RelayoutFitsThePageAgain)
{
    m_host.MainWindow().resize(1400, 900);
    platform::SendMessage(&m_host.Page(), WM_USER_RELAYOUT, 0, 0);
    EXPECT_EQ(m_host.Page().geometry(), QRect(60, 60, 1340, 840));
    // The right column stays 330 from the right edge.
    EXPECT_EQ(m_host.PageChild<QLabel>("diskBoxTitleLabel")->x(), 1340 - 330 + 10 + 12);
}

// Escape and Return must neither close the page nor open the dialog, even with the Add button
// focused.
TEST_F(CapacityCalculatorTest, EnterAndEscapeAreSwallowed)
{
    QTest::keyClick(&m_host.Page(), Qt::Key_Escape);
    QTest::keyClick(&m_host.Page(), Qt::Key_Return);
    EXPECT_TRUE(m_host.Page().isVisible());
    // Not even the focused Add button answers Enter.
    auto* add = m_host.PageChild<CxSkinButton>("addButton");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    QTest::keyClick(add, Qt::Key_Enter);
    EXPECT_FALSE(m_host.Dialog().isVisible());
    EXPECT_TRUE(m_host.MainWindow().isEnabled());
}

// A zero WPARAM on either message adds nothing and changes nothing.
TEST_F(CapacityCalculatorTest, NullRecordIsIgnored)
{
    platform::SendMessage(&m_host.Page(), WM_USER_CAPACITY_ADD_CHANNEL, 0, 0);
    platform::SendMessage(&m_host.Page(), WM_USER_CAPACITY_MODIFY_CHANNEL, 0, 0);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
}

} // namespace
