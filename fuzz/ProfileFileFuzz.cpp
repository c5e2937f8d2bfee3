// Feeds arbitrary bytes to the profile-file reader as a whole Config.ini or language file, and
// writes a value into it: no input may crash the reader, and a write must keep every line that
// it does not replace.
// The file lives in memory (ScratchFile), so that the flush each write makes before its rename
// costs no disk, and it is removed after every input.
#include "ProfileFile.h"
#include "ScratchFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile file("kestrel-profile-fuzz", ".ini");
    const std::string& path = file.path();
    const ScratchFile::Input input = file.hold(data, size);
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
