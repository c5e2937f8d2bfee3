// Session calls on loopback: the time of ZYDeviceIoControl reads and writes against a simulated
// recorder, of opening a session (connect and login), and of opening one that stands already, which
// logs in again on a new link that takes the standing one's place.
//
//   session_call_bench [calls=2000]
//
// It only runs inside a private network namespace and re-enters one through scripts/netns-run.

#include "BenchSupport.h"
#include "CZYChnOSDCfg.h"
#include "CZYCodeCfg.h"
#include "CZYDeviceInfo.h"
#include "CZYUrl.h"
#include "FleetFile.h"
#include "Simulator.h"
#include "ZYCore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

void Report(const char* name, std::vector<double>& ms, int failures)
{
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
    };
    std::printf("%-40s %6zu %9.3f %9.3f %9.3f %9.3f %8d\n", name, ms.size(), at(0.0), at(0.5), at(0.99),
                ms.back(), failures);
    bench::Figure(name, bench::Format("median %.3f ms, p99 %.3f ms over %zu calls, %d failed", at(0.5),
                                      at(0.99), ms.size(), failures));
}

// Returns how many calls failed: their times are not those of working calls.
int Measure(const char* name, int calls, const std::function<int()>& call)
{
    std::vector<double> ms;
    int failures = 0;
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (call() != ZY_OK)
            ++failures;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    Report(name, ms, failures);
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    EnterPrivateNetwork(argc, argv, "session_call_bench");
    const int calls = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    // The opens log in as users of their own: opens of one user share its standing session.
    const int opens = std::max(10, calls / 10);
    std::string fleet = "[device]\nclass = recorder\nmac = 02:00:00:50:00:01\nip = 127.50.0.1\n"
                        "channels = 16\nuser = admin p@ss 0\n";
    for (int i = 0; i < opens; ++i)
        fleet += "user = opener" + std::to_string(i) + " pw 1\n";
    kestrel::devsim::FleetFile::parse(fleet, devices, error);
    kestrel::devsim::Simulator::Options options;
    options.configProtocol = false;
    kestrel::devsim::Simulator simulator(std::move(devices), options);
    if (!simulator.start(error)) {
        std::fprintf(stderr, "session_call_bench: %s\n", error.c_str());
        return 1;
    }
    const CZYUrl url("zoxa://admin:p@@ss@127.50.0.1:9600/");
    std::printf("%-40s %6s %9s %9s %9s %9s %8s\n", "call (ms)", "calls", "min", "median", "p99", "max",
                "failed");
    int failed = 0;
    int opener = 0;
    failed += Measure("open (connect + login)", opens, [&] {
        ZYHANDLE session = 0;
        const CZYUrl user("zoxa://opener" + std::to_string(opener++) + ":pw@127.50.0.1:9600/");
        return ZYDeviceOpen(&session, user, 0, nullptr);
    });
    ZYHANDLE session = 0;
    if (ZYDeviceOpen(&session, url, 0, nullptr) != ZY_OK) {
        std::fprintf(stderr, "session_call_bench: cannot open the measured session\n");
        return 1;
    }
    failed += Measure("open of a standing session (new login)", opens, [&] {
        ZYHANDLE again = 0;
        return ZYDeviceOpen(&again, url, 0, nullptr);
    });
    failed += Measure("read device info", calls, [&] {
        CZYDeviceInfo info;
        return ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000);
    });
    failed += Measure("read encoding (channel 5)", calls, [&] {
        CZYCodeCfg codec;
        codec.m_nChannel = 5;
        return ZYDeviceIoControl(session, ZY_CMD_GET_CODEC_CFG, nullptr, &codec, 5000);
    });
    CZYCodeCfg codec;
    codec.m_nChannel = 5;
    ZYDeviceIoControl(session, ZY_CMD_GET_CODEC_CFG, nullptr, &codec, 5000);
    failed += Measure("write encoding (channel 5)", calls, [&] {
        return ZYDeviceIoControl(session, ZY_CMD_SET_CODEC_CFG, &codec, nullptr, 5000);
    });
    failed += Measure("read-modify-write OSD", calls, [&] {
        CZYChnOSDCfg osd;
        osd.m_nChannel = 3;
        int rc = ZYDeviceIoControl(session, ZY_CMD_GET_OSD_CFG, nullptr, &osd, 5000);
        if (rc != ZY_OK)
            return rc;
        osd.SetOSDName("Gate", 4);
        return ZYDeviceIoControl(session, ZY_CMD_SET_OSD_CFG, &osd, nullptr, 5000);
    });
    simulator.stop();
    if (failed > 0) {
        std::fprintf(stderr, "session_call_bench: %d calls failed\n", failed);
        return 1;
    }
    return 0;
}
