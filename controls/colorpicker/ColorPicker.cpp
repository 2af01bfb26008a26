/*
 * Implements the colour picker control: it paints the swatch and drop button, turns Qt mouse and
 * key input into host-style events with twip coordinates, stores its properties in a map or
 * settings group, and opens the palette modally. openPalette copies the picker's properties into
 * the shared PaletteSettings, creates a ColorPalette popup and places it, then runs a local event
 * loop until the palette finishes or is destroyed, and finally takes the chosen colour. A
 * process-wide flag lets only one palette be open across all pickers. A press only draws the
 * button down; a left release inside the control opens the palette, and Click follows if the
 * picker still exists.
 */
#include "ColorPicker.h"

#include "Edges.h"
#include "TintwellAccessible.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <array>
#include <limits>

namespace tintwell {

using detail::Edge;

namespace {

constexpr int TwipsPerPixel = ColorPicker::TwipsPerPixel;
// 285 / 15 gives 19 pixels.
constexpr int MinimumHeight = ColorPicker::MinimumHeightTwips / TwipsPerPixel;
// 315 / 15 gives 21 pixels.
constexpr int DefaultHeight = ColorPicker::DefaultHeightTwips / TwipsPerPixel;
constexpr int DropButtonWidth = 15;

// The stored names, in the order they are written.
constexpr std::array<const char*, 12> StoredNames = {
    "DefaultColor",     "Value",          "Appearance",     "BackColor",         "ShowDefault",
    "ShowCustomColors", "ShowMoreColors", "DefaultCaption", "MoreColorsCaption", "ShowSysColorButton",
    "ShowToolTips",     "Enabled",
};

const QString DefaultCaptionText = QStringLiteral("Default");
const QString MoreColorsCaptionText = QStringLiteral("More Colors...");

// A function-local static shared by every picker; it is true while any picker's palette loop runs.
bool& paletteOpenAnywhere()
{
    static bool open = false;
    return open;
}

// Holds the hook for all pickers; an empty function means no hook is called.
ColorPicker::PaletteHook& paletteHook()
{
    static ColorPicker::PaletteHook hook;
    return hook;
}

// Builds a QRect from its four edges with width right - left, so the right and bottom values lie
// just outside it: edges(49, 2, 62, 19) is 13 by 17, and its right() is 61.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// Widens the rectangle by one pixel to the right and below, so the column and row just past
// right() and bottom() also count: for edges(49, 2, 62, 19), the point (62, 19) is inside.
bool inside(const QRect& rect, QPoint point)
{
    return rect.adjusted(0, 0, 1, 1).contains(point);
}

// Host button bits: left 1, right 2, middle 4; other buttons add nothing.
short buttonCode(Qt::MouseButtons buttons)
{
    short code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

// Host shift bits: Shift 1, Control 2, Alt 4, so Shift+Alt gives 5; Meta is dropped.
short shiftCode(Qt::KeyboardModifiers modifiers)
{
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

// The host's key codes: letters and digits as their upper-case characters, the rest as below; 0 for
// keys the host has no code for.
short keyCode(int key)
{
    // Qt's codes for A to Z and 0 to 9 equal their upper-case ASCII characters, so they pass
    // through unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return short(key);
    // F1 maps to 112 and F24 to 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return short(112 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

// Down opens the palette only when Alt is held; the other keys open it whatever modifiers are
// held.
bool opensPalette(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        return true;
    case Qt::Key_Down:
        return event.modifiers() & Qt::AltModifier;
    default:
        return false;
    }
}

// Accepts the whole signed and unsigned 32-bit range and folds it into an unsigned value:
// -2147483636, which is how 0x8000000C is written, casts back to 0x8000000C. Non-numbers and
// out-of-range numbers give nothing, so the caller uses its fallback.
std::optional<OleColor> storedColor(const QVariant& value)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<qint32>::min() ||
        number > qlonglong(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return OleColor(quint32(number));
}

} // namespace

// The captions start from the same constants WriteProperties compares against, so a new picker
// writes no captions. StrongFocus lets Tab and clicks give it focus, which the key handling needs.
// The opaque attribute holds because paintEvent fills the whole rectangle. The size starts at 64
// by 21.
ColorPicker::ColorPicker(QWidget* parent)
    : QWidget(parent), m_defaultCaption(DefaultCaptionText), m_moreColorsCaption(MoreColorsCaptionText)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
    ColorPickerAccessible::install();
    updateAccessibleValue();
}

ColorPicker::~ColorPicker() = default;

// Every setter calls this even when the value did not change, so PropertyChanged fires on each
// write.
void ColorPicker::changed(const char* name)
{
    emit PropertyChanged(QString::fromLatin1(name));
}

void ColorPicker::setDefaultColor(OleColor color)
{
    m_defaultColor = color;
    changed("DefaultColor");
}

// The stored name of the Color property is "Value".
void ColorPicker::setColor(OleColor color)
{
    m_color = color;
    changed("Value");
    updateAccessibleValue();
    update();
}

void ColorPicker::setAppearance(cpAppearanceConstants appearance)
{
    // Any value other than Flat, for example 0 or 7, becomes ThreeD.
    m_appearance = appearance == Flat ? Flat : ThreeD;
    changed("Appearance");
    update();
}

void ColorPicker::setBackColor(OleColor color)
{
    m_backColor = color;
    changed("BackColor");
    update();
}

void ColorPicker::setShowDefault(bool show)
{
    m_showDefault = show;
    changed("ShowDefault");
}

void ColorPicker::setShowCustomColors(bool show)
{
    m_showCustomColors = show;
    changed("ShowCustomColors");
}

void ColorPicker::setShowMoreColors(bool show)
{
    m_showMoreColors = show;
    changed("ShowMoreColors");
}

void ColorPicker::setDefaultCaption(const QString& caption)
{
    m_defaultCaption = caption;
    changed("DefaultCaption");
}

void ColorPicker::setMoreColorsCaption(const QString& caption)
{
    m_moreColorsCaption = caption;
    changed("MoreColorsCaption");
}

void ColorPicker::setShowSysColorButton(bool show)
{
    m_showSysColorButton = show;
    changed("ShowSysColorButton");
}

void ColorPicker::setShowToolTips(bool show)
{
    m_showToolTips = show;
    changed("ShowToolTips");
}

bool ColorPicker::Enabled() const
{
    return !testAttribute(Qt::WA_Disabled);
}

// This hides QWidget::setEnabled rather than overriding it: a call made through a QWidget pointer
// changes the state without raising PropertyChanged.
void ColorPicker::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    changed("Enabled");
}

// Inserts only values that differ from their defaults and removes nothing already in the bag.
// Flags are written only when false. Colours are written as qint32, so 0x8000000C is stored as
// -2147483636.
void ColorPicker::WriteProperties(QVariantMap& bag) const
{
    auto color = [&](const char* name, OleColor value, OleColor fallback) {
        if (value != fallback)
            bag.insert(QString::fromLatin1(name), qint32(value));
    };
    auto flag = [&](const char* name, bool value) {
        if (!value)
            bag.insert(QString::fromLatin1(name), false);
    };
    auto text = [&](const char* name, const QString& value, const QString& fallback) {
        if (value != fallback)
            bag.insert(QString::fromLatin1(name), value);
    };
    color("DefaultColor", m_defaultColor, 0xFFFFFF);
    color("Value", m_color, 0xFFFFFF);
    if (m_appearance != ThreeD)
        bag.insert(QStringLiteral("Appearance"), int(m_appearance));
    color("BackColor", m_backColor, DefaultBackColor);
    flag("ShowDefault", m_showDefault);
    flag("ShowCustomColors", m_showCustomColors);
    flag("ShowMoreColors", m_showMoreColors);
    text("DefaultCaption", m_defaultCaption, DefaultCaptionText);
    text("MoreColorsCaption", m_moreColorsCaption, MoreColorsCaptionText);
    flag("ShowSysColorButton", m_showSysColorButton);
    flag("ShowToolTips", m_showToolTips);
    flag("Enabled", Enabled());
}

// Assigns the members directly instead of calling the setters, so loading raises no
// PropertyChanged. Absent flags count as true, and a flag that is present is read with toBool.
void ColorPicker::ReadProperties(const QVariantMap& bag)
{
    auto color = [&](const char* name, OleColor fallback) {
        return storedColor(bag.value(QString::fromLatin1(name))).value_or(fallback);
    };
    auto flag = [&](const char* name) {
        const QVariant value = bag.value(QString::fromLatin1(name));
        return value.isValid() ? value.toBool() : true;
    };
    auto text = [&](const char* name, const QString& fallback) {
        const QVariant value = bag.value(QString::fromLatin1(name));
        return value.isValid() ? value.toString() : fallback;
    };
    m_defaultColor = color("DefaultColor", 0xFFFFFF);
    m_color = color("Value", 0xFFFFFF);
    // A value that cannot be read gives toInt() of 0, which, like any value other than Flat,
    // becomes ThreeD.
    const int appearance = bag.value(QStringLiteral("Appearance"), int(ThreeD)).toInt();
    m_appearance = appearance == Flat ? Flat : ThreeD;
    m_backColor = color("BackColor", DefaultBackColor);
    m_showDefault = flag("ShowDefault");
    m_showCustomColors = flag("ShowCustomColors");
    m_showMoreColors = flag("ShowMoreColors");
    m_defaultCaption = text("DefaultCaption", DefaultCaptionText);
    m_moreColorsCaption = text("MoreColorsCaption", MoreColorsCaptionText);
    m_showSysColorButton = flag("ShowSysColorButton");
    m_showToolTips = flag("ShowToolTips");
    updateAccessibleValue();
    update();
    // Uses the base setEnabled, so "Enabled" raises no PropertyChanged either.
    QWidget::setEnabled(flag("Enabled"));
}

// Fills an empty bag and then visits every stored name, so a name now at its default is removed
// instead of keeping an older value in the file.
void ColorPicker::WriteSettings(QSettings& settings) const
{
    QVariantMap bag;
    WriteProperties(bag);
    for (const char* name : StoredNames) {
        const QString key = QString::fromLatin1(name);
        if (bag.contains(key))
            settings.setValue(key, bag.value(key));
        else
            settings.remove(key);
    }
}

// Copies only keys that exist, so missing keys reach ReadProperties as absent and take their
// defaults.
void ColorPicker::ReadSettings(const QSettings& settings)
{
    QVariantMap bag;
    for (const char* name : StoredNames) {
        const QString key = QString::fromLatin1(name);
        if (settings.contains(key))
            bag.insert(key, settings.value(key));
    }
    ReadProperties(bag);
}

QSize ColorPicker::sizeHint() const
{
    return QSize(64, DefaultHeight);
}

QSize ColorPicker::minimumSizeHint() const
{
    // Room for the 15-pixel drop button plus 20 pixels of swatch.
    return QSize(DropButtonWidth + 20, MinimumHeight);
}

// Flat puts the button flush against the right edge at full height; ThreeD insets it by 2 to sit
// inside the sunken border. For 64 by 21 in ThreeD, that is x 49 to 61 and y 2 to 18.
QRect ColorPicker::dropButtonRect() const
{
    const int w = width();
    const int h = height();
    return m_appearance == Flat ? edges(w - DropButtonWidth, 0, w, h)
                                : edges(w - DropButtonWidth, 2, w - 2, h - 2);
}

// Paints from back to front: background, outer edge, button face in system colour 15, button edge,
// arrow, framed swatch, then focus dots. Each later step draws over the earlier ones.
void ColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const int w = width();
    const int h = height();
    const bool flat = m_appearance == Flat;

    painter.fillRect(rect(), resolveColor(m_backColor, pal));
    detail::drawEdge(painter, rect(), flat ? Edge::MonoFlat : Edge::Sunken, pal);

    const QRect button = dropButtonRect();
    painter.fillRect(button, resolveColor(systemColor(15), pal));
    QRect arrow;
    if (flat) {
        detail::drawEdge(painter, button, Edge::SunkenOuterFlat, pal);
        arrow = button.adjusted(1, 0, 0, -1);
    } else if (m_pressed) {
        detail::drawEdge(painter, button, Edge::RaisedFlat, pal);
        // A pressed ThreeD button moves the arrow 2 pixels right, so it looks pushed in.
        arrow = button.adjusted(2, 0, 0, 0);
    } else {
        detail::drawEdge(painter, button, Edge::Raised, pal);
        arrow = button.adjusted(0, 0, 0, -1);
    }
    QStyleOption option;
    option.initFrom(this);
    option.rect = arrow.adjusted(3, 3, -3, -3);
    // Clears focus and hover so the style draws a plain arrow whatever the widget's own state is.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);

    const QColor swatch = resolveColor(m_color, pal);
    // The swatch stops 17 pixels from the right, which leaves the 15-pixel button plus a gap. For
    // a flat 64 by 21 control, that is edges(3, 3, 47, 18).
    const QRect swatchRect = flat ? edges(3, 3, w - 17, h - 3) : edges(4, 4, w - 17, h - 4);
    detail::fillFramed(painter, swatchRect, swatch, resolveColor(systemColor(17), pal));
    // The focus dots sit 2 pixels inside the swatch and are drawn against the swatch colour.
    if (hasFocus())
        detail::drawFocusDots(painter, flat ? edges(5, 5, w - 19, h - 5) : edges(6, 6, w - 19, h - 6),
                              swatch);
}

void ColorPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resize is raised before the minimum is enforced. A height below 19 causes a second resize,
    // and with it a second resizeEvent and a second Resize. The width is never changed.
    emit Resize();
    if (height() < MinimumHeight)
        resize(width(), MinimumHeight);
    update();
}

void ColorPicker::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void ColorPicker::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ColorPicker::changeEvent(QEvent* event)
{
    // Repaints on palette, style, theme and enabled changes, because the system colours and the
    // drawn look depend on them.
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
}

void ColorPicker::setPressed(bool pressed)
{
    // Repaints only when the state actually changes.
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

void ColorPicker::pressAt(QPoint point, Qt::MouseButton button)
{
    // Only a left press inside the drop button, with its extra pixel, draws it pressed; a press on
    // the swatch does not.
    if (button == Qt::LeftButton && inside(dropButtonRect(), point))
        setPressed(true);
}

void ColorPicker::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Pixels times 15: a press at (10, 5) is reported as (150, 75).
    emit MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), float(p.x() * TwipsPerPixel),
                   float(p.y() * TwipsPerPixel));
    pressAt(p.toPoint(), event->button());
}

void ColorPicker::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit DblClick();
    // Stands in for the second press of a double click, so the release after it is handled like
    // the release after a normal press.
    pressAt(event->position().toPoint(), event->button());
}

void ColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // buttons() reports every button held during the move, while press and release report only the
    // button that changed.
    emit MouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), float(p.x() * TwipsPerPixel),
                   float(p.y() * TwipsPerPixel));
    // Leaving the arrow lets the button up; coming back does not press it again.
    if (m_pressed && !inside(dropButtonRect(), p.toPoint()))
        setPressed(false);
}

void ColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), float(p.x() * TwipsPerPixel),
                 float(p.y() * TwipsPerPixel));
    // Any left release lets the button up. The palette opens when the release falls anywhere
    // inside the control, swatch included, not only inside the button.
    if (event->button() != Qt::LeftButton)
        return;
    setPressed(false);
    if (!inside(rect(), p.toPoint()))
        return;
    // openPalette runs a nested event loop during which the picker may be deleted, so Click is
    // raised only if it still exists.
    QPointer<ColorPicker> self(this);
    openPalette();
    if (self)
        emit Click();
}

void ColorPicker::keyPressEvent(QKeyEvent* event)
{
    // KeyDown and KeyPress are raised for every key, including ones that do not open the palette;
    // KeyPress carries the first UTF-16 unit of the key's text.
    emit KeyDown(keyCode(event->key()), shiftCode(event->modifiers()));
    if (!event->text().isEmpty())
        emit KeyPress(short(event->text().at(0).unicode()));
    // A held key's repeats do not reopen the palette. Ignored keys go on to the parent widget.
    if (!opensPalette(*event) || event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    QPointer<ColorPicker> self(this);
    openPalette();
    if (self)
        emit Click();
}

void ColorPicker::keyReleaseEvent(QKeyEvent* event)
{
    emit KeyUp(keyCode(event->key()), shiftCode(event->modifiers()));
    // Ignored so the parent also receives every release.
    event->ignore();
}

bool ColorPicker::isPaletteOpen() const
{
    return m_paletteOpen;
}

// For a 64 by 21 control at (100, 700), a 143 by 200 palette and a 1024 by 768 screen: 721 + 200
// passes 768, so y becomes 700 - 200 = 500, and x stays max(0, min(100, 881)) = 100. An invalid
// screen rectangle leaves the palette just below the control with no clamping. The upward flip is
// not clamped to the top.
QPoint ColorPicker::palettePosition(const QRect& controlOnScreen, QSize paletteSize, const QRect& screen)
{
    int x = controlOnScreen.left();
    int y = controlOnScreen.top() + controlOnScreen.height();
    if (screen.isValid()) {
        if (y + paletteSize.height() > screen.top() + screen.height())
            y = controlOnScreen.top() - paletteSize.height();
        x = std::max(screen.left(), std::min(x, screen.left() + screen.width() - paletteSize.width()));
    }
    return QPoint(x, y);
}

void ColorPicker::setPaletteHook(PaletteHook hook)
{
    paletteHook() = std::move(hook);
}

void ColorPicker::openPalette()
{
    // One palette at a time: the settings it reads and the custom colours are shared.
    if (paletteOpenAnywhere() || !isEnabled())
        return;
    // The palette reads these settings in its constructor, so they must be written before it is
    // created.
    PaletteSettings& settings = PaletteSettings::shared();
    settings.defaultColor = m_defaultColor;
    settings.color = m_color;
    settings.defaultCaption = m_defaultCaption;
    settings.moreColorsCaption = m_moreColorsCaption;
    settings.showDefault = m_showDefault;
    settings.showCustomColors = m_showCustomColors;
    settings.showMoreColors = m_showMoreColors;
    settings.showSysColorButton = m_showSysColorButton;
    settings.showToolTips = m_showToolTips;

    QPointer<ColorPicker> self(this);
    // The palette is a child of the picker, so deleting the picker also deletes the palette; both
    // QPointers notice that.
    QPointer<ColorPalette> palette = new ColorPalette(this);
    const QRect control(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* here = screen();
    // The palette's size is already fixed by its constructor, so it can be placed before it is
    // shown.
    palette->move(palettePosition(control, palette->size(), here ? here->availableGeometry() : QRect()));

    // Both flags are set before showing the palette, so a re-entrant openPalette from the hook or
    // the loop returns at once.
    paletteOpenAnywhere() = true;
    m_paletteOpen = true;
    palette->show();
    palette->setFocus(Qt::PopupFocusReason);
    if (paletteHook())
        paletteHook()(*palette);
    // The hook may finish or delete the palette, so both are checked before waiting.
    if (palette && !palette->isFinished()) {
        QEventLoop loop;
        connect(palette.data(), &ColorPalette::finished, &loop, &QEventLoop::quit);
        // Quitting on destruction keeps the loop from waiting forever if the palette is deleted
        // without raising finished.
        connect(palette.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Cleared even if the picker was destroyed, so other pickers can open a palette again.
    paletteOpenAnywhere() = false;
    if (!self)
        return;
    m_paletteOpen = false;
    if (palette) {
        // Taken straight into the colour: a choice is not a property write the host must store.
        if (!palette->IsCanceled())
            m_color = palette->SelectedColor();
        // Deleted right away instead of being left to the parent, so every opening creates a fresh
        // palette.
        delete palette.data();
    }
    updateAccessibleValue();
    update();
}

void ColorPicker::updateAccessibleValue()
{
    // Called after every change of m_color: in the constructor, setColor, ReadProperties and
    // openPalette.
    setAccessibleDescription(describeColor(m_color));
}

} // namespace tintwell
