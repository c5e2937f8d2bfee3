#pragma once

#include "CZYUrl.h"

#include <QImage>
#include <functional>
#include <memory>

// Where a view's frames come from. Start hands over a sink that takes each new frame; the sink
// may be called from any thread, the view draws on its own thread and drops frames it cannot
// keep up with. Stop returns once the sink will not be called again.
class ZYFrameSource
{
public:
    using FrameSink = std::function<void(const QImage& frame)>;

    virtual ~ZYFrameSource();
    virtual bool Start(FrameSink sink) = 0;
    virtual void Stop() = 0;
    // A ZYPanelViewState while started; readable from any thread.
    virtual int State() const;
};

// Makes the source for a parsed live-video address; null when the stream cannot be played.
using ZYFrameSourceFactory = std::function<std::unique_ptr<ZYFrameSource>(const CZYUrl& url)>;

// Replaces the factory of later opens; an empty one restores the built-in source, which plays the
// stream from the device over the network.
void ZYPanelSetFrameSourceFactory(ZYFrameSourceFactory factory);
std::unique_ptr<ZYFrameSource> ZYPanelMakeFrameSource(const CZYUrl& url);
