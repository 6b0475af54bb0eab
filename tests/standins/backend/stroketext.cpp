#include "stroketext.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPointF>
#include <QVector>

namespace {

// Each letter is a list of strokes on a grid 4 wide and 6 high (y downwards); a stroke is
// a run of points, each point two digits "xy".
const QHash<QChar, QByteArray> &glyphs()
{
    // Built once on first use; the static local makes later calls reuse the same table.
    static const QHash<QChar, QByteArray> table = [] {
        const QList<QPair<char, const char *>> rows{
            {'0', "0040460600 0640"},
            {'1', "112026 0646"},
            {'2', "004043030646"},
            {'3', "00404606 1343"},
            {'4', "000343 3036"},
            {'5', "400003434606"},
            {'6', "400006464303"},
            {'7', "004016"},
            {'8', "0040460600 0343"},
            {'9', "430300404606"},
            {'A', "062046 1333"},
            {'B', "00063645443303 0030414233"},
            {'C', "40000646"},
            {'D', "00063645413000"},
            {'E', "40000646 0333"},
            {'F', "400006 0333"},
            {'G', "400006464323"},
            {'H', "0006 4046 0343"},
            {'I', "0040 2026 0646"},
            {'J', "04063630 1040"},
            {'K', "0006 4003 0346"},
            {'L', "000646"},
            {'M', "0600224046"},
            {'N', "06004640"},
            {'O', "0040460600"},
            {'P', "0600404303"},
            {'Q', "004045360600 2446"},
            {'R', "0600404303 1346"},
            {'S', "400003434606"},
            {'T', "0040 2026"},
            {'U', "00064640"},
            {'V', "002640"},
            {'W', "0016233640"},
            {'X', "0046 4006"},
            {'Y', "0023 4023 2326"},
            {'Z', "00400646"},
            {' ', ""},
        };
        QHash<QChar, QByteArray> t;
        for (const auto &row : rows)
            t.insert(QLatin1Char(row.first), QByteArray(row.second));
        return t;
    }();
    return table;
}

constexpr qreal kGlyphWidth = 4;
constexpr qreal kGlyphHeight = 6;
constexpr qreal kAdvance = 6; // the letter and the gap after it

QList<QVector<QPointF>> strokesOf(QChar c)
{
    // Lookup is by upper case, so lower-case letters share the capitals; characters not in the
    // table get a fixed fallback spec.
    const auto found = glyphs().constFind(c.toUpper());
    const QByteArray spec = found == glyphs().constEnd() ? QByteArray("0040460600") : *found;
    QList<QVector<QPointF>> strokes;
    for (const QByteArray &stroke : spec.split(' ')) {
        QVector<QPointF> points;
        // Points are read as digit pairs; a trailing odd digit is ignored.
        for (int i = 0; i + 1 < stroke.size(); i += 2)
            points.append(QPointF(stroke.at(i) - '0', stroke.at(i + 1) - '0'));
        // Strokes of fewer than two points are dropped, so the empty space spec draws nothing but
        // still advances.
        if (points.size() > 1)
            strokes.append(points);
    }
    return strokes;
}

} // namespace

namespace StrokeText {

void draw(QPainter &painter, const QRectF &box, const QString &text, const QColor &colour,
          qreal jitterDegrees)
{
    if (text.isEmpty() || box.isEmpty())
        return;
    // Letters advance 6 units but the last one has no gap after it: three letters span 3 * 6 - 2 =
    // 16 units.
    const qreal widthUnits = text.size() * kAdvance - (kAdvance - kGlyphWidth);
    // The scale keeps two units of margin across and one unit down: a 200 x 80 box with "ABC"
    // gives min(200 / 20, 80 / 8) = 10 per unit.
    const qreal unit = qMin(box.width() / (widthUnits + 4), box.height() / (kGlyphHeight + 2));
    const qreal left = box.center().x() - widthUnits * unit / 2;
    const qreal top = box.center().y() - kGlyphHeight * unit / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke width follows the scale, at least one pixel.
    QPen pen(colour, qMax(1.0, unit * 0.55), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    static const qreal pattern[] = {-1, 0.6, -0.3, 1, -0.7, 0.2};
    for (int i = 0; i < text.size(); ++i) {
        const QPointF origin(left + i * kAdvance * unit, top);
        const QPointF centre = origin + QPointF(kGlyphWidth, kGlyphHeight) * unit / 2;
        painter.save();
        painter.translate(centre);
        // The angle pattern repeats every six letters, so the same text always gets the same tilt;
        // each letter turns about its own centre.
        painter.rotate(jitterDegrees * pattern[i % 6]);
        painter.translate(-centre);
        for (const QVector<QPointF> &stroke : strokesOf(text.at(i))) {
            QVector<QPointF> points;
            for (const QPointF &p : stroke)
                points.append(origin + p * unit);
            painter.drawPolyline(points.constData(), points.size());
        }
        painter.restore();
    }
    painter.restore();
}

QImage banner(int width, int height, const QColor &background, const QColor &accent,
              const QString &text)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(accent.lighter(130), qMax(2, height / 12)));
    // Starting at -height lets the first diagonals cover the left edge; the spacing is at least 12
    // pixels.
    for (int x = -height; x < width; x += qMax(12, height / 2))
        p.drawLine(x, height, x + height, 0);
    // The band spans 88 % of the width and 56 % of the height, centred on the image.
    const QRectF band(width * 0.06, height * 0.22, width * 0.88, height * 0.56);
    p.fillRect(band, accent);
    draw(p, band, text, Qt::white);
    return image;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Returns an empty array if encoding fails, so a caller can test for that with isEmpty().
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace StrokeText
