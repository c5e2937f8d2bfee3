/*
 * Runs the batch page against a devsim fleet in a child process. OpenAndCheckAll starts the
 * ChildFleet before OpenOnChildFleet builds the main window, so the window's first search already
 * finds the fleet. The upgrade helpers then act on whichever devices CheckOnly left checked. The
 * status and version counts read the outcome back, either from the tree or from a search of the
 * test's own.
 */
#include "ChildFleetBatchFixture.h"

#include "CDlgMainMenu.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CxSkinButton.h"
#include "FleetFile.h"
#include "Language.h"
#include "SearchedVersions.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Long enough for a fleet of a thousand devices in a sanitizer build to answer the search.
constexpr SearchTiming kFleetSearch{3000, 60000};

} // namespace

std::vector<kestrel::devsim::DeviceState> ChildFleetBatchFixture::Devices(int count, const char* firstIp,
                                                                          int installMs)
{
    auto devices = kestrel::devsim::FleetFile::generate(static_cast<std::size_t>(count), firstIp);
    // Every device of one call gets the same install time, whatever generate chose.
    for (auto& device : devices)
        device.upgradeMs = installMs;
    return devices;
}

void ChildFleetBatchFixture::OpenOnChildFleet()
{
    // The window gets kFleetSearch rather than the default timing, so a large fleet can answer
    // before the search closes.
    m_window = std::make_unique<CKestrelDlg>(m_folder.Path(), kFleetSearch);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_window->WaitForSearchEnd(60000));
    QCoreApplication::processEvents();
    m_window->MainMenu()->OnBnClickedOperate();
    QCoreApplication::processEvents();
}

std::vector<std::string> ChildFleetBatchFixture::OpenAndCheckAll(ChildFleet& fleet, int count,
                                                                 const char* firstIp, int installMs)
{
    std::string error;
    // EXPECT rather than ASSERT, so a failed start is reported with its reason and the test still
    // goes on; the count check below then fails too. An ASSERT inside the void helpers only
    // returns from that helper, not from the test.
    EXPECT_TRUE(fleet.Start(Devices(count, firstIp, installMs), error)) << error;
    std::vector<std::string> macs;
    OpenOnChildFleet();
    QTreeWidgetItem* root = Page()->RootItem();
    // A missing root counts as zero devices, so the mismatch is reported instead of dereferencing
    // null.
    EXPECT_EQ(root != nullptr ? root->childCount() : 0, count);
    for (int i = 0; root != nullptr && i < root->childCount(); ++i)
        macs.push_back(RecordOf(root->child(i)).mac);
    CheckOnly(macs);
    return macs;
}

void ChildFleetBatchFixture::CheckOnly(const std::vector<std::string>& macs)
{
    QTreeWidgetItem* root = Page()->RootItem();
    ASSERT_NE(root, nullptr);
    // Clears every box first, so afterwards only the listed devices are checked; a MAC listed
    // twice is simply checked again.
    for (int i = 0; i < root->childCount(); ++i)
        root->child(i)->setCheckState(0, Qt::Unchecked);
    for (const std::string& mac : macs) {
        QTreeWidgetItem* item = ItemOf(mac);
        ASSERT_NE(item, nullptr) << mac;
        item->setCheckState(0, Qt::Checked);
    }
}

std::string ChildFleetBatchFixture::WriteFirmware(const char* version)
{
    const std::string path =
        m_files.filePath(QStringLiteral("fw-%1.upf").arg(QLatin1String(version))).toStdString();
    // The image is one header line naming the version, followed by 1024 filler bytes.
    WriteFile(path, std::string("KESTREL-FW ") + version + "\n" + std::string(1024, '\x5A'));
    return path;
}

void ChildFleetBatchFixture::StartUpgrade(const std::string& firmware)
{
    Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(firmware));
    // Both answers are queued before the click, in the order the two boxes appear during the run.
    CDlgTip::setNextAnswer(1); // confirmation
    CDlgTip::setNextAnswer(1); // end box
    QTest::mouseClick(Page()->UpgradePanel()->UpgradeButton(), Qt::LeftButton);
}

bool ChildFleetBatchFixture::UpgradeChecked(const std::string& firmware, int limitMs)
{
    StartUpgrade(firmware);
    return WaitUntil([this] { return !Page()->IsBusy(); }, limitMs);
}

int ChildFleetBatchFixture::ItemsWithStatus(const std::vector<std::string>& macs, const char* statusKey) const
{
    int count = 0;
    for (const std::string& mac : macs)
        count += ItemText(mac).endsWith(CLanguage::Text(statusKey)) ? 1 : 0;
    return count;
}

int ChildFleetBatchFixture::DevicesAtVersion(const std::vector<std::string>& macs, const std::string& version)
{
    return ::DevicesAtVersion(macs, version, kFleetSearch.windowMs);
}
