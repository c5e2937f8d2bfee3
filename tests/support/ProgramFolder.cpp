/*
 * Gives each test a temporary program folder holding a copy of the shipped Config File tree, and
 * reads and writes Config.ini in that copy by section and key; it is valid only when the folder
 * was made and the copy succeeded.
 */
#include "ProgramFolder.h"

#include "../support/CopyTree.h"
#include "ProfileFile.h"

ProgramFolder::ProgramFolder()
{
    m_valid = m_dir.isValid() && CopyTree(QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File"),
                                          m_dir.path() + QStringLiteral("/Config File"));
}

std::string ProgramFolder::Path() const
{
    return m_dir.path().toStdString() + "/";
}

std::string ProgramFolder::ConfigPath() const
{
    return Path() + "Config File/Config/Config.ini";
}

std::string ProgramFolder::ReadConfig(const char* section, const char* key) const
{
    // An absent key reads as "<missing>", which a test can tell from an empty value.
    return platform::ReadProfileString(ConfigPath(), section, key, "<missing>");
}

void ProgramFolder::WriteConfig(const char* section, const char* key, const char* value) const
{
    platform::WriteProfileString(ConfigPath(), section, key, value);
}
