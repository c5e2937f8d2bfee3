// The encoding dialog on loopback: opening it on a camera to a filled dialog, and a Save over 256
// cameras, each as the dialog's own time beyond the device calls it makes.
//
//   encoding_bench [opens=50]
//
// It runs offscreen inside a private network namespace and re-enters one through scripts/netns-run.

#include "BenchSupport.h"
#include "CDlgCodecSetting.h"
#include "CZYDeviceInfo.h"
#include "CZYFishEyeChnShow.h"
#include "FleetFile.h"
#include "Simulator.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCameras = 256;

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string CameraIp(int index)
{
    return "127.60." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "encoding_bench");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int opens = argc > 1 ? std::max(5, std::atoi(argv[1])) : 50;

    std::string fleet;
    for (int i = 0; i < kCameras; ++i) {
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:4B:60:00:%02X:%02X", i / 256, i % 256);
        fleet += "[device]\nclass = camera\nmac = " + std::string(mac) + "\nip = " + CameraIp(i) +
                 "\nmodel = IPC-B\nuser = admin pw 0\ncodecs = h265 h264\nstreams = sub third alarm\n";
    }
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    if (!kestrel::devsim::FleetFile::parse(fleet, devices, error)) {
        std::fprintf(stderr, "encoding_bench: %s\n", error.c_str());
        return 1;
    }
    kestrel::devsim::Simulator::Options options;
    options.configProtocol = false;
    kestrel::devsim::Simulator simulator(std::move(devices), options);
    if (!simulator.start(error)) {
        std::fprintf(stderr, "encoding_bench: %s\n", error.c_str());
        return 1;
    }
    std::vector<CZYUrl> urls;
    for (int i = 0; i < kCameras; ++i)
        urls.emplace_back("zoxa://admin:pw@" + CameraIp(i) + ":9600/");

    // Opening: the whole fill, and the same device calls made bare.
    std::vector<double> openMs;
    std::vector<double> callMs;
    const std::vector<CZYUrl> first{urls.front()};
    for (int i = 0; i < opens; ++i) {
        auto start = Clock::now();
        {
            CDlgCodecSetting dialog(nullptr, &first);
            dialog.OnInitDialog();
            openMs.push_back(Ms(start));
        }
        start = Clock::now();
        ZYHANDLE session = 0;
        ZYDeviceOpen(&session, first.front(), 0, nullptr);
        CZYDeviceInfo info;
        ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000);
        CZYCodeCfg codec;
        ZYDeviceIoControl(session, ZY_CMD_GET_CODEC_CFG, nullptr, &codec, 5000);
        ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000);
        CZYFishEyeChnShow show;
        ZYDeviceIoControl(session, ZY_CMD_GET_FISHEYE_CHN_SHOW, nullptr, &show, 5000);
        callMs.push_back(Ms(start));
    }
    const double ownOpen = Median(openMs) - Median(callMs);
    std::printf("open to a filled dialog: median %.3f ms, its device calls %.3f ms, own %.3f ms\n",
                Median(openMs), Median(callMs), ownOpen);
    bench::Figure("encoding dialog open, own time", bench::Format("%.3f ms", ownOpen), "<= 100 ms",
                  bench::Against(ownOpen <= 100.0));

    // Save over every camera, and the same opens and writes made bare. A Save before the timed one
    // connects every camera, so that both find the library's links standing.
    CDlgCodecSetting dialog(nullptr, &urls);
    dialog.OnInitDialog();
    dialog.OnBnClickedSave();
    auto start = Clock::now();
    dialog.OnBnClickedSave();
    const double saveMs = Ms(start);
    CZYCodeCfg written = dialog.Configuration();
    start = Clock::now();
    int bareFailures = 0;
    for (const CZYUrl& url : urls) {
        ZYHANDLE session = 0;
        if (ZYDeviceOpen(&session, url, 0, nullptr) != ZY_OK ||
            ZYDeviceIoControl(session, ZY_CMD_SET_CODEC_CFG, &written, nullptr, 5000) != ZY_OK)
            ++bareFailures;
    }
    const double bareMs = Ms(start);
    const double ownPerDevice = (saveMs - bareMs) / kCameras;
    std::printf(
        "save over %d cameras: %.1f ms (%d ok, %d failed), bare calls %.1f ms (%d failed), own %.4f ms "
        "per device\n",
        kCameras, saveMs, dialog.SuccessCount(), dialog.FailureCount(), bareMs, bareFailures, ownPerDevice);
    bench::Figure("encoding save, own time per device", bench::Format("%.4f ms", ownPerDevice), "<= 1 ms",
                  bench::Against(ownPerDevice <= 1.0));
    simulator.stop();
    return dialog.FailureCount() == 0 && bareFailures == 0 ? 0 : 1;
}
