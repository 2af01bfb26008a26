#pragma once

#include <QString>

namespace folionix {

class Document;

// Takes the pages of a document as the surface finishes them, and the end of the document from the
// run that made it: an export's writer, so that a page can be written while the next is laid out.
class PageSink
{
public:
    virtual ~PageSink() = default;
    // The page at index is complete: its listing, header, footer, border and page events are drawn
    // and nothing more is added to it.
    virtual void pageFinished(Document& document, int index) = 0;
    // The document has ended. False with the reason when what the sink makes could not be written.
    virtual bool documentEnded(const Document& document, QString* error) = 0;
};

} // namespace folionix
