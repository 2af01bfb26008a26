/*
 * Exposes pickers and palettes to assistive technology through one factory, installed once. A
 * picker appears as a drop-down button whose value is its described colour. A palette appears as a
 * pop-up whose children are its shown items, each a small PaletteItemAccessible that reads
 * everything from the palette through a guarded pointer. The palette interface numbers children by
 * counting shown items in item order and creates each item interface on first request. It
 * registers that interface with QAccessible, caches the id in m_items and deletes those ids when
 * it is destroyed.
 */
#include "TintwellAccessible.h"

#include "ColorPalette.h"
#include "ColorPicker.h"

#include <QPointer>

namespace tintwell {

namespace {

// One shown item of a palette. It holds no state of its own: everything is read from the palette.
class PaletteItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaletteItemAccessible(ColorPalette* palette, int item) : m_palette(palette), m_item(item) {}

    // Valid only while the palette exists and still shows this item, so a cached interface for a
    // hidden item reports itself invalid.
    bool isValid() const override { return m_palette && m_palette->isItemShown(m_item); }
    // Items are not QObjects, so this interface is reached through the palette's child() rather
    // than through an object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_palette ? m_palette->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        // Asks Qt for the palette's own interface, which the factory below supplies.
        return QAccessible::queryAccessibleInterface(m_palette.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!m_palette || t != QAccessible::Name)
            return {};
        return m_palette->itemText(m_item);
    }

    QRect rect() const override
    {
        if (!m_palette)
            return {};
        const QRect r = m_palette->itemRect(m_item);
        // itemRect is in palette coordinates and accessible rects are in screen coordinates, so
        // the top-left corner is mapped and the size kept.
        return QRect(m_palette->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        // Items numbered up to LastCustomCell, apart from DefaultItem, report as cells; every
        // other item reports as a button.
        return m_item <= ColorPalette::LastCustomCell && m_item != ColorPalette::DefaultItem
                   ? QAccessible::Cell
                   : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        // Keyboard focus is the palette's hot item, and the same flag is reported as hot-tracked.
        s.focused = m_palette && m_palette->hotItem() == m_item;
        s.hotTracked = s.focused;
        s.pressed = m_palette && m_palette->pressedItem() == m_item;
        // Only NormalItem and SystemItem are checkable; while the palette exists, the system item
        // is checked in system mode and the normal item otherwise.
        s.checkable = m_item == ColorPalette::NormalItem || m_item == ColorPalette::SystemItem;
        if (s.checkable)
            s.checked = m_palette && m_palette->isSystemMode() == (m_item == ColorPalette::SystemItem);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        // Press asks the palette to activate this item; other action names, or a palette that is
        // gone, do nothing.
        if (m_palette && actionName == pressAction())
            m_palette->activate(m_item);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ColorPalette> m_palette;
    int m_item;
};

QAccessibleInterface* tintwellFactory(const QString& className, QObject* object)
{
    // className is matched against each class's meta-object name, and the static_casts rely on
    // that match.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(ColorPicker::staticMetaObject.className()))
        return new ColorPickerAccessible(static_cast<ColorPicker*>(object));
    if (className == QLatin1String(ColorPalette::staticMetaObject.className()))
        return new PaletteAccessible(static_cast<ColorPalette*>(object));
    return nullptr;
}

} // namespace

ColorPickerAccessible::ColorPickerAccessible(ColorPicker* picker)
    : QAccessibleWidget(picker, QAccessible::ButtonDropDown)
{}

QString ColorPickerAccessible::text(QAccessible::Text t) const
{
    // The value is the colour as describeColor words it: a system colour's name or #RRGGBB.
    if (t == QAccessible::Value)
        return describeColor(static_cast<ColorPicker*>(widget())->Color());
    QString value = QAccessibleWidget::text(t);
    // A picker with no name from the base class is called "Colour", translated.
    if (t == QAccessible::Name && value.isEmpty())
        value = ColorPicker::tr("Colour");
    return value;
}

QStringList ColorPickerAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    // The show-menu action is offered, first in the list, only while the picker is enabled, which
    // matches the check in doAction.
    if (widget()->isEnabled())
        names.prepend(showMenuAction());
    return names;
}

void ColorPickerAccessible::doAction(const QString& actionName)
{
    auto* picker = static_cast<ColorPicker*>(widget());
    if ((actionName == showMenuAction() || actionName == pressAction()) && picker->isEnabled()) {
        // The guard confirms the picker still exists after openPalette returns before Click is
        // emitted through it.
        QPointer<ColorPicker> guard(picker);
        picker->openPalette();
        if (guard)
            emit guard->Click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

void ColorPickerAccessible::install()
{
    // A function-local static runs the lambda once, and does so thread-safely, so later calls from
    // any picker or palette install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(tintwellFactory);
        return true;
    }();
    (void)installed;
}

PaletteAccessible::PaletteAccessible(ColorPalette* palette)
    : QAccessibleWidget(palette, QAccessible::PopupMenu)
{}

PaletteAccessible::~PaletteAccessible()
{
    // Each id was registered by child(); deleting them here frees the item interfaces together
    // with the palette's interface.
    for (QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

ColorPalette* PaletteAccessible::palette() const
{
    return static_cast<ColorPalette*>(widget());
}

int PaletteAccessible::itemOfChild(int index) const
{
    int seen = 0;
    // Child indexes count only shown items, in item order; if only the first and third items from
    // DefaultItem are shown, child 1 is the third item.
    for (int item = ColorPalette::DefaultItem; item <= ColorPalette::ItemCount; ++item)
        if (palette()->isItemShown(item) && seen++ == index)
            return item;
    // An index past the last shown item gives NoItem.
    return ColorPalette::NoItem;
}

int PaletteAccessible::childOfItem(int item) const
{
    // A hidden item has no child index, and -1 is the same "not a child" answer that indexOfChild
    // gives.
    if (!palette()->isItemShown(item))
        return -1;
    int index = 0;
    for (int other = ColorPalette::DefaultItem; other < item; ++other)
        index += palette()->isItemShown(other) ? 1 : 0;
    return index;
}

int PaletteAccessible::childCount() const
{
    int count = 0;
    for (int item = ColorPalette::DefaultItem; item <= ColorPalette::ItemCount; ++item)
        count += palette()->isItemShown(item) ? 1 : 0;
    return count;
}

QAccessibleInterface* PaletteAccessible::child(int index) const
{
    const int item = itemOfChild(index);
    if (item == ColorPalette::NoItem)
        return nullptr;
    // Reusing the cached id keeps one interface per item across repeated calls.
    auto known = m_items.constFind(item);
    if (known != m_items.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto* face = new PaletteItemAccessible(palette(), item);
    // Registering hands the interface to QAccessible, which returns the id cached here and freed
    // in the destructor.
    m_items.insert(item, QAccessible::registerAccessibleInterface(face));
    return face;
}

int PaletteAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return childOfItem(it.key());
    return -1;
}

QAccessibleInterface* PaletteAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates, while itemAt works in the palette's own coordinates.
    const int item = palette()->itemAt(palette()->mapFromGlobal(QPoint(x, y)));
    return item == ColorPalette::NoItem ? nullptr : child(childOfItem(item));
}

QAccessibleInterface* PaletteAccessible::focusChild() const
{
    const int hot = palette()->hotItem();
    return hot == ColorPalette::NoItem ? nullptr : child(childOfItem(hot));
}

void PaletteAccessible::announceFocus(ColorPalette* palette, int item)
{
    if (!QAccessible::isActive())
        return;
    // The static_cast assumes the factory above made the palette's interface.
    auto* face = static_cast<PaletteAccessible*>(QAccessible::queryAccessibleInterface(palette));
    if (!face)
        return;
    QAccessibleEvent event(palette, QAccessible::Focus);
    // The event takes a child index, not an item number; a hidden item gives -1, which points the
    // event at the palette itself.
    event.setChild(face->childOfItem(item));
    QAccessible::updateAccessibility(&event);
}

void PaletteAccessible::install()
{
    // Pickers and palettes share one factory, so installing it through either class covers both.
    ColorPickerAccessible::install();
}

} // namespace tintwell
