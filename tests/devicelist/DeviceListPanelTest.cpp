/*
 * Exercises the device-list panel of the main window through a fixture that opens it against a
 * simulated fleet, then checks rows, columns, column masks, layout, sorting, find and all, and the
 * search lifecycle. Tests act through platform messages, button clicks, direct handler calls and
 * timer fires, and read results back from the list widget, the panel's accessors and the record of
 * tip dialogs. Shared state that a test changes, such as a record's login flag, the panel's menu
 * flag or the device map, is reset before it returns. Searches a test starts are finished with
 * SettleSearch before it returns.
 */
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "Language.h"
#include "SearchParam.h"
#include "UserMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Expected strings go through the same lookup the panel uses, so the tests hold whatever language
// table is loaded.
QString Lang(const char* key)
{
    return CLanguage::Text(key);
}

using DeviceListPanel = DeviceListFixture;

TEST_F(DeviceListPanel, ListsExactlyTheDevicesOfTheCustomerWithEveryColumn)
{
    // The program's own 3000 ms search window, once.
    Open(kFleet, SearchTiming{});
    // C3333 is dropped; C1111, C2222, the straddling 11C22, C0000 and the empty code stay.
    ASSERT_EQ(List()->topLevelItemCount(), 5);
    // RowOfMac returns -1 for a MAC that has no row; the fleet device with this MAC belongs to the
    // dropped customer.
    EXPECT_EQ(RowOfMac("02:4B:44:00:00:04"), -1);
    EXPECT_EQ(m_window->Devices().size(), 5u);
    // The search saw six answers and kept five devices, so the entry count is taken before the
    // customer filter.
    EXPECT_EQ(m_window->SearchEntryCount(), 6);
    EXPECT_EQ(Panel()->findChild<QLabel*>(QStringLiteral("countValueLabel"))->text(), QStringLiteral("5"));
    // Map order: ascending MAC; numbers from 1.
    EXPECT_EQ(ColumnTexts(2),
              (QStringList{QStringLiteral("02:4B:44:00:00:01"), QStringLiteral("02:4B:44:00:00:02"),
                           QStringLiteral("02:4B:44:00:00:03"), QStringLiteral("02:4B:44:00:00:05"),
                           QStringLiteral("02:4B:44:00:00:06")}));
    // Column 0 numbers rows by position, starting at 1, not by any device field.
    EXPECT_EQ(ColumnTexts(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                           QStringLiteral("4"), QStringLiteral("5")}));

    const int camera = RowOfMac("02:4B:44:00:00:01");
    const QStringList expected{QStringLiteral("1"),
                               QStringLiteral("127.1.0.9"),
                               QStringLiteral("02:4B:44:00:00:01"),
                               QStringLiteral("IPC"),
                               QStringLiteral("V5.2.7"),
                               QStringLiteral("80"),
                               QStringLiteral("9601"),
                               QStringLiteral("8080"),
                               QStringLiteral("IPC-A"),
                               QStringLiteral("KS0001"),
                               QStringLiteral("2026-12-12 10:00:00"),
                               QStringLiteral("2026-12-01 08:00:00"),
                               QStringLiteral("2026-02-03"),
                               Lang("tx.unLogin")};
    // The expected list has fourteen texts, one per column, so this loop assumes kColumnCount is
    // 14; the 0x3FFF mask used below has the same fourteen bits.
    for (int column = 0; column < CDlgDevInfo::kColumnCount; ++column)
        EXPECT_EQ(Cell(camera, column), expected[column]) << column;

    // A camera without an ONVIF port shows its web port there; no model shows "-- --".
    const int bare = RowOfMac("02:4B:44:00:00:02");
    // Column 7 is the ONVIF column, and this camera's web port is 81; column 8 is the model.
    EXPECT_EQ(Cell(bare, 7), QStringLiteral("81"));
    EXPECT_EQ(Cell(bare, 8), QStringLiteral("-- --"));
    // A recorder never shows an ONVIF port.
    EXPECT_EQ(Cell(RowOfMac("02:4B:44:00:00:03"), 7), QStringLiteral("--"));
    // Both the recorder at 03 and the one at 05 show "--" in column 7, whatever their ports.
    EXPECT_EQ(Cell(RowOfMac("02:4B:44:00:00:05"), 7), QStringLiteral("--"));

    // Headers are translated; the default mask hides columns 10 to 12 with width 0.
    EXPECT_EQ(List()->headerItem()->text(1), Lang("ck.IP"));
    // 0x23FF sets bits 0 to 9 and bit 13, so columns 10, 11 and 12 are the ones cleared.
    EXPECT_EQ(Panel()->ColumnMask(), 0x23FFu);
    for (int column = 0; column < CDlgDevInfo::kColumnCount; ++column) {
        const bool hidden = column >= 10 && column <= 12;
        // A hidden column has width 0, while a shown one has the width stored in its column entry.
        EXPECT_EQ(List()->columnWidth(column), hidden ? 0 : Panel()->Column(column).width) << column;
        EXPECT_EQ(List()->IsColumnResizable(column), !hidden) << column;
        // OnHdnBegindrag returns true exactly for the hidden columns, and false for every shown
        // one.
        EXPECT_EQ(Panel()->OnHdnBegindrag(column), hidden) << column;
    }
}

TEST_F(DeviceListPanel, ColumnMaskMessages)
{
    Open();
    // A mask of 1 keeps only column 0, and the panel keeps its previous 0x23FF, so this mask is
    // not applied; column 3 keeps its 70 width.
    platform::SendMessage(Panel(), WM_USER_COLUMNS, 1, 0);
    EXPECT_EQ(Panel()->ColumnMask(), 0x23FFu);
    EXPECT_EQ(List()->columnWidth(3), 70);
    // 0x2007 sets bits 0, 1, 2 and 13: number, IP, MAC and login state stay and every other column
    // gets width 0.
    platform::SendMessage(Panel(), WM_USER_COLUMNS, 0x2007, 0);
    EXPECT_EQ(Panel()->ColumnMask(), 0x2007u);
    // The list's resizable set follows the applied mask bit for bit.
    EXPECT_EQ(List()->resizableColumns, 0x2007u);
    for (int column = 0; column < CDlgDevInfo::kColumnCount; ++column) {
        const bool kept = column <= 2 || column == 13;
        EXPECT_EQ(List()->columnWidth(column) > 0, kept) << column;
    }
    // Setting all fourteen bits brings column 11 back with its stored width of 125.
    platform::SendMessage(Panel(), WM_USER_COLUMNS, 0x3FFF, 0);
    EXPECT_EQ(List()->columnWidth(11), 125);
}

TEST_F(DeviceListPanel, LayoutFollowsThePanelOnRelayout)
{
    Open();
    // The lambda reads the current sizes each time it runs, so the same checks hold before and
    // after the resize. For a 1400 by 820 window the panel is 1340 by 760, the password edit sits
    // at (1140, 200) and the total label at (1140, 565).
    const auto expectLayout = [this] {
        const QRect client = Panel()->rect();
        EXPECT_EQ(Panel()->geometry(), QRect(60, 60, m_window->width() - 60, m_window->height() - 60));
        EXPECT_EQ(List()->geometry(), QRect(10, 76, client.width() - 310, client.height() - 86));
        EXPECT_EQ(Panel()->findChild<QWidget*>(QStringLiteral("searchButton"))->geometry(),
                  QRect(417, 20, 84, 28));
        EXPECT_EQ(Panel()->findChild<QWidget*>(QStringLiteral("passwordEdit"))->geometry(),
                  QRect(client.width() - 200, client.height() - 560, 180, 30));
        EXPECT_EQ(Panel()->findChild<QWidget*>(QStringLiteral("totalValueLabel"))->geometry(),
                  QRect(client.width() - 200, client.height() - 195, 180, 30));
    };
    expectLayout();
    // These are the texts the panel starts with after Open; the test only compares them.
    EXPECT_EQ(Panel()->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->text(),
              QStringLiteral("zeduv"));
    EXPECT_EQ(Panel()->findChild<QLineEdit*>(QStringLiteral("startAddressEdit"))->text(),
              QStringLiteral("192.168.2.113"));
    // The user name edit and the select-all check exist but are not shown.
    EXPECT_FALSE(Panel()->findChild<QWidget*>(QStringLiteral("userNameEdit"))->isVisible());
    EXPECT_FALSE(Panel()->findChild<QWidget*>(QStringLiteral("selectAllCheck"))->isVisible());

    // What the user typed survives a relayout (maximise, restore).
    Panel()->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("typed-pass"));
    Panel()->findChild<QLineEdit*>(QStringLiteral("startAddressEdit"))->setText(QStringLiteral("127.9.0.1"));
    // The resize is followed by the relayout message, and the checks run after that message.
    m_window->resize(1400, 820);
    platform::SendMessage(Panel(), WM_USER_RELAYOUT, 0, 0);
    expectLayout();
    EXPECT_EQ(Panel()->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->text(),
              QStringLiteral("typed-pass"));
    EXPECT_EQ(Panel()->findChild<QLineEdit*>(QStringLiteral("startAddressEdit"))->text(),
              QStringLiteral("127.9.0.1"));
}

TEST_F(DeviceListPanel, LanguageReTextsHeadersAndLoginCells)
{
    Open();
    // RecordAt returns the record behind row 0, which is the window's own map entry, so the flag
    // is reset at the end to keep the map as the fixture built it.
    DeviceRecord* record = Panel()->RecordAt(0);
    ASSERT_NE(record, nullptr);
    record->loggedIn = 1;
    // The header is overwritten first, so the check after the message proves that the language
    // message rewrote it.
    List()->headerItem()->setText(1, QStringLiteral("stale"));
    platform::SendMessage(Panel(), WM_USER_LANGUAGE, 0, 0);
    EXPECT_EQ(List()->headerItem()->text(1), Lang("ck.IP"));
    EXPECT_EQ(Cell(0, 13), Lang("tx.Logined"));
    EXPECT_EQ(Cell(1, 13), Lang("tx.unLogin"));
    record->loggedIn = 0;
}

TEST_F(DeviceListPanel, SortsByColumnWithItsOwnDirectionAndRenumbers)
{
    Open();
    // The first click sorts ascending by numeric address: .2, .9, .10, .11, .13, where a text
    // compare would put .10 before .2.
    ClickHeader(1);
    EXPECT_EQ(ColumnTexts(1), (QStringList{QStringLiteral("127.1.0.2"), QStringLiteral("127.1.0.9"),
                                           QStringLiteral("127.1.0.10"), QStringLiteral("127.1.0.11"),
                                           QStringLiteral("127.1.0.13")}));
    // Numbers are reassigned after each sort, so column 0 still reads 1 to 5.
    EXPECT_EQ(ColumnTexts(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                           QStringLiteral("4"), QStringLiteral("5")}));
    // A second click on the same column reverses the order.
    ClickHeader(1);
    EXPECT_EQ(ColumnTexts(1).first(), QStringLiteral("127.1.0.13"));
    EXPECT_EQ(ColumnTexts(1).last(), QStringLiteral("127.1.0.2"));
    EXPECT_EQ(ColumnTexts(0).first(), QStringLiteral("1"));

    // Every column keeps its own direction: the first click on TCP port sorts ascending.
    ClickHeader(6);
    // Column 6 was never clicked, so its first click sorts ascending even though column 1 was last
    // descending.
    EXPECT_EQ(ColumnTexts(6),
              (QStringList{QStringLiteral("9601"), QStringLiteral("9602"), QStringLiteral("9603"),
                           QStringLiteral("9605"), QStringLiteral("9606")}));
    ClickHeader(6);
    EXPECT_EQ(ColumnTexts(6).first(), QStringLiteral("9606"));
    // Texts compare byte-wise.
    ClickHeader(3);
    EXPECT_EQ(ColumnTexts(3),
              (QStringList{QStringLiteral("DVR"), QStringLiteral("IPC"), QStringLiteral("IPC"),
                           QStringLiteral("IPC"), QStringLiteral("NVR")}));
    // sortState holds the next direction, 1 for ascending and 2 for descending: column 1 was
    // clicked twice and reads 1, column 3 once and reads 2.
    EXPECT_EQ(Panel()->Column(1).sortState, 1);
    EXPECT_EQ(Panel()->Column(3).sortState, 2);

    // A search end restores ascending as the next direction of every column.
    Panel()->OnBnClickedSearch();
    // After the new search the list is back in map order, which is ascending MAC.
    SettleSearch();
    for (int column = 1; column < CDlgDevInfo::kColumnCount; ++column)
        EXPECT_EQ(Panel()->Column(column).sortState, 1) << column;
    EXPECT_EQ(ColumnTexts(2).first(), QStringLiteral("02:4B:44:00:00:01"));
}

TEST_F(DeviceListPanel, IpSortIsNumericAndUnparsableAddressesSortLast)
{
    Open();
    // The window's map is emptied and refilled with four bare records, then the list is rebuilt
    // from it with FillDeviceList.
    DeviceMap& map = m_window->Devices();
    map.clear();
    // Record texts only, never a destination: nothing is sent to them, and the test runs in
    // its own loopback-only namespace.
    const char* const addresses[][2] = {{"AA:00", "192.168.1.10"},
                                        {"AA:01", "not an address"},
                                        {"AA:02", "192.168.1.9"},
                                        {"AA:03", "10.0.0.1"}};
    for (const auto& address : addresses) {
        DeviceRecord record;
        record.mac = address[0];
        record.ip = address[1];
        InsertDevice(map, record);
    }
    Panel()->FillDeviceList(List(), map);
    ClickHeader(1);
    EXPECT_EQ(ColumnTexts(1),
              (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("192.168.1.9"),
                           QStringLiteral("192.168.1.10"), QStringLiteral("not an address")}));
    // Descending reverses the whole order, so the unparsable text comes first.
    ClickHeader(1);
    EXPECT_EQ(ColumnTexts(1), (QStringList{QStringLiteral("not an address"), QStringLiteral("192.168.1.10"),
                                           QStringLiteral("192.168.1.9"), QStringLiteral("10.0.0.1")}));
    EXPECT_EQ(ColumnTexts(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                           QStringLiteral("4")}));
    // The map and the list are emptied so no hand-built record stays in the window.
    map.clear();
    List()->clear();
}

TEST_F(DeviceListPanel, NumberHeaderChecksAndClearsEveryRow)
{
    Open();
    // Counts the rows whose column-0 check box is checked.
    const auto checked = [this] {
        int count = 0;
        for (int row = 0; row < List()->topLevelItemCount(); ++row)
            count += List()->topLevelItem(row)->checkState(0) == Qt::Checked ? 1 : 0;
        return count;
    };
    // A click on the number header checks every row when not all are checked, and clears them all
    // when all are.
    ClickHeader(0);
    EXPECT_EQ(checked(), 5);
    ClickHeader(0);
    EXPECT_EQ(checked(), 0);
    // With one row unchecked out of five, the next click checks all five again instead of clearing
    // them.
    ClickHeader(0);
    List()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    ClickHeader(0);
    EXPECT_EQ(checked(), 5);
    // Sorting leaves the order alone for column 0.
    EXPECT_EQ(ColumnTexts(0).first(), QStringLiteral("1"));
}

TEST_F(DeviceListPanel, FindAndAll)
{
    Open();
    auto* findEdit = Panel()->findChild<QLineEdit*>(QStringLiteral("findEdit"));
    auto* findButton = Panel()->findChild<CxSkinButton*>(QStringLiteral("findButton"));
    auto* allButton = Panel()->findChild<CxSkinButton*>(QStringLiteral("allButton"));
    auto* count = Panel()->findChild<QLabel*>(QStringLiteral("countValueLabel"));
    ASSERT_NE(findEdit, nullptr);

    // Empty text: nothing changes.
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(List()->topLevelItemCount(), 5);

    QTest::keyClicks(findEdit, QStringLiteral("127.1.0.1"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(ColumnTexts(1), (QStringList{QStringLiteral("127.1.0.10"), QStringLiteral("127.1.0.11"),
                                           QStringLiteral("127.1.0.13")}));
    EXPECT_EQ(ColumnTexts(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The count label keeps the map's size, 5, while only three rows are shown.
    EXPECT_EQ(count->text(), QStringLiteral("5"));
    EXPECT_FALSE(Panel()->ShowingAll());

    // Case counts; hidden columns (device time) are not searched.
    findEdit->setText(QStringLiteral("ipc-a"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    findEdit->setText(QStringLiteral("2026-12-12"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(List()->topLevelItemCount(), 0);

    // ALL refills every row from the map and sets ShowingAll.
    QTest::mouseClick(allButton, Qt::LeftButton);
    EXPECT_EQ(List()->topLevelItemCount(), 5);
    EXPECT_EQ(count->text(), QStringLiteral("5"));
    EXPECT_TRUE(Panel()->ShowingAll());
    // A second ALL does nothing: the rows are the same objects.
    const QTreeWidgetItem* first = List()->topLevelItem(0);
    QTest::mouseClick(allButton, Qt::LeftButton);
    EXPECT_EQ(List()->topLevelItem(0), first);

    // A find that matches everyone counts as showing all.
    findEdit->setText(QStringLiteral("02:4B"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(List()->topLevelItemCount(), 5);
    EXPECT_TRUE(Panel()->ShowingAll());
}

TEST_F(DeviceListPanel, FindThroughTheOnvifColumnMatchesACamerasWebPort)
{
    Open();
    // Only NO, IP, MAC, ONVIF and login state shown: "81" is the web port of one camera and one
    // recorder; only the camera matches.
    platform::SendMessage(Panel(), WM_USER_COLUMNS, 0x2087, 0);
    auto* findEdit = Panel()->findChild<QLineEdit*>(QStringLiteral("findEdit"));
    findEdit->setText(QStringLiteral("81"));
    Panel()->OnBnClickedFind();
    EXPECT_EQ(ColumnTexts(2), QStringList{QStringLiteral("02:4B:44:00:00:02")});
}

TEST_F(DeviceListPanel, SearchWhileBusyIsRefusedAndAPeriodicTickPassesSilently)
{
    Open();
    // The operate page's upgrade flag makes the panel refuse a search; setNextAnswer queues the
    // answer for the tip dialog it shows.
    m_window->Operate()->m_bUpgradeBusy = true;
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(Panel()->findChild<CxSkinButton*>(QStringLiteral("searchButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang("info.Configuring_wait"));
    EXPECT_EQ(CDlgTip::shownMessages().first().title, Lang("msg.Msg"));
    EXPECT_FALSE(m_window->IsSearching());

    // A timer tick while busy shows no tip, starts no search, leaves m_periodicTick false and
    // keeps the five rows.
    m_window->Timers().fire(CKestrelDlg::kSearchTimerId);
    QCoreApplication::processEvents();
    EXPECT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_FALSE(m_window->IsSearching());
    EXPECT_FALSE(Panel()->m_periodicTick);
    EXPECT_EQ(List()->topLevelItemCount(), 5);

    // The panel's own flags refuse as well.
    m_window->Operate()->m_bUpgradeBusy = false;
    // The panel's own menu flag refuses a search too, adding a second tip.
    Panel()->m_menuOpen = true;
    CDlgTip::setNextAnswer(1);
    Panel()->OnBnClickedSearch();
    EXPECT_EQ(CDlgTip::shownMessages().size(), 2);
    Panel()->m_menuOpen = false;
}

TEST_F(DeviceListPanel, PeriodicSearchFromTheSettingsRunsEndToEnd)
{
    Open();
    // SearchParam{1, 5} turns periodic search on with a period of 5, read as minutes: 5 times
    // 60000 ms, and the setting is saved as "1".
    SearchParam param{1, 5};
    platform::SendMessage(m_window.get(), WM_USER_SEARCH_PARAM, reinterpret_cast<platform::WPARAM>(&param),
                          0);
    EXPECT_TRUE(m_window->Timers().isActive(CKestrelDlg::kSearchTimerId));
    EXPECT_EQ(m_window->Timers().interval(CKestrelDlg::kSearchTimerId), 5 * 60000);
    EXPECT_EQ(m_folder.ReadConfig("SEARCH_CFG", "Periodic_Search"), "1");

    // The list is emptied first, so five rows after the tick can only come from the periodic
    // search.
    List()->clear();
    m_window->Timers().fire(CKestrelDlg::kSearchTimerId);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_window->IsSearching());
    SettleSearch();
    EXPECT_EQ(List()->topLevelItemCount(), 5);
    // A periodic search that succeeds shows no tip.
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
    // The search re-armed the period.
    EXPECT_EQ(m_window->Timers().interval(CKestrelDlg::kSearchTimerId), 5 * 60000);
}

TEST_F(DeviceListPanel, ARequestDuringASearchRunsAfterItAndNeverBesideIt)
{
    Open();
    Panel()->OnBnClickedSearch();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_window->IsSearching());
    auto* searchButton = Panel()->findChild<CxSkinButton*>(QStringLiteral("searchButton"));
    auto* findButton = Panel()->findChild<CxSkinButton*>(QStringLiteral("findButton"));
    // While a search runs, Search and Find are disabled, Search shows face mode 3, and the list is
    // empty until the search ends.
    EXPECT_FALSE(searchButton->isEnabled());
    EXPECT_EQ(searchButton->faceMode(), 3);
    EXPECT_FALSE(findButton->isEnabled());
    EXPECT_EQ(List()->topLevelItemCount(), 0);

    // A periodic tick and a second request while the worker runs.
    m_window->Timers().fire(CKestrelDlg::kSearchTimerId);
    // The request is posted, not sent, so it arrives through the event loop while the worker is
    // busy.
    platform::PostMessage(m_window.get(), WM_USER_START_SEARCH, 0, 0);
    // Watch the list: it empties at each search's begin and fills at its end. Two requests
    // during the first search make exactly one more search, after the first.
    int fills = 0;
    // Each fill is counted as one rowsInserted signal, so the count below assumes a search adds
    // its rows in one batch.
    const QMetaObject::Connection counter =
        QObject::connect(List()->model(), &QAbstractItemModel::rowsInserted, [&fills] { ++fills; });
    QElapsedTimer clock;
    clock.start();
    // Events are pumped in 5 ms slices for up to 20 s, until no search runs.
    while (m_window->IsSearching() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(counter);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_window->IsSearching());
    // The tick and the posted request make one more search after the first, giving two fills in
    // all.
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(List()->topLevelItemCount(), 5);
    EXPECT_TRUE(searchButton->isEnabled());
    EXPECT_EQ(searchButton->faceMode(), 1);
    EXPECT_TRUE(findButton->isEnabled());
}

TEST_F(DeviceListPanel, APointSearchCoversItsRangeAndTheSearchButtonClearsIt)
{
    Open();
    // The point range .9 to .11 covers three fleet devices, those with MACs 01, 02 and 03.
    m_window->SetPointSearch(true, "127.1.0.9", "127.1.0.11");
    platform::PostMessage(m_window.get(), WM_USER_START_SEARCH, 0, 0);
    SettleSearch();
    EXPECT_EQ(ColumnTexts(2),
              (QStringList{QStringLiteral("02:4B:44:00:00:01"), QStringLiteral("02:4B:44:00:00:02"),
                           QStringLiteral("02:4B:44:00:00:03")}));
    EXPECT_TRUE(m_window->PointSearch());

    // The Search button turns point search off before it starts, so the next search covers the
    // whole fleet again.
    Panel()->OnBnClickedSearch();
    EXPECT_FALSE(m_window->PointSearch());
    SettleSearch();
    EXPECT_EQ(List()->topLevelItemCount(), 5);
}

TEST_F(DeviceListPanel, ASearchThatFindsNothingListsNothingQuietly)
{
    Open();
    // With the simulator stopped no device answers, so the search ends with an empty map.
    m_simulator->stop();
    Panel()->OnBnClickedSearch();
    SettleSearch();
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    // The entry count is 0 as well, and no tip is shown for an empty result.
    EXPECT_EQ(m_window->SearchEntryCount(), 0);
    EXPECT_TRUE(m_window->Devices().empty());
    EXPECT_EQ(Panel()->findChild<QLabel*>(QStringLiteral("countValueLabel"))->text(), QStringLiteral("0"));
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());

    // FIND and ALL over an empty map change nothing.
    Panel()->findChild<QLineEdit*>(QStringLiteral("findEdit"))->setText(QStringLiteral("127"));
    // FIND and ALL over an empty map leave the list empty.
    Panel()->OnBnClickedFind();
    Panel()->OnBnClickedAll();
    EXPECT_EQ(List()->topLevelItemCount(), 0);
}

TEST_F(DeviceListPanel, ClosingDuringASearchIsRefused)
{
    Open();
    Panel()->OnBnClickedSearch();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_window->IsSearching());
    CDlgTip::setNextAnswer(1);
    // Closing while a search runs shows the searching tip and leaves the window open.
    m_window->OnBnClickedClose();
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang("info.Searching_wait"));
    EXPECT_TRUE(m_window->isVisible());
    SettleSearch();
}

TEST_F(DeviceListPanel, BatchPageShownIsRebuiltAndTheListFollows)
{
    Open();
    // The operate page is made current before the search, and the list still fills with all five
    // devices; the info page is made current again afterwards.
    m_window->SetCurrentPage(CKestrelDlg::kPageOperate, m_window->Operate());
    Panel()->OnBnClickedSearch();
    SettleSearch();
    EXPECT_EQ(List()->topLevelItemCount(), 5);
    m_window->SetCurrentPage(CKestrelDlg::kPageDevInfo, Panel());
}

} // namespace
