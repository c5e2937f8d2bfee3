/*
 * Holds the process-wide frame-source factory. ZYPanelMakeFrameSource uses a set factory if there
 * is one, otherwise a NetworkFrameSource, and the base State reports playing for sources that do
 * not override it.
 */
#include "ZYFrameSource.h"

#include "NetworkFrameSource.h"
#include "ZYPanel.h"

ZYFrameSource::~ZYFrameSource() = default;

int ZYFrameSource::State() const
{
    return ZY_VIEW_PLAYING;
}

namespace {

ZYFrameSourceFactory& Factory()
{
    static ZYFrameSourceFactory factory;
    return factory;
}

} // namespace

void ZYPanelSetFrameSourceFactory(ZYFrameSourceFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<ZYFrameSource> ZYPanelMakeFrameSource(const CZYUrl& url)
{
    if (Factory())
        return Factory()(url);
    return NetworkFrameSource::Create(url);
}
