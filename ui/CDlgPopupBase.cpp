#include "CDlgPopupBase.h"

#include "BitmapResources.h"
#include "CxSkinButton.h"
#include "TextDirectionStyle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CDlgPopupBase::CDlgPopupBase(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_titleLabel(new QLabel(this)),
      m_closeButton(new CxSkinButton(this))
{
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(titlePalette);
    // The title starts the band in either direction, as the close button ends it.
    TextDirectionStyle::KeepBesideLeftNeighbour(m_titleLabel);
    // Presses on the title go through to the window, so the band drags everywhere.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->SetSkin(BitmapResources::kCloseNormal, BitmapResources::kClosePressed,
                           BitmapResources::kCloseHover, BitmapResources::kCloseNormal);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_closeButton, &CxSkinButton::clicked, this, &CDlgPopupBase::reject);

    // Labels of the body are black on white whatever the desktop theme.
    QPalette bodyPalette = palette();
    bodyPalette.setColor(QPalette::WindowText, Qt::black);
    bodyPalette.setColor(QPalette::Window, BodyColor());
    setPalette(bodyPalette);
    m_titleLabel->setPalette(titlePalette);
    LayoutTitleBand();
}

CDlgPopupBase::~CDlgPopupBase() = default;

void CDlgPopupBase::SetTitle(const QString& title)
{
    m_titleLabel->setText(title);
    setWindowTitle(title);
}

QString CDlgPopupBase::Title() const
{
    return m_titleLabel->text();
}

void CDlgPopupBase::reject()
{
    done(kResultCancel);
}

void CDlgPopupBase::LayoutTitleBand()
{
    m_titleLabel->setGeometry(10, 10, 100, 20);
    m_closeButton->setGeometry(width() - 24, 6, 20, 20);
}

void CDlgPopupBase::PaintBackground(QPainter& painter)
{
    painter.fillRect(QRect(0, 0, width(), kBandHeight), BandColor());
    painter.fillRect(QRect(0, kBandHeight, width(), height() - kBandHeight), BodyColor());
}

void CDlgPopupBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintBackground(painter);
    // The window's thin border: without a frame of its own, the white body would melt into a
    // white window behind it.
    painter.setPen(BorderColor());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CDlgPopupBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutTitleBand();
}

void CDlgPopupBase::showEvent(QShowEvent* event)
{
    // A hidden window receives its resize only when shown; place the band's controls now.
    LayoutTitleBand();
    QDialog::showEvent(event);
}

void CDlgPopupBase::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_swallowDialogKeys && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
