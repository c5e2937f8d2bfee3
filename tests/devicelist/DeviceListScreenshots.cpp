// Not a test: saves screenshots of the device list (full, sorted by IP, filtered), of a
// logged-in row and of both login prompts to /tmp/kestrel-shots/ for review. It runs the main
// window offscreen over a simulated fleet inside a private network namespace.
#include "../support/PrivateNetwork.h"
#include "CDlgDevInfo.h"
#include "CDlgLoginLocal.h"
#include "CKestrelDlg.h"
#include "CMyColorListCtrlEx.h"
#include "FleetFile.h"
#include "Language.h"
#include "ProgramFolder.h"
#include "Simulator.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Grabs the widget as it is rendered now and writes it as a PNG under /tmp/kestrel-shots, printing
// the saved path to stdout. A failed save is reported on stderr only, so the remaining shots are
// still taken.
void Save(QWidget* widget, const QString& name)
{
    const QString path = QStringLiteral("/tmp/kestrel-shots/") + name;
    if (!widget->grab().save(path))
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Opens a login prompt parented to the panel in one of two forms. With showIp it fills the address
// line. Without it, it shows the "login first" message. exec() blocks until the prompt closes.
void SavePrompt(CDlgDevInfo* panel, bool showIp, const QString& name)
{
    CDlgLoginLocal prompt(panel);
    if (showIp) {
        prompt.showIp = 1;
        prompt.ipText = QStringLiteral("127.1.0.9");
    } else {
        prompt.message = CLanguage::Text("msg.Login_first");
    }
    // Runs inside exec(), once the prompt is shown.
    QTimer::singleShot(0, &prompt, [&prompt, name] {
        // A typed password keeps the field from being blank in the shot.
        prompt.PasswordEdit()->setText(QStringLiteral("zeduv"));
        Save(&prompt, name);
        prompt.reject();
    });
    prompt.exec();
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "devicelist_screenshots");
    // Defaults to the offscreen platform so no display is needed, while keeping any platform the
    // caller already chose. It has to be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir().mkpath(QStringLiteral("/tmp/kestrel-shots"));

    ProgramFolder folder;
    // The settings are written into the program folder before the window is built from
    // folder.Path().
    folder.WriteConfig("CUSTOMER_CFG", "Id", "C1111C2222");
    folder.WriteConfig("MODEL_CFG", "Show_Model", "1");
    folder.WriteConfig("SEARCH_CFG", "Periodic_Search", "0");

    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    // A fleet that fails to load ends the run with status 1 before the simulator is started.
    if (!kestrel::devsim::FleetFile::load(KESTREL_SOURCE_DIR "/tests/data/devicelist.fleet", devices,
                                          error)) {
        std::fprintf(stderr, "fleet: %s\n", error.c_str());
        return 1;
    }
    // Generated devices beside the hand-made ones, so that the list needs its scroll bar.
    for (auto& generated : kestrel::devsim::FleetFile::generate(40, "127.1.1.1"))
        devices.push_back(std::move(generated));
    kestrel::devsim::Simulator simulator(std::move(devices));
    if (!simulator.start(error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }

    CKestrelDlg window(folder.Path());
    window.show();
    QCoreApplication::processEvents();
    // The first processEvents lets the shown window start. The second, after the wait for the
    // search to end, lets the list paint the found devices before the grab.
    window.WaitForSearchEnd(30000);
    QCoreApplication::processEvents();
    CDlgDevInfo* panel = window.DevInfo();
    Save(&window, QStringLiteral("devicelist-full.png"));

    // Column 1 holds the address, so this click sorts by IP.
    panel->OnLvnColumnclickList(1);
    QCoreApplication::processEvents();
    Save(&window, QStringLiteral("devicelist-sorted-ip.png"));

    DeviceRecord* record = nullptr;
    int loginError = 0;
    // Logs in row 0 with the panel's own fields and ignores the result. It also selects row 1 and
    // checks row 2, so one shot shows a logged-in, a selected and a checked row.
    panel->LoginDeviceAt(0, &record, loginError);
    panel->DeviceList()->topLevelItem(1)->setSelected(true);
    panel->DeviceList()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QScrollBar* horizontal = panel->DeviceList()->horizontalScrollBar();
    // Scrolls fully right so the rightmost columns, which include the login state, are in the
    // shot. The scroll is put back at 0 afterwards so the filtered shot starts from the left.
    horizontal->setValue(horizontal->maximum());
    QCoreApplication::processEvents();
    Save(&window, QStringLiteral("devicelist-logged-in.png"));
    horizontal->setValue(0);

    panel->findChild<QLineEdit*>(QStringLiteral("findEdit"))->setText(QStringLiteral("127.1.0.1"));
    panel->OnBnClickedFind();
    QCoreApplication::processEvents();
    Save(&window, QStringLiteral("devicelist-filtered.png"));

    // Both prompt shots come after the list shots. The simulator is stopped only once every grab
    // is done.
    SavePrompt(panel, true, QStringLiteral("login-prompt.png"));
    SavePrompt(panel, false, QStringLiteral("login-prompt-first.png"));
    simulator.stop();
    return 0;
}
