#include "AllocatorArenas.h"
#include "CKestrelApp.h"
#include "ProgramFont.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before the toolkit starts its threads. Without a limit the allocator keeps what the device
    // libraries' many threads freed in dozens of arenas, and a day of batch jobs grows the
    // program by tens of megabytes that it never uses again.
    platform::LimitAllocatorArenas();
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
