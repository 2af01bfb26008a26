#pragma once

#include "OleColor.h"
#include "tintwell_export.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace tintwell {

// What a picker hands to the palette it opens. One set serves every picker of the program: a picker
// fills it in just before its palette loads, and the palette reads it while loading.
struct TINTWELL_EXPORT PaletteSettings
{
    OleColor defaultColor = 0xFFFFFF;
    OleColor color = 0xFFFFFF; // the picker's colour; the palette shows nothing of it
    QString defaultCaption = QStringLiteral("Default");
    QString moreColorsCaption = QStringLiteral("More Colors...");
    bool showDefault = true;
    bool showCustomColors = true;
    bool showMoreColors = true;
    bool showSysColorButton = true;
    bool showToolTips = true; // handed on; the palette does not depend on it

    static PaletteSettings& shared();
};

// Up to eight colours chosen through the colour dialog, shared by every picker while the program
// runs and never saved. The first eight fill places 1 to 8; the ninth overwrites place 1, and so on.
class TINTWELL_EXPORT CustomColorRing
{
public:
    static constexpr int Capacity = 8;

    static void add(OleColor color);
    // Places in use, 0 to 8.
    static int count();
    // The place the last colour went to, 1 to 8; 0 while the ring is empty.
    static int writePosition();
    // Place 1 to count(); nothing for a place not yet filled.
    static std::optional<OleColor> at(int place);
    static void clear();
};

class PaletteAccessible;

// The drop-down a colour picker opens below itself: a Default button, 48 colour cells (preset or
// system colours), eight custom colour cells, Normal and System buttons that switch the cells, and
// More Colors, which asks the colour dialog. The item under the pointer is raised; a press and a
// release on the same item choose it; a release outside the window, Escape, or the window losing its
// popup grab cancel. The picker reads SelectedColor() and IsCanceled() once finished() is raised.
//
// Geometry is in logical pixels and fixed: 143 pixels wide, as high as the shown sections need.
class TINTWELL_EXPORT ColorPalette : public QWidget
{
    Q_OBJECT

public:
    enum Item
    {
        NoItem = 0,
        DefaultItem = 1,
        FirstCell = 2,
        LastCell = 49,
        FirstCustomCell = 50,
        LastCustomCell = 57,
        NormalItem = 58,
        SystemItem = 59,
        MoreColorsItem = 60,
        ItemCount = 60
    };

    // SelectedColor() after the colour dialog was cancelled.
    static constexpr OleColor NoColor = 0xFFFFFFFFu;
    static constexpr int PaletteWidth = 143;

    // Loads the palette from PaletteSettings::shared(); it is a popup window of parent.
    explicit ColorPalette(QWidget* parent = nullptr);
    ~ColorPalette() override;

    OleColor SelectedColor() const { return m_selectedColor; }
    bool IsCanceled() const { return m_canceled; }
    // True once a choice, Escape or a cancel has ended the palette's use.
    bool isFinished() const { return m_finished; }

    bool isSystemMode() const { return m_systemMode; }
    int hotItem() const { return m_hot; }
    int pressedItem() const { return m_pressed; }
    // The item's rectangle, as painted; empty for an item that is not shown.
    QRect itemRect(int item) const;
    bool isItemShown(int item) const;
    // What choosing the item gives: preset, system or custom colour, or the default colour.
    OleColor itemColor(int item) const;
    // What a person is told about the item: its caption or its colour.
    QString itemText(int item) const;
    // The first shown item whose rectangle holds the point, edges included; NoItem when none.
    int itemAt(QPoint point) const;

    // The preset colour of cell 0 to 47, row by row.
    static OleColor presetColor(int cell);

    // Asks the user for a colour for More Colors; nothing when cancelled. Tests replace it; an empty
    // function restores the desktop's colour dialog.
    using ColorDialogRunner = std::function<std::optional<QColor>(QWidget* parent)>;
    static void setColorDialogRunner(ColorDialogRunner runner);

    // Chooses the item as a click would (keyboard and assistive technology use this too).
    void activate(int item);

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class PaletteAccessible;

    void layoutItems();
    void paintItem(class QPainter& painter, int item) const;
    void setHot(int item, bool announce);
    void moveHot(int key);
    void finish();

    // As painted; a hit test also counts the pixel row and column just past them.
    std::array<QRect, ItemCount + 1> m_rects{};
    PaletteSettings m_settings;
    std::array<int, 2> m_separators{-1, -1};
    OleColor m_selectedColor = 0;
    int m_hot = NoItem;
    int m_pressed = NoItem;
    bool m_canceled = true;
    bool m_systemMode = false;
    bool m_finished = false;
    bool m_inDialog = false;
};

} // namespace tintwell
