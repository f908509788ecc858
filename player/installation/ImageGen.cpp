// Draws the installation's pictures into <folder>/Images: menu strips, media, caption and
// mini-window buttons, the cartoon button, the title pictures, the search buttons and the
// server finder's searching animation; and the payment dialog's pictures into <folder>/Image_data/ppv. The
// project draws them itself so that no outside artwork is needed; run at build time into
// build/bin. With --setuppanel or --ovlsync it draws only the settings editor's or the sync
// window's pictures into a folder of their own, from which the program's resources take them;
// with --icon the player's icon for the desktop's menu.
#include "player/widgets/PanelColour.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using lodgeview::kPanelColour;

const QColor kMenuKey(70, 70, 70); // transparent colour of the menu strips
const QColor kAccent(243, 156, 18);
const QColor kLight(230, 230, 230);

QString g_folder;

void Save(const QImage& image, const QString& name, const QString& folder = g_folder, int quality = -1)
{
    const QString path = folder + "/" + name;
    if (!image.save(path, nullptr, quality)) {
        std::fprintf(stderr, "imagegen: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QImage Canvas(int w, int h, const QColor& fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QFont Font(int pixels, bool bold = true)
{
    QFont font("NanumGothic");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void Text(QPainter& p, const QRect& r, const QString& text, const QColor& color, int pixels)
{
    p.setFont(Font(pixels));
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// Menu strip: three 43 x 47 frames (normal, pointer over / pressed, selected) on the key colour.
void MenuStrip(int n, const QString& label)
{
    QImage image = Canvas(129, 47, kMenuKey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor faces[3] = {QColor(80, 79, 84), QColor(110, 108, 116), kAccent};
    const QColor inks[3] = {kLight, Qt::white, Qt::black};
    for (int f = 0; f < 3; ++f) {
        const QRect cell(f * 43 + 2, 2, 39, 43);
        p.fillRect(cell, faces[f]);
        Text(p, cell, label, inks[f], 11);
    }
    p.end();
    Save(image, QString("menu_%1.bmp").arg(n + 1, 2, 10, QChar('0')));
}

using Glyph = std::function<void(QPainter&, const QRectF&)>;

// A round media button in two looks: 1 normal, 2 pointer over / pressed.
void MediaButton(const QString& pattern, int size, const Glyph& glyph)
{
    for (int look = 1; look <= 2; ++look) {
        QImage image = Canvas(size, size, kPanelColour);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(look == 1 ? QColor(85, 84, 90) : kAccent);
        p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
        p.setBrush(look == 1 ? kLight : Qt::black);
        p.setPen(QPen(look == 1 ? kLight : Qt::black, size / 12.0));
        glyph(p, QRectF(size * 0.3, size * 0.3, size * 0.4, size * 0.4));
        p.end();
        Save(image, QString(pattern).arg(look));
    }
}

void Triangle(QPainter& p, const QRectF& r, bool right)
{
    QPainterPath path;
    if (right) {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.left(), r.bottom());
    } else {
        path.moveTo(r.right(), r.top());
        path.lineTo(r.left(), r.center().y());
        path.lineTo(r.right(), r.bottom());
    }
    path.closeSubpath();
    p.drawPath(path);
}

void MediaButtons()
{
    MediaButton("media_01_%1.bmp", 48, [](QPainter& p, const QRectF& r) { Triangle(p, r.adjusted(3, 0, 3, 0), true); });
    MediaButton("media_02_%1.bmp", 48, [](QPainter& p, const QRectF& r) {
        p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.35, r.height()));
        p.drawRect(QRectF(r.right() - r.width() * 0.35, r.top(), r.width() * 0.35, r.height()));
    });
    MediaButton("media_03_%1.bmp", 30, [](QPainter& p, const QRectF& r) { p.drawRect(r); });
    MediaButton("media_04_%1.bmp", 30, [](QPainter& p, const QRectF& r) {
        Triangle(p, QRectF(r.left(), r.top(), r.width() / 2, r.height()), false);
        Triangle(p, QRectF(r.center().x(), r.top(), r.width() / 2, r.height()), false);
    });
    MediaButton("media_05_%1.bmp", 30, [](QPainter& p, const QRectF& r) {
        Triangle(p, QRectF(r.left(), r.top(), r.width() / 2, r.height()), true);
        Triangle(p, QRectF(r.center().x(), r.top(), r.width() / 2, r.height()), true);
    });
    MediaButton("media_06_%1.bmp", 29, [](QPainter& p, const QRectF& r) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-2, 1, 2, -1));
    });
    const auto speaker = [](QPainter& p, const QRectF& r) {
        QPainterPath path;
        path.moveTo(r.left(), r.top() + r.height() * 0.3);
        path.lineTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.3);
        path.lineTo(r.left() + r.width() * 0.6, r.top());
        path.lineTo(r.left() + r.width() * 0.6, r.bottom());
        path.lineTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.7);
        path.lineTo(r.left(), r.top() + r.height() * 0.7);
        path.closeSubpath();
        p.drawPath(path);
    };
    MediaButton("media_08_%1.bmp", 29, [speaker](QPainter& p, const QRectF& r) {
        speaker(p, r);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(r.left() + r.width() * 0.45, r.top() + 2, r.width() * 0.5, r.height() - 4), -60 * 16, 120 * 16);
    });
    MediaButton("media_09_%1.bmp", 29, [speaker](QPainter& p, const QRectF& r) {
        speaker(p, r);
        p.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.right() + 2, r.bottom() - 3));
        p.drawLine(QPointF(r.right() + 2, r.top() + 3), QPointF(r.right() - 3, r.bottom() - 3));
    });
    MediaButton("media_10_%1.bmp", 30, [](QPainter& p, const QRectF& r) {
        p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.15, r.height()));
        Triangle(p, QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.8, r.height()), false);
    });
    MediaButton("media_11_%1.bmp", 30, [](QPainter& p, const QRectF& r) {
        Triangle(p, QRectF(r.left(), r.top(), r.width() * 0.8, r.height()), true);
        p.drawRect(QRectF(r.right() - r.width() * 0.15, r.top(), r.width() * 0.15, r.height()));
    });
}

// The main window's caption buttons, round like the media buttons, on the caption's colour.
void CaptionButtons()
{
    constexpr int kSize = 20;
    MediaButton("caption_min_%1.bmp", kSize, [](QPainter& p, const QRectF& r) { p.drawLine(r.bottomLeft(), r.bottomRight()); });
    MediaButton("caption_max_%1.bmp", kSize, [](QPainter& p, const QRectF& r) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    });
    MediaButton("caption_restore_%1.bmp", kSize, [](QPainter& p, const QRectF& r) {
        p.setBrush(Qt::NoBrush);
        const qreal d = r.width() * 0.3;
        p.drawRect(r.adjusted(d, 0, 0, -d));
        p.drawRect(r.adjusted(0, d, -d, 0));
    });
    MediaButton("caption_rollup_%1.bmp", kSize, [](QPainter& p, const QRectF& r) {
        p.drawPolygon(QPolygonF({r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()}));
    });
    MediaButton("caption_tray_%1.bmp", kSize, [](QPainter& p, const QRectF& r) {
        p.drawLine(r.bottomLeft(), r.bottomRight());
        const qreal mid = r.center().x(), arrow = r.height() * 0.7;
        p.drawPolygon(
            QPolygonF({QPointF(r.left() + 1, r.top()), QPointF(r.right() - 1, r.top()), QPointF(mid, r.top() + arrow)}));
    });
    MediaButton("caption_close_%1.bmp", kSize, [](QPainter& p, const QRectF& r) {
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    });
}

// A flat labelled button in two or three looks (normal, pointer over, pressed), on the colour of
// the panel it sits on.
void LabelButton(const QString& name, int w, int h, const QString& label, const QColor& face, const QColor& ink,
                 const QColor& ground = kPanelColour)
{
    QImage image = Canvas(w, h, ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 6, 6);
    Text(p, QRect(0, 0, w, h), label, ink, h > 40 ? 16 : 12);
    p.end();
    Save(image, name);
}

void Buttons()
{
    const QColor normal(85, 84, 90), over(120, 118, 126);
    LabelButton("btn_c01.bmp", 185, 42, "만화 보러 가기", normal, kLight);
    LabelButton("btn_c02.bmp", 185, 42, "만화 보러 가기", over, Qt::white);
    LabelButton("btn_c03.bmp", 185, 42, "만화 보러 가기", kAccent, Qt::black);
    const QColor searchPane(69, 69, 69);
    LabelButton("search_play_def.jpg", 100, 32, "재생", normal, kLight, searchPane);
    LabelButton("search_play_on.jpg", 100, 32, "재생", kAccent, Qt::black, searchPane);
    LabelButton("search_refresh_def.jpg", 100, 32, "검색", normal, kLight, searchPane);
    LabelButton("search_refresh_on.jpg", 100, 32, "검색", kAccent, Qt::black, searchPane);
    for (int look = 1; look <= 2; ++look) {
        const QColor face = look == 1 ? normal : kAccent, ink = look == 1 ? kLight : QColor(Qt::black);
        LabelButton(QString("mini_01_%1.bmp").arg(look), 115, 53, "영화", face, ink);
        LabelButton(QString("mini_01_only_%1.bmp").arg(look), 230, 53, "영화 보기", face, ink);
        LabelButton(QString("mini_02_%1.bmp").arg(look), 115, 53, "만화", face, ink);
        LabelButton(QString("mini_03_%1.bmp").arg(look), 77, 53, "운세", face, ink);
    }
}

// Title picture: the name of the service on a dark gradient.
void TitlePicture(const QString& name, int w, int h, const QString& title, const QString& subtitle)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, QColor(20, 20, 24));
    gradient.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(image.rect(), gradient);
    p.setPen(QPen(kAccent, 4));
    p.drawLine(w / 2 - 120, h / 2 + 30, w / 2 + 120, h / 2 + 30);
    Text(p, QRect(0, h / 2 - 60, w, 80), title, Qt::white, 52);
    Text(p, QRect(0, h / 2 + 40, w, 40), subtitle, QColor(190, 190, 190), 20);
    p.end();
    Save(image, name);
}

// The payment dialog: its background, as large as the purchase page makes the window, with the
// 50-pixel title band above the page; and the close button's strip (normal, pointer over,
// pressed) on magenta, which the dialog takes as transparent. JPEG does not keep magenta exact
// (it decodes as 255, 0, 254 at best) and the dialog removes exact magenta only, so the faces
// fill their frames and leave magenta to the small rounded corners.
void PaymentPictures(const QString& folder)
{
    QImage background = Canvas(360, 320, QColor(31, 30, 34));
    QPainter p(&background);
    p.fillRect(QRect(0, 0, 360, 50), QColor(38, 70, 109));
    p.fillRect(QRect(0, 48, 360, 2), kAccent);
    p.setFont(Font(17));
    p.setPen(Qt::white);
    p.drawText(QRect(16, 0, 280, 50), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("유료 영화 결제"));
    p.end();
    Save(background, "popup_ppv_bg.bmp", folder);

    QImage strip = Canvas(69, 23, QColor(255, 0, 255));
    p.begin(&strip);
    const QColor faces[3] = {QColor(58, 92, 133), QColor(84, 120, 163), kAccent};
    for (int f = 0; f < 3; ++f) {
        const QRect face(f * 23, 0, 23, 23);
        p.setPen(Qt::NoPen);
        p.setBrush(faces[f]);
        p.drawRoundedRect(face, 4, 4);
        p.setPen(QPen(f == 2 ? QColor(Qt::black) : kLight, 2));
        p.drawLine(face.topLeft() + QPoint(6, 6), face.bottomRight() - QPoint(6, 6));
        p.drawLine(face.topRight() + QPoint(-6, 6), face.bottomLeft() + QPoint(6, -6));
    }
    p.end();
    Save(strip, "pop_close.jpg", folder, 100);
}

// A program's icon: a rounded square of `colour`, with `face` drawn on it in a 32 x 32 frame,
// scaled to `size`.
void SaveIcon(const QString& folder, const QColor& colour, const std::function<void(QPainter&)>& face,
              const QString& name = "icon.png", int size = 32)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    face(p);
    p.end();
    Save(icon, name, folder);
}

// The server finder's searching animation: a radar sweep over rings with blips, as a strip of
// 12 frames of 245 x 199 side by side (the finder plays one every 100 ms).
void SearchAnimation()
{
    const int w = 245, h = 199, frames = 12;
    const double radius = 80;
    const QColor screen(28, 48, 36), line(90, 160, 110), glow(120, 230, 140);
    QImage strip(w * frames, h, QImage::Format_RGB32);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF blips[3] = {{-38, -30}, {44, 18}, {-14, 52}};
    for (int f = 0; f < frames; ++f) {
        const QRectF frame(f * w, 0, w, h);
        p.fillRect(frame, kPanelColour);
        const QPointF centre = frame.center();
        const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        p.setPen(Qt::NoPen);
        p.setBrush(screen);
        p.drawEllipse(disc);
        // The sweep: a wedge fading in steps behind the leading edge, clockwise from the top; each
        // step a pie from the edge, the nearer and brighter over the farther. The steps are opaque
        // colours mixed beforehand: Qt blends large translucent areas on a thread pool, which the
        // thread-sanitizer build would take for a race in this step.
        const double lead = 90 - f * 360.0 / frames;
        for (int step = 17; step >= 0; --step) {
            const double a = (200 - step * 11) / 255.0;
            const auto mix = [a](int from, int to) { return int(from + (to - from) * a); };
            p.setBrush(QColor(mix(screen.red(), glow.red()), mix(screen.green(), glow.green()), mix(screen.blue(), glow.blue())));
            p.drawPie(disc, int(lead * 16), (step + 1) * 5 * 16);
        }
        p.setPen(QPen(line, 1.5));
        p.setBrush(Qt::NoBrush);
        for (double r : {radius, radius * 2 / 3, radius / 3})
            p.drawEllipse(centre, r, r);
        p.drawLine(centre - QPointF(radius, 0), centre + QPointF(radius, 0));
        p.drawLine(centre - QPointF(0, radius), centre + QPointF(0, radius));
        // A blip lights up once the sweep has passed it and fades over the turn.
        p.setPen(Qt::NoPen);
        for (const QPointF& b : blips) {
            const double angle = std::fmod(std::atan2(-b.y(), b.x()) * 180 / M_PI + 360, 360);
            const double behind = std::fmod(angle - lead + 720, 360);
            p.setBrush(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), int(255 * (1 - behind / 360))));
            p.drawEllipse(centre + b, 5, 5);
        }
    }
    p.end();
    Save(strip, "search_anim.png");
}

// A strip of three frames (normal, pointer over, pressed) side by side, each drawn by `face`.
QImage Strip(int frameWidth, int height, const std::function<void(QPainter&, const QRect&, int frame)>& face)
{
    QImage strip = Canvas(frameWidth * 3, height, kPanelColour);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < 3; ++f)
        face(painter, QRect(f * frameWidth, 0, frameWidth, height), f);
    return strip;
}

// The settings editor: its background (239 x 290: the title band and a frame per INI section
// around the rows, which the dialog places at y 47, 92, 138, 161, 201 and 249, 21 pixels high,
// from x 11 to 226), the strips of its label, value, save and close buttons, and its icon.
void SetupPanelPictures(const QString& folder)
{
    const QColor body(38, 42, 50), band(26, 44, 72), line(112, 124, 142);
    QImage background = Canvas(239, 290, body);
    QPainter p(&background);
    p.fillRect(QRect(0, 0, 239, 30), band);
    p.fillRect(QRect(0, 29, 239, 2), kAccent);
    p.setFont(Font(13));
    p.setPen(Qt::white);
    p.drawText(QRect(10, 0, 140, 29), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("설정 화면"));
    const struct {
        const char* name;
        int top, bottom;
    } sections[] = {{"HTTP", 38, 72}, {"PLAYER", 83, 117}, {"SERVER", 129, 186}, {"SEARCH", 192, 226}, {"VIDEO", 240, 274}};
    p.setFont(Font(9));
    for (const auto& section : sections) {
        p.setPen(line);
        p.drawRect(QRect(5, section.top, 228, section.bottom - section.top));
        const QRect title(12, section.top - 5, QFontMetrics(p.font()).horizontalAdvance(section.name) + 6, 11);
        p.fillRect(title, body);
        p.setPen(QColor(196, 204, 216));
        p.drawText(title, Qt::AlignCenter, section.name);
    }
    p.setPen(line);
    p.drawRect(QRect(0, 0, 238, 289));
    p.end();
    Save(background, "background.png", folder);

    const QColor faces[3] = {QColor(58, 92, 133), QColor(84, 120, 163), kAccent};
    Save(Strip(68, 21, [&](QPainter& q, const QRect& r, int f) { q.fillRect(r.adjusted(1, 1, -1, -1), faces[f]); }), "label.png",
         folder);
    const QColor fields[3] = {QColor(250, 250, 250), QColor(255, 248, 222), QColor(226, 229, 236)};
    Save(Strip(147, 21,
               [&](QPainter& q, const QRect& r, int f) {
                   q.fillRect(r.adjusted(1, 1, -1, -1), f == 1 ? kAccent : line);
                   q.fillRect(r.adjusted(2, 2, -2, -2), fields[f]);
               }),
         "value.png", folder);
    // A diskette.
    Save(Strip(20, 20,
               [&](QPainter& q, const QRect& r, int f) {
                   q.setPen(Qt::NoPen);
                   q.setBrush(faces[f]);
                   q.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 3, 3);
                   const QColor ink = f == 2 ? QColor(Qt::black) : kLight;
                   const int x = r.left();
                   q.setBrush(ink);
                   q.drawPolygon(
                       QPolygon({QPoint(x + 4, 4), QPoint(x + 14, 4), QPoint(x + 16, 6), QPoint(x + 16, 16), QPoint(x + 4, 16)}));
                   q.fillRect(QRect(x + 7, 4, 6, 4), faces[f]); // the shutter
                   q.fillRect(QRect(x + 11, 5, 1, 2), ink);
                   q.fillRect(QRect(x + 6, 10, 8, 5), faces[f]); // the label
                   q.fillRect(QRect(x + 7, 12, 6, 1), ink);
               }),
         "save.png", folder);
    Save(Strip(41, 15,
               [&](QPainter& q, const QRect& r, int f) {
                   q.setPen(Qt::NoPen);
                   q.setBrush(faces[f]);
                   q.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
                   q.setFont(Font(10));
                   q.setPen(f == 2 ? QColor(Qt::black) : kLight);
                   q.drawText(r, Qt::AlignCenter, QString::fromUtf8("닫기"));
               }),
         "close.png", folder);

    // Three sliders.
    SaveIcon(folder, band, [](QPainter& icon) {
        const int sliders[3][2] = {{9, 20}, {16, 11}, {23, 17}}; // height, knob
        for (const auto& slider : sliders) {
            icon.fillRect(QRect(7, slider[0] - 1, 18, 2), kLight);
            icon.setBrush(kAccent);
            icon.drawEllipse(QPointF(slider[1], slider[0]), 3, 3);
        }
    });
}

// The sync window's background (464 x 195, 24 bits per pixel): the title above, a panel
// behind the counts and bars, whose places the window takes from its dialog units; and its icon.
void OvlSyncPictures(const QString& folder)
{
    QImage background = Canvas(464, 195, Qt::black); // saved as BMP with 24 bits per pixel
    QPainter p(&background);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 195);
    gradient.setColorAt(0, QColor(26, 44, 72));
    gradient.setColorAt(1, QColor(10, 16, 28));
    p.fillRect(background.rect(), gradient);
    // Opaque: with a translucent brush here, imagegen of the thread-sanitizer build reports a
    // race in Qt's pooled drawing threads when it ends, and that build fails.
    QLinearGradient panel(0, 70, 0, 186);
    panel.setColorAt(0, QColor(42, 60, 88));
    panel.setColorAt(1, QColor(30, 38, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(8, 70, 448, 116), 8, 8);
    p.fillRect(QRect(20, 52, 64, 3), kAccent);
    p.setPen(Qt::white);
    p.setFont(Font(24));
    p.drawText(QRect(20, 12, 200, 36), Qt::AlignLeft | Qt::AlignVCenter, "Lodgeview");
    p.setPen(QColor(190, 200, 214));
    p.setFont(Font(13, false));
    p.drawText(QRect(200, 12, 248, 36), Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8("광고와 로고를 받고 있습니다"));
    p.end();
    Save(background, "background.bmp", folder);
    // An arrow down.
    SaveIcon(folder, QColor(26, 44, 72), [](QPainter& icon) {
        icon.setBrush(kAccent);
        icon.drawPolygon(QPolygonF({QPointF(16, 25), QPointF(8, 14), QPointF(13, 14), QPointF(13, 6), QPointF(19, 6),
                                    QPointF(19, 14), QPointF(24, 14)}));
    });
}

// The player's 64 x 64 icon for the desktop's menu: a play sign.
void DesktopIcon(const QString& folder)
{
    SaveIcon(
        folder, kPanelColour,
        [](QPainter& icon) {
            icon.setBrush(kAccent);
            icon.drawPolygon(QPolygonF({QPointF(11, 7), QPointF(25, 16), QPointF(11, 25)}));
        },
        "lodgeview.png", 64);
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc == 3 ? QString(argv[1]) : QString();
    const bool ownFolder = mode == "--setuppanel" || mode == "--ovlsync" || mode == "--icon";
    if (argc != 2 && !ownFolder) {
        std::fprintf(stderr, "usage: imagegen <installation folder> | imagegen --setuppanel|--ovlsync|--icon <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (ownFolder) {
        QDir().mkpath(argv[2]);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        mode == "--setuppanel" ? SetupPanelPictures(folder) : mode == "--ovlsync" ? OvlSyncPictures(folder) : DesktopIcon(folder);
        return 0;
    }
    g_folder = QString::fromLocal8Bit(argv[1]) + "/Images";
    QDir().mkpath(g_folder);

    const char* menus[9] = {"영화", "만화", "운세", "인터넷", "게임", "맛집", "관광", "도움말", "저장"};
    for (int n = 0; n < 9; ++n)
        MenuStrip(n, QString::fromUtf8(menus[n]));
    MediaButtons();
    CaptionButtons();
    Buttons();
    SearchAnimation();
    TitlePicture("lodgeview_logo.jpg", 612, 339, "Lodgeview", "객실에서 즐기는 최신 영화");
    TitlePicture("CARTOON.bmp", 950, 524, "Lodgeview 만화", "만화 보기 버튼을 누르세요");
    const QString paymentFolder = QString::fromLocal8Bit(argv[1]) + "/Image_data/ppv";
    QDir().mkpath(paymentFolder);
    PaymentPictures(paymentFolder);
    return 0;
}
