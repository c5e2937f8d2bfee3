// The recorder channel window against a simulated recorder of 64 channels with 256 cameras on
// its LAN: the camera search from the device's answer to a filled list, Quick set of 64 cameras
// beyond its device calls, and one state-and-bandwidth tick beyond its device calls.
//
//   channel_setting_bench [rounds=20]
//
// Runs the simulator in-process; run it only through its bench-channel-setting target, which puts
// it in a private network namespace.

#include "BenchSupport.h"
#include "CDlgChannelSetting.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CZYChannelSetting.h"
#include "CZYUrl.h"
#include "DeviceRecord.h"
#include "FleetFile.h"
#include "Language.h"
#include "Simulator.h"
#include "ZYNetCGI.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

template <typename F> double TimeMs(F&& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    CLanguage::GetInstance()->Load(QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/eng.lang"),
                                   true);

    std::string cameras;
    for (int i = 0; i < 256; ++i)
        cameras += bench::Format("%s127.0.%d.%d:80 Cam-%d", i == 0 ? "" : ", ", 10 + i / 200, 1 + i % 200, i);
    const std::string fleet = "[device]\nclass = recorder\nmac = 02:4B:44:00:0B:01\nip = 127.0.7.1\n"
                              "user = admin admin123\nchannels = 64\nfound_cameras = " +
                              cameras + "\n";
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    if (!kestrel::devsim::FleetFile::parse(fleet, devices, error)) {
        std::fprintf(stderr, "fleet: %s\n", error.c_str());
        return 1;
    }
    kestrel::devsim::Simulator simulator(std::move(devices));
    if (!simulator.start(error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    DeviceRecord record;
    record.mac = "02:4B:44:00:0B:01";
    record.ip = "127.0.7.1";
    record.tcpPort = 9600;
    record.httpPort = 80;
    record.userName = "admin";
    record.password = "admin123";

    // The device calls alone, over a session of their own, to subtract from the page's times.
    ZYHANDLE session = 0;
    ZYDeviceOpen(&session, CZYUrl(CZYUrl::Compose("admin", "admin123", record.ip, 9600, "")), 0, nullptr);
    ZYHANDLE web = 0;
    ZYCGIConfigCreate(
        &web, CZYUrl::Compose("admin", "admin123", record.ip, 80, "vrncgi/passwordencryption").c_str());
    std::vector<double> searchCall, tableRead, tableWrite, stateCall, bandwidthCall;
    for (int i = 0; i < rounds; ++i) {
        CZYSearchIPCInfo found;
        searchCall.push_back(TimeMs([&] { ZYDeviceIoControl(session, ZY_CMD_SEARCH_IPC, nullptr, &found); }));
        CZYChannelSetting table;
        tableRead.push_back(
            TimeMs([&] { ZYDeviceIoControl(session, ZY_CMD_GET_CHANNEL_SETTING, nullptr, &table); }));
        tableWrite.push_back(
            TimeMs([&] { ZYDeviceIoControl(session, ZY_CMD_SET_CHANNEL_SETTING, &table, nullptr); }));
        CZYChannelsState states;
        stateCall.push_back(
            TimeMs([&] { ZYDeviceIoControl(session, ZY_CMD_GET_CHANNELS_STATE, nullptr, &states); }));
        char texts[4][16];
        bandwidthCall.push_back(TimeMs([&] { ZYCGIConfigGetBandwidth(web, &texts); }));
    }

    CDlgChannelSetting page(nullptr, &record, nullptr);
    page.show();
    std::vector<double> search, quickSet, tick;
    // Clear all and Quick set each answer a box; the seam answers them without showing them.
    for (int i = 0; i < 2 * rounds + 2; ++i)
        CDlgTip::setNextAnswer(1);
    for (int i = 0; i < rounds; ++i) {
        search.push_back(TimeMs([&] { page.OnSearch(); }));
        page.OnClearAll();
        page.ResultList()->SetAllChecked(false);
        for (int row = 0; row < 64; ++row)
            page.ResultList()->topLevelItem(row)->setCheckState(0, Qt::Checked);
        CDlgTip::clearShownMessages();
        // Quick set reads the table, writes it and reloads it (a second read).
        quickSet.push_back(TimeMs([&] { page.OnQuickSet(); }));
        tick.push_back(TimeMs([&] {
            page.OnStateTimer();
            page.OnBandwidthTimer();
        }));
    }
    CDlgTip::clearNextAnswers();
    const bool filled = page.ResultList()->topLevelItemCount() == 256;

    const double searchOwn = Median(search) - Median(searchCall);
    const double quickOwn = Median(quickSet) - 2 * Median(tableRead) - Median(tableWrite);
    const double tickOwn = Median(tick) - Median(stateCall) - Median(bandwidthCall);
    bench::Figure("channel search to a filled list of 256 (beyond the device's answer)",
                  bench::Format("%.2f ms%s", searchOwn, filled ? "" : " (list not filled)"), "<= 50 ms",
                  bench::Against(filled && searchOwn <= 50.0));
    bench::Figure("channel quick set of 64 cameras (beyond the device calls)",
                  bench::Format("%.2f ms", quickOwn), "<= 16 ms", bench::Against(quickOwn <= 16.0));
    bench::Figure("channel state and bandwidth tick on the UI thread (beyond the device calls)",
                  bench::Format("%.2f ms", tickOwn), "<= 2 ms", bench::Against(tickOwn <= 2.0));
    bench::Figure("channel device calls: search / table read / write / state / bandwidth",
                  bench::Format("%.2f / %.2f / %.2f / %.2f / %.2f ms", Median(searchCall), Median(tableRead),
                                Median(tableWrite), Median(stateCall), Median(bandwidthCall)));
    simulator.stop();
    return 0;
}
