/*
 * Asks for one existing file through a QFileDialog, unless a test has stored a chooser in a
 * function-local static. That chooser is then given the start folder and filters in place of the
 * dialog.
 */
#include "BatchFileDialog.h"

#include <QFileDialog>

namespace {

BatchFileDialog::Chooser& TestChooser()
{
    static BatchFileDialog::Chooser chooser;
    return chooser;
}

} // namespace

QString BatchFileDialog::GetOpenFileName(QWidget* owner, const QString& startFolder,
                                         const QStringList& nameFilters)
{
    // An empty std::function tests false, so setting an empty chooser brings the real dialog back.
    if (TestChooser())
        return TestChooser()(startFolder, nameFilters);
    QFileDialog dialog(owner, QString(), startFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    // Cancel, or an accept with no file, gives an empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString BatchFileDialog::StartFolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The check is below 1, not below 0, so both "no slash" (-1) and a lone leading slash give
    // empty. For example, "/a.bin" gives "" and "/opt/fw/a.bin" gives "/opt/fw".
    if (slash < 1)
        return QString();
    return path.left(slash);
}

void BatchFileDialog::SetChooserForTests(Chooser chooser)
{
    TestChooser() = std::move(chooser);
}
