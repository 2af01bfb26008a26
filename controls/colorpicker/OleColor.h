#pragma once

#include "tintwell_export.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace tintwell {

// A colour as the host stores it: 0x00BBGGRR, or 0x80000000 + n for system colour n, which is
// resolved to the desktop's current colour each time it is drawn.
using OleColor = quint32;

inline constexpr OleColor SystemColorFlag = 0x80000000u;
// The system colours a palette offers, from "Scroll Bars" (0) to "ToolTip" (24).
inline constexpr int SystemColorCount = 25;

constexpr OleColor systemColor(int index)
{
    return SystemColorFlag + OleColor(index);
}

constexpr bool isSystemColor(OleColor color)
{
    return (color & SystemColorFlag) != 0;
}

constexpr OleColor rgbColor(int red, int green, int blue)
{
    return OleColor(red & 0xFF) | (OleColor(green & 0xFF) << 8) | (OleColor(blue & 0xFF) << 16);
}

// "Button Face" for systemColor(15); an empty string outside 0..24.
TINTWELL_EXPORT QString systemColorName(int index);

// The colour to paint: plain colours as they are, system colours through the palette's roles
// (button face is QPalette::Button, grey text the disabled text colour, and so on). Codes without a
// colour of their own paint black.
TINTWELL_EXPORT QColor resolveColor(OleColor color, const QPalette& palette);

// The plain colour of a QColor.
TINTWELL_EXPORT OleColor fromQColor(const QColor& color);

// What a person is told about a colour: the system colour's name, or "#RRGGBB".
TINTWELL_EXPORT QString describeColor(OleColor color);

} // namespace tintwell
