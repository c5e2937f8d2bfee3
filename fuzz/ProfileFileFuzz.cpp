// Feeds arbitrary bytes to the profile-file reader as a whole Config.ini or language file, and
// writes a value into it: no input may crash the reader, and a write must keep every line that
// it does not replace.
// The file lives in memory-backed /dev/shm where there is one, so that the flush each write
// makes before its rename costs nothing, and it is removed after every input: a run leaves
// nothing behind.
#include "ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string TempPath()
{
    struct stat info
    {
    };
    const std::string folder = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    return folder + "/kestrel-profile-fuzz-" + std::to_string(getpid()) + ".ini";
}

// Removes the file when one input is done with it, whichever way the checks return.
class RemoveAfterInput
{
public:
    explicit RemoveAfterInput(const std::string& path) : m_path(path) {}
    ~RemoveAfterInput() { unlink(m_path.c_str()); }
    RemoveAfterInput(const RemoveAfterInput&) = delete;
    RemoveAfterInput& operator=(const RemoveAfterInput&) = delete;

private:
    const std::string& m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = TempPath();
    const RemoveAfterInput remove(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ReadProfileString(path, "SETTING", "App_Name", "", 512);
    platform::ReadProfileInt(path, "SEARCH_CFG", "Period", 5);
    platform::ReadProfileSection(path, "String", 4096);

    const auto before = platform::ReadProfileSection(path, "String");
    if (platform::WriteProfileString(path, "LANGUAGE_CFG", "Default", "English")) {
        if (platform::ReadProfileString(path, "LANGUAGE_CFG", "Default", "") != "English")
            std::abort();
        if (platform::ReadProfileSection(path, "String") != before)
            std::abort();
    }
    return 0;
}
