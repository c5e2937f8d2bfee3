// Saves the calculator page with rows and the channel row dialog, in English and Chinese, to
// /tmp/kestrel-shots/ for review. Not a test.
#include "CMyColorListCtrlEx.h"
#include "CapacityTestHost.h"
#include "CxSkinButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace {

// Builds one page state in the given language and saves two grabs named by the suffix. Three rows
// are added through the one open dialog, and each row starts from the values left by the row
// before. The dialog is then closed and the page edits are filled.
void Shoot(const QString& language, const QString& suffix)
{
    // Adds the resolutions with ids 4 and 32 to the default three, so the dialog list holds five
    // items.
    CapacityTestHost host(
        QByteArray(CapacityTestHost::DefaultResolutions()) + "4,352x288 (CIF)|32,3840x2160 (8MP)", language);
    host.ClickPage("addButton");
    CapacityTestHost::TypeInto(host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("16"));
    host.ClickDialog("okButton");
    host.Pick("resolutionCombo", QStringLiteral("1280x720 (720P)"));
    host.Pick("encodingCombo", QStringLiteral("H.265"));
    CapacityTestHost::TypeInto(host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("8"));
    host.ClickDialog("okButton");
    host.Pick("resolutionCombo", QStringLiteral("352x288 (CIF)"));
    host.Pick("frameRateCombo", QStringLiteral("15"));
    host.DialogChild<QComboBox>("bitRateCombo")->setCurrentIndex(2);
    CapacityTestHost::TypeInto(host.DialogChild<QLineEdit>("channelsEdit"), QStringLiteral("4"));
    host.ClickDialog("okButton");
    // Lets pending events run so the grab shows the dialog after the third row.
    QCoreApplication::processEvents();
    host.Dialog().grab().save(QStringLiteral("/tmp/kestrel-shots/capacity-dialog-%1.png").arg(suffix));
    QTest::mouseClick(host.Dialog().CloseButton(), Qt::LeftButton);

    // Ticks the first two rows and fills the disk and time edits before the page grab.
    host.TickRow(0, true);
    host.TickRow(1, true);
    CapacityTestHost::TypeInto(host.PageChild<QLineEdit>("diskSizeEdit"), QStringLiteral("4000"));
    CapacityTestHost::TypeInto(host.PageChild<QLineEdit>("diskHoursEdit"), QStringLiteral("24"));
    CapacityTestHost::TypeInto(host.PageChild<QLineEdit>("daysEdit"), QStringLiteral("30"));
    CapacityTestHost::TypeInto(host.PageChild<QLineEdit>("timeHoursEdit"), QStringLiteral("24"));
    // Selects the third row so the page grab shows the selection colour.
    host.Page().ChannelList()->topLevelItem(2)->setSelected(true);
    QCoreApplication::processEvents();
    host.MainWindow().grab().save(QStringLiteral("/tmp/kestrel-shots/capacity-page-%1.png").arg(suffix));
}

} // namespace

// Grabs the English state first, then the Chinese one, each with a fresh host.
int main(int argc, char** argv)
{
    // Set before QApplication is constructed, so the platform plugin is chosen offscreen and no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Creates the output folder first, because a grab's save into a missing folder fails without
    // notice.
    QDir().mkpath(QStringLiteral("/tmp/kestrel-shots"));
    Shoot(QStringLiteral("eng.lang"), QStringLiteral("eng"));
    Shoot(QStringLiteral("chs.lang"), QStringLiteral("chs"));
    std::printf("saved to /tmp/kestrel-shots\n");
    return 0;
}
