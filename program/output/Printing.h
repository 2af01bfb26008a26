#pragma once

#include <PageSink.h>

#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <limits>

class QPrinter;

namespace folionix {

struct Page;

// The paper a page was laid out for: its size shrunk back by the output scale, in points, turned to
// landscape when it is wider than high, without margins (the page draws its own).
QPageLayout pageLayoutOf(const Page& page);

// A print job on printer: each page on the paper it was laid out for, painted as the screen paints
// it. As a page sink it prints the pages of a run as they are finished; pages outside first..last
// (counted from 1) are passed over. A job that goes without its end is aborted where the printer
// allows it.
class PrintJob : public PageSink
{
public:
    explicit PrintJob(QPrinter& printer, int first = 1, int last = std::numeric_limits<int>::max());
    ~PrintJob() override;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    void pageFinished(Document& document, int index) override;
    // Ends the job; false with the reason when a page could not be printed or nothing was.
    bool documentEnded(const Document& document, QString* error) override;

    // Prints pages first..last of a finished document.
    static bool printDocument(const Document& document, QPrinter& printer, int first, int last,
                              QString* error);

    int pagesPrinted() const { return m_printed; }

private:
    bool printPage(const Document& document, int index);

    QPrinter& m_printer;
    QPainter m_painter;
    int m_first;
    int m_last;
    int m_printed = 0;
    bool m_failed = false;
    bool m_ended = false;
    QString m_error;
};

} // namespace folionix
