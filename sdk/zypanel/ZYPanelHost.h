#pragma once

#include "ZYPanelView.h"

#include <QWidget>
#include <vector>

// A panel: a grid of views laid over the window it was created on, following that window's size.
class ZYPanelHost final : public QWidget
{
public:
    ZYPanelHost(QWidget* window, int columns, int viewCount);
    ~ZYPanelHost() override;

    // Null outside the views, or for a view that a full screen took away and the window lost.
    ZYPanelView* View(int index) const;
    int ViewCount() const { return static_cast<int>(m_views.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<ZYPanelView>> m_views;
};
