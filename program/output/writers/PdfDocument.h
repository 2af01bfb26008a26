#pragma once

#include "Document.h"

#include <QString>
#include <vector>

class QIODevice;

namespace folionix {

struct PdfOutlineEntry
{
    QString title;
    int page = 0; // index into Document::pages()
};

struct PdfDocumentInfo
{
    QString title;
    QString creator;
    // One bookmark per entry, in this order, each opening its page at the top.
    std::vector<PdfOutlineEntry> outline;
};

// Writes the document as PDF onto device (opened for writing if it is not open): one page per document
// page, text as glyphs of embedded font subsets with Unicode maps, lines, rectangles, rounded boxes,
// text boxes and pictures in drawing order. False with the reason in error when a write fails; the
// device then holds no complete file.
bool writePdfDocument(const Document& document, QIODevice& device, const PdfDocumentInfo& info,
                      QString* error);

} // namespace folionix
