#pragma once

#include <EngineHost.h>
#include <PageFurniture.h>
#include <PrintSurface.h>

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <limits>
#include <memory>

class QPrinter;

namespace folionix {

// The engine's surroundings in the batch exporter: a surface with its page furniture, a progress line
// on standard error when that is a terminal, and messages on standard error.
class BatchHost : public EngineHost
{
public:
    BatchHost();
    ~BatchHost() override;

    PrintSurface& previewSurface() override { return m_surface; }
    void prepareNewPage() override { m_furniture.PrepareNewPage(); }
    void setFileLabel(const QString& name) override;
    void progressChanged(ProgressBarId bar, const ProgressBarState& state) override;
    void messageBox(const QString& text) override;
    void endRun() override;
    // A signal abandons the exports; the engine is told here, where it looks for the user's Abort.
    void processEvents() override;
    void viewExportedFile(const QString& fileName) override;
    void exportFinished(bool written) override { exportWritten = written; }
    // Nobody looks at the pages again: the export's writer may let each go once it has it.
    bool keepsPages() const override { return false; }
    // A print run prints on printer, pages firstPage..lastPage; pagesPrinted counts them.
    std::unique_ptr<PageSink> openPrintJob() override;

    QPrinter* printer = nullptr;
    int firstPage = 1;
    int lastPage = std::numeric_limits<int>::max();
    int pagesPrinted = 0;
    bool printed = false;

    int filesTotal = 0;
    int messages = 0;
    bool exportWritten = false;

private:
    void drawProgress(bool force);

    PrintSurface m_surface;
    PageFurniture m_furniture;
    bool m_terminal = false;
    QString m_file;
    int m_fileIndex = 0;
    ProgressBarState m_fileBar;
    QElapsedTimer m_sinceDraw;
    bool m_lineShown = false;
};

} // namespace folionix
