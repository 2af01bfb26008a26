#pragma once

#include <QAbstractScrollArea>
#include <QRectF>
#include <vector>

namespace folionix {

class PrintSurface;

// The pages of a print surface's document on screen: laid out by the surface's zoom mode, painted
// as vectors at the screen's resolution, and only those in view. The surface keeps the settings
// (Zoom, ZoomMode, PreviewPage); the view shows them and tells of the user's own paging and zooming
// before and after it takes effect.
//
// Zoom modes: 0 the Zoom percentage, 1 thumbnails in rows, 2 two pages side by side, each pair filling
// the height, 3 a whole page filling the view, 4 the page's width filling the view, 5 the page
// stretched over the whole view. Pages follow each other from top to bottom (in pairs, in rows); the
// current page is the one at the top of the view.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr);

    // The surface shown; not owned. nullptr shows nothing.
    void setSurface(PrintSurface* surface);
    PrintSurface* surface() const { return m_surface; }

    // Take the surface's settings and pages again (after a setting changed or pages were added).
    void refresh();

    // The surface's zoom mode or percentage, applied.
    void setZoomMode(int mode);
    void setZoom(double percent);
    // The percentage pages are shown at, whatever the mode.
    double effectiveZoom() const;

    // Shows page (from 1) at the top, clamped to the pages there are; PreviewPage follows.
    void showPage(int page);
    int pageCount() const;

    // Where page (from 1) is drawn, in viewport coordinates; empty when it is not laid out.
    QRectF pageRect(int page) const;

signals:
    // The user turns to another page (keys, scrolling): before with the new page, then after.
    void beforeUserPage(int page);
    void afterUserPage();
    // The user zooms (Ctrl+wheel, Ctrl+plus/minus): before with the new whole percent, then after. The
    // surface is then in zoom mode 0 at that percentage.
    void beforeUserZoom(int percent);
    void afterUserZoom();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Placed
    {
        QRectF rect; // in content coordinates (logical pixels)
    };

    void relayout();
    void updateScrollBars();
    void scrollToPage(int page);
    int pageAtTop() const;
    // The user's own page turn or zoom, with the events around it.
    void userPage(int page);
    void userZoom(double percent);
    // Logical pixels a twip of page takes at percent.
    double pixelsPerTwip(double percent) const;
    QSizeF pageSizeTwips(int index) const;

    PrintSurface* m_surface = nullptr;
    std::vector<Placed> m_pages;
    QSizeF m_content;
    double m_zoom = 100; // the percentage the layout used
    bool m_scrolling = false;
    int m_shownPage = 1;
};

} // namespace folionix
