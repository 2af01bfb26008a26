#include "FlowLayout.h"

#include "TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace folionix {

FlowWalk::FlowWalk(const Document& document, FlowVisitor& visitor, double cellWidth)
    : m_document(document), m_visitor(visitor), m_line(cellWidth)
{}

void FlowWalk::walkPage(int index, const Page& page)
{
    m_items.clear();
    for (size_t i = 0; i < page.runs.size(); ++i) {
        const TextRun& run = page.runs[i];
        if (run.role == ItemRole::Body)
            m_items.push_back({run.seq, run.column, Item::Run, uint32_t(i)});
    }
    for (size_t i = 0; i < page.pictures.size(); ++i) {
        const PlacedPicture& picture = page.pictures[i];
        if (picture.role == ItemRole::Body)
            m_items.push_back({picture.seq, picture.column, Item::Picture, uint32_t(i)});
    }
    for (size_t i = 0; i < page.rtfInserts.size(); ++i)
        m_items.push_back({page.rtfInserts[i].seq, page.rtfInserts[i].column, Item::Insert, uint32_t(i)});
    // Column by column, each in drawing order.
    std::sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
        return a.column != b.column ? a.column < b.column : a.seq < b.seq;
    });

    m_visitor.beginPage(index, page);
    for (size_t start = 0; start < m_items.size();) {
        size_t end = start;
        while (end < m_items.size() && m_items[end].column == m_items[start].column)
            ++end;
        walkColumn(page, start, end);
        start = end;
    }
    m_visitor.endPage(index, page);
}

void FlowWalk::walkColumn(const Page& page, size_t start, size_t end)
{
    const int column = m_items[start].column;
    // The character grid starts at the leftmost run of the column: its left edge in a listing.
    double origin = 0;
    bool haveOrigin = false;
    for (size_t i = start; i < end; ++i) {
        if (m_items[i].kind != Item::Run)
            continue;
        const double x = page.runs[m_items[i].index].x;
        origin = haveOrigin ? std::min(origin, x) : x;
        haveOrigin = true;
    }

    m_line.setOrigin(origin);
    m_visitor.beginColumn(column);
    bool lineOpen = false;    // a line of this column has begun and not been broken yet
    bool brokenEarly = false; // a picture or RTF piece already ended the line before it
    m_lineLength = 0;
    for (size_t i = start; i < end; ++i) {
        const Item& item = m_items[i];
        if (item.kind != Item::Run) {
            // Pictures and RTF pieces stand between lines: the line before them ends here.
            flushLine();
            if (lineOpen) {
                m_visitor.lineBreak();
                lineOpen = false;
                brokenEarly = true;
                m_lineLength = 0;
            }
            if (item.kind == Item::Picture)
                m_visitor.picture(page.pictures[item.index],
                                  m_document.pictures()[page.pictures[item.index].picture]);
            else
                m_visitor.rtfInsert(m_document.textOf(page.rtfInserts[item.index]));
            continue;
        }
        const TextRun& run = page.runs[item.index];
        if (run.lineStart) {
            flushLine();
            if (lineOpen && !brokenEarly)
                m_visitor.lineBreak();
            m_lineLength = 0;
        }
        lineOpen = true;
        brokenEarly = false;
        if (run.textLength > 0) // a line ended without text is a blank line
            m_line.place(run);
    }
    flushLine();
    m_visitor.endColumn(column);
}

// Hands the line to the visitor, left to right, each piece with the blanks before it.
void FlowWalk::flushLine()
{
    if (m_line.isEmpty())
        return;
    for (const GridLine::Segment& segment : m_line.segments()) {
        const int spaces =
            int(std::min<qsizetype>(std::max<qsizetype>(0, segment.column - m_lineLength), 100000));
        m_visitor.text(*segment.run, m_document.textOf(*segment.run).mid(segment.from, segment.length),
                       spaces);
        m_lineLength += spaces + segment.length;
    }
    m_line.clear();
}

void walkFlow(const Document& document, FlowVisitor& visitor)
{
    FlowWalk walk(document, visitor, listingGrid(document).cellWidth);
    const std::vector<Page>& pages = document.pages();
    for (size_t i = 0; i < pages.size(); ++i)
        walk.walkPage(int(i), pages[i]);
}

ListingGrid listingGrid(const Document& document)
{
    ListingGridCount count;
    for (const Page& page : document.pages())
        count.add(page);
    return count.grid(document.fonts());
}

void ListingGridCount::count(std::vector<Use>& uses, const TextRun& run)
{
    if (run.font >= uses.size())
        uses.resize(size_t(run.font) + 1);
    Use& use = uses[run.font];
    use.characters += run.textLength;
    use.width += run.width;
}

void ListingGridCount::add(const Page& page)
{
    for (const TextRun& run : page.runs) {
        if (run.textLength == 0)
            continue;
        if (run.role == ItemRole::Body)
            count(m_body, run);
        count(m_all, run);
    }
}

ListingGrid ListingGridCount::grid(const std::vector<FontKey>& fonts) const
{
    // Characters per font, of the listing itself when there is one, else of whatever the pages hold.
    const auto anyOf = [&](const std::vector<Use>& uses) {
        for (size_t font = 0; font < uses.size() && font < fonts.size(); ++font)
            if (uses[font].characters > 0)
                return true;
        return false;
    };
    const std::vector<Use>& uses = anyOf(m_body) ? m_body : m_all;
    std::vector<uint16_t> byUse;
    for (size_t font = 0; font < uses.size() && font < fonts.size(); ++font)
        if (uses[font].characters > 0)
            byUse.push_back(uint16_t(font));
    if (byUse.empty())
        return {};
    std::stable_sort(byUse.begin(), byUse.end(),
                     [&](uint16_t a, uint16_t b) { return uses[a].characters > uses[b].characters; });
    TextMetrics metrics;
    for (const uint16_t font : byUse) {
        const FontMetrics& measured = metrics.forFont(fonts[font]);
        const double space = measured.spaceWidth();
        if (space > 0 && measured.advanceSum(u"i") == space && measured.advanceSum(u"W") == space)
            return {space, font};
    }
    const Use& main = uses[byUse.front()];
    const double average = main.width / double(main.characters);
    return {std::isfinite(average) && average > 0 ? average : 1.0, -1};
}

void GridLine::place(const TextRun& run)
{
    // Runs the surface adds one after the other touch; float positions allow for a little rounding.
    constexpr double Touch = 0.5;
    const qsizetype length = run.textLength;
    const double x = run.x;
    qsizetype column;
    if (m_havePrevious && std::abs(m_previousEndX - x) <= Touch) {
        // Text that continues the previous run keeps together, whatever the font's widths.
        column = m_previousEnd;
    } else {
        const double cells = (x - m_origin) / m_cell;
        column = std::isfinite(cells) ? qsizetype(std::lround(std::clamp(cells, 0.0, 1e9))) : 0;
        if (m_havePrevious && x >= m_maxEndX - Touch) {
            // Proportional text before it may take more cells than it takes room on the page: the run
            // moves right rather than over that text, and a gap on the page stays a blank.
            const bool gap = x - m_maxEndX >= m_cell / 2;
            column = std::max(column, m_maxEnd + (gap ? 1 : 0));
        }
    }
    if (column < m_maxEnd)
        cover(column, column + length);
    m_segments.push_back({&run, column, 0, length});
    m_previousEnd = column + length;
    m_previousEndX = double(x) + double(run.width);
    m_maxEnd = m_havePrevious ? std::max(m_maxEnd, m_previousEnd) : m_previousEnd;
    m_maxEndX = m_havePrevious ? std::max(m_maxEndX, m_previousEndX) : m_previousEndX;
    m_havePrevious = true;
}

// Takes the columns [begin, end) away from the segments already on the line.
void GridLine::cover(qsizetype begin, qsizetype end)
{
    const size_t count = m_segments.size();
    for (size_t k = 0; k < count; ++k) {
        Segment& segment = m_segments[k];
        const qsizetype start = segment.column;
        const qsizetype stop = segment.column + segment.length;
        if (segment.length <= 0 || end <= start || begin >= stop)
            continue;
        if (begin <= start && end >= stop) {
            segment.length = 0;
        } else if (begin > start && end < stop) {
            // Covered in the middle: the segment is split around the new run.
            const Segment right{segment.run, end, segment.from + (end - start), stop - end};
            segment.length = begin - start;
            m_segments.push_back(right);
        } else if (begin > start) {
            segment.length = begin - start;
        } else {
            const qsizetype cut = end - start;
            segment.column += cut;
            segment.from += cut;
            segment.length -= cut;
        }
    }
}

const std::vector<GridLine::Segment>& GridLine::segments()
{
    const auto byColumn = [](const Segment& a, const Segment& b) { return a.column < b.column; };
    if (!std::is_sorted(m_segments.begin(), m_segments.end(), byColumn))
        std::stable_sort(m_segments.begin(), m_segments.end(), byColumn);
    std::erase_if(m_segments, [](const Segment& segment) { return segment.length <= 0; });
    return m_segments;
}

void GridLine::clear()
{
    m_segments.clear();
    m_havePrevious = false;
    m_previousEnd = 0;
    m_previousEndX = 0;
    m_maxEnd = 0;
    m_maxEndX = 0;
}

} // namespace folionix
