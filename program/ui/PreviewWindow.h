#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace folionix {

class PageView;
class PrintSurface;

// The preview window: the pages of the run's surface, the zoom mode and percentage lists, the page
// buttons with the "n of m" indicator, Print, and Close (Cancel while a run lasts). The surface is the
// run's, not the window's: the window only shows it.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    // What printing from the window needs of the printer: the pages the user chose (false when the
    // print dialog was cancelled), and printing them.
    struct Printing
    {
        std::function<bool(int& first, int& last)> printParameters;
        std::function<void(int first, int last)> printPages;
    };

    explicit PreviewWindow(PrintSurface& surface, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    void setPrinting(Printing printing) { m_printing = std::move(printing); }
    // Called while the indicator is updated (the progress window's own indicator).
    void setStatusPageHook(std::function<void()> hook) { m_statusPageHook = std::move(hook); }

    // A run starts or ends: Close becomes Cancel and Print is disabled while it lasts.
    void setRunning(bool running);
    // Pages were added or the document changed.
    void refreshPages();

    // The page indicator: page (PreviewPage when -1) and the page count; 0 does nothing.
    void UpdateStatusPage(int page = -1);
    // The zoom mode list shows the surface's zoom mode.
    void Synchronise();
    // The surface's Error event, by its ErrorCode.
    void handleSurfaceError(int code);

    PageView* pageView() const { return m_view; }
    QComboBox* zoomModeList() const { return m_zoomMode; }
    QComboBox* zoomList() const { return m_zoom; }
    QLabel* pageLabel() const { return m_page; }
    QPushButton* closeButton() const { return m_close; }
    QToolButton* printButton() const { return m_print; }
    QToolButton* pageButton(int index) const { return m_pages[index]; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void load();
    void zoomListClick();
    void zoomModeListClick();
    void closeClick();
    void pageClick(int index);
    void printClick();
    void userZoomed();
    // Selects the zoom entry for percent without applying it.
    void showZoomEntry(double percent);

    PrintSurface& m_surface;
    PageView* m_view = nullptr;
    QComboBox* m_zoomMode = nullptr;
    QComboBox* m_zoom = nullptr;
    QLabel* m_page = nullptr;
    QPushButton* m_close = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_pages[4] = {};
    Printing m_printing;
    std::function<void()> m_statusPageHook;
    bool m_synchronising = false;
};

} // namespace folionix
