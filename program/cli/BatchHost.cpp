/*
 * Connects the engine to the batch exporter's standard error. The constructor hands the page
 * furniture to the surface as its event receiver, and the destructor takes it back. Progress is
 * one line, drawn only on a terminal and redrawn in place with a carriage return and an erase-line
 * escape. Messages clear that line first. Once exports are abandoned, processEvents sets the
 * engine's cancel flag and messages and viewing are skipped. A print job records its outcome in
 * printed and pagesPrinted.
 */
#include "BatchHost.h"

#include <CommonRoutines.h>
#include <EngineState.h>
#include <Printing.h>
#include <Writers.h>

#include <cstdio>
#include <unistd.h>

namespace folionix {

BatchHost::BatchHost() : m_terminal(isatty(STDERR_FILENO) == 1)
{
    m_surface.setEvents(&m_furniture);
}

BatchHost::~BatchHost()
{
    m_surface.setEvents(nullptr);
}

void BatchHost::setFileLabel(const QString& name)
{
    m_file = name;
    ++m_fileIndex;
    drawProgress(true);
}

void BatchHost::progressChanged(ProgressBarId bar, const ProgressBarState& state)
{
    if (bar == ProgressBarId::File) {
        m_fileBar = state;
        drawProgress(false);
    }
}

void BatchHost::drawProgress(bool force)
{
    if (!m_terminal)
        return;
    // Redraws at most every 100 ms. A new file label forces a draw, so it shows at once.
    if (!force && m_sinceDraw.isValid() && m_sinceDraw.elapsed() < 100)
        return;
    m_sinceDraw.start();
    // A span of at least 1 avoids dividing by zero when minimum equals maximum. For example,
    // minimum 0, maximum 200 and value 50 give 25%.
    const qint64 span = std::max<qint64>(1, m_fileBar.maximum - m_fileBar.minimum);
    const int percent = m_fileBar.visible ? int(100 * (m_fileBar.value - m_fileBar.minimum) / span) : 0;
    const QByteArray line = QStringLiteral("\r\x1b[K[%1/%2] %3 %4%")
                                .arg(m_fileIndex)
                                .arg(filesTotal)
                                .arg(m_file)
                                .arg(percent)
                                .toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    m_lineShown = true;
}

void BatchHost::endRun()
{
    if (m_lineShown) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        m_lineShown = false;
    }
}

void BatchHost::processEvents()
{
    if (exportsAbandoned())
        g_bCancelled = true;
}

void BatchHost::messageBox(const QString& text)
{
    // After a signal the run's messages are only the failures it caused.
    if (exportsAbandoned())
        return;
    ++messages;
    // Erases the progress line so the message starts at column zero. The next progress update
    // draws the line again below it.
    endRun();
    QString plain = text;
    // A bare carriage return on a terminal would move back and overwrite the start of the message.
    plain.replace(u'\r', u'\n');
    const QByteArray bytes = (QStringLiteral("folionix-export: ") + plain + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

namespace {

// The job of a batch print run, which tells the host how it ended.
class BatchPrintJob : public PrintJob
{
public:
    BatchPrintJob(BatchHost& host, QPrinter& printer)
        : PrintJob(printer, host.firstPage, host.lastPage), m_host(host)
    {}
    bool documentEnded(const Document& document, QString* error) override
    {
        m_host.printed = PrintJob::documentEnded(document, error);
        m_host.pagesPrinted = pagesPrinted();
        return m_host.printed;
    }

private:
    BatchHost& m_host;
};

} // namespace

std::unique_ptr<PageSink> BatchHost::openPrintJob()
{
    if (!printer)
        return nullptr;
    return std::make_unique<BatchPrintJob>(*this, *printer);
}

void BatchHost::viewExportedFile(const QString& fileName)
{
    if (!exportsAbandoned())
        ViewExportedFile(fileName);
}

} // namespace folionix
