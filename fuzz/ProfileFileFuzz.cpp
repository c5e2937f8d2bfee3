// Feeds arbitrary bytes to the profile-file reader as a whole Config.ini or language file, and
// writes a value into it: no input may crash the reader, and a write must keep every line that
// it does not replace.
#include "ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath()
{
    static const std::string path = "/tmp/kestrel-profile-fuzz-" + std::to_string(getpid()) + ".ini";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = TempPath();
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
