#pragma once

#include <QPalette>
#include <QRect>

class QPainter;

namespace tintwell::detail {

// The one- and two-pixel edges of the classic look, in the palette's colours. Lines are filled
// rectangles, so they stay whole pixels at any device pixel ratio.
enum class Edge
{
    Raised,          // two pixels, light outside and top-left
    Sunken,          // two pixels, dark outside and top-left
    RaisedFlat,      // the raised edge pressed flat: a shadow line, then face
    RaisedInner,     // one pixel, light top-left, dark bottom-right
    RaisedInnerFlat, // one pixel in the face colour: blends with the background
    SunkenOuter,     // one pixel, dark top-left, light bottom-right
    SunkenOuterFlat, // one pixel of shadow
    MonoFlat,        // one pixel in the window frame colour
};

void drawEdge(QPainter& painter, const QRect& rect, Edge edge, const QPalette& palette);

// A one-pixel frame on the inside of rect.
void frameRect(QPainter& painter, const QRect& rect, const QColor& color);

// The inside filled, then framed.
void fillFramed(QPainter& painter, const QRect& rect, const QColor& fill, const QColor& frame);

// A one-pixel dotted rectangle on the inside of rect, every other pixel set, in a colour that shows
// on the given background.
void drawFocusDots(QPainter& painter, const QRect& rect, const QColor& background);

} // namespace tintwell::detail
