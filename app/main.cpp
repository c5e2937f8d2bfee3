#include "CKestrelApp.h"
#include "ProgramFont.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrel"));
    ApplyProgramFont();
    CKestrelApp app;
    app.InitInstance();
    return app.ExitCode();
}
