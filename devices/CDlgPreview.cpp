/*
 * A frameless modal window that plays one device's live stream under a custom title band with exit
 * and maximise buttons. The caller sets logo, hostText, userName, password, tcpPort, streamKind
 * and windowRect before exec(). OnInitDialog then skins the buttons, builds the title, places the
 * window at windowRect and opens the stream in the video area through the panel library. While the
 * stream runs, a timer shows the connecting, refused and connection-limit states in the band. The
 * exit button and a close request both end in OnBnClickedExit, which stops the view only once and
 * tells the parent to hide its backdrop.
 */
#include "CDlgPreview.h"

#include "BidiText.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "LiveViewAddress.h"
#include "LoginFailure.h"
#include "Scoutlink.h"
#include "TextDirectionStyle.h"
#include "Tool.h"
#include "UserMessages.h"
#include "ZYPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int kDefaultLogoSize = 32;

enum class Glyph
{
    Exit,
    Maximize,
    Minimize
};

// Caption-button faces: a light line glyph on the band's colour, brighter under the mouse.
QImage CaptionFace(Glyph glyph, CxSkinButton::Face face)
{
    // The tile is the band colour normally, dark grey on hover, and red for exit or mid grey for
    // the others when pressed; a disabled face keeps the band colour and dims the glyph.
    QImage image(CDlgPreview::kButtonSize, CDlgPreview::kButtonSize, QImage::Format_ARGB32_Premultiplied);
    QColor tile = CDlgPreview::BackgroundColor();
    QColor ink(220, 220, 220);
    if (face == CxSkinButton::Face::Hover)
        tile = QColor(80, 80, 80);
    else if (face == CxSkinButton::Face::Pressed)
        tile = glyph == Glyph::Exit ? QColor(200, 40, 40) : QColor(100, 100, 100);
    else if (face == CxSkinButton::Face::Disabled)
        ink = QColor(110, 110, 110);
    image.fill(tile);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.6));
    // Glyphs are drawn in fixed coordinates from 5 to 15.
    switch (glyph) {
    case Glyph::Exit:
        painter.drawLine(QPointF(5, 5), QPointF(15, 15));
        painter.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    case Glyph::Maximize:
        painter.drawRect(QRectF(5, 5, 10, 10));
        break;
    case Glyph::Minimize:
        painter.drawLine(QPointF(5, 14), QPointF(15, 14));
        break;
    }
    return image;
}

void SetCaptionSkin(CxSkinButton* button, Glyph glyph)
{
    using Face = CxSkinButton::Face;
    button->SetSkin(CaptionFace(glyph, Face::Normal), CaptionFace(glyph, Face::Pressed),
                    CaptionFace(glyph, Face::Hover), CaptionFace(glyph, Face::Disabled));
}

std::string ToAnsi(const QString& text)
{
    std::string narrow;
    Tool::WideToAnsi(text, narrow);
    return narrow;
}

} // namespace

CDlgPreview::CDlgPreview(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_logoLabel(new QLabel(this)),
      m_titleLabel(new QLabel(this)), m_streamStateLabel(new QLabel(this)), m_exitButton(new CxSkinButton(this)),
      m_maximizeButton(new CxSkinButton(this)), m_minimizeButton(new CxSkinButton(this)),
      m_videoArea(new QWidget(this))
{
    setObjectName(QStringLiteral("CDlgPreview"));
    setModal(true);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    TextDirectionStyle::KeepBesideLeftNeighbour(m_titleLabel);
    m_exitButton->setObjectName(QStringLiteral("exitButton"));
    m_maximizeButton->setObjectName(QStringLiteral("maximizeButton"));
    m_minimizeButton->setObjectName(QStringLiteral("minimizeButton"));
    m_videoArea->setObjectName(QStringLiteral("videoArea"));
    QPalette title = m_titleLabel->palette();
    title.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(title);
    m_streamStateLabel->setObjectName(QStringLiteral("streamStateLabel"));
    TextDirectionStyle::KeepBesideLeftNeighbour(m_streamStateLabel);
    m_streamStateLabel->setPalette(title);
    // The state label starts hidden, and ShowStreamState shows it only while there is something to
    // report.
    m_streamStateLabel->hide();
    m_streamStateTimer.setInterval(kStreamStateCheckMs);
    connect(&m_streamStateTimer, &QTimer::timeout, this, [this] { ShowStreamState(); });
    // The video area stays hidden until the stream is opened; the minimise button always.
    m_videoArea->hide();
    m_minimizeButton->hide();
    connect(m_exitButton, &CxSkinButton::clicked, this, [this] { OnBnClickedExit(); });
    connect(m_maximizeButton, &CxSkinButton::clicked, this, [this] { OnBnClickedMaximize(); });
    // Each preview window names the panel library's configuration; the result is not needed.
    ZYPanelInitialize("LZConfig.xml");
}

CDlgPreview::~CDlgPreview()
{
    // Paired with the ZYPanelInitialize that each constructor makes.
    ZYPanelInvalidate();
}

int CDlgPreview::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CDlgPreview::OnInitDialog()
{
    InitSkin();
    // A null logo gives an empty pixmap, while Layout still reserves 32 by 32 pixels for it.
    m_logoLabel->setPixmap(QPixmap::fromImage(logo));
    UpdateTitle();
    // Layout applies m_currentRect as the window geometry, so windowRect must be copied in first.
    m_currentRect = windowRect;
    Layout();
    // Called last, because the panel is created inside the video area that Layout has just sized.
    OpenStream();
}

void CDlgPreview::InitSkin()
{
    SetCaptionSkin(m_exitButton, Glyph::Exit);
    SetCaptionSkin(m_maximizeButton, Glyph::Maximize);
    SetCaptionSkin(m_minimizeButton, Glyph::Minimize);
    m_maximizeButton->SetToolTipText(QStringLiteral("MAX"));
}

void CDlgPreview::UpdateTitle()
{
    QString stream;
    // streamKind 2 and 3 name the main and sub stream; any other value leaves the stream part
    // empty.
    if (streamKind == 2)
        stream = CLanguage::Text("tx.Main_stream");
    else if (streamKind == 3)
        stream = CLanguage::Text("tx.Sub_stream");
    const QString separator = QStringLiteral(" - ");
    const QString title =
        BidiText::Join(BidiText::Join(CLanguage::Text("tx.Preview"), separator, hostText), separator, stream);
    m_titleLabel->setText(title);
    setWindowTitle(title);
}

void CDlgPreview::Layout()
{
    setGeometry(m_currentRect);
    const int right = m_currentRect.width();
    const int bottom = m_currentRect.height();
    m_videoArea->setGeometry(0, kBandHeight, right, std::max(0, bottom - kBandHeight));
    // The caption buttons are anchored to the right edge, 22 pixels apart: on a 640-wide window
    // they sit at x 614, 592 and 570.
    m_exitButton->setGeometry(right - 26, 4, kButtonSize, kButtonSize);
    m_maximizeButton->setGeometry(right - 48, 4, kButtonSize, kButtonSize);
    m_minimizeButton->setGeometry(right - 70, 4, kButtonSize, kButtonSize);
    const QSize logoSize = logo.isNull() ? QSize(kDefaultLogoSize, kDefaultLogoSize) : logo.size();
    m_logoLabel->setGeometry(10, kBandHeight / 2 - logoSize.height() / 2, logoSize.width(),
                             logoSize.height());
    m_titleLabel->setGeometry(logoSize.width() + 20, kBandHeight / 2 - 10, 300, 20);
    // In the band, between the title and the caption buttons.
    const int stateLeft = m_titleLabel->geometry().right() + 1 + kStreamStateGap;
    m_streamStateLabel->setGeometry(stateLeft, kBandHeight / 2 - 10,
                                    std::max(0, m_minimizeButton->x() - kStreamStateGap - stateLeft), 20);
}

void CDlgPreview::OpenStream()
{
    // View slot 0 is stopped and closed before the open, so the open starts from a closed view.
    ZYPanelCreate(&m_panel, m_videoArea, 1, 1, 1);
    ZYPanelViewStop(m_panel, 0);
    ZYPanelViewClose(m_panel, 0);
    m_url = LiveViewAddress(ToAnsi(userName), ToAnsi(password), ToAnsi(hostText), tcpPort, streamKind);
    // A stream that cannot be opened is not reported: the area stays dark.
    m_openResult = ZYPanelViewOpen(m_panel, 0, m_url.c_str());
    // The state timer runs only when both open and start succeed; the area is shown either way.
    if (m_openResult == ZY_PANEL_OK && ZYPanelViewStart(m_panel, 0) == ZY_PANEL_OK) {
        m_streamStateTimer.start();
        ShowStreamState();
    }
    m_videoArea->show();
}

void CDlgPreview::ShowStreamState()
{
    QString text;
    // Any state other than the three below leaves text empty and hides the label.
    switch (ZYPanelViewGetState(m_panel, 0)) {
    case ZY_VIEW_CONNECTING:
        text = CLanguage::Text("Connecting");
        break;
    case ZY_VIEW_REFUSED: {
        // The device refused the login: the view stopped for good, its last picture dimmed. The
        // band says why, as the device list's login failure box would.
        const LoginFailure::Credentials used{hostText.toStdString(), userName.toStdString(), password.toStdString()};
        text = LoginFailure::Text(LoginFailure::ErrorOfRefusal(used));
        break;
    }
    case ZY_VIEW_CONNECTION_LIMIT:
        // Tried again later: the reason alone, not a failure.
        text = LoginFailure::Reason(SDK_LOGIN_CONNECTION_LIMIT);
        break;
    default:
        break;
    }
    if (text.isEmpty()) {
        m_streamStateLabel->hide();
        return;
    }
    m_streamStateLabel->setText(text);
    m_streamStateLabel->show();
}

void CDlgPreview::OnBnClickedMaximize()
{
    if (m_maximized) {
        m_currentRect = m_savedRect;
        m_maximized = false;
    } else {
        // Maximising fills the available area of the screen under the cursor, or else the primary
        // screen; with no screen at all, nothing changes.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        // The current geometry is saved so that a second toggle restores it.
        m_savedRect = geometry();
        m_currentRect = screen->availableGeometry();
        m_maximized = true;
    }
    Layout();
    // Called after Layout, so the panel takes the video area's new size.
    ZYPanelSetSize(m_panel, m_videoArea->width(), m_videoArea->height());
    update();
}

void CDlgPreview::OnBnClickedExit()
{
    // Runs only once, even though closeEvent calls it too, so the view is stopped and the backdrop
    // message sent a single time.
    if (m_exited)
        return;
    m_exited = true;
    m_streamStateTimer.stop();
    // A panel that was never created is left alone.
    if (m_panel != 0) {
        ZYPanelViewStop(m_panel, 0);
        ZYPanelViewClose(m_panel, 0);
    }
    platform::SendMessage(parent(), WM_USER_HIDE_BACKDROP, 0, 0);
    done(QDialog::Accepted);
}

void CDlgPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), BackgroundColor());
}

void CDlgPreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left double click within the title band toggles maximise; elsewhere the default
    // handling applies.
    if (event->button() == Qt::LeftButton && event->position().y() <= kBandHeight) {
        OnBnClickedMaximize();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void CDlgPreview::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape do not end the preview; only the exit button does.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CDlgPreview::closeEvent(QCloseEvent* event)
{
    // A close from the window system goes through the same exit path, so the stream stops and the
    // backdrop is hidden.
    if (!m_exited) {
        OnBnClickedExit();
    }
    QDialog::closeEvent(event);
}
