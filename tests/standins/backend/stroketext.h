#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// Letters drawn as lines on a small grid, for the stand-in's pictures (the captcha, the
// demo's adverts and price images). The stand-in backend runs with a core application
// only: it has no font database, and a text drawn with a font needs one, so every letter
// here is made of plain strokes. A-Z, 0-9 and the space are drawn; lower case is drawn as
// upper case; any other character as a box.
namespace StrokeText {

// Draws the text on one line, centred in the box, letters as tall as the box allows; the
// pen width follows the letter size. Each letter is turned by up to `jitterDegrees`
// (changing from letter to letter in a fixed pattern), as a captcha wants.
void draw(QPainter &painter, const QRectF &box, const QString &text, const QColor &colour,
          qreal jitterDegrees = 0);

// A picture of the given size: a background colour, a few stripes of the accent colour
// and the text in white over a band of it (the demo's adverts, banners and price images).
QImage banner(int width, int height, const QColor &background, const QColor &accent,
              const QString &text);

// PNG bytes of an image (empty when it cannot be written).
QByteArray png(const QImage &image);

} // namespace StrokeText
