#pragma once

#include <QTemporaryDir>
#include <string>

// A private copy of the shipped "Config File" tree in a temporary program folder, so that a
// test can let the main window write its Config.ini freely.
class ProgramFolder final
{
public:
    ProgramFolder();

    bool IsValid() const { return m_valid; }
    // The folder, ending with "/".
    std::string Path() const;
    std::string ConfigPath() const;
    // [section] key of the copy's Config.ini.
    std::string ReadConfig(const char* section, const char* key) const;
    void WriteConfig(const char* section, const char* key, const char* value) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
