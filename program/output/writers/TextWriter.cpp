/*
 * Writes a document as plain text. Each page's runs are split into header, body and footer. Body
 * runs are grouped by column and placed on a character grid whose cell width is fixed from the
 * whole listing, and every grid line goes out as UTF-8 with its trailing blanks cut. TextListing
 * fits this into the two rounds of ListingWriter: notePage feeds each page to a grid counter,
 * begin builds the DocumentText from the cell width found, and writePage and finish pass straight
 * through. writeText runs both rounds on a document already at hand.
 */
#include "FlowLayout.h"
#include "OutputBuffer.h"
#include "Writers.h"

#include <algorithm>
#include <optional>

namespace folionix {

namespace {

class DocumentText
{
public:
    DocumentText(const Document& document, QIODevice& device, double cellWidth)
        : m_document(document), m_out(device), m_line(cellWidth)
    {}

    void write(int index, const Page& page)
    {
        // A form feed goes between pages, so page 0 starts the output and nothing follows the last
        // page.
        if (index > 0)
            m_out.append('\f');
        writePage(page);
    }

    bool finish() { return m_out.finish(); }

private:
    void writePage(const Page& page)
    {
        // Header and footer runs each become at most one line; the body is laid out column by
        // column.
        std::vector<const TextRun*> header;
        std::vector<const TextRun*> footer;
        std::vector<const TextRun*> body;
        body.reserve(page.runs.size());
        for (const TextRun& run : page.runs) {
            if (run.role == ItemRole::Header)
                header.push_back(&run);
            else if (run.role == ItemRole::Footer)
                footer.push_back(&run);
            else
                body.push_back(&run);
        }
        // Column by column; within a column the runs stay in the order they were added.
        std::stable_sort(body.begin(), body.end(),
                         [](const TextRun* a, const TextRun* b) { return a->column < b->column; });

        writeSingleLine(header);
        // Walks stretches of equal column: for columns 0, 0, 1 the first pass covers indices 0–1
        // and the next covers index 2. This relies on the stable sort putting equal columns next
        // to each other.
        for (size_t start = 0; start < body.size();) {
            size_t end = start;
            while (end < body.size() && body[end]->column == body[start]->column)
                ++end;
            writeColumn(body, start, end);
            start = end;
        }
        writeSingleLine(footer);
    }

    void writeColumn(const std::vector<const TextRun*>& runs, size_t start, size_t end)
    {
        // Grid column 0 is set at the leftmost run of this column only, so a second column is not
        // padded by the width of the first.
        m_line.setOrigin(originOf(runs, start, end));
        for (size_t i = start; i < end; ++i) {
            const TextRun& run = *runs[i];
            // A run that starts a line flushes the line gathered so far, except for the column's
            // first run, so a column never opens with an empty line.
            if (run.lineStart && i > start)
                writeLine(takeLine());
            // An empty run can still start a line but places nothing.
            if (run.textLength > 0)
                m_line.place(run);
        }
        // The column's last line is always written, even when empty, unlike the header and footer
        // lines.
        writeLine(takeLine());
    }

    void writeSingleLine(const std::vector<const TextRun*>& runs)
    {
        if (runs.empty())
            return;
        m_line.setOrigin(originOf(runs, 0, runs.size()));
        for (const TextRun* run : runs)
            if (run->textLength > 0)
                m_line.place(*run);
        const QString text = takeLine();
        // A header or footer made only of blanks adds no empty line.
        if (!text.isEmpty())
            writeLine(text);
    }

    // The line gathered so far as text, without trailing blanks.
    QString takeLine()
    {
        QString text;
        for (const GridLine::Segment& segment : m_line.segments()) {
            // A gap before a segment is filled with blanks: with 3 characters so far and a segment
            // at column 7, four blanks are added. A segment at or left of the current end is
            // appended directly.
            if (segment.column > text.size())
                text += QString(segment.column - text.size(), u' ');
            text += m_document.textOf(*segment.run).mid(segment.from, segment.length);
        }
        // Clearing here means each call yields one line, and the grid is empty for the next one.
        m_line.clear();
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == u' ')
            --end;
        text.truncate(end);
        return text;
    }

    // The grid starts at the leftmost run, which is the column's left edge in any real listing.
    static double originOf(const std::vector<const TextRun*>& runs, size_t start, size_t end)
    {
        // Needs start < end; both callers ensure it.
        double origin = runs[start]->x;
        for (size_t i = start + 1; i < end; ++i)
            origin = std::min(origin, double(runs[i]->x));
        return origin;
    }

    void writeLine(const QString& line)
    {
        m_out.appendUtf8(line);
        m_out.append('\n');
    }

    const Document& m_document;
    OutputBuffer m_out;
    GridLine m_line;
};

class TextListing : public ListingWriter
{
public:
    void notePage(const Page& page) override { m_grid.add(page); }
    void begin(const Document& document, QIODevice& device) override
    {
        m_device = &device;
        // Every page must have been noted before this point, because the cell width is taken here
        // once. begin must also come before writePage and finish, which use m_text.
        m_text.emplace(document, device, m_grid.grid(document.fonts()).cellWidth);
    }
    void writePage(int index, const Page& page) override { m_text->write(index, page); }
    bool finish(QString* error) override
    {
        if (m_text->finish())
            return true;
        if (error)
            *error = m_device->errorString().isEmpty() ? QStringLiteral("The text could not be written")
                                                       : m_device->errorString();
        return false;
    }

private:
    ListingGridCount m_grid;
    QIODevice* m_device = nullptr;
    std::optional<DocumentText> m_text;
};

} // namespace

std::unique_ptr<ListingWriter> textListingWriter()
{
    return std::make_unique<TextListing>();
}

bool writeText(const Document& document, QIODevice& device)
{
    TextListing writer;
    // No error string is passed, so only the success flag reaches the caller.
    return writeListing(document, writer, device, nullptr);
}

} // namespace folionix
