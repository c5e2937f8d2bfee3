#include "CKestrelApp.h"
#include "ProgramFont.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Qt's own file dialogs everywhere, never the desktop's: they speak the program's language
    // (Qt's catalogue of it), where a desktop's dialog would speak the desktop's.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrel"));
    ApplyProgramFont();
    CKestrelApp app;
    app.InitInstance();
    return app.ExitCode();
}
