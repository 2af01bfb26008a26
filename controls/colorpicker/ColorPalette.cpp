/*
 * A popup of colour items: an optional default button, a grid of cells eight to a row showing
 * either the presets or system colours, a row of custom cells fed from a process-wide ring, Normal
 * and System buttons that switch the grid, and a More Colors button. layoutItems gives each item a
 * rectangle from m_settings. Painting, hit testing and keyboard moves walk the items by index and
 * skip those whose rectangle is empty. A press marks an item, and a release over it activates the
 * item. Activation records the colour or cancels, then finish hides the popup and emits finished
 * at most once.
 */
#include "ColorPalette.h"

#include "Edges.h"
#include "TintwellAccessible.h"

#include <QAccessible>
#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace tintwell {

using detail::Edge;

namespace {

// Row by row, 0x00BBGGRR.
constexpr std::array<OleColor, 48> PresetColors = {
    0xFFFFFF, 0xC0C0FF, 0xC0E0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF, //
    0xE0E0E0, 0x8080FF, 0x80C0FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080, 0xFF80FF, //
    0xC0C0C0, 0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, //
    0x808080, 0x0000C0, 0x0040C0, 0x00C0C0, 0x00C000, 0xC0C000, 0xC00000, 0xC000C0, //
    0x404040, 0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, //
    0x000000, 0x000040, 0x404080, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040, //
};

// Fallback for any cell with nothing behind it: an out-of-range preset, a grid cell past the
// system colours, or an empty custom place.
constexpr OleColor White = 0xFFFFFF;
// Cells are 16 pixels square on a 17-pixel pitch, so there is a one-pixel gap between them; with
// the 4-pixel inset, column c starts at x = 4 + 17c, and column 7 covers 123 to 138.
constexpr int CellPitch = 17;
constexpr int CellSize = 16;

// Places are addressed 1-based through position. count grows until it reaches Capacity and then
// stays there, while position wraps round, so the oldest colour is overwritten.
struct Ring
{
    std::array<OleColor, CustomColorRing::Capacity> places{};
    int count = 0;
    int position = 0;
};

// A function-local static, so every palette in the process shares one ring.
Ring& ring()
{
    static Ring shared;
    return shared;
}

// Stays empty until setColorDialogRunner installs a runner; until then activate falls back to
// runDesktopColorDialog.
ColorPalette::ColorDialogRunner& dialogRunner()
{
    static ColorPalette::ColorDialogRunner runner;
    return runner;
}

// A rejected dialog gives nullopt, which activate treats as a cancel.
std::optional<QColor> runDesktopColorDialog(QWidget* parent)
{
    QColorDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.currentColor();
}

// A rectangle given by its edges, right and bottom one past the last pixel.
QRect edges(int left, int top, int right, int bottom)
{
    // For example, edges(4, 4, 139, 26) gives x 4, y 4, width 135 and height 22.
    return QRect(left, top, right - left, bottom - top);
}

// Hit tests count the row and column just past the painted rectangle; a hidden item is never hit.
bool hits(const QRect& rect, QPoint point)
{
    return !rect.isEmpty() && rect.adjusted(0, 0, 1, 1).contains(point);
}

} // namespace

PaletteSettings& PaletteSettings::shared()
{
    static PaletteSettings settings;
    return settings;
}

// position advances before the write. From 0 it becomes 1 and fills places[0]. At Capacity it
// becomes Capacity % Capacity + 1 = 1, so the next colour replaces the first place.
void CustomColorRing::add(OleColor color)
{
    Ring& r = ring();
    if (r.count == 0)
        r.count = 1;
    else if (r.count < Capacity)
        ++r.count;
    r.position = r.position % Capacity + 1;
    r.places[size_t(r.position - 1)] = color;
}

int CustomColorRing::count()
{
    return ring().count;
}

int CustomColorRing::writePosition()
{
    return ring().position;
}

// Places past count return nullopt: itemColor then shows White and itemText names the place as
// empty.
std::optional<OleColor> CustomColorRing::at(int place)
{
    if (place < 1 || place > ring().count)
        return std::nullopt;
    return ring().places[size_t(place - 1)];
}

void CustomColorRing::clear()
{
    // Resets count and position to 0, so the next add writes place 1 again.
    ring() = Ring{};
}

ColorPalette::ColorPalette(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // Before anything that may ask for the palette's accessible face, which is then kept.
    PaletteAccessible::install();
    setObjectName(QStringLiteral("frmColorPalette"));
    // The widget outlives being hidden, so the owner can still read the chosen colour after
    // finished.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QFont font(QStringLiteral("Arial"));
    // The layout is fixed in pixels, so the captions are too.
    font.setPixelSize(12);
    setFont(font);
    setAccessibleName(tr("Colour palette"));

    // Must come before layoutItems, which sizes every item from m_settings alone.
    m_settings = PaletteSettings::shared();
    layoutItems();
}

ColorPalette::~ColorPalette() = default;

// Builds rectangles top-down with y as a running total. The optional parts only move y when they
// are shown, which keeps the popup's height tight.
void ColorPalette::layoutItems()
{
    int y = 0;
    if (m_settings.showDefault) {
        m_rects[DefaultItem] = edges(4, 4, 139, 26);
        y = 26;
    }
    const int cellsTop = y;
    for (int item = FirstCell; item <= LastCell; ++item) {
        const int column = (item - FirstCell) % 8;
        const int row = (item - FirstCell) / 8;
        m_rects[size_t(item)] =
            QRect(4 + CellPitch * column, cellsTop + 4 + CellPitch * row, CellSize, CellSize);
    }
    // The grid always takes 105 pixels. With the default button, y goes from 26 to 131; without
    // it, from 0 to 105.
    y += 105;
    if (m_settings.showCustomColors) {
        // Records where paintEvent draws a two-line groove; paintEvent skips negative entries.
        m_separators[0] = y;
        y += 3;
        for (int item = FirstCustomCell; item <= LastCustomCell; ++item)
            m_rects[size_t(item)] =
                QRect(4 + CellPitch * (item - FirstCustomCell), y + 2, CellSize, CellSize);
        y += 18;
    }
    if (m_settings.showMoreColors || m_settings.showSysColorButton) {
        m_separators[1] = y;
        y += 3;
        if (m_settings.showSysColorButton) {
            m_rects[NormalItem] = edges(4, y + 2, 68, y + 22);
            m_rects[SystemItem] = edges(75, y + 2, 139, y + 22);
            y += 22;
        }
    }
    if (m_settings.showMoreColors) {
        m_rects[MoreColorsItem] = edges(4, y + 2, 139, y + 22);
        y += 22;
    }
    // With every part shown the height is 26 + 105 + 3 + 18 + 3 + 22 + 22 = 199, plus 4 for the
    // bottom border, which makes 203.
    setFixedSize(PaletteWidth, y + 4);
}

QRect ColorPalette::itemRect(int item) const
{
    // Out-of-range items get an empty rectangle, so isItemShown is false for them.
    return item >= DefaultItem && item <= ItemCount ? m_rects[size_t(item)] : QRect();
}

bool ColorPalette::isItemShown(int item) const
{
    return !itemRect(item).isEmpty();
}

OleColor ColorPalette::presetColor(int cell)
{
    return cell >= 0 && cell < int(PresetColors.size()) ? PresetColors[size_t(cell)] : White;
}

OleColor ColorPalette::itemColor(int item) const
{
    if (item == DefaultItem)
        return m_settings.defaultColor;
    if (item >= FirstCell && item <= LastCell) {
        if (!m_systemMode)
            return presetColor(item - FirstCell);
        const int index = item - FirstCell;
        // In system mode the grid cells stand for system colour indices, and cells past
        // SystemColorCount show White.
        return index < SystemColorCount ? systemColor(index) : White;
    }
    if (item >= FirstCustomCell && item <= LastCustomCell)
        return CustomColorRing::at(item - FirstCustomCell + 1).value_or(White);
    return White;
}

QString ColorPalette::itemText(int item) const
{
    switch (item) {
    case DefaultItem:
        return m_settings.defaultCaption;
    case NormalItem:
        return tr("Normal");
    case SystemItem:
        return tr("System");
    case MoreColorsItem:
        return m_settings.moreColorsCaption;
    default:
        break;
    }
    if (item >= FirstCustomCell && item <= LastCustomCell && !CustomColorRing::at(item - FirstCustomCell + 1))
        return tr("Custom colour %1, empty").arg(item - FirstCustomCell + 1);
    return describeColor(itemColor(item));
}

int ColorPalette::itemAt(QPoint point) const
{
    // The first item in index order wins. Widened by one pixel, a cell at x 4 covers 4 to 20 and
    // the next starts at 21, so the gaps between cells belong to the cell on their left or above.
    for (int item = DefaultItem; item <= ItemCount; ++item) {
        if (hits(m_rects[size_t(item)], point))
            return item;
    }
    return NoItem;
}

void ColorPalette::setColorDialogRunner(ColorDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

void ColorPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Active, QPalette::Button));
    for (int y : m_separators) {
        if (y < 0)
            continue;
        painter.fillRect(QRect(4, y + 2, 135, 1), resolveColor(systemColor(16), pal));
        painter.fillRect(QRect(4, y + 3, 135, 1), resolveColor(systemColor(20), pal));
    }
    for (int item = DefaultItem; item <= ItemCount; ++item)
        paintItem(painter, item);
    detail::drawEdge(painter, rect(), Edge::RaisedInner, pal);
}

void ColorPalette::paintItem(QPainter& painter, int item) const
{
    const QRect r = m_rects[size_t(item)];
    if (r.isEmpty())
        return;
    const QPalette& pal = palette();
    const QColor grey = resolveColor(systemColor(17), pal);
    const bool pressed = m_pressed == item;
    painter.fillRect(r, pal.color(QPalette::Active, QPalette::Button));
    painter.setPen(pal.color(QPalette::Active, QPalette::ButtonText));
    if (item == DefaultItem) {
        detail::frameRect(painter, r.adjusted(3, 3, -3, -3), grey);
        detail::fillFramed(painter, QRect(r.left() + 5, r.top() + 5, 12, 12),
                           resolveColor(itemColor(item), pal), grey);
        const QRect text =
            edges(r.left() + 17, r.top() + 3, r.left() + r.width() - 2, r.top() + r.height() - 3);
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, m_settings.defaultCaption);
    } else if (item <= LastCustomCell) {
        detail::fillFramed(painter, r.adjusted(2, 2, -2, -2), resolveColor(itemColor(item), pal), grey);
    } else {
        painter.drawText(pressed ? r.translated(1, 1) : r, Qt::AlignCenter | Qt::TextSingleLine,
                         itemText(item));
    }
    // Pressed shows sunken, hot shows raised, and every other item is drawn flat.
    const Edge state = pressed         ? Edge::SunkenOuter
                       : m_hot == item ? Edge::RaisedInner
                                       : Edge::RaisedInnerFlat;
    detail::drawEdge(painter, r, state, pal);
}

void ColorPalette::setHot(int item, bool announce)
{
    if (item == m_hot)
        return;
    m_hot = item;
    update();
    // Only keyboard moves pass announce; mouse hovering changes the hot item silently.
    if (announce && item != NoItem)
        PaletteAccessible::announceFocus(this, item);
}

void ColorPalette::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A touch or a click without any movement first still knows what it is on.
    if (m_pressed == NoItem)
        setHot(itemAt(event->position().toPoint()), false);
    if (m_hot != NoItem) {
        m_pressed = m_hot;
        update();
    }
}

void ColorPalette::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is taken as a second press, so quick repeated clicks still register.
    mousePressEvent(event);
}

void ColorPalette::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed == NoItem)
        setHot(itemAt(event->position().toPoint()), false);
}

void ColorPalette::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // activate can run a modal colour dialog, during which the palette may be destroyed; self
    // keeps the rest of this method from touching it then.
    QPointer<ColorPalette> self(this);
    if (m_pressed != NoItem) {
        const int item = m_pressed;
        m_pressed = NoItem;
        m_hot = item;
        update();
        if (hits(m_rects[size_t(item)], point))
            activate(item);
    }
    if (!self || m_finished)
        return;
    // A release outside the popup, such as after a press that started elsewhere, closes it without
    // changing the selected colour.
    if (point.x() < 0 || point.y() < 0 || point.x() > width() || point.y() > height())
        finish();
}

void ColorPalette::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        finish();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        moveHot(event->key());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_hot != NoItem)
            activate(m_hot);
        break;
    default:
        break;
    }
    // Keys never travel on to the picker underneath.
    event->accept();
}

bool ColorPalette::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Caught here because QWidget::event would otherwise spend Tab on moving the focus before
        // keyPressEvent sees it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            moveHot(key->key() == Qt::Key_Tab ? Qt::Key_Right : Qt::Key_Left);
            return true;
        }
    }
    return QWidget::event(event);
}

void ColorPalette::moveHot(int key)
{
    std::vector<int> shown;
    for (int item = DefaultItem; item <= ItemCount; ++item)
        if (isItemShown(item))
            shown.push_back(item);
    if (m_hot == NoItem) {
        // The first key lands on the picker's own colour when the palette holds it.
        int start = shown.front();
        for (int item : shown)
            if (item >= FirstCell && item <= LastCustomCell && itemColor(item) == m_settings.color) {
                start = item;
                break;
            }
        setHot(start, true);
        return;
    }
    // Left and Right wrap round the shown items. With five items and index 0, Left gives (0 + 5 -
    // 1) % 5 = 4, which is the last item.
    const auto at = std::find(shown.begin(), shown.end(), m_hot);
    const int index = int(at - shown.begin());
    const int count = int(shown.size());
    int next = m_hot;
    switch (key) {
    case Qt::Key_Left:
        next = shown[size_t((index + count - 1) % count)];
        break;
    case Qt::Key_Right:
        next = shown[size_t((index + 1) % count)];
        break;
    case Qt::Key_Home:
        next = shown.front();
        break;
    case Qt::Key_End:
        next = shown.back();
        break;
    default: {
        // Up and down: the nearest item in the next row that way, by distance then by how far across.
        const QRect here = m_rects[size_t(m_hot)];
        long best = -1;
        for (int item : shown) {
            const QRect r = m_rects[size_t(item)];
            // Only items wholly above or below count. Row distance outweighs horizontal distance:
            // a gap of 1 at 50 pixels across scores 10050, which beats a gap of 18 directly in
            // line at 180000. If nothing qualifies, the hot item stays where it is.
            const int gap = key == Qt::Key_Up ? here.top() - r.bottom() : r.top() - here.bottom();
            if (gap <= 0)
                continue;
            const long score = long(gap) * 10000 + std::abs(r.center().x() - here.center().x());
            if (best < 0 || score < best) {
                best = score;
                next = item;
            }
        }
        break;
    }
    }
    setHot(next, true);
}

void ColorPalette::activate(int item)
{
    if (!isItemShown(item) || m_finished)
        return;
    // Colour cells select and close. Normal and System only switch what the grid shows and keep
    // the popup open.
    if (item <= LastCustomCell) {
        m_selectedColor = itemColor(item);
        m_canceled = false;
        finish();
        return;
    }
    if (item == NormalItem || item == SystemItem) {
        const bool system = item == SystemItem;
        if (m_systemMode != system) {
            m_systemMode = system;
            update();
        }
        return;
    }
    // More Colors: a popup closes when another window takes the focus, so it goes first.
    m_inDialog = true;
    hide();
    QPointer<ColorPalette> self(this);
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const std::optional<QColor> chosen =
        dialogRunner() ? dialogRunner()(owner) : runDesktopColorDialog(owner);
    // If the palette was destroyed while the dialog ran, nothing further may touch it.
    if (!self)
        return;
    m_inDialog = false;
    if (chosen && chosen->isValid()) {
        m_selectedColor = fromQColor(*chosen);
        // Only colours picked through the dialog enter the shared custom ring.
        CustomColorRing::add(m_selectedColor);
        m_canceled = false;
    } else {
        m_selectedColor = NoColor;
        m_canceled = true;
    }
    finish();
}

void ColorPalette::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closed from outside (another window took the grab, the desktop dismissed the popup): a cancel.
    if (!m_finished && !m_inDialog) {
        m_finished = true;
        emit finished();
    }
}

// The m_finished guard means finished is emitted at most once, whether the close comes from here
// or from hideEvent. The hide call here reaches hideEvent with m_finished already set, so it adds
// no second emit.
void ColorPalette::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    hide();
    emit finished();
}

} // namespace tintwell
