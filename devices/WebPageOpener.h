#pragma once

#include <QUrl>
#include <functional>

// Opens a web address with the desktop's default browser. Tests replace the opener so that
// they see the address and no browser starts.
class WebPageOpener final
{
public:
    using Opener = std::function<void(const QUrl& url)>;

    static void Open(const QUrl& url);
    // An empty opener restores the desktop's.
    static void SetOpener(Opener opener);
};
