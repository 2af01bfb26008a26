/*
 * Prints laid-out pages by painting them with a QPainter on a QPrinter, one page at a time: either
 * as a page sink that a run feeds finished pages, or over a finished document through
 * printDocument. Every page first sets the printer's page layout from the page itself; the painter
 * is begun on the first printed page, and each later page starts with newPage. A failure sticks:
 * later pages are refused, and documentEnded ends the painter and returns false with the first
 * reason.
 */
#include "Printing.h"

#include <Document.h>
#include <PaintPage.h>

#include <QPageSize>
#include <QPrinter>

namespace folionix {

QPageLayout pageLayoutOf(const Page& page)
{
    // Widths and heights are in twentieths of a point, so /20 gives points. With no size, 12240 x
    // 15840 gives 612 x 792 points. A scale of 50 turns a width of 12240 into 6120, or 306 points.
    const double scale = page.scalePercent > 0 ? page.scalePercent / 100.0 : 1.0;
    const double width = page.width > 0 ? page.width * scale : 12240; // Letter for a page without size
    const double height = page.height > 0 ? page.height * scale : 15840;
    // A 15840 x 12240 page is landscape: its paper is given as 612 x 792 portrait points with
    // Landscape orientation.
    const bool landscape = width > height;
    const QSizeF portrait = landscape ? QSizeF(height / 20, width / 20) : QSizeF(width / 20, height / 20);
    return QPageLayout(QPageSize(portrait, QPageSize::Point),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// The last page is never below first, and the first page is at least 1. For example, first 0 and
// last -3 give 1..0, which matches no page, so documentEnded reports that nothing was printed.
PrintJob::PrintJob(QPrinter& printer, int first, int last)
    : m_printer(printer), m_first(std::max(1, first)), m_last(std::max(first, last))
{
    // Full page puts the painter's origin at the paper corner, since the page draws its own
    // margins.
    m_printer.setFullPage(true);
}

PrintJob::~PrintJob()
{
    // The painter is only still active when documentEnded was never reached; abort drops the job,
    // and end then releases the painter.
    if (m_painter.isActive()) {
        m_printer.abort();
        m_painter.end();
    }
}

bool PrintJob::printPage(const Document& document, int index)
{
    // Once a page has failed, the job stays failed and nothing more is painted.
    if (m_failed)
        return false;
    // index must be within document.pages(); it is not checked here.
    const Page& page = document.pages()[size_t(index)];
    // The laid-out document decides the paper, whatever the print dialog said.
    m_printer.setPageLayout(pageLayoutOf(page));
    // The layout is set before begin or newPage so that the page being started already uses that
    // paper.
    if (!m_painter.isActive()) {
        if (!m_painter.begin(&m_printer)) {
            m_failed = true;
            m_error = QStringLiteral("The printer could not be started");
            return false;
        }
    } else if (!m_printer.newPage()) {
        m_failed = true;
        m_error = QStringLiteral("The printer did not take the next page");
        return false;
    }
    paintPage(m_painter, document, index);
    ++m_printed;
    return true;
}

void PrintJob::pageFinished(Document& document, int index)
{
    // index counts from 0 and the range from 1. With first 2 and last 3, indexes 1 and 2 are
    // printed.
    const int number = index + 1;
    if (number >= m_first && number <= m_last)
        printPage(document, index);
}

bool PrintJob::documentEnded(const Document&, QString* error)
{
    m_ended = true;
    if (!m_failed && m_printed == 0) {
        m_failed = true;
        m_error = QStringLiteral("No page of the range was printed");
    }
    // A failure from end is only recorded when nothing failed before, so the first reason is the
    // one reported.
    if (m_painter.isActive() && !m_painter.end() && !m_failed) {
        m_failed = true;
        m_error = QStringLiteral("The printer did not take the document");
    }
    if (m_failed && error)
        *error = m_error;
    return !m_failed;
}

bool PrintJob::printDocument(const Document& document, QPrinter& printer, int first, int last, QString* error)
{
    PrintJob job(printer, first, last);
    const int count = int(document.pages().size());
    // With first 2, last INT_MAX and 5 pages, indexes 1..4 are printed; max(0, ...) covers a first
    // of 0 or less. The loop stops at the first failed page.
    for (int index = std::max(0, first - 1); index < std::min(count, last); ++index)
        if (!job.printPage(document, index))
            break;
    return job.documentEnded(document, error);
}

} // namespace folionix
