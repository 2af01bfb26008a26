#pragma once

#include <EngineHost.h>
#include <PageFurniture.h>

#include <QElapsedTimer>
#include <QPointer>
#include <memory>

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

    // Shows the pages made so far, at most every tenth of a second while a run goes on.
    void showNewPages(bool force);

    PrintSurface& m_surface;
    Events m_furniture;
    QPointer<PreviewWindow> m_preview;
    std::unique_ptr<ProgressWindow> m_progress;
    RunMode m_mode = RunMode::Preview;
    QElapsedTimer m_sinceRefresh;
    int m_shownPages = -1;
};

} // namespace folionix
