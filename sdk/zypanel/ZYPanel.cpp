/*
 * Implements the C panel API over one registry that maps integer handles to ZYPanelHost widgets.
 * Each view call resolves the panel, then the view index, and returns ZY_PANEL_ERR_HANDLE when
 * either is missing. Otherwise it forwards the call to the ZYPanelView. A view must be opened with
 * a frame source before it can start, and opening closes what it played before.
 */
#include "ZYPanel.h"

#include "ZYFrameSource.h"
#include "ZYPanelHost.h"

#include <QPointer>
#include <QString>
#include <map>

namespace {

// Panels by handle; touched only on the user-interface thread.
struct PanelRegistry
{
    // QPointer turns null once a host is destroyed, for instance together with its window, so
    // lookups return null instead of a dangling pointer.
    std::map<ZYPANEL, QPointer<ZYPanelHost>> panels;
    // The last handle given out; 0 means none has been given yet.
    ZYPANEL next = 0;
    QString configFile;
};

PanelRegistry& Registry()
{
    static PanelRegistry registry;
    return registry;
}

ZYPanelHost* FindPanel(ZYPANEL panel)
{
    auto& panels = Registry().panels;
    auto it = panels.find(panel);
    return it == panels.end() ? nullptr : it->second.data();
}

ZYPanelView* FindView(ZYPANEL panel, int view)
{
    ZYPanelHost* host = FindPanel(panel);
    return host ? host->View(view) : nullptr;
}

} // namespace

int ZYPanelInitialize(const char* configFile)
{
    if (!configFile)
        return ZY_PANEL_ERR_PARAM;
    // The name is only stored; nothing in this file reads it.
    Registry().configFile = QString::fromUtf8(configFile);
    return ZY_PANEL_OK;
}

int ZYPanelCreate(ZYPANEL* panel, QWidget* window, int rows, int columns, int viewCount)
{
    if (!panel)
        return ZY_PANEL_ERR_PARAM;
    *panel = 0;
    constexpr int kMaxGrid = 8;
    if (!window || rows < 1 || rows > kMaxGrid || columns < 1 || columns > kMaxGrid || viewCount < 1 ||
        viewCount > rows * columns)
        return ZY_PANEL_ERR_PARAM;
    PanelRegistry& registry = Registry();
    do {
        // Handles wrap from 0x7fffffff back to 1, skipping 0, and the loop passes over handles
        // still in use; after a wrap with panel 1 still open, the next handle is 2.
        registry.next = registry.next == 0x7fffffff ? 1 : registry.next + 1;
    } while (registry.panels.count(registry.next));
    // The host is a child of window, so Qt deletes it with the window; the map only watches it.
    registry.panels.emplace(registry.next, new ZYPanelHost(window, columns, viewCount));
    *panel = registry.next;
    return ZY_PANEL_OK;
}

int ZYPanelEnableDbclickFullscreen(ZYPANEL panel, int view, int enable)
{
    ZYPanelView* target = FindView(panel, view);
    if (!target)
        return ZY_PANEL_ERR_HANDLE;
    target->SetDoubleClickFullScreen(enable != 0);
    return ZY_PANEL_OK;
}

int ZYPanelViewOpen(ZYPANEL panel, int view, const char* url)
{
    ZYPanelView* target = FindView(panel, view);
    if (!target)
        return ZY_PANEL_ERR_HANDLE;
    if (!url)
        return ZY_PANEL_ERR_URL;
    // The old source is closed before the new URL is checked, so a rejected URL still leaves the
    // view empty.
    target->Close();
    CZYUrl address(url);
    if (!address.IsValid() || !address.IsLiveView())
        return ZY_PANEL_ERR_URL;
    std::unique_ptr<ZYFrameSource> source = ZYPanelMakeFrameSource(address);
    if (!source)
        return ZY_PANEL_ERR_STREAM;
    target->Open(std::move(source));
    return ZY_PANEL_OK;
}

int ZYPanelViewStart(ZYPANEL panel, int view)
{
    ZYPanelView* target = FindView(panel, view);
    if (!target)
        return ZY_PANEL_ERR_HANDLE;
    if (!target->IsOpen())
        return ZY_PANEL_ERR_STATE;
    // Start fails with ZY_PANEL_ERR_STREAM when the source's own Start returns false.
    return target->Start() ? ZY_PANEL_OK : ZY_PANEL_ERR_STREAM;
}

int ZYPanelViewStop(ZYPANEL panel, int view)
{
    ZYPanelView* target = FindView(panel, view);
    if (!target)
        return ZY_PANEL_ERR_HANDLE;
    target->Stop();
    return ZY_PANEL_OK;
}

int ZYPanelViewClose(ZYPANEL panel, int view)
{
    ZYPanelView* target = FindView(panel, view);
    if (!target)
        return ZY_PANEL_ERR_HANDLE;
    target->Close();
    return ZY_PANEL_OK;
}

int ZYPanelViewGetState(ZYPANEL panel, int view)
{
    ZYPanelView* target = FindView(panel, view);
    return target ? target->State() : ZY_PANEL_ERR_HANDLE;
}

int ZYPanelSetSize(ZYPANEL panel, int width, int height)
{
    ZYPanelHost* host = FindPanel(panel);
    if (!host)
        return ZY_PANEL_ERR_HANDLE;
    if (width < 0 || height < 0)
        return ZY_PANEL_ERR_PARAM;
    host->resize(width, height);
    return ZY_PANEL_OK;
}

int ZYPanelDelete(ZYPANEL panel)
{
    auto& panels = Registry().panels;
    auto it = panels.find(panel);
    if (it == panels.end())
        return ZY_PANEL_ERR_HANDLE;
    QPointer<ZYPanelHost> host = it->second;
    panels.erase(it);
    // The entry is erased before the host dies; if the window already took the host with it, the
    // QPointer is null and deleting null does nothing.
    delete host.data();
    return ZY_PANEL_OK;
}

int ZYPanelInvalidate()
{
    auto& panels = Registry().panels;
    for (auto it = panels.begin(); it != panels.end();) {
        // A host that went with its window leaves a null QPointer, and its entry is dropped here.
        if (!it->second) {
            it = panels.erase(it);
            continue;
        }
        it->second->update();
        // Views are updated one by one by index, so a view that full screen turned into its own
        // window is repainted too.
        for (int i = 0; i < it->second->ViewCount(); ++i) {
            if (ZYPanelView* view = it->second->View(i))
                view->update();
        }
        ++it;
    }
    return ZY_PANEL_OK;
}
