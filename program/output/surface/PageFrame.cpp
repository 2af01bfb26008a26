/*
 * Records the furniture of a finished page as text runs and shapes added to that page through the
 * document: a header line, a footer line and a border. record takes the text area from the page's
 * own width and height, so each page gets a frame that fits its own size. recordLine fills in the
 * page number and splits the line into left, centre and right parts, and recordText turns each
 * part into a run whose characters go into the document's text buffer. recordBorder turns the
 * border style into lines and a rectangle through addShape. m_line is reused as the line buffer
 * from page to page.
 */
#include "PageFrame.h"

#include "TextMetrics.h"

#include <algorithm>
#include <charconv>

namespace folionix {

namespace {

// Numbered 0 to 7 in this order. recordBorder compares the int style from the geometry against
// these values, and any other value draws nothing.
enum BorderStyle
{
    NoBorder,
    Bottom,
    Top,
    TopBottom,
    Box,
    ColumnLines,
    ColumnsTopBottom,
    All
};

} // namespace

void PageFrame::record(Page& page, int pageNumber, const PageGeometry& geometry,
                       const HeaderFooterFormat& format, const FramePen& pen)
{
    const TextArea area = geometry.textAreaFor(page.width, page.height);
    const double lineHeight = m_metrics.forFont(format.font).lineHeight();
    // Header and footer sit in the middle of their margins.
    const double headerY = std::max(0.0, (area.top - lineHeight) / 2);
    // Example: a page height of 15840, a text bottom of 14400 and a 240 line give 14400 + 600 =
    // 15000. When the margin is smaller than a line, the footer starts at the text bottom.
    const double footerY = area.bottom + std::max(0.0, (page.height - area.bottom - lineHeight) / 2);
    recordLine(page, ItemRole::Header, format.header, pageNumber, headerY, area, format);
    recordLine(page, ItemRole::Footer, format.footer, pageNumber, footerY, area, format);
    recordBorder(page, geometry.pageBorder(), area, pen);
}

void PageFrame::recordLine(Page& page, ItemRole role, const QString& text, int pageNumber, double y,
                           const TextArea& area, const HeaderFooterFormat& format)
{
    if (text.isEmpty())
        return;
    const FontMetrics& metrics = m_metrics.forFont(format.font);
    const uint16_t font = m_document.internFont(format.font);
    // Every "%d" becomes the page number, then the line splits at '|' into left, centre and right
    // (the number has no '|'): in a buffer kept from page to page, as views into it.
    QStringView line = text;
    const QLatin1String placeholder("%d");
    // Without a placeholder, line stays a view of text and nothing is copied.
    qsizetype at = text.indexOf(placeholder);
    if (at >= 0) {
        char digits[16];
        // An int needs at most 11 characters, so the 16-character buffer always holds the number.
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, pageNumber);
        const QLatin1String number(digits, end - digits);
        m_line.resize(0);
        qsizetype from = 0;
        for (; at >= 0; at = text.indexOf(placeholder, from)) {
            m_line.append(QStringView(text).sliced(from, at - from));
            m_line.append(number);
            // Example: "Page %d" on page 12 appends "Page " and "12"; indexOf from 7 then finds
            // nothing, and the empty tail is appended.
            from = at + placeholder.size();
        }
        m_line.append(QStringView(text).sliced(from));
        line = m_line;
    }
    bool lineStart = true;
    qsizetype start = 0;
    // Only the first three parts are drawn, so text after a third '|' is dropped. After the last
    // part, start passes the end of the line, which ends the loop.
    for (int i = 0; i < 3 && start <= line.size(); ++i) {
        qsizetype end = line.indexOf(u'|', start);
        if (end < 0)
            end = line.size();
        const QStringView part = line.sliced(start, end - start);
        start = end + 1;
        // An empty part still takes its position: "|x" centres x, and "||x" puts x against the
        // right edge.
        if (part.isEmpty())
            continue;
        const double width = metrics.advanceSum(part);
        double x = area.left;
        if (i == 1)
            x = (area.left + area.right - width) / 2;
        else if (i == 2)
            x = area.right - width;
        recordText(page, role, part, x, y, width, font, format.color, lineStart);
        // Only the first part drawn is marked as the start of the line.
        lineStart = false;
    }
}

void PageFrame::recordText(Page& page, ItemRole role, QStringView text, double x, double y, double width,
                           uint16_t font, WinColor color, bool lineStart)
{
    TextRun run;
    run.x = float(x);
    run.y = float(y);
    run.width = float(width);
    run.height = float(m_metrics.forFont(m_document.fonts()[font]).lineHeight());
    run.textStart = m_document.appendText(text);
    run.textLength = uint32_t(text.size());
    run.seq = m_document.nextSeq();
    run.font = font;
    run.color = color;
    run.role = role;
    run.lineStart = lineStart;
    page.runs.push_back(run);
}

void PageFrame::recordBorder(Page& page, int style, const TextArea& area, const FramePen& pen)
{
    const bool top = style == Top || style == TopBottom || style == ColumnsTopBottom;
    const bool bottom = style == Bottom || style == TopBottom || style == ColumnsTopBottom;
    const bool box = style == Box || style == All;
    const bool columnLines = style == ColumnLines || style == ColumnsTopBottom || style == All;
    if (top)
        addShape(page, Shape::Kind::Line, area.left, area.top, area.right, area.top, pen);
    if (bottom)
        addShape(page, Shape::Kind::Line, area.left, area.bottom, area.right, area.bottom, pen);
    if (box)
        addShape(page, Shape::Kind::Rectangle, area.left, area.top, area.right, area.bottom, pen);
    if (columnLines) {
        // Down the middle of each gap between columns.
        for (int column = 1; column < area.columns; ++column) {
            // Example: a column ending at 5000 with a spacing of 360 gives a line at 5180.
            const double x = area.columnRight(column) + area.spacing / 2;
            addShape(page, Shape::Kind::Line, x, area.top, x, area.bottom, pen);
        }
    }
}

void PageFrame::addShape(Page& page, Shape::Kind kind, double x1, double y1, double x2, double y2,
                         const FramePen& pen)
{
    Shape& shape = m_document.addShape(page, kind, x1, y1, x2, y2, pen.width, pen.color);
    shape.role = ItemRole::Border;
    shape.filled = false;
}

} // namespace folionix
