/*
 * Finds the executable's folder and the user's data folder, and checks or creates folders through
 * stat and mkdir.
 */
#include "Folders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string ProgramFolder()
{
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink neither terminates the text nor reports a cut. A result that fills the buffer
        // may therefore be truncated, so the buffer is doubled and the link is read again.
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            const auto slash = path.rfind('/');
            // Keeps the trailing slash: /opt/app/bin/tool gives /opt/app/bin/.
            return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string LocalAppDataFolder()
{
    std::string folder;
    // Relative values are invalid by the XDG rules and are ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        folder = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            return {};
        }
        folder = std::string(home);
        while (!folder.empty() && folder.back() == '/') {
            folder.pop_back();
        }
        folder += "/.local/share";
    }
    // The size check keeps a root "/" from becoming empty. For example, XDG_DATA_HOME=/data//
    // gives /data.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool FolderExists(const std::string& path)
{
    struct stat info
    {
    };
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileOrFolderExists(const std::string& path)
{
    struct stat info
    {
    };
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool CreateFolder(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    if (mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    // A failure with EEXIST counts as success only when the existing path is a folder, not a file.
    return errno == EEXIST && FolderExists(path);
}

} // namespace platform
