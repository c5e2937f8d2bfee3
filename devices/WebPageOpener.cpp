#include "WebPageOpener.h"

#include <QDesktopServices>

namespace {

WebPageOpener::Opener& CurrentOpener()
{
    static WebPageOpener::Opener opener;
    return opener;
}

} // namespace

void WebPageOpener::Open(const QUrl& url)
{
    if (CurrentOpener()) {
        CurrentOpener()(url);
        return;
    }
    // The result is not looked at: a desktop without a browser simply shows nothing.
    QDesktopServices::openUrl(url);
}

void WebPageOpener::SetOpener(Opener opener)
{
    CurrentOpener() = std::move(opener);
}
