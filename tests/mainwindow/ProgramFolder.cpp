/*
 * Gives each test its own copy of the program's config files. The constructor copies the source
 * tree's resources/Config File folder into m_dir and records in m_valid whether the copy
 * succeeded. Path, ConfigPath, ReadConfig and WriteConfig all resolve inside that copy, so a test
 * can change settings without touching the source tree.
 */
#include "ProgramFolder.h"

#include "ProfileFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

bool CopyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The target keeps the source's path below the root: from "/r" and source
        // "/r/Config/Config.ini", the target is to + "/Config/Config.ini".
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

} // namespace

ProgramFolder::ProgramFolder()
{
    // Because of &&, nothing is copied when m_dir is invalid, and any failed mkpath or copy leaves
    // m_valid false.
    m_valid = m_dir.isValid() && CopyTree(QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File"),
                                          m_dir.path() + QStringLiteral("/Config File"));
}

std::string ProgramFolder::Path() const
{
    // The trailing slash lets callers append names directly, as ConfigPath does.
    return m_dir.path().toStdString() + "/";
}

std::string ProgramFolder::ConfigPath() const
{
    return Path() + "Config File/Config/Config.ini";
}

std::string ProgramFolder::ReadConfig(const char* section, const char* key) const
{
    // A key that is absent reads as "<missing>", the default passed here.
    return platform::ReadProfileString(ConfigPath(), section, key, "<missing>");
}

void ProgramFolder::WriteConfig(const char* section, const char* key, const char* value) const
{
    platform::WriteProfileString(ConfigPath(), section, key, value);
}
