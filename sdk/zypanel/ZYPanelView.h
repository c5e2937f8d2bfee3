#pragma once

#include "ZYFrameSource.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <mutex>

// One view of a panel: draws the newest frame of its source scaled into its area, keeping the
// picture's proportions. A double click, when enabled, takes it to full screen and back.
class ZYPanelView final : public QWidget
{
public:
    static constexpr int kStateCheckMs = 250;
    // How dark a picture that is no longer live is drawn (alpha of a black veil).
    static constexpr int kStillShade = 150;

    ZYPanelView(int row, int column, QWidget* parent);
    ~ZYPanelView() override;

    // Replaces the source (null: none) and clears the picture.
    void Open(std::unique_ptr<ZYFrameSource> source);
    bool IsOpen() const { return m_source != nullptr; }
    bool Start();
    void Stop();
    void Close();

    void SetDoubleClickFullScreen(bool enable) { m_doubleClickFullScreen = enable; }
    bool IsFullScreen() const { return m_fullScreen; }

    // Takes a frame from any thread; only the newest frame not yet drawn is kept.
    void SubmitFrame(const QImage& frame);

    // A ZYPanelViewState.
    int State() const;

    int FramesDrawn() const { return m_framesDrawn; }
    QSize FrameSize() const { return m_frame.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void TakePending();
    void ToggleFullScreen();
    // Repaints when the source's state changed: a picture that is no longer live is dimmed.
    void FollowState();

    int m_row;
    int m_column;
    std::unique_ptr<ZYFrameSource> m_source;
    bool m_playing = false;
    bool m_doubleClickFullScreen = false;
    bool m_fullScreen = false;
    QPointer<QWidget> m_homeParent;
    QRect m_homeGeometry;

    QImage m_frame;
    int m_framesDrawn = 0;
    QTimer m_stateTimer;
    int m_shownState = 0;

    // Hand-over from the source's thread.
    std::mutex m_pendingMutex;
    QImage m_pending;
    bool m_deliveryQueued = false;
};
