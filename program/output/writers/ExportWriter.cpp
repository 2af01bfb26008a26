#include "Writers.h"

#include <QIODevice>

namespace folionix {

bool writeExport(const Document& document, const ExportRequest& request, QString* error)
{
    if (request.fileName.isEmpty())
        return true;
    const bool paged = request.format == 2 || request.format == 3 ||
                       ((request.format == 0 || request.format == 1) && request.paging);
    if (paged)
        return writePagedHtml(document, request.fileName, request.html, error);
    return writeFileAtomically(
        request.fileName,
        [&](QIODevice& device) {
            switch (request.format) {
            case 4:
                return writeRtf(document, device, error);
            case 0:
            case 1:
                return writeHtml(document, device, request.html, error);
            case 99:
                return writePdf(document, device, request.pdf, error);
            default:
                return writeText(document, device);
            }
        },
        error);
}

namespace {

// Writes the whole document once it has ended.
class WholeDocumentExport : public PageSink
{
public:
    explicit WholeDocumentExport(ExportRequest request) : m_request(std::move(request)) {}

    void pageFinished(Document&, int) override {}
    bool documentEnded(Document& document, QString* error) override
    {
        return writeExport(document, m_request, error);
    }

private:
    ExportRequest m_request;
};

} // namespace

std::unique_ptr<PageSink> openExport(const ExportRequest& request)
{
    return std::make_unique<WholeDocumentExport>(request);
}

} // namespace folionix
