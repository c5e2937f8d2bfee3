#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The file-open dialog of the upgrade and configuration panels. Tests replace the dialog with a
// chooser that sees what the dialog would have been given.
class BatchFileDialog final
{
public:
    using Chooser = std::function<QString(const QString& startFolder, const QStringList& nameFilters)>;

    // The chosen path, or an empty text for Cancel. startFolder may be empty.
    static QString GetOpenFileName(QWidget* owner, const QString& startFolder,
                                   const QStringList& nameFilters);
    // The folder a dialog starts in for the path an edit holds: the path's folder when the path
    // names one after its first character, else empty.
    static QString StartFolderOf(const QString& path);
    // Test seam: while set, the chooser answers instead of a dialog.
    static void SetChooserForTests(Chooser chooser);
};
