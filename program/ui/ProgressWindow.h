#pragma once

#include <EngineHost.h>

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace folionix {

class PrintSurface;
namespace forms {
class Backdrop;
}

// The progress of a print, preview or export run: the program's name, the files of the run and the
// position in the current file as two bars, the file's name, the page and a status line, and Cancel,
// which stops the run. It has no title-bar buttons and keeps its size.
class ProgressWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* owner = nullptr);
    ~ProgressWindow() override;

    // The surface whose pages the page label counts; none shows nothing.
    void setSurface(PrintSurface* surface) { m_surface = surface; }

    void DisplayStatus(const QString& text);
    // The page label: page (the surface's PreviewPage when -1) and the page count; 0 does nothing.
    void UpdateStatusPage(int page = -1);
    void setFileName(const QString& name);
    // A bar as the run drives it (range, value, shown or hidden).
    void setProgress(ProgressBarId bar, const ProgressBarState& state);
    // Centred over window (its place and size), or over the screen without one.
    void placeOver(const QWidget* window);

    QProgressBar* siteBar() const { return m_site; }
    QProgressBar* fileBar() const { return m_file; }
    QLabel* fileLabel() const { return m_fileName; }
    QLabel* pageLabel() const { return m_page; }
    QPushButton* cancelButton() const { return m_cancel; }
    QStatusBar* statusBar() const { return m_status; }

protected:
    // Escape and the window system's close ask to stop the run, as Cancel does; the run hides the window.
    void reject() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<forms::Backdrop> m_backdrop;
    PrintSurface* m_surface = nullptr;
    QProgressBar* m_site = nullptr;
    QProgressBar* m_file = nullptr;
    QLabel* m_fileName = nullptr;
    QLabel* m_page = nullptr;
    QPushButton* m_cancel = nullptr;
    QStatusBar* m_status = nullptr;
};

} // namespace folionix
