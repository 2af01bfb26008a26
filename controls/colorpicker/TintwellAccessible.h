#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace tintwell {

class ColorPalette;
class ColorPicker;

// The picker as a drop-down button whose value is its colour; pressing it opens the palette.
class ColorPickerAccessible : public QAccessibleWidget
{
public:
    explicit ColorPickerAccessible(ColorPicker* picker);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Installs the factory for pickers and palettes once; later calls do nothing.
    static void install();
};

// The palette as a pop-up whose children are its shown items, each named by its caption or colour.
class PaletteAccessible : public QAccessibleWidget
{
public:
    explicit PaletteAccessible(ColorPalette* palette);
    ~PaletteAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    ColorPalette* palette() const;
    // The palette item of child index, or 0.
    int itemOfChild(int index) const;

    // Tells assistive technology that the keyboard moved to item.
    static void announceFocus(ColorPalette* palette, int item);
    static void install();

private:
    int childOfItem(int item) const;

    mutable QHash<int, QAccessible::Id> m_items;
};

} // namespace tintwell
