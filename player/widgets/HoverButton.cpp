/*
 * SetStrip converts the image into a masked pixmap and sizes the button to one third of its width.
 * paintEvent copies the frame for the current state and draws the text over it. Pressed takes
 * precedence over hovered, and hovered over normal.
 */
#include "player/widgets/HoverButton.h"

#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace lodgeview {

namespace {

const QColor kTransparent(255, 0, 255);

} // namespace

CHoverButton::CHoverButton(QWidget* parent) : QAbstractButton(parent)
{
    // Repaint on entering and leaving: the hover frame follows the pointer.
    setAttribute(Qt::WA_Hover);
}

void CHoverButton::SetStrip(const QImage& strip)
{
    if (strip.isNull())
        return;
    // Converting to RGB32 drops any alpha channel, so the magenta colour key alone decides
    // transparency.
    strip_ = QPixmap::fromImage(strip.convertToFormat(QImage::Format_RGB32));
    const QBitmap opaque = strip_.createMaskFromColor(kTransparent, Qt::MaskInColor);
    strip_.setMask(opaque);
    frameWidth_ = strip_.width() / 3;
    // The strip's mask is wider than the button, so the button's shape is the first frame's part
    // of it.
    setMask(opaque);
    resize(frameWidth_, strip_.height());
    update();
}

void CHoverButton::SetTextStyle(const QColor& colour, Qt::Alignment alignment, bool shadow)
{
    textColour_ = colour;
    alignment_ = alignment;
    shadow_ = shadow;
    update();
}

void CHoverButton::paintEvent(QPaintEvent*)
{
    if (strip_.isNull())
        return;
    // For a 90-pixel strip the frames are 30 wide, and the pressed frame is copied from x = 60.
    const int frame = isDown() ? 2 : underMouse() ? 1 : 0;
    const int height = strip_.height();
    QPainter painter(this);
    painter.drawPixmap(0, 0, strip_, frame * frameWidth_, 0, frameWidth_, height);
    if (text().isEmpty())
        return;
    const int flags = int(alignment_) | Qt::TextSingleLine;
    if (shadow_) {
        painter.setPen(Qt::black);
        // The shadow's rectangle is offset two pixels right and down from the text's and shrunk to
        // match, so both keep the same alignment.
        painter.drawText(QRect(2, 3, frameWidth_ - 2, height - 3), flags, text());
    }
    painter.setPen(textColour_);
    painter.drawText(QRect(0, 1, frameWidth_, height - 1), flags, text());
}

} // namespace lodgeview
