#pragma once

#include "Document.h"

#include <QString>

namespace folionix {

// The surface's current text attributes: what the next run is recorded with.
struct TextFormat
{
    FontKey font{QStringLiteral("Arial"), 10};
    WinColor color = 0;
    // The last applied style's name, cleared by any direct font or colour change. While the style
    // table's entry stays as it is, the name is read from there (appliedName): a style applied for
    // every token then costs no counting of the string's references.
    QString styleName;
    const QString* appliedName = nullptr;
    const QString& style() const { return appliedName ? *appliedName : styleName; }
};

// Header and footer lines: "left|centre|right" with "%d" for the page number, and their font.
struct HeaderFooterFormat
{
    QString header;
    QString footer;
    FontKey font{QStringLiteral("Arial"), 10};
    WinColor color = 0;
    bool flag = false;
};

} // namespace folionix
