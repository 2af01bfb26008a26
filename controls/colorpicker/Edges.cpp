/*
 * Paints classic bevelled edges, plain frames, filled frames and dotted focus rectangles using
 * only QPainter::fillRect. drawEdge picks palette roles for each Edge style and draws one or two
 * nested one-pixel rings through the ring helper: first the outer ring, then the ring inset by one
 * pixel. frameRect and fillFramed reuse the same ring. drawFocusDots walks the rectangle's border
 * on its own.
 */
#include "Edges.h"

#include <QPainter>

namespace tintwell::detail {

namespace {

// One ring of pixels: top and left in one colour, bottom and right in the other (drawn last, so
// they own the two corners where the colours meet).
void ring(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // An empty or inverted rectangle paints nothing. This also skips the inner ring of a rect only
    // two pixels wide, whose inset width is zero.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    // QRect::bottom() and right() are the last row and column inside r (top + height - 1), so
    // these lines stay within r; for a 10x10 rect at 0,0 they land on row 9 and column 9.
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

QColor role(const QPalette& palette, QPalette::ColorRole colorRole)
{
    // Always the Active group, so an edge looks the same whether or not its window is active.
    return palette.color(QPalette::Active, colorRole);
}

} // namespace

void drawEdge(QPainter& painter, const QRect& rect, Edge edge, const QPalette& palette)
{
    // One pixel in from every side, so the second ring of a two-pixel style sits directly inside
    // the first.
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    switch (edge) {
    case Edge::Raised:
        ring(painter, rect, role(palette, QPalette::Midlight), role(palette, QPalette::Shadow));
        ring(painter, inner, role(palette, QPalette::Light), role(palette, QPalette::Dark));
        break;
    case Edge::Sunken:
        ring(painter, rect, role(palette, QPalette::Dark), role(palette, QPalette::Light));
        ring(painter, inner, role(palette, QPalette::Shadow), role(palette, QPalette::Midlight));
        break;
    case Edge::RaisedFlat:
        // Both halves in one colour give an unshaded ring, and the inner Button ring keeps the
        // border two pixels wide like Raised.
        ring(painter, rect, role(palette, QPalette::Dark), role(palette, QPalette::Dark));
        ring(painter, inner, role(palette, QPalette::Button), role(palette, QPalette::Button));
        break;
    case Edge::RaisedInner:
        ring(painter, rect, role(palette, QPalette::Light), role(palette, QPalette::Dark));
        break;
    case Edge::RaisedInnerFlat:
        ring(painter, rect, role(palette, QPalette::Button), role(palette, QPalette::Button));
        break;
    case Edge::SunkenOuter:
        ring(painter, rect, role(palette, QPalette::Dark), role(palette, QPalette::Light));
        break;
    case Edge::SunkenOuterFlat:
        ring(painter, rect, role(palette, QPalette::Dark), role(palette, QPalette::Dark));
        break;
    case Edge::MonoFlat:
        ring(painter, rect, role(palette, QPalette::Shadow), role(palette, QPalette::Shadow));
        break;
    }
}

void frameRect(QPainter& painter, const QRect& rect, const QColor& color)
{
    // Both halves share one colour, so the order in which ring paints them makes no difference.
    ring(painter, rect, color, color);
}

void fillFramed(QPainter& painter, const QRect& rect, const QColor& fill, const QColor& frame)
{
    // Fill first, so the frame drawn after it covers the outermost pixels of the fill.
    painter.fillRect(rect, fill);
    frameRect(painter, rect, frame);
}

void drawFocusDots(QPainter& painter, const QRect& rect, const QColor& background)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // A lightness below 0.5, such as 0.2 for a dark grey, gets white dots; any lighter background
    // gets black dots.
    const QColor dots = background.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    // Every other pixel along the ring, counted from the top-left corner, as a dotted focus frame is.
    int step = 0;
    auto dot = [&](int x, int y) {
        if (step++ % 2 == 0)
            painter.fillRect(QRect(x, y, 1, 1), dots);
    };
    // Each side stops one pixel short of the corner where the next side starts, so for a 4x3 rect
    // the four loops visit 3, 2, 3 and 2 pixels: each of the 10 border pixels once, with step
    // running on without a break.
    for (int x = rect.left(); x < rect.right(); ++x)
        dot(x, rect.top());
    for (int y = rect.top(); y < rect.bottom(); ++y)
        dot(rect.right(), y);
    for (int x = rect.right(); x > rect.left(); --x)
        dot(x, rect.bottom());
    for (int y = rect.bottom(); y > rect.top(); --y)
        dot(rect.left(), y);
}

} // namespace tintwell::detail
