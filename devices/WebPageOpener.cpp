#include "WebPageOpener.h"

#include <QDesktopServices>

namespace {

WebPageOpener::Opener& CurrentOpener()
{
    static WebPageOpener::Opener opener;
    return opener;
}

} // namespace

bool WebPageOpener::Open(const QUrl& url)
{
    if (CurrentOpener())
        return CurrentOpener()(url);
    return QDesktopServices::openUrl(url);
}

void WebPageOpener::SetOpener(Opener opener)
{
    CurrentOpener() = std::move(opener);
}
