#include "HelpPicture.h"

#include "FalconMark.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBand(49, 49, 49);
const QColor kMenu(228, 234, 244);
const QColor kBlue(44, 126, 224);
const QColor kCallout(214, 96, 30);
const QColor kText(49, 49, 49);
const QColor kEvenRow(203, 205, 209);
const QColor kOddRow(180, 186, 192);

// The sketch is the 1211 x 700 window at half size; positions below are the window's own pixels.
constexpr qreal kScale = 0.5;
constexpr QPointF kOrigin(17, 42);

QFont Font(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QRectF Map(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(kOrigin.x() + x * kScale, kOrigin.y() + y * kScale, w * kScale, h * kScale);
}

void SmallButton(QPainter& p, const QRectF& r, const QString& glyph)
{
    p.setPen(QColor(160, 172, 190));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(kText);
    p.setFont(Font(8, true));
    p.drawText(r, Qt::AlignCenter, glyph);
}

void Field(QPainter& p, const QRectF& r, const QString& text)
{
    p.setPen(QColor(170, 176, 186));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(kText);
    p.setFont(Font(7));
    p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

void Label(QPainter& p, const QRectF& r, const QString& text)
{
    p.setPen(kText);
    p.setFont(Font(7));
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text);
}

void TitleBand(QPainter& p)
{
    p.fillRect(Map(0, 0, 1211, 60), kBand);
    p.drawImage(Map(10, 14, 32, 32), FalconMark::Badge(32));
    p.setPen(Qt::white);
    p.setFont(Font(10, true));
    p.drawText(Map(52, 0, 300, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kestrel"));
    // Help, minimise, maximise and close, right to left as the window places them.
    const qreal closeX = 1211 - 24;
    const qreal xs[] = {closeX - 22 - 22 - 24, closeX - 22 - 22, closeX - 22, closeX};
    const QString glyphs[] = {QStringLiteral("?"), QStringLiteral("\u2013"), QStringLiteral("\u25A1"),
                              QStringLiteral("\u00D7")};
    p.setFont(Font(9, true));
    for (int i = 0; i < 4; ++i) {
        const QRectF r = Map(xs[i], 16, 24, 24);
        p.setPen(QColor(220, 220, 220));
        p.drawText(r, Qt::AlignCenter, glyphs[i]);
    }
}

void MenuIcon(QPainter& p, const QRectF& r, int kind, bool selected)
{
    p.fillRect(r, selected ? kBlue : kMenu);
    const QColor ink = selected ? Qt::white : QColor(70, 84, 110);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    switch (kind) {
    case 0: // device list
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(c.x() - 7, c.y() + i * 4), QPointF(c.x() + 7, c.y() + i * 4));
        break;
    case 1: // batch operation: stacked devices
        p.drawRect(QRectF(c.x() - 7, c.y() - 1, 11, 7));
        p.drawRect(QRectF(c.x() - 4, c.y() - 6, 11, 7));
        break;
    case 2: // capacity: a disk
        p.drawEllipse(QRectF(c.x() - 7, c.y() - 7, 14, 5));
        p.drawLine(QPointF(c.x() - 7, c.y() - 4.5), QPointF(c.x() - 7, c.y() + 4.5));
        p.drawLine(QPointF(c.x() + 7, c.y() - 4.5), QPointF(c.x() + 7, c.y() + 4.5));
        p.drawArc(QRectF(c.x() - 7, c.y() + 2, 14, 5), 180 * 16, 180 * 16);
        break;
    default: // settings: a gear
        p.drawEllipse(c, 5, 5);
        p.drawEllipse(c, 2, 2);
        for (int i = 0; i < 8; ++i) {
            QTransform t;
            t.translate(c.x(), c.y());
            t.rotate(i * 45);
            p.drawLine(t.map(QPointF(5, 0)), t.map(QPointF(7.5, 0)));
        }
        break;
    }
}

void Menu(QPainter& p)
{
    p.fillRect(Map(0, 59, 60, 641), kMenu);
    MenuIcon(p, Map(0, 59 + 120, 60, 60), 0, true);
    MenuIcon(p, Map(0, 59 + 180, 60, 60), 1, false);
    MenuIcon(p, Map(0, 59 + 240, 60, 60), 2, false);
    MenuIcon(p, Map(0, 700 - 60, 60, 60), 3, false);
}

void DeviceList(QPainter& p)
{
    const qreal L = 60, T = 60, R = 1211, B = 700;
    p.fillRect(Map(L, T, R - L, B - T), Qt::white);

    // Find, show-all, network and export buttons, the Search button and the count.
    Field(p, Map(L + 10, T + 20, 154, 28), QString());
    SmallButton(p, Map(L + 174, T + 20, 28, 28), QStringLiteral("\u2315"));
    SmallButton(p, Map(L + 212, T + 20, 28, 28), QStringLiteral("\u2261"));
    SmallButton(p, Map(L + 260, T + 20, 28, 28), QStringLiteral("\u21C4"));
    SmallButton(p, Map(L + 309, T + 20, 28, 28), QStringLiteral("\u2197"));
    p.fillRect(Map(L + 417, T + 20, 84, 28), kBlue);
    p.setPen(Qt::white);
    p.setFont(Font(8, true));
    p.drawText(Map(L + 417, T + 20, 84, 28), Qt::AlignCenter, QStringLiteral("Search"));
    Label(p, Map(L + 511, T + 30, 155, 20), QStringLiteral("Devices found:"));
    p.setPen(kBlue);
    p.setFont(Font(15, true));
    p.drawText(Map(L + 666, T + 14, 80, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("6"));

    // The list: header, then rows in the alternating colours.
    const QRectF list = Map(L + 10, T + 76, R - L - 310, B - T - 86);
    p.fillRect(list, QColor(246, 247, 249));
    struct Column
    {
        const char* title;
        int width;
    };
    const Column columns[] = {{"NO", 40},       {"IP", 150},  {"MAC", 120}, {"Type", 70},
                              {"Version", 180}, {"HTTP", 70}, {"TCP", 70},  {"Onvif", 70}};
    const char* rows[][8] = {
        {"1", "192.168.1.64", "00:1A:2B:3C:4D:01", "IPC", "V5.2.1 build 240312", "80", "8000", "80"},
        {"2", "192.168.1.65", "00:1A:2B:3C:4D:02", "IPC", "V5.2.1 build 240312", "80", "8000", "80"},
        {"3", "192.168.1.66", "00:1A:2B:3C:4D:03", "IPC", "V5.1.9 build 231120", "80", "8000", "--"},
        {"4", "192.168.1.70", "00:1A:2B:3C:4D:10", "NVR", "V4.8.0 build 240105", "80", "8000", "80"},
        {"5", "192.168.1.71", "00:1A:2B:3C:4D:11", "NVR", "V4.8.0 build 240105", "8080", "8000", "80"},
        {"6", "192.168.1.90", "00:1A:2B:3C:4D:20", "IPC", "V5.2.1 build 240312", "80", "8000", "80"},
    };
    const qreal headerHeight = 13;
    const qreal rowHeight = 12;
    p.save();
    p.setClipRect(list);
    p.fillRect(QRectF(list.left(), list.top(), list.width(), headerHeight), QColor(236, 238, 242));
    qreal x = list.left();
    p.setFont(Font(7, true));
    for (const Column& column : columns) {
        const QRectF cell(x, list.top(), column.width * kScale, headerHeight);
        p.setPen(QColor(200, 204, 210));
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.setPen(kText);
        p.drawText(cell, Qt::AlignCenter, QString::fromLatin1(column.title));
        x += column.width * kScale;
    }
    p.setFont(Font(6));
    p.setBrush(Qt::NoBrush);
    for (int r = 0; r < 6; ++r) {
        const qreal y = list.top() + headerHeight + r * rowHeight;
        p.fillRect(QRectF(list.left(), y, list.width(), rowHeight), r % 2 == 0 ? kEvenRow : kOddRow);
        x = list.left();
        for (int c = 0; c < 8; ++c) {
            const QRectF cell(x, y, columns[c].width * kScale, rowHeight);
            p.setPen(Qt::white);
            p.drawRect(cell);
            p.setPen(kText);
            p.drawText(cell, Qt::AlignCenter, QString::fromLatin1(rows[r][c]));
            x += columns[c].width * kScale;
        }
    }
    p.restore();
    p.setPen(QColor(170, 176, 186));
    p.setBrush(Qt::NoBrush);
    p.drawRect(list);

    // Login password and the batch network change, then the results.
    const char* labels[] = {"Password", "Start IP", "Mask", "Gateway", "DNS 1", "DNS 2"};
    const char* values[] = {"\u2022\u2022\u2022\u2022\u2022",
                            "192.168.2.113",
                            "255.255.255.0",
                            "192.168.2.1",
                            "8.8.8.8",
                            "8.8.4.4"};
    for (int i = 0; i < 6; ++i) {
        Label(p, Map(R - 280, B - 560 + 35 * i, 70, 30), QString::fromLatin1(labels[i]));
        Field(p, Map(R - 200, B - 560 + 35 * i + 2, 180, 26), QString::fromUtf8(values[i]));
    }
    const QRectF modify = Map(R - 280, B - 350, 100, 30);
    const QRectF codec = Map(R - 120, B - 350, 100, 30);
    for (const QRectF& r : {modify, codec}) {
        p.setPen(QColor(160, 172, 190));
        p.setBrush(Qt::white);
        p.drawRect(r);
    }
    p.setPen(kText);
    p.setFont(Font(7));
    p.drawText(modify, Qt::AlignCenter, QStringLiteral("Modify IP"));
    p.drawText(codec, Qt::AlignCenter, QStringLiteral("Codec"));
    const char* results[] = {"Success", "Failure", "Total"};
    const char* counts[] = {"0", "0", "0"};
    for (int i = 0; i < 3; ++i) {
        Label(p, Map(R - 280, B - 265 + 35 * i, 70, 30), QString::fromLatin1(results[i]));
        Label(p, Map(R - 200, B - 265 + 35 * i, 180, 30), QString::fromLatin1(counts[i]));
    }
}

void Outline(QPainter& p, const QRectF& r, int number, const QPointF& badge)
{
    p.setPen(QPen(kCallout, 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kCallout);
    p.drawEllipse(badge, 8, 8);
    p.setPen(Qt::white);
    p.setFont(Font(10, true));
    p.drawText(QRectF(badge.x() - 8, badge.y() - 8, 16, 16), Qt::AlignCenter, QString::number(number));
}

void Legend(QPainter& p, qreal top)
{
    const char* items[] = {
        "Title band: logo and name; help, minimise, maximise, close.",
        "Menu: device list, batch operations, capacity, settings.",
        "Find a device, show all, change one device's network, export.",
        "Search the LAN again and count the devices found.",
        "Device list: click a column title to sort; right-click a row.",
        "Login password and network change of the checked devices.",
        "Results of the last network change.",
    };
    p.setFont(Font(11));
    for (int i = 0; i < 7; ++i) {
        const qreal y = top + i * 18;
        p.setPen(Qt::NoPen);
        p.setBrush(kCallout);
        p.drawEllipse(QPointF(28, y + 8), 7, 7);
        p.setPen(Qt::white);
        p.setFont(Font(9, true));
        p.drawText(QRectF(21, y + 1, 14, 14), Qt::AlignCenter, QString::number(i + 1));
        p.setPen(kText);
        p.setFont(Font(11));
        p.drawText(QRectF(42, y, 580, 16), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(items[i]));
    }
}

} // namespace

QImage HelpPicture::Draw()
{
    QImage image(640, 528, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setPen(kText);
    p.setFont(Font(15, true));
    p.drawText(QRectF(17, 8, 606, 26), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("The main window"));

    p.save();
    p.setClipRect(Map(0, 0, 1211, 700));
    TitleBand(p);
    Menu(p);
    DeviceList(p);
    p.restore();
    p.setPen(QColor(120, 120, 120));
    p.setBrush(Qt::NoBrush);
    p.drawRect(Map(0, 0, 1211, 700));

    // Call-outs: dashed outline of each area with its number.
    Outline(p, Map(4, 4, 1203, 52), 1, Map(370, 30, 0, 0).topLeft());
    Outline(p, Map(3, 170, 54, 526), 2, Map(30, 140, 0, 0).topLeft());
    Outline(p, Map(66, 74, 345, 40), 3, Map(432, 94, 0, 0).topLeft());
    Outline(p, Map(472, 74, 270, 40), 4, Map(770, 94, 0, 0).topLeft());
    Outline(p, Map(66, 132, 849, 562), 5, Map(490, 480, 0, 0).topLeft());
    Outline(p, Map(926, 134, 278, 250), 6, Map(1065, 115, 0, 0).topLeft());
    Outline(p, Map(926, 428, 278, 110), 7, Map(1065, 560, 0, 0).topLeft());

    Legend(p, kOrigin.y() + 700 * kScale + 8);
    p.end();
    return image;
}
