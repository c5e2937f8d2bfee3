#pragma once

#include "CaptionDrag.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>
#include <string>

class CxSkinButton;
class QLabel;

// The live preview of one device: a dark caption band with the program's logo, a title naming
// the device and the stream, exit and maximise buttons, and below the band the video area in
// which the live-video panel plays the stream. The caller sets the fields, then runs exec();
// the window ends only through its exit button, which stops the video and tells the owner to
// hide its dimming backdrop.
class CDlgPreview final : public QDialog
{
public:
    static constexpr int kBandHeight = 50;
    static constexpr int kButtonSize = 20;
    static constexpr int kStreamStateCheckMs = 250;
    static constexpr int kStreamStateGap = 20;
    static QColor BackgroundColor() { return QColor(49, 49, 49); }

    // parent: the window that owns the preview and takes WM_USER_HIDE_BACKDROP when it closes.
    explicit CDlgPreview(QWidget* parent = nullptr);
    ~CDlgPreview() override;

    int exec() override;

    // Set by the caller before exec().
    int streamKind = 2; // 2 main stream, 3 sub stream
    QString userName;
    QString password;
    QString hostText;
    int tcpPort = 0;
    QRect windowRect;
    // The owner's logo; a 32 x 32 place is kept when there is none.
    QImage logo;

    void OpenStream();
    void OnBnClickedExit();
    void OnBnClickedMaximize();

    bool IsMaximized() const { return m_maximized; }
    int PanelHandle() const { return m_panel; }
    // The address the stream was opened with, and the panel library's answer to the open.
    const std::string& StreamUrl() const { return m_url; }
    int OpenResult() const { return m_openResult; }
    QWidget* VideoArea() const { return m_videoArea; }
    QLabel* TitleLabel() const { return m_titleLabel; }
    // What the caption band says while the stream is not playing, beside the title: why it
    // stopped, or that it is reaching the device; hidden while it plays.
    QLabel* StreamStateLabel() const { return m_streamStateLabel; }
    // Reads the panel's state and says it; run by a timer while the stream is open.
    void ShowStreamState();
    QLabel* LogoLabel() const { return m_logoLabel; }
    CxSkinButton* ExitButton() const { return m_exitButton; }
    CxSkinButton* MaximizeButton() const { return m_maximizeButton; }
    CxSkinButton* MinimizeButton() const { return m_minimizeButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Closing by the window system ends the preview as the exit button does.
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void InitSkin();
    void UpdateTitle();
    void Layout();

    int m_panel = 0;
    bool m_maximized = false;
    bool m_exited = false;
    QRect m_savedRect;
    QRect m_currentRect;
    std::string m_url;
    int m_openResult = -1;
    QTimer m_streamStateTimer;

    QLabel* m_logoLabel;
    QLabel* m_titleLabel;
    QLabel* m_streamStateLabel;
    CxSkinButton* m_exitButton;
    CxSkinButton* m_maximizeButton;
    CxSkinButton* m_minimizeButton;
    QWidget* m_videoArea;
    // A press in the band (client y 50 or less) drags the window.
    CaptionDrag* m_captionDrag = new CaptionDrag(this, kBandHeight + 1);
};
