#pragma once

#include "AtomicFile.h"
#include "Document.h"
#include "PageSink.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace folionix {

struct PdfDocumentInfo
{
    QString title;
    QString creator;
};

// PDF of our own making: one page per document page, text as glyphs of embedded font subsets with
// Unicode maps (so that copied text comes back as it was listed), lines, rectangles, rounded boxes,
// text boxes and pictures in drawing order, a bookmark per entry of the document's outline, the title
// and creator in the document information. False with the reason in error when a write fails.
bool writePdf(const Document& document, QIODevice& device, const PdfDocumentInfo& info, QString* error);

// The same, page by page as the pages are finished: addPage writes a page of the document now, finish
// the fonts, the outline and the rest once the last page is in. The document may grow in between;
// pages already added may be released.
class PdfStream
{
public:
    PdfStream(const Document& document, QIODevice& device, const PdfDocumentInfo& info);
    ~PdfStream();
    PdfStream(const PdfStream&) = delete;
    PdfStream& operator=(const PdfStream&) = delete;

    // False once a write has failed (finish then says why).
    bool addPage(int index);
    bool finish(QString* error);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The inspection dump: pages with their size and every recorded item (see ARCHITECTURE.md).
bool writeJson(const Document& document, QIODevice& device);

// The same dump written as a run's pages are finished (the batch exporter), each page let go once
// written when releasePages is set. documentEnded puts the file in place.
std::unique_ptr<PageSink> openJsonExport(const QString& fileName, bool releasePages);

// Plain text: each output line as laid out, a form feed between pages.
bool writeText(const Document& document, QIODevice& device);

// The same written as a run's pages are finished (the batch exporter): each page is kept on disk and
// let go, and the file is written when the document ends (see ListingWriter).
std::unique_ptr<PageSink> openTextExport(const QString& fileName);

// RTF of the listing's flow: font and colour tables, character formatting per run, lines kept with
// their blanks, a page break per page, column breaks, pictures embedded as PNG and the RTF pieces
// handed over through RtfHeader at their place. Every character escaped (\ { } and non-ASCII as \u).
bool writeRtf(const Document& document, QIODevice& device, QString* error);

struct HtmlExportOptions
{
    QString title;
    // Paged HTML: the bar at the top and the one at the bottom of each page; each "%s" is filled with
    // a link's attributes (first, previous, next, last page), the two "%d" with the page number and
    // the page count.
    QString navigationBar[2];
};

// One self-contained HTML page: a CSS class per token style, blanks kept, every character escaped so
// that the listed source never runs in a browser, pages shown as separators.
bool writeHtml(const Document& document, QIODevice& device, const HtmlExportOptions& options, QString* error);

// Paged HTML: one file per page, named pagedHtmlFileName(fileName, n), with the navigation bars. The
// pages appear all together or, when any fails, not at all (an earlier export's pages stay as they
// were); only after success are page files of an earlier export beyond the new page count removed.
bool writePagedHtml(const Document& document, const QString& fileName, const HtmlExportOptions& options,
                    QString* error);
// "site.html", 3 -> "site3.html" (in the same folder).
QString pagedHtmlFileName(const QString& fileName, int page);
// Removes the page files an export to fileName wrote (the base name, digits only, the extension) from
// page number fromPage on; other files that merely start with the base name stay.
void removePagedHtmlFiles(const QString& fileName, int fromPage);

// The text, RTF and plain HTML exports need to know the whole listing before their first byte (the
// character grid, the font and colour tables, the style classes). Each is written by a ListingWriter
// that sees every page twice: notePage learns what the beginning needs, then begin writes it and
// writePage writes the pages in order. A document at hand goes through both rounds at once
// (writeListing); the batch exporter notes each page as it is finished and keeps it on disk until the
// document has ended (openExport).
class ListingWriter
{
public:
    virtual ~ListingWriter() = default;
    virtual void notePage(const Page& page) = 0;
    // The pages written next are document's: their text, fonts, style names and pictures.
    virtual void begin(const Document& document, QIODevice& device) = 0;
    virtual void writePage(int index, const Page& page) = 0;
    // False with the reason when the device did not take everything.
    virtual bool finish(QString* error) = 0;
};
std::unique_ptr<ListingWriter> textListingWriter();
std::unique_ptr<ListingWriter> rtfListingWriter();
std::unique_ptr<ListingWriter> htmlListingWriter(const HtmlExportOptions& options);
bool writeListing(const Document& document, ListingWriter& writer, QIODevice& device, QString* error);

// An export: format 4 RTF, 0 and 1 plain HTML (paged when paging is set), 2 and 3 paged HTML, 99 PDF,
// any other plain text. Written atomically; false with a reason on failure.
struct ExportRequest
{
    QString fileName;
    int format = 0;
    bool paging = false;
    HtmlExportOptions html;
    PdfDocumentInfo pdf;
};
bool writeExport(const Document& document, const ExportRequest& request, QString* error);

// The writer of an export run, for the surface to hand its finished pages to and for the run to end.
// PDF is written page by page on a thread of its own; with releasePages each page is let go once the
// writer has it (nothing else will look at it), and text, RTF and plain HTML keep their pages in a
// temporary file until the document ends. Otherwise those formats and paged HTML are written from the
// document when it ends.
std::unique_ptr<PageSink> openExport(const ExportRequest& request, bool releasePages);

} // namespace folionix
