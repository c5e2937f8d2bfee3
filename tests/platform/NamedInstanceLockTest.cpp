/*
 * Checks the per-name instance lock, which lives as a NAME.lock file in a folder and is held for
 * as long as the NamedInstanceLock object lives. The tests take a second lock in the same process,
 * in a forked child, after the holder's scope ends and after the holding process is killed. A kill
 * runs no destructor, yet the lock must still go away. The default folder comes from
 * XDG_RUNTIME_DIR and falls back to /tmp. Names or folders that cannot hold a lock file give
 * Unavailable instead of a lock.
 */
#include "NamedInstanceLock.h"

#include "TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using platform::NamedInstanceLock;
using State = NamedInstanceLock::State;

namespace {

// The state a lock taken in a child process reports, as the child's exit status.
int StateInChild(const std::string& folder)
{
    // The child leaves through _exit, so no test teardown or atexit handler runs in the copy. Its
    // state travels as the exit code, which needs every State value to fit in 0 to 255.
    const pid_t child = fork();
    if (child == 0) {
        NamedInstanceLock lock("LZ_TOOL", folder);
        _exit(static_cast<int>(lock.state()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 stands for a child that did not exit normally; no State value cast to int is compared
    // against it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NamedInstanceLockTest, SecondLockInTheSameProcessIsAlreadyHeld)
{
    TempFolder folder;
    NamedInstanceLock first("LZ_TOOL", folder.path());
    EXPECT_EQ(first.state(), State::Acquired);
    {
        NamedInstanceLock second("LZ_TOOL", folder.path());
        // Same process, same name: the second object must not take the lock again, even though
        // this process already holds it.
        EXPECT_EQ(second.state(), State::AlreadyHeld);
    }
    // Runs after second is gone but while first still holds its lock, so a different name must not
    // be blocked.
    NamedInstanceLock otherName("OTHER", folder.path());
    EXPECT_EQ(otherName.state(), State::Acquired);
}

TEST(NamedInstanceLockTest, ReleasedWhenTheHolderIsGone)
{
    TempFolder folder;
    {
        NamedInstanceLock first("LZ_TOOL", folder.path());
        ASSERT_EQ(first.state(), State::Acquired);
    }
    NamedInstanceLock again("LZ_TOOL", folder.path());
    EXPECT_EQ(again.state(), State::Acquired);
}

TEST(NamedInstanceLockTest, AnotherProcessSeesTheLockHeld)
{
    TempFolder folder;
    {
        NamedInstanceLock first("LZ_TOOL", folder.path());
        ASSERT_EQ(first.state(), State::Acquired);
        // The child is a separate process, so this shows that the lock is seen across processes
        // and is not just tracked in this process's memory.
        EXPECT_EQ(StateInChild(folder.path()), static_cast<int>(State::AlreadyHeld));
    }
    EXPECT_EQ(StateInChild(folder.path()), static_cast<int>(State::Acquired));
}

TEST(NamedInstanceLockTest, ReleasedWhenTheHoldingProcessDies)
{
    TempFolder folder;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        NamedInstanceLock lock("LZ_TOOL", folder.path());
        const char state = static_cast<char>(lock.state());
        (void)!write(ready[1], &state, 1);
        pause(); // killed below, never unwinds
        _exit(0);
    }
    char state = -1;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, static_cast<char>(State::Acquired));
    EXPECT_EQ(NamedInstanceLock("LZ_TOOL", folder.path()).state(), State::AlreadyHeld);
    // SIGKILL skips every destructor, so the second Acquired needs the lock to end along with the
    // process.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(NamedInstanceLock("LZ_TOOL", folder.path()).state(), State::Acquired);
    close(ready[0]);
    close(ready[1]);
}

TEST(NamedInstanceLockTest, DefaultFolderIsTheRuntimeFolderElseTmp)
{
    TempFolder runtime;
    // The old value is saved first and restored at the end, so later tests see the environment
    // unchanged.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    {
        NamedInstanceLock lock("kestrel-lock-test");
        EXPECT_EQ(lock.state(), State::Acquired);
        EXPECT_EQ(access(runtime.file("kestrel-lock-test.lock").c_str(), F_OK), 0);
    }
    // A runtime folder that does not exist falls back to /tmp instead of failing.
    setenv("XDG_RUNTIME_DIR", runtime.file("absent").c_str(), 1);
    {
        // Putting the pid in the name keeps this lock file in the shared /tmp apart from other
        // runs. It is removed by hand afterwards, because no TempFolder covers /tmp.
        NamedInstanceLock lock("kestrel-lock-test-" + std::to_string(getpid()));
        EXPECT_EQ(lock.state(), State::Acquired);
    }
    unlink(("/tmp/kestrel-lock-test-" + std::to_string(getpid()) + ".lock").c_str());
    if (old != nullptr) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST(NamedInstanceLockTest, UnusableNamesOrFoldersAreUnavailable)
{
    TempFolder folder;
    EXPECT_EQ(NamedInstanceLock("", folder.path()).state(), State::Unavailable);
    // A name that reaches outside the folder is refused rather than creating a file elsewhere.
    EXPECT_EQ(NamedInstanceLock("../escape", folder.path()).state(), State::Unavailable);
    EXPECT_EQ(NamedInstanceLock("LZ_TOOL", folder.file("absent")).state(), State::Unavailable);
}

} // namespace
