// Start-up of the whole program: the time from starting the process to the first paint of its
// main window, offscreen, median of several runs. Each run uses a private lock folder, so a
// program already running on the desktop does not turn the runs into second instances.
// The program searches the LAN when it opens, so the runs happen only inside a private network
// namespace: the benchmark re-enters one through scripts/netns-run.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 15;
constexpr int kGoalMs = 300;

// Milliseconds until the program reported its first paint, or -1.
double TimeToFirstPaint(const QString& program, const QString& lockFolder, double& toExitMs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), lockFolder);
    environment.insert(QStringLiteral("KESTREL_AUTOMATION"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KESTREL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    // The report comes on the standard error: wake up as soon as it arrives.
    process.setReadChannel(QProcess::StandardError);

    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray error;
    double firstPaintMs = -1;
    while (firstPaintMs < 0 && clock.elapsed() < 30000) {
        if (!process.waitForReadyRead(50) && process.state() == QProcess::NotRunning)
            break;
        error += process.readAllStandardError();
        if (error.contains("kestrel: first paint"))
            firstPaintMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    process.waitForFinished(30000);
    toExitMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return firstPaintMs;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    EnterPrivateNetwork(argc, argv, "startup_bench");
    QCoreApplication application(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(KESTREL_PROGRAM);
    QTemporaryDir lockFolder;
    std::vector<double> paints;
    std::vector<double> exits;
    for (int run = 0; run < kRuns; ++run) {
        double exitMs = 0;
        const double paintMs = TimeToFirstPaint(program, lockFolder.path(), exitMs);
        if (paintMs < 0) {
            std::fprintf(stderr, "run %d: no first paint\n", run + 1);
            return 1;
        }
        paints.push_back(paintMs);
        exits.push_back(exitMs);
    }
    const double median = Median(paints);
    std::printf("start-up to first paint: median %.1f ms, min %.1f ms, max %.1f ms over %d runs "
                "(goal <= %d ms)\n",
                median, *std::min_element(paints.begin(), paints.end()),
                *std::max_element(paints.begin(), paints.end()), kRuns, kGoalMs);
    std::printf("whole run to exit: median %.1f ms\n", Median(exits));
    return median <= kGoalMs ? 0 : 2;
}
