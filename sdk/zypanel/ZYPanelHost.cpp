/*
 * Builds a panel as a child widget of the window, holding a gapless grid of views filled row by
 * row. It keeps the panel at the window's full size by filtering the window's resize events. Views
 * are held by QPointer, so the index lookup yields null for a destroyed view.
 */
#include "ZYPanelHost.h"

#include <QEvent>
#include <QGridLayout>

ZYPanelHost::ZYPanelHost(QWidget* window, int columns, int viewCount) : QWidget(window)
{
    setObjectName(QStringLiteral("ZYPanelHost"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (int i = 0; i < viewCount; ++i) {
        // Index i goes to row i/columns and column i%columns; with 3 columns, view 4 sits at row
        // 1, column 1.
        auto* view = new ZYPanelView(i / columns, i % columns, this);
        grid->addWidget(view, i / columns, i % columns);
        m_views.emplace_back(view);
    }
    setGeometry(window->rect());
    window->installEventFilter(this);
    show();
}

ZYPanelHost::~ZYPanelHost()
{
    // A view in full screen has left the host; it goes with the panel all the same.
    for (const QPointer<ZYPanelView>& view : m_views) {
        // A view still in the host is deleted as its child; only one out in full screen needs
        // deleting by hand.
        if (view && view->parentWidget() != this)
            delete view.data();
    }
}

ZYPanelView* ZYPanelHost::View(int index) const
{
    if (index < 0 || index >= ViewCount())
        return nullptr;
    return m_views[static_cast<std::size_t>(index)].data();
}

bool ZYPanelHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
