#pragma once

// The live-video panel: plays the live stream of a zoxa address in a window. A panel is a grid of
// views laid over the window it is created on; each view plays one address. All calls belong to
// the user-interface thread.

class QWidget;

using ZYPANEL = int; // 0 is never a valid panel

enum ZYPanelResult
{
    ZY_PANEL_OK = 0,
    ZY_PANEL_ERR_HANDLE = -1, // no such panel or view
    ZY_PANEL_ERR_PARAM = -2,
    ZY_PANEL_ERR_URL = -3,    // not a live-video zoxa address
    ZY_PANEL_ERR_STREAM = -4, // the stream cannot be played
    ZY_PANEL_ERR_STATE = -5,  // start without an open view
};

// What a view shows (ZYPanelViewGetState).
enum ZYPanelViewState
{
    ZY_VIEW_IDLE = 0,             // nothing started
    ZY_VIEW_CONNECTING = 1,       // reaching the device: at the start, or again after the link was lost
    ZY_VIEW_PLAYING = 2,          // frames arrive
    ZY_VIEW_REFUSED = 3,          // the device refused the login: the view stopped for good
    ZY_VIEW_CONNECTION_LIMIT = 4, // the process keeps its last descriptors; tried again later
};

// Names the panel configuration file; the panels need nothing from it in this build.
int ZYPanelInitialize(const char* configFile);
// A panel of rows x columns views (viewCount of them) covering window. 0 with *panel set.
int ZYPanelCreate(ZYPANEL* panel, QWidget* window, int rows, int columns, int viewCount);
// Whether a double click on a view toggles it to full screen and back.
int ZYPanelEnableDbclickFullscreen(ZYPANEL panel, int view, int enable);
// Opens the live-video address (UTF-8) "zoxa://...@host:port/mode=real&idc=1&ids=N" in a view,
// closing what it played before. 0 = opened.
int ZYPanelViewOpen(ZYPANEL panel, int view, const char* url);
// Plays the opened address until Stop or Close.
int ZYPanelViewStart(ZYPANEL panel, int view);
int ZYPanelViewStop(ZYPANEL panel, int view);
int ZYPanelViewClose(ZYPANEL panel, int view);
// A ZYPanelViewState, or ZY_PANEL_ERR_HANDLE. The view draws its last picture dimmed whenever it
// is not playing; what the state means in words is the caller's to show.
int ZYPanelViewGetState(ZYPANEL panel, int view);
// Resizes the panel inside its window.
int ZYPanelSetSize(ZYPANEL panel, int width, int height);
int ZYPanelDelete(ZYPANEL panel);
// Repaints every panel and forgets those whose window is gone.
int ZYPanelInvalidate();
