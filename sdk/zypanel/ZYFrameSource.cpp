#include "ZYFrameSource.h"

#include "NetworkFrameSource.h"

ZYFrameSource::~ZYFrameSource() = default;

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
