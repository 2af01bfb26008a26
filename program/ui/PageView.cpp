/*
 * Lays out the pages of a print surface's document in a scrolling widget and paints only the pages
 * in view. relayout turns the surface's zoom mode and percentage into one scale, and places each
 * page's rectangle in content coordinates in rows of one, two or as many thumbnail columns as fit;
 * the scroll ranges are then taken from that content size. m_pages is indexed by page number minus
 * one, and its rows run down the content, which lets pageAtTop and paintEvent search it with
 * std::partition_point. Each change of layout reads the page to keep before relayout and scrolls
 * back to it afterwards. scrollToPage raises m_scrolling so that scrollContentsBy can tell its own
 * scrolling from the user's, and the user's paging and zooming run through userPage and userZoom
 * between before and after signals.
 */
#include "PageView.h"

#include <PaintPage.h>
#include <PrintSurface.h>
#include <WinColor.h>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace folionix {

namespace {

// Logical pixels around and between pages.
constexpr double Gap = 12;
// A page in the thumbnail rows is this wide.
constexpr double ThumbnailWidth = 160;
// The screen's pixels per inch at 100 %.
constexpr double ScreenDpi = 96;

} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // paintEvent fills every exposed rectangle itself with the surface's empty colour, so the
    // viewport needs no automatic fill.
    viewport()->setAutoFillBackground(false);
    setAccessibleName(tr("Pages"));
    // Always there, so that fitting a page to the width does not make room for it afterwards.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One arrow click or wheel line scrolls 40 logical pixels.
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void PageView::setSurface(PrintSurface* surface)
{
    m_surface = surface;
    // A new surface starts at page 1; refresh clamps this to the pages it has.
    m_shownPage = 1;
    refresh();
}

int PageView::pageCount() const
{
    // Without a surface the count is zero, so the layout comes out empty and every clamp falls
    // back to page 1.
    return m_surface ? int(m_surface->document().pages().size()) : 0;
}

// Needs a surface and an index in range. A scalePercent of zero or less counts as 100 %; for
// example, 12240 x 15840 twips at 50 % gives 6120 x 7920. The floor of one twip keeps the fit
// divisions in relayout away from zero.
QSizeF PageView::pageSizeTwips(int index) const
{
    const Page& page = m_surface->document().pages()[size_t(index)];
    const double scale = page.scalePercent > 0 ? page.scalePercent / 100.0 : 1.0;
    return {std::max(1.0, page.width * scale), std::max(1.0, page.height * scale)};
}

// At 100 % a twip is 96 / 1440 logical pixels, so a 12240-twip page is 816 pixels wide; at 150 %
// it is 1224.
double PageView::pixelsPerTwip(double percent) const
{
    return ScreenDpi / 1440.0 * percent / 100.0;
}

// This is the percentage of the last relayout, not the surface's Zoom; in the fitting modes it is
// the derived value.
double PageView::effectiveZoom() const
{
    return m_zoom;
}

void PageView::refresh()
{
    // Clamped first because the document may now have fewer pages: page 7 of a five-page document
    // becomes 5, and an empty one gives 1.
    const int top = std::clamp(m_shownPage, 1, std::max(1, pageCount()));
    relayout();
    scrollToPage(top);
}

void PageView::setZoomMode(int mode)
{
    if (!m_surface)
        return;
    // Read before the mode changes, because pageAtTop measures against the old layout and scroll
    // position.
    const int page = pageAtTop();
    m_surface->setZoomMode(mode);
    relayout();
    scrollToPage(page);
}

void PageView::setZoom(double percent)
{
    if (!m_surface)
        return;
    const int page = pageAtTop();
    m_surface->setZoom(percent);
    relayout();
    scrollToPage(page);
}

void PageView::relayout()
{
    // Cleared first, so an empty document leaves no stale rectangles and pageRect returns an empty
    // rectangle.
    m_pages.clear();
    m_content = QSizeF();
    const int count = pageCount();
    if (count == 0) {
        updateScrollBars();
        viewport()->update();
        return;
    }
    // The largest page decides what fits, so that pages of one zoom are drawn alike.
    QSizeF largest;
    for (int i = 0; i < count; ++i)
        largest = largest.expandedTo(pageSizeTwips(i));
    const QSizeF room(std::max(1.0, viewport()->width() - 2 * Gap),
                      std::max(1.0, viewport()->height() - 2 * Gap));
    const int mode = m_surface->ZoomMode();
    // Mode 0 uses the surface's Zoom, held between 1 and 1000; the fitting modes below replace it.
    double percent = std::clamp(m_surface->Zoom(), 1.0, 1000.0);
    double stretchY = 0; // the height's own percentage in the stretched mode
    int columns = 1;
    switch (mode) {
    case 1:
        // Scales the largest page to ThumbnailWidth. For a 12240-twip page, one percent is 8.16
        // pixels, so percent is 160 / 8.16, about 19.6. A 700-pixel viewport gives (700 - 12) /
        // 172 = 4 columns.
        percent = ThumbnailWidth / (largest.width() * pixelsPerTwip(1));
        columns = std::max(1, int((viewport()->width() - Gap) / (ThumbnailWidth + Gap)));
        break;
    case 2:
        // Two columns with a gap between them: the smaller of the percent that fills the height
        // and the percent that fits half of what remains of the width.
        percent = std::min(room.height() / (largest.height() * pixelsPerTwip(1)),
                           (room.width() - Gap) / 2 / (largest.width() * pixelsPerTwip(1)));
        columns = 2;
        break;
    case 3:
        percent = std::min(room.height() / (largest.height() * pixelsPerTwip(1)),
                           room.width() / (largest.width() * pixelsPerTwip(1)));
        break;
    case 4:
        percent = room.width() / (largest.width() * pixelsPerTwip(1));
        break;
    case 5:
        percent = room.width() / (largest.width() * pixelsPerTwip(1));
        stretchY = room.height() / (largest.height() * pixelsPerTwip(1));
        break;
    default:
        break;
    }
    // Keeps the scale above zero whatever the mode produced.
    m_zoom = std::max(percent, 0.1);
    const double sx = pixelsPerTwip(m_zoom);
    const double sy = pixelsPerTwip(stretchY > 0 ? stretchY : m_zoom);
    // Every column is as wide as the largest page; smaller pages are centred in their cell.
    const double cellWidth = largest.width() * sx;
    const double rowsWidth = columns * cellWidth + (columns - 1) * Gap;
    // The content is at least as wide as the viewport, so narrow rows are centred in the view, and
    // wide ones keep a gap on each side.
    const double contentWidth = std::max<double>(viewport()->width(), rowsWidth + 2 * Gap);
    const double left = (contentWidth - rowsWidth) / 2;
    m_pages.resize(size_t(count));
    double y = Gap;
    // Each row is as tall as its tallest page, and the next row starts one gap below it.
    for (int first = 0; first < count; first += columns) {
        double rowHeight = 0;
        for (int i = first; i < std::min(count, first + columns); ++i) {
            const QSizeF size = pageSizeTwips(i);
            const double width = size.width() * sx;
            const double height = size.height() * sy;
            const double x = left + (i - first) * (cellWidth + Gap) + (cellWidth - width) / 2;
            m_pages[size_t(i)].rect = QRectF(x, y, width, height);
            rowHeight = std::max(rowHeight, height);
        }
        y += rowHeight + Gap;
    }
    // At least the viewport's height, so a short document still fills the view.
    m_content = QSizeF(contentWidth, std::max<double>(y, viewport()->height()));
    updateScrollBars();
    viewport()->update();
}

void PageView::updateScrollBars()
{
    const QSize view = viewport()->size();
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    // Rounded, not raised: a page fitted to the view must not need a scroll bar for a fraction of a pixel.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::lround(m_content.width())) - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::lround(m_content.height())) - view.height()));
}

QRectF PageView::pageRect(int page) const
{
    // Pages count from 1; anything outside the layout gives an empty rectangle.
    if (page < 1 || size_t(page) > m_pages.size())
        return {};
    // Content coordinates become viewport coordinates by subtracting both scroll values.
    return m_pages[size_t(page - 1)].rect.translated(-horizontalScrollBar()->value(),
                                                     -verticalScrollBar()->value());
}

int PageView::pageAtTop() const
{
    if (m_pages.empty())
        return 1;
    // The first page whose bottom is below the view's top edge (pages are in rows from the top).
    const double top = verticalScrollBar()->value() + Gap / 2;
    const auto it = std::partition_point(m_pages.begin(), m_pages.end(),
                                         [&](const Placed& placed) { return placed.rect.bottom() < top; });
    // When every page ends above the line, the last page counts as the one at the top.
    return it == m_pages.end() ? int(m_pages.size()) : int(it - m_pages.begin()) + 1;
}

void PageView::scrollToPage(int page)
{
    if (!m_surface)
        return;
    // m_shownPage and the surface's preview page are set even when no layout exists yet.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    m_shownPage = page;
    m_surface->setPreviewPage(page);
    if (m_pages.empty())
        return;
    // setValue calls scrollContentsBy when the value changes; the flag keeps that from counting as
    // the user's scroll and emitting the page signals.
    m_scrolling = true;
    // Leaves the gap above the page in view, which is 0 for page 1. setValue clamps to the range,
    // so the last pages may stop short of the top.
    verticalScrollBar()->setValue(int(m_pages[size_t(page - 1)].rect.top() - Gap));
    m_scrolling = false;
    viewport()->update();
}

void PageView::showPage(int page)
{
    scrollToPage(page);
}

void PageView::userPage(int page)
{
    // Clamped before the comparison, so PageUp on page 1 and End on the last page emit nothing.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (!m_surface || page == m_shownPage)
        return;
    emit beforeUserPage(page);
    scrollToPage(page);
    emit afterUserPage();
}

void PageView::userZoom(double percent)
{
    if (!m_surface)
        return;
    // Held to the surface's limits; the signal gets the rounded value, so 112.6 is reported as
    // 113.
    percent = std::clamp(percent, m_surface->ZoomMin(), m_surface->ZoomMax());
    emit beforeUserZoom(int(std::lround(percent)));
    const int page = pageAtTop();
    // Mode 0 makes the next relayout use this percentage instead of a fit.
    m_surface->setZoomMode(0);
    m_surface->setZoom(percent);
    relayout();
    scrollToPage(page);
    emit afterUserZoom();
}

void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
    if (m_scrolling || !m_surface)
        return;
    // The user scrolled: the page now at the top is the current one.
    const int page = pageAtTop();
    if (page == m_shownPage)
        return;
    emit beforeUserPage(page);
    m_shownPage = page;
    m_surface->setPreviewPage(page);
    emit afterUserPage();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The current page, not the one the old layout would put at the top, stays at the top after
    // the resize.
    const int page = m_shownPage;
    relayout();
    scrollToPage(page);
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Without a surface, or with a ZoomStep of zero or less, zooming moves in steps of 10 percent.
    const double step = m_surface && m_surface->ZoomStep() > 0 ? m_surface->ZoomStep() : 10;
    switch (event->key()) {
    case Qt::Key_PageUp:
        // PageUp and PageDown turn one page instead of scrolling by a page step.
        userPage(m_shownPage - 1);
        return;
    case Qt::Key_PageDown:
        userPage(m_shownPage + 1);
        return;
    case Qt::Key_Home:
        userPage(1);
        return;
    case Qt::Key_End:
        userPage(pageCount());
        return;
    case Qt::Key_Plus:
    // Control with = zooms in as Control with + does, so no Shift is needed where + shares the =
    // key.
    case Qt::Key_Equal:
        if (control) {
            userZoom(m_zoom + step);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (control) {
            userZoom(m_zoom - step);
            return;
        }
        break;
    default:
        break;
    }
    // Other keys, and plus or minus without Control, go to the scroll area, which scrolls with the
    // arrow keys.
    QAbstractScrollArea::keyPressEvent(event);
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch is 120 units, so +240 is two steps, or +20 percent with a step of 10. Smaller
        // deltas give 0 steps and change nothing, but they are still accepted so that they do not
        // scroll.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0 && m_surface) {
            const double step = m_surface->ZoomStep() > 0 ? m_surface->ZoomStep() : 10;
            userZoom(m_zoom + steps * step);
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QColor around = m_surface ? toQColor(m_surface->EmptyColor()) : palette().color(QPalette::Dark);
    painter.fillRect(event->rect(), around);
    if (!m_surface || m_pages.empty())
        return;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The exposed area is moved into content coordinates to compare it with the placed rectangles.
    const QRectF visible = QRectF(event->rect()).translated(scroll);
    const Document& document = m_surface->document();
    const QColor paper = toQColor(m_surface->BackColor());
    const double dpiX = viewport()->logicalDpiX();
    const double dpiY = viewport()->logicalDpiY();
    // Rows run from the top: start at the first page that reaches into view, stop below it.
    const auto first = std::partition_point(m_pages.begin(), m_pages.end(), [&](const Placed& placed) {
        return placed.rect.bottom() < visible.top();
    });
    // Rows are in order down the page, so the first page whose top is below the exposed area ends
    // the loop.
    for (auto it = first; it != m_pages.end() && it->rect.top() <= visible.bottom(); ++it) {
        if (!it->rect.intersects(visible))
            continue;
        const int index = int(it - m_pages.begin());
        const QRectF rect = it->rect.translated(-scroll);
        painter.fillRect(rect.translated(2, 2), QColor(0, 0, 0, 60)); // a shadow lifts the sheet
        painter.fillRect(rect, paper);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.topLeft());
        // paintPage scales twips by the device's resolution and the page's output scale; the rest
        // of the way to this zoom is ours.
        const Page& page = document.pages()[size_t(index)];
        const double scale = page.scalePercent > 0 ? page.scalePercent / 100.0 : 1.0;
        // Maps paintPage's device units onto the rectangle. For an 816-pixel-wide rectangle of a
        // 12240-twip page at scale 1 and 96 dpi, the factor is 816 / 12240 x 1440 / 96 = 1.
        painter.scale(rect.width() / (page.width * scale) * 1440.0 / dpiX,
                      rect.height() / (page.height * scale) * 1440.0 / dpiY);
        paintPage(painter, document, index);
        painter.restore();
        painter.setPen(palette().color(QPalette::Shadow));
        // Pulled in by one pixel so that the border lies inside the page's rectangle.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

} // namespace folionix
