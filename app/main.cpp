#include "CKestrelApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrel"));
    CKestrelApp app;
    app.InitInstance();
    return app.ExitCode();
}
