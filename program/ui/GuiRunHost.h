#pragma once

#include <EngineHost.h>
#include <PageFurniture.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace folionix {

class PreviewWindow;
class ProgressWindow;

// The engine's surroundings in the desktop program: the preview window over the run's surface, the
// progress window, messages as dialogs. The surface belongs to the host, not to the window, so that
// closing the preview never leaves the engine or g_vsPrinter pointing at a destroyed surface.
class GuiRunHost : public EngineHost
{
public:
    explicit GuiRunHost(PrintSurface& surface);
    ~GuiRunHost() override;

    PrintSurface& previewSurface() override { return m_surface; }
    void prepareNewPage() override { m_furniture.PrepareNewPage(); }
    void beginRun(RunMode mode) override;
    void endRun() override;
    void processEvents() override;
    void setFileLabel(const QString& name) override;
    void displayStatus(const QString& text) override;
    void progressChanged(ProgressBarId bar, const ProgressBarState& state) override;
    void messageBox(const QString& text) override;
    void viewExportedFile(const QString& fileName) override;

    std::unique_ptr<PageSink> openPrintJob() override;

    // The print dialog on the printer of the next print run, set up from the surface's device, paper
    // bin and duplex; confirmed, the surface's Device becomes the printer chosen ("PDF" for a file).
    // withRange offers the pages 1..PageCount and gives the chosen ones in first and last.
    bool choosePrinter(QWidget* parent, bool withRange, int* first = nullptr, int* last = nullptr);
    // Prints pages first..last of the surface's finished document; a failure is shown.
    void printPages(int first, int last);
    QPrinter& printer() { return *m_printer; }

    // Runs the configured print dialog: true when confirmed (tests answer for the user).
    using PrintDialogRunner = std::function<bool(QPrintDialog& dialog)>;
    static void setPrintDialogRunner(PrintDialogRunner runner);

    // The preview window, made when first needed.
    PreviewWindow& previewWindow();
    ProgressWindow* progressWindow() const { return m_progress.get(); }

private:
    // Surface errors reach the preview window's table.
    class Events : public PageFurniture
    {
    public:
        explicit Events(GuiRunHost& host) : m_host(host) {}
        void Error() override;

    private:
        GuiRunHost& m_host;
    };

    // Keeps the progress window centred over the preview window when that is resized or moved.
    class FollowPreview : public QObject
    {
    public:
        explicit FollowPreview(GuiRunHost& host) : m_host(host) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        GuiRunHost& m_host;
    };

    // Shows the pages made so far, at most every tenth of a second while a run goes on.
    void showNewPages(bool force);

    PrintSurface& m_surface;
    Events m_furniture;
    FollowPreview m_follow{*this};
    std::unique_ptr<QPrinter> m_printer;
    QPointer<PreviewWindow> m_preview;
    std::unique_ptr<ProgressWindow> m_progress;
    RunMode m_mode = RunMode::Preview;
    QElapsedTimer m_sinceRefresh;
    int m_shownPages = -1;
};

} // namespace folionix
