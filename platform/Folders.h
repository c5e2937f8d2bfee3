#pragma once

#include <string>

// Folders of the program and of the user. Paths use "/" and folder paths end with "/".
namespace platform {

// The folder of the running executable, ending with "/".
std::string ProgramFolder();

// The per-user local application-data folder (the XDG data home: $XDG_DATA_HOME, else
// $HOME/.local/share), without a trailing "/"; empty when neither variable gives a path.
std::string LocalAppDataFolder();

bool FolderExists(const std::string& path);
bool FileOrFolderExists(const std::string& path);

// Creates one folder (not its parents). True when it exists afterwards.
bool CreateFolder(const std::string& path);

} // namespace platform
