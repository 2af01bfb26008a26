/*
 * Connects the engine to the desktop windows, and the printing path runs through one shared
 * QPrinter. choosePrinter sets up that printer from the surface and runs the dialog; openPrintJob
 * and printPages then print on it. beginRun shows the preview window, except for a print run, and
 * a new progress window. During the run, processEvents keeps both up to date, and endRun drops the
 * progress window and shows the final pages. The surface's errors reach the preview through
 * Events, and FollowPreview keeps the progress window over the preview.
 */
#include "GuiRunHost.h"

#include "PreviewWindow.h"
#include "ProgressWindow.h"

#include <CodeProcessor.h>
#include <CommonRoutines.h>
#include <DeviceSetup.h>
#include <PrintSurface.h>
#include <Printing.h>
#include <UserMessages.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace folionix {

namespace {

// This is one runner for every host, held in a function-local static. While it is empty,
// choosePrinter uses dialog.exec.
GuiRunHost::PrintDialogRunner& printDialogRunner()
{
    static GuiRunHost::PrintDialogRunner runner;
    return runner;
}

// The printer's bin for a paper bin code of the settings; automatic for codes it has no bin for.
QPrinter::PaperSource paperSource(int bin)
{
    // Codes not listed, such as 7, 12 or 13, fall to Auto.
    switch (bin) {
    case 1:
        return QPrinter::Upper;
    case 2:
        return QPrinter::Lower;
    case 3:
        return QPrinter::Middle;
    case 4:
        return QPrinter::Manual;
    case 5:
        return QPrinter::Envelope;
    case 6:
        return QPrinter::EnvelopeManual;
    case 8:
        return QPrinter::Tractor;
    case 9:
        return QPrinter::SmallFormat;
    case 10:
        return QPrinter::LargeFormat;
    case 11:
        return QPrinter::LargeCapacity;
    case 14:
        return QPrinter::Cassette;
    case 15:
        return QPrinter::FormSource;
    default:
        return QPrinter::Auto;
    }
}

} // namespace

void GuiRunHost::setPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

GuiRunHost::GuiRunHost(PrintSurface& surface)
    : m_surface(surface), m_furniture(*this), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The surface reports to m_furniture from now on; the destructor removes it before the host
    // goes away.
    m_surface.setEvents(&m_furniture);
}

bool GuiRunHost::choosePrinter(QWidget* parent, bool withRange, int* first, int* last)
{
    QPrinter& printer = *m_printer;
    // The device of the surface, a system printer or the built-in PDF device (a file).
    const QString device = m_surface.Device();
    // A device that is empty, the PDF device or not among the installed printers leads to a PDF
    // file.
    if (device.isEmpty() || device == DeviceSetup::PdfDevice ||
        !QPrinterInfo::availablePrinterNames().contains(device)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // A file name from an earlier call is kept. The first default is Folionix.pdf in
        // Documents, or in the home folder when there is no Documents location.
        if (printer.outputFileName().isEmpty()) {
            const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            printer.setOutputFileName(QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                          .filePath(QStringLiteral("Folionix.pdf")));
        }
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(device);
    }
    const int duplex = m_surface.Duplex();
    // A code of 2 gives short-side duplex, 3 gives long-side, and any other code gives none.
    printer.setDuplex(duplex == 2   ? QPrinter::DuplexShortSide
                      : duplex == 3 ? QPrinter::DuplexLongSide
                                    : QPrinter::DuplexNone);
    printer.setPaperSource(paperSource(m_surface.PaperBin()));
    printer.setDocName(QStringLiteral("Folionix"));

    QPrintDialog dialog(&printer, parent);
    // The paper is the laid-out document's: the dialog does not offer another.
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies;
    // At least 1, so the dialog's page range stays valid for an empty document.
    const int pages = std::max(1, m_surface.PageCount());
    if (withRange) {
        options |= QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage;
        dialog.setMinMax(1, pages);
        // Clears any range from the last print, so the dialog opens on all pages.
        printer.setFromTo(0, 0);
    }
    dialog.setOptions(options);
    const bool confirmed =
        printDialogRunner() ? printDialogRunner()(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return false;
    if (withRange) {
        int from = 1;
        int to = pages;
        // A reversed range is raised to its start, so 5..3 prints page 5 only.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            from = printer.fromPage();
            to = std::max(from, printer.toPage());
        } else if (printer.printRange() == QPrinter::CurrentPage) {
            // The preview's page is kept inside the document: page 7 of 4 prints page 4.
            from = to = std::clamp(m_surface.PreviewPage(), 1, pages);
        }
        if (first)
            *first = from;
        if (last)
            *last = to;
    }
    // The device as the user left it.
    const QString chosen =
        printer.outputFormat() == QPrinter::PdfFormat ? DeviceSetup::PdfDevice : printer.printerName();
    // If setDevice throws, the exception is dropped, and the call still reports the print as
    // confirmed.
    try {
        m_surface.setDevice(chosen);
    } catch (...) {
    }
    return true;
}

std::unique_ptr<PageSink> GuiRunHost::openPrintJob()
{
    // The job is named after what it prints, as the printer's queue shows it.
    const QString title = QFileInfo(CodeProcessor().runTitle()).fileName();
    m_printer->setDocName(title.isEmpty() ? QStringLiteral("Folionix") : title);
    return std::make_unique<PrintJob>(*m_printer);
}

void GuiRunHost::printPages(int first, int last)
{
    QString error;
    // The document goes to the same printer that choosePrinter set up; the error text, if any, is
    // quoted in the message.
    if (!PrintJob::printDocument(m_surface.document(), *m_printer, first, last, &error))
        ShowMessage(QStringLiteral("The pages could not be printed.\rError = '") + error +
                        QStringLiteral("'."),
                    MessageIcon::Error);
}

GuiRunHost::~GuiRunHost()
{
    // The surface must stop calling m_furniture before it is destroyed with the host.
    m_surface.setEvents(nullptr);
    m_progress.reset();
    // The QPointer is null if the window already closed and deleted itself, and deleting null does
    // nothing.
    delete m_preview.data();
}

PreviewWindow& GuiRunHost::previewWindow()
{
    // After a close, WA_DeleteOnClose deletes the window and the QPointer becomes null, so the
    // window is built again here.
    if (!m_preview) {
        // Closing the window unloads it; the next run loads it again.
        m_preview = new PreviewWindow(m_surface);
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
        PreviewWindow::Printing printing;
        // The print dialog is parented to the preview and offers a page range.
        printing.printParameters = [this](int& first, int& last) {
            return choosePrinter(m_preview, true, &first, &last);
        };
        printing.printPages = [this](int first, int last) { printPages(first, last); };
        m_preview->setPrinting(std::move(printing));
        m_preview->installEventFilter(&m_follow);
    }
    return *m_preview;
}

void GuiRunHost::beginRun(RunMode mode)
{
    m_mode = mode;
    QWidget* owner = nullptr;
    // A print run has no preview, so its progress window has no owner.
    if (mode != RunMode::Print) {
        PreviewWindow& preview = previewWindow();
        preview.setRunning(true);
        preview.show();
        preview.raise();
        preview.activateWindow();
        owner = &preview;
    }
    m_progress = std::make_unique<ProgressWindow>(owner);
    m_progress->setSurface(&m_surface);
    if (!m_surface.ProgressCaption().isEmpty())
        m_progress->setWindowTitle(m_surface.ProgressCaption());
    m_progress->show();
    m_progress->placeOver(owner);
    m_progress->raise();
    // Setting -1 makes the next refresh see a changed page count.
    m_shownPages = -1;
    showNewPages(true);
    // Lets the new windows paint before the engine starts working.
    QCoreApplication::processEvents();
}

void GuiRunHost::endRun()
{
    if (m_progress)
        m_progress->hide();
    m_progress.reset();
    if (m_preview) {
        m_preview->setRunning(false);
        // A forced refresh shows the last pages, even within 100 ms of the previous one.
        showNewPages(true);
    }
}

void GuiRunHost::processEvents()
{
    QCoreApplication::processEvents();
    // Pages are checked after the events are handled, and at most every 100 ms.
    showNewPages(false);
}

void GuiRunHost::showNewPages(bool force)
{
    // Without force, a call within 100 ms of the last refresh does nothing.
    if (!force && m_sinceRefresh.isValid() && m_sinceRefresh.elapsed() < 100)
        return;
    m_sinceRefresh.start();
    const int pages = m_surface.PageCount();
    // The preview is redrawn only when the page count changed or the refresh is forced.
    if (m_preview && (force || pages != m_shownPages))
        m_preview->refreshPages();
    m_shownPages = pages;
    if (m_progress) {
        m_progress->UpdateStatusPage(pages);
        // A print or export run says what it does with the page ("Now Printing Page 3").
        if (m_mode != RunMode::Preview && pages > 0 && !m_surface.ProgressText().isEmpty())
            m_progress->DisplayStatus(
                QString(m_surface.ProgressText()).replace(QLatin1String("%d"), QString::number(pages)));
    }
}

void GuiRunHost::setFileLabel(const QString& name)
{
    // This does nothing outside a run, when there is no progress window.
    if (m_progress)
        m_progress->setFileName(name);
}

void GuiRunHost::displayStatus(const QString& text)
{
    if (m_progress)
        m_progress->DisplayStatus(text);
}

void GuiRunHost::progressChanged(ProgressBarId bar, const ProgressBarState& state)
{
    if (m_progress)
        m_progress->setProgress(bar, state);
}

void GuiRunHost::messageBox(const QString& text)
{
    ShowMessage(text, MessageIcon::Error);
}

void GuiRunHost::viewExportedFile(const QString& fileName)
{
    ViewExportedFile(fileName);
}

bool GuiRunHost::FollowPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Only the preview's own resize and move events count, and only while the progress window is
    // shown.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && m_host.m_progress &&
        m_host.m_progress->isVisible() && watched == m_host.m_preview.data())
        m_host.m_progress->placeOver(m_host.m_preview);
    // Returning false lets the preview handle the event as usual.
    return false;
}

void GuiRunHost::Events::Error()
{
    // Without a preview window, as in a print run, the error code is not read.
    if (m_host.m_preview)
        m_host.m_preview->handleSurfaceError(m_host.m_surface.ErrorCode());
}

} // namespace folionix
