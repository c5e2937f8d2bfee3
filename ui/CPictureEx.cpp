#include "CPictureEx.h"

#include <QPainter>

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent) {}

CPictureEx::~CPictureEx()
{
    UnLoad();
}

void CPictureEx::SetPicture(const QImage& picture)
{
    UnLoad();
    m_picture = picture;
    m_pictureWidth = picture.width();
    m_pictureHeight = picture.height();
    m_frames.push_back(picture);
    update();
}

void CPictureEx::Stop()
{
    m_currentFrame = 0;
    m_stopping = true;
    // No animation worker exists to be waited for.
    m_stopping = false;
}

void CPictureEx::UnLoad()
{
    Stop();
    m_frames.clear();
    m_picture = QImage();
    m_sourceRect = QRect();
    m_pictureWidth = 0;
    m_pictureHeight = 0;
    m_backgroundColor = Qt::white;
}

void CPictureEx::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // A plain copy to (0, 0): the whole picture, or the part named by the source rectangle.
    if (m_sourceRect.width() <= 0)
        painter.drawImage(QPoint(0, 0), m_picture, QRect(0, 0, m_pictureWidth, m_pictureHeight));
    else
        painter.drawImage(QPoint(0, 0), m_picture, m_sourceRect);
}
