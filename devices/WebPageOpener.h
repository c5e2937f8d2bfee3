#pragma once

#include <QUrl>
#include <functional>

// Opens a web address with the desktop's default browser. Tests replace the opener so that
// they see the address and no browser starts.
class WebPageOpener final
{
public:
    // True when the address was handed to a browser.
    using Opener = std::function<bool(const QUrl& url)>;

    // False when nothing on the desktop opens the address (no browser, no handler).
    static bool Open(const QUrl& url);
    // An empty opener restores the desktop's.
    static void SetOpener(Opener opener);
};
