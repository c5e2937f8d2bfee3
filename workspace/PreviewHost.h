#pragma once

#include <QString>

// The window that runs the live preview of one device for the device list. The main window
// implements it: it places the preview over itself, dims itself behind it and runs it modally.
class PreviewHost
{
public:
    virtual ~PreviewHost() = default;

    // Runs the preview of the device at ip (TCP port tcpPort) with the given credentials until
    // the user closes it. streamKind: 2 main stream, 3 sub stream. loginHandle and reserved are
    // carried for the window's callers and not used by the preview itself.
    virtual void ShowPreview(int loginHandle, const QString& ip, const QString& user, const QString& password,
                             int tcpPort, int reserved, int streamKind) = 0;
};
