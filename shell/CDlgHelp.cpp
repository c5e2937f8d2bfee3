/*
 * Builds and lays out the frameless help dialog. The constructor creates the labels and the
 * skinned close button as children, connects the button to accept, and then runs OnInitDialog once
 * to set the colours, the title text, both pictures and the fixed geometry. Every position is
 * absolute, and the caption items are centred vertically within the kBandHeight band. paintEvent
 * only clears the window to white, and the child labels draw over it.
 */
#include "CDlgHelp.h"

#include "BitmapResources.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "TextDirectionStyle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CDlgHelp::CDlgHelp(const QImage& logo, const QImage& helpPicture, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_logo(logo), m_helpPicture(helpPicture),
      m_logoLabel(new QLabel(this)), m_titleLabel(new QLabel(this)), m_pictureLabel(new QLabel(this)),
      m_closeButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgHelp"));
    m_logoLabel->setObjectName(QStringLiteral("logoLabel"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    TextDirectionStyle::KeepBesideLeftNeighbour(m_titleLabel);
    m_pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    // The close button ends the dialog through accept, so exec() returns QDialog::Accepted even
    // when the user is only dismissing it.
    connect(m_closeButton, &QAbstractButton::clicked, this, &QDialog::accept);
    OnInitDialog();
}

void CDlgHelp::OnInitDialog()
{
    QPalette page = palette();
    page.setColor(QPalette::Window, Qt::white);
    page.setColor(QPalette::WindowText, QColor(49, 49, 49));
    setPalette(page);
    m_titleLabel->setText(CLanguage::Text("tx.Help"));
    if (!m_logo.isNull())
        m_logoLabel->setPixmap(QPixmap::fromImage(m_logo));

    resize(kWidth, kHeight);

    // Without a logo, a 32×32 slot is still reserved, so the title keeps its place at x = 32 + 20
    // = 52 and the logo label sits at y = 25 - 16 = 9.
    const QSize logoSize = m_logo.isNull() ? QSize(32, 32) : m_logo.size();
    m_logoLabel->setGeometry(10, kBandHeight / 2 - logoSize.height() / 2, logoSize.width(),
                             logoSize.height());
    // The title is 20 pixels high and is centred on the band's middle line: y = 50 / 2 - 10 = 15.
    m_titleLabel->setGeometry(logoSize.width() + 20, kBandHeight / 2 - 10, 300, 20);
    // The close button sits at x = 640 - 24 = 616, which leaves a 4-pixel margin at the right
    // edge.
    m_closeButton->setGeometry(kWidth - 24, 6, 20, 20);
    // The picture area is 640×528 starting at y = 50. With top-left alignment, a smaller picture
    // leaves white space to its right and below it.
    m_pictureLabel->setGeometry(0, kBandHeight, kWidth, kHeight - kBandHeight);
    m_pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_closeButton->SetSkin(BitmapResources::kCloseNormal, BitmapResources::kClosePressed,
                           BitmapResources::kCloseHover, BitmapResources::kCloseNormal);
    // As the default button, the close button is triggered by Enter, so Enter closes the dialog.
    m_closeButton->setDefault(true);
    if (!m_helpPicture.isNull())
        m_pictureLabel->setPixmap(QPixmap::fromImage(m_helpPicture));
}

void CDlgHelp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
