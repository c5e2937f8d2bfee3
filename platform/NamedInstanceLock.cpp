#include "NamedInstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string DefaultLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info
    {
    };
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) {
        return runtime;
    }
    return "/tmp";
}

} // namespace

NamedInstanceLock::NamedInstanceLock(const std::string& name, const std::string& lockFolder)
{
    // The name is one file name inside the lock folder, never a path of its own.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return;
    }
    std::string folder = lockFolder.empty() ? DefaultLockFolder() : lockFolder;
    if (folder.back() != '/') {
        folder += '/';
    }
    const std::string path = folder + name + ".lock";
    // O_NOFOLLOW: in a shared folder such as /tmp a planted link must not redirect the open.
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        return;
    }
    // flock belongs to the open file, so a second lock in the same process is refused too,
    // and the kernel drops it when the process ends.
    if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Acquired;
        return;
    }
    m_state = errno == EWOULDBLOCK ? State::AlreadyHeld : State::Unavailable;
    close(m_fd);
    m_fd = -1;
}

NamedInstanceLock::~NamedInstanceLock()
{
    if (m_fd >= 0) {
        // The file stays: removing it would let a third process lock a fresh file while a
        // second one still waits on the old one.
        close(m_fd);
    }
}

} // namespace platform
