/*
 * Draws the help picture: a white 640 x 528 image with a heading, a half-size sketch of the main
 * window, dashed numbered call-outs over its areas and a seven-line legend. Draw makes one Sketch
 * around the painter and the optional caption list, and the title band, menu and device list then
 * place everything in window pixels through Map. Each caption taken from a language key passes
 * through Sketch::Caption, so it is both drawn and collected. The sketch is clipped to the
 * window's mapped rectangle. The call-outs and legend are drawn afterwards at their own unscaled
 * sizes.
 */
#include "HelpPicture.h"

#include "DeviceListColumns.h"
#include "FalconMark.h"
#include "Language.h"
#include "MainWindowPictures.h"
#include "ProgramFont.h"
#include "SkinPictures.h"
#include "ToolButtonSkin.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// kBand fills the title band, kMenu the menu column and kCallout the call-outs and legend numbers;
// the two row colours alternate, with even rows first.
const QColor kBand(49, 49, 49);
const QColor kMenu(228, 234, 244);
const QColor kCallout(214, 96, 30);
const QColor kText(49, 49, 49);
const QColor kEvenRow(203, 205, 209);
const QColor kOddRow(180, 186, 192);

// The sketch is the 1211 x 700 window at half size; positions below are the window's own pixels.
constexpr qreal kScale = 0.5;
// Window pixel (0, 0) lands here, under the heading drawn from y 8 to 34; the window's far corner
// (1211, 700) lands at (622.5, 392).
constexpr QPointF kOrigin(17, 42);

// Draws the window's captions in the program's font, at the sketch's scale, and keeps each
// caption drawn from a language key.
class Sketch final
{
public:
    // captions may be null; Caption then only looks the text up.
    Sketch(QPainter& painter, QStringList* captions) : m_painter(painter), m_captions(captions) {}

    QPainter& Painter() { return m_painter; }

    // The text of a language key, as the program shows it.
    QString Caption(const char* key)
    {
        // Each call appends, so a key drawn twice, such as tx.Search in the device list and again
        // in the legend, appears twice in the list.
        const QString text = CLanguage::Text(key);
        if (m_captions != nullptr)
            m_captions->append(text);
        return text;
    }

    static QFont Font(qreal windowPixels, bool bold = false)
    {
        QFont font(QStringLiteral("Liberation Sans"));
        // The size is given in window pixels and halved, with 1 as the floor: the count's 30
        // window pixels become 15.
        font.setPixelSize(std::max(1, qRound(windowPixels * kScale)));
        font.setBold(bold);
        return font;
    }

    // Positions come already mapped; only the font size is scaled here, through Font.
    void Text(const QRectF& r, int flags, const QString& text, const QColor& colour = kText,
              qreal pixels = kProgramFontPixels, bool bold = false)
    {
        m_painter.setPen(colour);
        m_painter.setFont(Font(pixels, bold));
        m_painter.drawText(r, flags, text);
    }

private:
    QPainter& m_painter;
    QStringList* m_captions;
};

// Maps a window rectangle onto the picture, e.g. Map(60, 60, 1151, 640) gives (47, 72, 575.5,
// 320).
QRectF Map(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(kOrigin.x() + x * kScale, kOrigin.y() + y * kScale, w * kScale, h * kScale);
}

// A skin picture stretched to the button with its 10-pixel side borders kept, as the skin button
// draws it.
void SkinFace(QPainter& p, const QRectF& r, const QImage& face)
{
    // The face's left and right 10-pixel columns go into 5-pixel strips at the button's edges, and
    // its middle columns stretch over the rest, so the rounded ends keep their shape at any width.
    const qreal border = 10 * kScale;
    const int side = 10;
    p.drawImage(QRectF(r.left(), r.top(), border, r.height()), face, QRectF(0, 0, side, face.height()));
    p.drawImage(QRectF(r.left() + border, r.top(), r.width() - 2 * border, r.height()), face,
                QRectF(side, 0, face.width() - 2 * side, face.height()));
    p.drawImage(QRectF(r.right() - border, r.top(), border, r.height()), face,
                QRectF(face.width() - side, 0, side, face.height()));
}

// The rectangle is already mapped, so the 3-pixel text inset is in picture pixels; the text uses
// Sketch::Font directly and is never collected as a caption.
void Field(QPainter& p, const QRectF& r, const QString& text)
{
    p.setPen(QColor(170, 176, 186));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(kText);
    p.setFont(Sketch::Font(kProgramFontPixels));
    p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

void TitleBand(Sketch& s, const QString& programName)
{
    QPainter& p = s.Painter();
    // The 32-pixel badge is drawn into a 16 x 16 rectangle; Draw turns on smooth pixmap scaling
    // for such shrinking.
    p.fillRect(Map(0, 0, 1211, 60), kBand);
    p.drawImage(Map(10, 14, 32, 32), FalconMark::Badge(32));
    s.Text(Map(52, 20, 300, 20), Qt::AlignVCenter | Qt::AlignLeft, programName, Qt::white);
    // Help, minimise, maximise and close, right to left as the window places them.
    using Pictures = MainWindowPictures;
    // Close sits at window x 1187 and each button is 22 further left; help keeps a wider gap, at
    // 24.
    const qreal closeX = 1211 - 24;
    p.drawImage(Map(closeX, 6, 20, 20), SkinPictures::CloseButton(SkinPictures::Face::Normal));
    p.drawImage(Map(closeX - 22, 6, 20, 20),
                Pictures::TitleButton(Pictures::Glyph::Maximize, Pictures::Face::Normal));
    p.drawImage(Map(closeX - 44, 6, 20, 20),
                Pictures::TitleButton(Pictures::Glyph::Minimize, Pictures::Face::Normal));
    p.drawImage(Map(closeX - 68, 6, 20, 20),
                Pictures::TitleButton(Pictures::Glyph::Help, Pictures::Face::Normal));
}

void Menu(Sketch& s)
{
    QPainter& p = s.Painter();
    // The menu column is 60 window pixels wide and runs from under the band to the bottom.
    p.fillRect(Map(0, 60, 60, 640), kMenu);
    using Pictures = MainWindowPictures;
    // Setting's top of 640 puts its 60-high button flush with the window's bottom at 700.
    const struct
    {
        Pictures::MenuItem item;
        const char* key;
        int top;
    } buttons[] = {{Pictures::MenuItem::DevInfo, "menu.Dev_info", 180},
                   {Pictures::MenuItem::Operate, "menu.Batch_Operate", 240},
                   {Pictures::MenuItem::Capacity, "menu.Capacity_calucator", 300},
                   {Pictures::MenuItem::Setting, "menu.Setting", 640}};
    for (const auto& button : buttons) {
        // The device list is the page shown: its button shows its pressed face.
        const bool shown = button.item == Pictures::MenuItem::DevInfo;
        const QRectF r = Map(0, button.top, 60, 60);
        p.drawImage(
            r, Pictures::MenuButton(button.item, shown ? Pictures::Face::Pressed : Pictures::Face::Normal));
        s.Text(r, Qt::AlignCenter, s.Caption(button.key));
    }
}

void DeviceList(Sketch& s)
{
    QPainter& p = s.Painter();
    // Window edges of the page: right of the menu and below the band.
    const qreal L = 60, T = 60, R = 1211, B = 700;
    p.fillRect(Map(L, T, R - L, B - T), Qt::white);

    // Find, show-all, network and export buttons, the Search button and the count.
    Field(p, Map(L + 10, T + 20, 154, 28), QString());
    p.drawImage(Map(L + 174, T + 20, 28, 28), ToolButtonFace(ToolGlyph::Find, CxSkinButton::Face::Normal));
    p.drawImage(Map(L + 212, T + 20, 28, 28), ToolButtonFace(ToolGlyph::All, CxSkinButton::Face::Normal));
    // Thin separators between the find and all pair, the network button and the export button.
    p.fillRect(Map(L + 250, T + 20, 1, 28), QColor(180, 186, 192));
    p.drawImage(Map(L + 260, T + 20, 28, 28), ToolButtonFace(ToolGlyph::Network, CxSkinButton::Face::Normal));
    p.fillRect(Map(L + 298, T + 20, 1, 28), QColor(180, 186, 192));
    p.drawImage(Map(L + 309, T + 20, 28, 28), ToolButtonFace(ToolGlyph::Export, CxSkinButton::Face::Normal));
    // Search is drawn pressed, with its caption in white.
    const QRectF search = Map(L + 417, T + 20, 84, 28);
    SkinFace(p, search, SkinPictures::StandardButton(SkinPictures::Face::Pressed));
    s.Text(search, Qt::AlignCenter, s.Caption("tx.Search"), Qt::white);
    s.Text(Map(L + 511, T + 34, 155, 14), Qt::AlignVCenter | Qt::AlignLeft, s.Caption("tx.dev_num_descri"));
    // The count is a literal matching the six rows below, so it is not collected as a caption.
    s.Text(Map(L + 666, T + 18, 80, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("6"), kText, 30);

    // The list: the headings of its columns (the model column is off by default), then rows in
    // the alternating colours.
    const QRectF list = Map(L + 10, T + 76, R - L - 310, B - T - 86);
    // The list runs from window x 70 to 911 and y 136 to 690, leaving the 300 pixels on its right
    // for the fields.
    p.fillRect(list, QColor(246, 247, 249));
    const char* rows[][8] = {
        {"1", "192.168.1.64", "00:1A:2B:3C:4D:01", "IPC", "V5.2.1 build 240312", "80", "8000", "80"},
        {"2", "192.168.1.65", "00:1A:2B:3C:4D:02", "IPC", "V5.2.1 build 240312", "80", "8000", "80"},
        {"3", "192.168.1.66", "00:1A:2B:3C:4D:03", "IPC", "V5.1.9 build 231120", "80", "8000", "--"},
        {"4", "192.168.1.70", "00:1A:2B:3C:4D:10", "NVR", "V4.8.0 build 240105", "80", "8000", "80"},
        {"5", "192.168.1.71", "00:1A:2B:3C:4D:11", "NVR", "V4.8.0 build 240105", "8080", "8000", "80"},
        {"6", "192.168.1.90", "00:1A:2B:3C:4D:20", "IPC", "V5.2.1 build 240312", "80", "8000", "80"},
    };
    // Both heights are already picture pixels and never pass through Map: 17 * 0.5 * 1.6 gives a
    // 13.6-pixel header.
    const qreal headerHeight = 17 * kScale * 1.6;
    const qreal rowHeight = 12;
    p.save();
    // The clip cuts off any column or text that reaches past the list's right edge.
    p.setClipRect(list);
    p.fillRect(QRectF(list.left(), list.top(), list.width(), headerHeight), QColor(236, 238, 242));
    QList<qreal> widths;
    qreal x = list.left();
    // The loop stops once x reaches the right edge, so later columns get no heading and add no
    // width, and their captions are not collected.
    for (const DeviceListColumnSpec& column : DeviceListColumns()) {
        if (x >= list.right())
            break;
        // The skipped model column adds no width, so the columns after it move left to close the
        // gap.
        if (QString::fromLatin1(column.key) == QStringLiteral("ck.Model"))
            continue;
        const QRectF cell(x, list.top(), column.width * kScale, headerHeight);
        p.setPen(QColor(200, 204, 210));
        p.drawLine(cell.topRight(), cell.bottomRight());
        s.Text(cell, Qt::AlignCenter, s.Caption(column.key));
        // Widths holds only the drawn columns, so each row cell lines up with its heading; row
        // values are taken by position, so the c-th drawn column shows the c-th value.
        widths << column.width * kScale;
        x += column.width * kScale;
    }
    p.setBrush(Qt::NoBrush);
    for (int r = 0; r < 6; ++r) {
        const qreal y = list.top() + headerHeight + r * rowHeight;
        p.fillRect(QRectF(list.left(), y, list.width(), rowHeight), r % 2 == 0 ? kEvenRow : kOddRow);
        x = list.left();
        // When fewer than eight columns fit, the trailing values of each row are not drawn.
        for (int c = 0; c < 8 && c < widths.size(); ++c) {
            const QRectF cell(x, y, widths.at(c), rowHeight);
            p.setPen(Qt::white);
            p.drawRect(cell);
            // Row text is 10 window pixels, so 5 on the picture.
            s.Text(cell, Qt::AlignCenter, QString::fromLatin1(rows[r][c]), kText, 10);
            x += widths.at(c);
        }
    }
    // Restoring lifts the clip, so the border drawn next covers the list's whole edge.
    p.restore();
    p.setPen(QColor(170, 176, 186));
    p.setBrush(Qt::NoBrush);
    p.drawRect(list);

    // Login password and the batch network change, then the results, in the window's order.
    const struct
    {
        const char* key;
        const char* value;
    } fields[] = {{"tx.Password", "\u2022\u2022\u2022\u2022\u2022"},
                  {"tx.Beginip", "192.168.2.113"},
                  {"tx.Mask", "255.255.255.0"},
                  {"tx.Gateway", "192.168.2.1"},
                  {"tx.PriDns", "8.8.8.8"},
                  {"tx.SndDns", "8.8.4.4"}};
    // Rows sit 35 window pixels apart from y 140; labels start at x 931 and fields at 1011, ending
    // at 1191.
    for (int i = 0; i < 6; ++i) {
        s.Text(Map(R - 280, B - 560 + 35 * i, 70, 30), Qt::AlignVCenter | Qt::AlignLeft,
               s.Caption(fields[i].key));
        // The value is read as UTF-8 so that the password's bullet characters come through; the
        // other values are plain ASCII.
        Field(p, Map(R - 200, B - 560 + 35 * i, 180, 30), QString::fromUtf8(fields[i].value));
    }
    // The buttons sit at window y 350, just below the sixth field, which ends at 345.
    const QRectF modify = Map(R - 280, B - 350, 100, 30);
    const QRectF codec = Map(R - 120, B - 350, 100, 30);
    SkinFace(p, modify, SkinPictures::StandardButton(SkinPictures::Face::Normal));
    SkinFace(p, codec, SkinPictures::StandardButton(SkinPictures::Face::Normal));
    s.Text(modify, Qt::AlignCenter, s.Caption("tx.Modifyip"));
    s.Text(codec, Qt::AlignCenter, s.Caption("ck.ModifyCodec"));
    // The result rows sit at window y 435, 470 and 505, each showing 0.
    const char* results[] = {"tx.ModifySuccess", "tx.ModifyFail", "tx.ModifyTotal"};
    for (int i = 0; i < 3; ++i) {
        s.Text(Map(R - 280, B - 265 + 35 * i, 70, 30), Qt::AlignVCenter | Qt::AlignLeft,
               s.Caption(results[i]));
        s.Text(Map(R - 200, B - 265 + 35 * i, 180, 30), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("0"));
    }
}

// The call-outs and the legend keep their own size, outside the sketch's scale.
QFont LegendFont(int pixels, bool bold = false)
{
    // Unlike Sketch::Font, the pixel size is used as given.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The badge point is a single mapped window point; the number is centred in a 16-pixel square over
// a circle of radius 8.
void Outline(QPainter& p, const QRectF& r, int number, const QPointF& badge)
{
    p.setPen(QPen(kCallout, 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kCallout);
    p.drawEllipse(badge, 8, 8);
    p.setPen(Qt::white);
    p.setFont(LegendFont(11, true));
    p.drawText(QRectF(badge.x() - 8, badge.y() - 8, 16, 16), Qt::AlignCenter, QString::number(number));
}

// One line per call-out, naming the window's controls by their captions.
void Legend(Sketch& s, qreal top)
{
    // Item i describes call-out i + 1, and its placeholders are filled with the same captions the
    // sketch draws.
    const QString items[] = {
        QStringLiteral("Title band: the program's name; %1, minimise, maximise and close.")
            .arg(s.Caption("tx.Help")),
        QStringLiteral("%1, %2, %3: the pages; %4: language, columns, periodic search.")
            .arg(s.Caption("menu.Dev_info"), s.Caption("menu.Batch_Operate"),
                 s.Caption("menu.Capacity_calucator"), s.Caption("menu.Setting")),
        QStringLiteral("%1 a device, show %2, %3 of one device, %4 its configuration.")
            .arg(s.Caption("tx.Find"), s.Caption("tx.All"), s.Caption("tx.NetworkModify"),
                 s.Caption("tx.Export")),
        QStringLiteral("%1 the LAN again; %2: how many answered.")
            .arg(s.Caption("tx.Search"), s.Caption("tx.dev_num_descri")),
        QStringLiteral("The device list: click a column's title to sort; right-click a row for more."),
        QStringLiteral("%1 of the checked devices; %2 gives them new addresses; %3 sets their video.")
            .arg(s.Caption("tx.Password"), s.Caption("tx.Modifyip"), s.Caption("ck.ModifyCodec")),
        QStringLiteral("%1, %2, %3: the devices of the last %4.")
            .arg(s.Caption("tx.ModifySuccess"), s.Caption("tx.ModifyFail"), s.Caption("tx.ModifyTotal"),
                 s.Caption("tx.Modifyip")),
    };
    QPainter& p = s.Painter();
    // Lines are 18 pixels apart; from the top of 400 that Draw passes, the seventh line starts at
    // 508 and ends at 524, inside the 528-pixel picture.
    for (int i = 0; i < 7; ++i) {
        const qreal y = top + i * 18;
        p.setPen(Qt::NoPen);
        p.setBrush(kCallout);
        p.drawEllipse(QPointF(28, y + 8), 7, 7);
        p.setPen(Qt::white);
        p.setFont(LegendFont(10, true));
        p.drawText(QRectF(21, y + 1, 14, 14), Qt::AlignCenter, QString::number(i + 1));
        p.setPen(kText);
        p.setFont(LegendFont(12));
        p.drawText(QRectF(42, y, 580, 16), Qt::AlignVCenter | Qt::AlignLeft, items[i]);
    }
}

} // namespace

QImage HelpPicture::Draw(const QString& programName, QStringList* captions)
{
    // The image has no alpha; the white fill is the background for everything outside the sketch.
    QImage image(640, 528, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Sketch sketch(p, captions);

    p.setPen(kText);
    p.setFont(LegendFont(16, true));
    p.drawText(QRectF(17, 8, 606, 26), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("The main window"));

    // The sketch is clipped to the window's rectangle, and the clip is restored before the frame
    // and call-outs are drawn.
    p.save();
    p.setClipRect(Map(0, 0, 1211, 700));
    TitleBand(sketch, programName);
    Menu(sketch);
    DeviceList(sketch);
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

    // The legend starts 8 pixels below the sketch's bottom edge: 42 + 350 + 8 = 400.
    Legend(sketch, kOrigin.y() + 700 * kScale + 8);
    p.end();
    return image;
}
