/*
 * Implements the scratch file: the constructor picks /dev/shm when stat finds it to be a
 * directory, else /tmp, and builds the path from prefix, process id and suffix. It then sweeps
 * files that ended processes left. hold truncates and rewrites the file for each input and returns
 * an Input whose destructor unlinks it. An Input keeps a reference to its ScratchFile, so the
 * ScratchFile must outlive it.
 */
#include "ScratchFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ScratchFolder()
{
    struct stat info
    {
    };
    return stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
}

} // namespace

ScratchFile::ScratchFile(std::string_view prefix, std::string_view suffix)
    : m_folder(ScratchFolder()), m_prefix(std::string(prefix) + "-")
{
    m_path = m_folder + "/" + m_prefix + std::to_string(getpid()) + std::string(suffix);
    removeLeftovers();
}

ScratchFile::Input::~Input()
{
    unlink(m_file.path().c_str());
}

ScratchFile::Input ScratchFile::hold(const std::uint8_t* data, std::size_t size) const
{
    // Truncating keeps a short input from carrying the tail of a longer one before it; the stream
    // closes when hold returns, so the bytes are on disk before the reader opens the file.
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return Input(*this);
}

// Files of this prefix whose process has ended, with the temporary files a write beside them
// makes ("<file>.XXXXXX").
void ScratchFile::removeLeftovers() const
{
    DIR* folder = opendir(m_folder.c_str());
    if (folder == nullptr)
        return;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name.substr(0, m_prefix.size()) != m_prefix)
            continue;
        const std::string digits(name.substr(m_prefix.size()));
        char* end = nullptr;
        // strtol stops at the first non-digit, so both "<prefix>-1234.ini" and its write temporary
        // "<prefix>-1234.ini.abc123" give 1234.
        const long pid = std::strtol(digits.c_str(), &end, 10);
        if (end == digits.c_str() || pid <= 0 || pid == getpid())
            continue;
        // Only ESRCH proves the process is gone; EPERM means it is alive under another user, and
        // its file stays.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlink((m_folder + "/" + std::string(name)).c_str());
    }
    closedir(folder);
}
