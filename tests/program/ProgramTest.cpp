#include "../support/CopyTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

// Runs the real program as child processes, offscreen, from a private program folder and with a
// private lock folder, as a user would start it twice.
namespace {

constexpr int kStartTimeoutMs = 30000;

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programDir.isValid());
        ASSERT_TRUE(m_lockDir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KESTREL_BINARY_DIR "/bin/kestrel"), ProgramPath()));
        ASSERT_TRUE(CopyTree(QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File"),
                             m_programDir.path() + QStringLiteral("/Config File")));
    }

    QString ProgramPath() const { return m_programDir.path() + QStringLiteral("/kestrel"); }

    // beforeStart runs in the child before the program starts.
    std::unique_ptr<QProcess> Start(bool quitAfterFirstPaint = false,
                                    const std::function<void()>& beforeStart = {})
    {
        auto process = std::make_unique<QProcess>();
        if (beforeStart)
            process->setChildProcessModifier(beforeStart);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_lockDir.path());
        environment.insert(QStringLiteral("KESTREL_AUTOMATION"), QStringLiteral("1"));
        if (quitAfterFirstPaint)
            environment.insert(QStringLiteral("KESTREL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        process->setProcessEnvironment(environment);
        // The program reports on the standard error.
        process->setReadChannel(QProcess::StandardError);
        process->setProgram(ProgramPath());
        process->start();
        EXPECT_TRUE(process->waitForStarted(kStartTimeoutMs));
        return process;
    }

    // Collects the standard error until it holds text or the process ends.
    static bool WaitForError(QProcess& process, QByteArray& collected, const QByteArray& text)
    {
        QElapsedTimer clock;
        clock.start();
        while (!collected.contains(text) && clock.elapsed() < kStartTimeoutMs) {
            if (process.state() == QProcess::NotRunning) {
                collected += process.readAllStandardError();
                break;
            }
            process.waitForReadyRead(200);
            collected += process.readAllStandardError();
        }
        return collected.contains(text);
    }

    static void Kill(QProcess& process)
    {
        process.kill();
        process.waitForFinished(kStartTimeoutMs);
    }

    QTemporaryDir m_programDir;
    QTemporaryDir m_lockDir;
};

TEST_F(ProgramTest, SecondStartShowsRunningOnceAndEndsAndTheLockDiesWithTheFirst)
{
    auto first = Start();
    QByteArray firstError;
    ASSERT_TRUE(WaitForError(*first, firstError, "kestrel: first paint")) << firstError.constData();

    auto second = Start();
    ASSERT_TRUE(second->waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    const QByteArray secondError = second->readAllStandardError();
    EXPECT_EQ(secondError.count("kestrel: message box: Kestrel: Kestrel is running!\n"), 1)
        << secondError.constData();
    EXPECT_EQ(secondError.count("kestrel: message box:"), 1) << secondError.constData();
    EXPECT_FALSE(secondError.contains("first paint"));

    // The first instance is untouched.
    EXPECT_EQ(first->state(), QProcess::Running);
    firstError += first->readAllStandardError();
    EXPECT_FALSE(firstError.contains("message box"));

    // A first instance that dies without cleaning up does not block the next start.
    Kill(*first);
    auto third = Start();
    QByteArray thirdError;
    EXPECT_TRUE(WaitForError(*third, thirdError, "kestrel: first paint")) << thirdError.constData();
    EXPECT_FALSE(thirdError.contains("message box"));
    Kill(*third);
}

TEST_F(ProgramTest, WithoutConfigFileTheSecondStartNamesNoProgram)
{
    ASSERT_TRUE(QFile::remove(m_programDir.path() + QStringLiteral("/Config File/Config/Config.ini")));
    auto first = Start();
    QByteArray firstError;
    ASSERT_TRUE(WaitForError(*first, firstError, "kestrel: first paint")) << firstError.constData();
    auto second = Start();
    ASSERT_TRUE(second->waitForFinished(kStartTimeoutMs));
    const QByteArray secondError = second->readAllStandardError();
    EXPECT_EQ(secondError.count("kestrel: message box: :  is running!\n"), 1) << secondError.constData();
    Kill(*first);
}

// One run of the whole program offscreen: it opens, paints its window and ends cleanly.
TEST_F(ProgramTest, SmokeRunPaintsAndEnds)
{
    auto run = Start(true);
    ASSERT_TRUE(run->waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->exitCode(), 0);
    const QByteArray error = run->readAllStandardError();
    EXPECT_TRUE(error.contains("kestrel: first paint")) << error.constData();
    EXPECT_FALSE(error.contains("message box")) << error.constData();
    EXPECT_FALSE(error.contains("Sanitizer")) << error.constData();
    // Start-up wrote the applied language back.
    QFile config(m_programDir.path() + QStringLiteral("/Config File/Config/Config.ini"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().contains("Default=English"));
}

// A desktop starts programs with a soft descriptor limit of 1024 and a far higher hard limit; the
// program lifts the soft limit to the hard one at its start.
TEST_F(ProgramTest, StartUpRaisesTheSoftDescriptorLimitToTheHardLimit)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max <= 1024)
        GTEST_SKIP() << "the hard limit is no higher than a desktop's soft limit";
    auto run = Start(false, [] {
        rlimit desktop{};
        ::getrlimit(RLIMIT_NOFILE, &desktop);
        desktop.rlim_cur = 1024;
        ::setrlimit(RLIMIT_NOFILE, &desktop);
    });
    QByteArray error;
    ASSERT_TRUE(WaitForError(*run, error, "kestrel: first paint")) << error.constData();
    // /proc/PID/limits: "Max open files  <soft>  <hard>  files".
    QFile limits(QStringLiteral("/proc/%1/limits").arg(run->processId()));
    const QByteArray table = limits.open(QIODevice::ReadOnly) ? limits.readAll() : QByteArray();
    Kill(*run);
    QByteArray line;
    for (const QByteArray& row : table.split('\n')) {
        if (row.startsWith("Max open files"))
            line = row;
    }
    const QList<QByteArray> fields = line.mid(int(sizeof "Max open files") - 1).simplified().split(' ');
    ASSERT_GE(fields.size(), 2) << line.constData();
    EXPECT_NE(fields[0], "1024") << line.constData();
    // An unlimited hard limit stands for the system's ceiling.
    if (own.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(fields[0], fields[1]) << line.constData();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
