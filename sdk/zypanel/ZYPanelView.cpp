/*
 * Shows one frame source in a widget. Start hands the source a sink that may run on any thread.
 * SubmitFrame keeps only the newest frame under a mutex and queues at most one TakePending to the
 * widget's thread, which stores the frame and repaints. A timer polls the source's state so that
 * dimmed or live drawing follows it. Close stops the source and clears the pending and shown
 * pictures.
 */
#include "ZYPanelView.h"

#include "ZYPanel.h"

#include <QGridLayout>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

ZYPanelView::ZYPanelView(int row, int column, QWidget* parent) : QWidget(parent), m_row(row), m_column(column)
{
    setObjectName(QStringLiteral("ZYPanelView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    // The timer runs only while playing; it catches state changes such as connecting or refused
    // that come without a frame.
    m_stateTimer.setInterval(kStateCheckMs);
    QObject::connect(&m_stateTimer, &QTimer::timeout, this, [this] { FollowState(); });
}

ZYPanelView::~ZYPanelView()
{
    Close();
}

void ZYPanelView::Open(std::unique_ptr<ZYFrameSource> source)
{
    Close();
    m_source = std::move(source);
}

bool ZYPanelView::Start()
{
    if (!m_source)
        return false;
    // A second Start while playing leaves the running source alone.
    if (m_playing)
        return true;
    // Stop (also run by the destructor) returns only once the sink is no longer called, so the
    // sink may hold the view.
    m_playing = m_source->Start([this](const QImage& frame) { SubmitFrame(frame); });
    if (m_playing)
        m_stateTimer.start();
    return m_playing;
}

void ZYPanelView::Stop()
{
    if (m_source && m_playing)
        m_source->Stop();
    m_playing = false;
    m_stateTimer.stop();
    // Polling once more after stopping lets the picture dim now that State reports idle or
    // refused.
    FollowState();
}

int ZYPanelView::State() const
{
    if (!m_source)
        return ZY_VIEW_IDLE;
    const int state = m_source->State();
    // A refusal stays told after the view stopped; anything else ends with the play.
    return m_playing || state == ZY_VIEW_REFUSED ? state : ZY_VIEW_IDLE;
}

void ZYPanelView::FollowState()
{
    const int state = State();
    if (state == m_shownState)
        return;
    m_shownState = state;
    update();
}

void ZYPanelView::Close()
{
    Stop();
    // The source is already stopped here, so its destruction cannot be met by a late sink call.
    m_source.reset();
    {
        std::lock_guard lock(m_pendingMutex);
        m_pending = QImage();
    }
    m_frame = QImage();
    update();
}

void ZYPanelView::SubmitFrame(const QImage& frame)
{
    {
        std::lock_guard lock(m_pendingMutex);
        m_pending = frame;
        // A TakePending is already queued and will take this newer frame; three frames arriving
        // before the view's thread runs give a single delivery of the third.
        if (m_deliveryQueued)
            return;
        m_deliveryQueued = true;
    }
    QMetaObject::invokeMethod(
        this, [this] { TakePending(); }, Qt::QueuedConnection);
}

void ZYPanelView::TakePending()
{
    QImage frame;
    {
        std::lock_guard lock(m_pendingMutex);
        frame.swap(m_pending);
        m_deliveryQueued = false;
    }
    // A frame landing after Stop is discarded, so a stopped view keeps its last live picture.
    if (frame.isNull() || !m_playing)
        return;
    m_frame = std::move(frame);
    // The state is refreshed together with the frame, so a new picture is not drawn dimmed until
    // the next timer tick.
    m_shownState = State();
    update();
}

void ZYPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // Letterboxing: a 1920x1080 frame in a 400x400 view scales to 400x225 and is placed at y =
    // (400 - 225) / 2 = 87.
    QSize target = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    QRect area(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
    painter.drawImage(area, m_frame);
    ++m_framesDrawn;
    // The last picture of a stream that is not playing stays, darkened, so that it never passes
    // for live.
    if (m_shownState != ZY_VIEW_PLAYING)
        painter.fillRect(area, QColor(0, 0, 0, kStillShade));
}

void ZYPanelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_doubleClickFullScreen && event->button() == Qt::LeftButton)
        ToggleFullScreen();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void ZYPanelView::ToggleFullScreen()
{
    if (!m_fullScreen) {
        m_homeParent = parentWidget();
        m_homeGeometry = geometry();
        // Setting no parent with the Window flag turns the view into a frameless top-level window,
        // which takes it out of the grid layout.
        setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_fullScreen = true;
        showFullScreen();
        return;
    }
    m_fullScreen = false;
    showNormal();
    setParent(m_homeParent, Qt::Widget);
    if (m_homeParent) {
        // Adding the view back to the parent's grid restores its original cell; a parent without a
        // grid gets the saved geometry instead.
        if (auto* grid = qobject_cast<QGridLayout*>(m_homeParent->layout())) {
            grid->addWidget(this, m_row, m_column);
        } else {
            setGeometry(m_homeGeometry);
        }
    }
    show();
}
