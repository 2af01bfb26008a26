/*
 * Maps host colour codes to colours to paint and to names to read out. One constant table, indexed
 * by system colour number, gives each system colour a name and the palette group and role it is
 * painted with. systemColorName, resolveColor and describeColor all read that table. Plain codes
 * are unpacked from their low three bytes as red, green and blue.
 */
#include "OleColor.h"

#include <array>

namespace tintwell {

namespace {

// One row of the table: the name shown to people and where in a QPalette its colour is read.
struct SystemColorEntry
{
    const char* name;
    // Most rows read the Active group; Disabled Text reads the Disabled group and Inactive Title
    // Bar Text the Inactive one.
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The one table of system colours: names in code order and the palette role each is painted with.
// Colours the desktop has no role for (title bars, borders, the desktop) take the nearest one.
constexpr std::array<SystemColorEntry, SystemColorCount> SystemColors = {{
    {"Scroll Bars", QPalette::Active, QPalette::Midlight},
    {"Desktop", QPalette::Active, QPalette::Dark},
    {"Active Title Bar", QPalette::Active, QPalette::Highlight},
    {"Inactive Title Bar", QPalette::Active, QPalette::Mid},
    {"Menu Bar", QPalette::Active, QPalette::Window},
    {"Window Background", QPalette::Active, QPalette::Base},
    {"Window Frame", QPalette::Active, QPalette::Shadow},
    {"Menu Text", QPalette::Active, QPalette::WindowText},
    {"Window Text", QPalette::Active, QPalette::Text},
    {"Active Title Bar Text", QPalette::Active, QPalette::HighlightedText},
    {"Active Border", QPalette::Active, QPalette::Button},
    {"Inactive Border", QPalette::Active, QPalette::Button},
    {"Application Workspace", QPalette::Active, QPalette::Dark},
    {"Highlight", QPalette::Active, QPalette::Highlight},
    {"Highlight Text", QPalette::Active, QPalette::HighlightedText},
    {"Button Face", QPalette::Active, QPalette::Button},
    {"Button Shadow", QPalette::Active, QPalette::Dark},
    {"Disabled Text", QPalette::Disabled, QPalette::Text},
    {"Button Text", QPalette::Active, QPalette::ButtonText},
    {"Inactive Title Bar Text", QPalette::Inactive, QPalette::Midlight},
    {"Button Highlight", QPalette::Active, QPalette::Light},
    {"Button Dark Shadow", QPalette::Active, QPalette::Shadow},
    {"Button Light Shadow", QPalette::Active, QPalette::Midlight},
    {"ToolTip Text", QPalette::Active, QPalette::ToolTipText},
    {"ToolTip", QPalette::Active, QPalette::ToolTipBase},
}};

} // namespace

QString systemColorName(int index)
{
    // An index outside the table gives an empty string, which describeColor treats as having no
    // name.
    if (index < 0 || index >= SystemColorCount)
        return {};
    return QString::fromLatin1(SystemColors[size_t(index)].name);
}

QColor resolveColor(OleColor color, const QPalette& palette)
{
    if (isSystemColor(color)) {
        // Clearing the flag bit leaves the number n, so 0x8000000F gives 15, Button Face.
        const OleColor index = color & ~SystemColorFlag;
        // A number past the table's 25 rows paints black instead of indexing beyond the array.
        if (index >= OleColor(SystemColorCount))
            return QColor(Qt::black);
        const SystemColorEntry& entry = SystemColors[index];
        return palette.color(entry.group, entry.role);
    }
    // The layout is 0x00BBGGRR with red in the low byte, so 0x800000 unpacks to red 0, green 0,
    // blue 0x80.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

OleColor fromQColor(const QColor& color)
{
    // toRgb converts HSV or other colour specs first, so the components read are RGB; alpha is
    // dropped.
    const QColor rgb = color.toRgb();
    return rgbColor(rgb.red(), rgb.green(), rgb.blue());
}

QString describeColor(OleColor color)
{
    if (isSystemColor(color)) {
        const QString name = systemColorName(int(color & ~SystemColorFlag));
        // A system code outside the table is named by its number instead, such as "System colour
        // 30".
        return name.isEmpty() ? QStringLiteral("System colour %1").arg(color & ~SystemColorFlag) : name;
    }
    // A plain colour needs no palette, so a default one is passed; 0x800000 becomes "#000080".
    return resolveColor(color, QPalette()).name(QColor::HexRgb).toUpper();
}

} // namespace tintwell
