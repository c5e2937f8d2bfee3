// Start-up and close of the whole program, offscreen, medians of several runs. Each run starts the
// program with KESTREL_QUIT_AFTER_FIRST_PAINT=1, so it asks to quit right after the first paint of
// its main window, while the LAN search it starts when it opens is still running. Measured per
// run: the time to the first paint with the CPU the program had used by then, the time from that
// quit request to the end of the process, and the whole run's wall time with the program's user
// and system CPU time as wait4 reports it.
//
//   startup_bench [program]
//
// Then the same start-ups with a Config.ini grown to 20 MB, in a copy of the program folder: the
// file is parsed once however long it is, so its first paint should stay near the shipped one's.
//
// Each run uses a private lock folder, so a program already running on the desktop does not turn
// the runs into second instances. The program searches the LAN, so the runs happen only inside a
// private network namespace: the benchmark re-enters one through scripts/netns-run.
#include "BenchSupport.h"
#include "../tests/support/CopyTree.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 15;
constexpr double kFirstPaintGoalMs = 300;
constexpr double kCloseGoalMs = 100;
constexpr double kLargeConfigGoalRatio = 1.5;
constexpr int kRunTimeoutMs = 30000;
constexpr const char* kFirstPaintReport = "kestrel: first paint";

using Clock = std::chrono::steady_clock;

struct RunTimes
{
    double firstPaintMs = 0;
    // CPU the program had used when its first paint was seen (clock ticks of /proc, 10 ms).
    double firstPaintCpuMs = 0;
    double exitMs = 0;
    // User and system CPU of the whole run, from wait4.
    double cpuMs = 0;
};

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// User and system CPU of a running child so far, read from /proc; 0 when it cannot be read.
double RunningCpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size())
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> f;
    for (std::string word; fields >> word;)
        f.push_back(word);
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (f.size() < 13)
        return 0;
    return (std::stod(f[11]) + std::stod(f[12])) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The environment of this process with the given variables set.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& settings)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&variable](const auto& setting) {
            return variable.rfind(setting.first + "=", 0) == 0;
        });
        if (!replaced)
            environment.push_back(variable);
    }
    for (const auto& [name, value] : settings)
        environment.push_back(name + "=" + value);
    return environment;
}

// One run of the program; false with a reason when it gave no first paint or did not end well.
bool RunOnce(const std::string& program, const std::string& lockFolder, RunTimes& times, std::string& error)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The program reports on its standard error; its standard output is not needed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> environment = ChildEnvironment({{"QT_QPA_PLATFORM", "offscreen"},
                                                             {"XDG_RUNTIME_DIR", lockFolder},
                                                             {"KESTREL_AUTOMATION", "1"},
                                                             {"KESTREL_QUIT_AFTER_FIRST_PAINT", "1"}});
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string programArgument = program;
    char* argv[] = {programArgument.data(), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        error = program + ": " + std::strerror(spawned);
        return false;
    }

    // Read the standard error to its end (the end of the process), noting when the paint is reported.
    std::string errorText;
    bool painted = false;
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        if (MillisecondsSince(start) > kRunTimeoutMs) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd wait{pipeFds[0], POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        errorText.append(buffer, static_cast<std::size_t>(got));
        if (!painted && errorText.find(kFirstPaintReport) != std::string::npos) {
            painted = true;
            times.firstPaintMs = MillisecondsSince(start);
            times.firstPaintCpuMs = RunningCpuMs(pid);
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    times.exitMs = MillisecondsSince(start);
    times.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);

    if (timedOut) {
        error = "no end within " + std::to_string(kRunTimeoutMs / 1000) + " s";
    } else if (!painted) {
        error = "no first paint";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                  : "ended by signal " + std::to_string(WTERMSIG(status));
    } else {
        return true;
    }
    error += "; standard error: " + errorText;
    return false;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A copy of the program and its Config File tree in folder, whose Config.ini is grown to about
// bytes with a section of filler keys after the shipped settings; the copy's program path.
std::string ProgramWithLargeConfig(const std::string& program, const QString& folder, std::size_t bytes)
{
    const QString source = QString::fromStdString(program);
    const QString programFolder = QFileInfo(source).absolutePath();
    const QString copy = folder + QStringLiteral("/kestrel");
    if (!QFile::copy(source, copy) || !QFile::setPermissions(copy, QFile::permissions(source)) ||
        !CopyTree(programFolder + QStringLiteral("/Config File"), folder + QStringLiteral("/Config File")))
        return {};
    std::ofstream config(QString(folder + QStringLiteral("/Config File/Config/Config.ini")).toStdString(),
                         std::ios::binary | std::ios::app);
    config << "\n[FILLER]\n";
    const std::string value(100, 'x');
    for (std::size_t written = 0, key = 0; written < bytes; ++key) {
        // Streamed piece by piece: gcc 12 at -O3 wrongly warns on "k" + std::to_string(key).
        const std::string number = std::to_string(key);
        config << 'k' << number << '=' << value << '\n';
        written += number.size() + value.size() + 3;
    }
    config.close();
    // Saved a while ago, as an installed Config.ini is.
    const std::string path = QString(folder + QStringLiteral("/Config File/Config/Config.ini")).toStdString();
    timespec earlier[2]{};
    clock_gettime(CLOCK_REALTIME, &earlier[0]);
    earlier[0].tv_sec -= 3600;
    earlier[1] = earlier[0];
    if (!config || ::utimensat(AT_FDCWD, path.c_str(), earlier, 0) != 0)
        return {};
    return copy.toStdString();
}

} // namespace

int main(int argc, char* argv[])
{
    EnterPrivateNetwork(argc, argv, "startup_bench");
    const std::string program = argc > 1 ? argv[1] : KESTREL_PROGRAM;
    QTemporaryDir lockFolder;
    if (!lockFolder.isValid()) {
        std::fprintf(stderr, "startup_bench: cannot make a lock folder\n");
        return 1;
    }
    std::vector<double> paints;
    std::vector<double> paintCpus;
    std::vector<double> closes;
    std::vector<double> exits;
    std::vector<double> cpus;
    for (int run = 0; run < kRuns; ++run) {
        RunTimes times;
        std::string error;
        if (!RunOnce(program, lockFolder.path().toStdString(), times, error)) {
            std::fprintf(stderr, "startup_bench: run %d: %s\n", run + 1, error.c_str());
            return 1;
        }
        paints.push_back(times.firstPaintMs);
        paintCpus.push_back(times.firstPaintCpuMs);
        closes.push_back(times.exitMs - times.firstPaintMs);
        exits.push_back(times.exitMs);
        cpus.push_back(times.cpuMs);
    }
    // The same start-up over a 20 MB Config.ini.
    QTemporaryDir largeFolder;
    const std::string largeProgram =
        largeFolder.isValid() ? ProgramWithLargeConfig(program, largeFolder.path(), 20u << 20) : std::string();
    if (largeProgram.empty()) {
        std::fprintf(stderr, "startup_bench: cannot make a program folder with a large Config.ini\n");
        return 1;
    }
    std::vector<double> largePaints;
    for (int run = 0; run < kRuns; ++run) {
        RunTimes times;
        std::string error;
        if (!RunOnce(largeProgram, lockFolder.path().toStdString(), times, error)) {
            std::fprintf(stderr, "startup_bench: 20 MB Config.ini, run %d: %s\n", run + 1, error.c_str());
            return 1;
        }
        largePaints.push_back(times.firstPaintMs);
    }

    const double paint = Median(paints);
    const double largePaint = Median(largePaints);
    const double largeRatio = largePaint / paint;
    const double close = Median(closes);
    std::printf(
        "start-up to first paint: median %.1f ms (CPU %.0f ms), min %.1f ms, max %.1f ms over %d runs "
        "(goal <= %.0f ms)\n",
        paint, Median(paintCpus), *std::min_element(paints.begin(), paints.end()),
        *std::max_element(paints.begin(), paints.end()), kRuns, kFirstPaintGoalMs);
    std::printf("close during the first search: quit request to exit median %.1f ms (goal <= %.0f ms); "
                "start to exit median %.1f ms wall, %.1f ms CPU\n",
                close, kCloseGoalMs, Median(exits), Median(cpus));

    bench::Figure(bench::Format("start-up to first paint (median of %d runs)", kRuns),
                  bench::Format("%.1f ms wall, %.0f ms CPU", paint, Median(paintCpus)),
                  bench::Format("<= %.0f ms", kFirstPaintGoalMs), bench::Against(paint <= kFirstPaintGoalMs));
    bench::Figure("close during a search: quit request to exit (median)", bench::Format("%.1f ms", close),
                  bench::Format("<= %.0f ms", kCloseGoalMs), bench::Against(close <= kCloseGoalMs));
    std::printf("start-up to first paint with a 20 MB Config.ini: median %.1f ms, %.2f times the shipped "
                "file's (goal <= %.1f)\n",
                largePaint, largeRatio, kLargeConfigGoalRatio);
    bench::Figure("start-up to first paint with a 20 MB Config.ini (median)",
                  bench::Format("%.1f ms, %.2f x the shipped file's", largePaint, largeRatio),
                  bench::Format("<= %.1f x", kLargeConfigGoalRatio),
                  bench::Against(largeRatio <= kLargeConfigGoalRatio));
    bench::Figure("close during a search: start to exit (median)",
                  bench::Format("%.1f ms wall, %.1f ms CPU (user+sys)", Median(exits), Median(cpus)));
    return 0;
}
