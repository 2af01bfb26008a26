#include "HtmlParts.h"

namespace folionix {

using namespace html;

bool writeHtml(const Document& document, QIODevice& device, const HtmlExportOptions& options, QString* error)
{
    StyleClasses classes(document);
    PictureData pictures(document);
    OutputBuffer out(device);
    writeHead(out, options.title, classes, nullptr);
    HtmlFlow flow(classes, pictures, true);
    flow.setOutput(&out);
    walkFlow(document, flow);
    out.appendLiteral("</body>\n</html>\n");
    if (out.finish())
        return true;
    if (error)
        *error = device.errorString().isEmpty() ? QStringLiteral("The HTML could not be written")
                                                : device.errorString();
    return false;
}

} // namespace folionix
