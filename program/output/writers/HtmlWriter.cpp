/*
 * Exports a document as one HTML file through the ListingWriter calls. notePage feeds each page
 * into the style classes, and begin settles them before writing the head from them. begin then
 * builds the picture data, output buffer, flow and walker in that order, each depending on the
 * ones before, and writePage walks each page into that buffer.
 */
#include "HtmlParts.h"

namespace folionix {

using namespace html;

namespace {

class HtmlListing : public ListingWriter
{
public:
    explicit HtmlListing(HtmlExportOptions options) : m_options(std::move(options)) {}

    void notePage(const Page& page) override { m_classes.note(page); }

    void begin(const Document& document, QIODevice& device) override
    {
        m_device = &device;
        m_classes.settle(document);
        m_pictures.emplace(document);
        m_out.emplace(device);
        writeHead(*m_out, m_options.title, m_classes, nullptr);
        m_flow.emplace(m_classes, *m_pictures, true);
        m_flow->setOutput(&*m_out);
        m_walk.emplace(document, *m_flow, m_classes.cellWidth());
    }

    // writePage and finish dereference the optionals that begin creates, so begin must be called
    // first.
    void writePage(int index, const Page& page) override { m_walk->walkPage(index, page); }

    bool finish(QString* error) override
    {
        m_out->appendLiteral("</body>\n</html>\n");
        if (m_out->finish())
            return true;
        // When the device gives no error text of its own, a generic message is returned instead.
        if (error)
            *error = m_device->errorString().isEmpty() ? QStringLiteral("The HTML could not be written")
                                                       : m_device->errorString();
        return false;
    }

private:
    HtmlExportOptions m_options;
    StyleClasses m_classes;
    QIODevice* m_device = nullptr;
    std::optional<PictureData> m_pictures;
    std::optional<OutputBuffer> m_out;
    std::optional<HtmlFlow> m_flow;
    std::optional<FlowWalk> m_walk;
};

} // namespace

std::unique_ptr<ListingWriter> htmlListingWriter(const HtmlExportOptions& options)
{
    return std::make_unique<HtmlListing>(options);
}

bool writeHtml(const Document& document, QIODevice& device, const HtmlExportOptions& options, QString* error)
{
    HtmlListing writer(options);
    return writeListing(document, writer, device, error);
}

} // namespace folionix
