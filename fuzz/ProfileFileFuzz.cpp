// Feeds arbitrary bytes to the profile-file reader as a whole Config.ini or language file, and
// writes a value into it: no input may crash the reader, a lookup must answer the same however
// far the ones before it scanned, and a write must keep every line that it does not replace.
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

    // A view finds sections as they are asked for: what it answers may not depend on how far
    // the lookups before scanned the file.
    const platform::ProfileView scanned(path);
    static_cast<void>(scanned.ReadString("MISSING", "Key", ""));
    if (scanned.ReadSection("String") != platform::ProfileView(path).ReadSection("String") ||
        scanned.ReadString("SETTING", "App_Name", "") !=
            platform::ReadProfileString(path, "SETTING", "App_Name", ""))
        std::abort();

    const auto before = platform::ReadProfileSection(path, "String");
    if (platform::WriteProfileString(path, "LANGUAGE_CFG", "Default", "English")) {
        if (platform::ReadProfileString(path, "LANGUAGE_CFG", "Default", "") != "English")
            std::abort();
        if (platform::ReadProfileSection(path, "String") != before)
            std::abort();
    }
    return 0;
}
