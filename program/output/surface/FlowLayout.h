#pragma once

#include "Document.h"

#include <QStringView>
#include <vector>

namespace folionix {

// What the flow formats (RTF, HTML) see of a document: pages, the columns on them, the lines of each
// column and the listing's items on each line, in reading order. Header, footer, border and the items
// page-event handlers draw (the watermark) are left out; the writers add their own furniture.
class FlowVisitor
{
public:
    virtual ~FlowVisitor() = default;
    virtual void beginPage(int /*pageIndex*/, const Page&) {}
    virtual void endPage(int /*pageIndex*/, const Page&) {}
    // Only columns that hold an item are visited, left to right; numbers from 1.
    virtual void beginColumn(int /*column*/) {}
    virtual void endColumn(int /*column*/) {}
    // Between two lines of a column (never before the first line or after the last). A picture or an
    // RTF piece ends the line before it: the break comes before them, and the next text starts a line.
    virtual void lineBreak() {}
    // A text run of the line. leadingSpaces: the blanks that stand for the gap between the previous
    // run's end (or the column's left edge) and this run on the listing's character grid; shown in the
    // grid's font, they bring a run in another font to where the page has it.
    virtual void text(const TextRun& /*run*/, QStringView /*text*/, int /*leadingSpaces*/) {}
    virtual void picture(const PlacedPicture& /*placed*/, const QImage& /*image*/) {}
    virtual void rtfInsert(QStringView /*rtf*/) {}
};

void walkFlow(const Document& document, FlowVisitor& visitor);

// The character grid the flow formats and the plain text lay a listing on: a cell is one character of
// the monospace font that carries most of the listing. Every run is placed on this one grid, so a run in
// a proportional font (a procedure header, the continuation mark) lands in the column where the page
// draws it. A listing without a monospace font uses the average character of its main font.
struct ListingGrid
{
    double cellWidth = 1;
    int font = -1; // the monospace font (into Document::fonts()); -1 when the listing has none
};
ListingGrid listingGrid(const Document& document);

// What listingGrid decides on, gathered a page at a time: a document written as its pages are finished
// lets each go before the last one is known. Counting every page of a document and then asking grid()
// gives listingGrid.
class ListingGridCount
{
public:
    void add(const Page& page);
    ListingGrid grid(const std::vector<FontKey>& fonts) const;

private:
    struct Use
    {
        qint64 characters = 0;
        double width = 0;
    };
    static void count(std::vector<Use>& uses, const TextRun& run);
    std::vector<Use> m_body; // the listing's own runs, per font
    std::vector<Use> m_all;  // every run, for pages without listing text
};

// One output line on the character grid, built from its runs in drawing order. A run that continues
// the previous one follows it directly; a run drawn after everything before it goes to its column but
// never over earlier text, and keeps a blank for a gap on the page; a run drawn over earlier ones (the
// script indicator over the gutter's first blank) takes the characters it covers from them, as it does
// on the page.
class GridLine
{
public:
    struct Segment
    {
        const TextRun* run;
        qsizetype column; // grid column of the segment's first character
        qsizetype from;   // offset into the run's text
        qsizetype length;
    };

    explicit GridLine(double cellWidth) : m_cell(cellWidth > 0 ? cellWidth : 1.0) {}

    // Column 0 of the grid: the left edge of the listing's column on the page.
    void setOrigin(double x) { m_origin = x; }
    void place(const TextRun& run);
    bool isEmpty() const { return m_segments.empty(); }
    // What shows of the line, left to right; valid until the line changes.
    const std::vector<Segment>& segments();
    void clear();

private:
    void cover(qsizetype begin, qsizetype end);

    double m_cell;
    double m_origin = 0;
    std::vector<Segment> m_segments;
    bool m_havePrevious = false;
    qsizetype m_previousEnd = 0; // grid column after the previous run
    double m_previousEndX = 0;   // and its right edge on the page
    qsizetype m_maxEnd = 0;      // the furthest any run reaches, on the grid and on the page
    double m_maxEndX = 0;
};

// walkFlow a page at a time, on a grid decided beforehand: the pages are walked in order, each with its
// index in the document; their text, fonts and pictures are the document's.
class FlowWalk
{
public:
    FlowWalk(const Document& document, FlowVisitor& visitor, double cellWidth);
    void walkPage(int index, const Page& page);

private:
    // One listing item of a page: where it is in the flow and what it is.
    struct Item
    {
        uint32_t seq;
        uint8_t column;
        enum Kind : uint8_t
        {
            Run,
            Picture,
            Insert
        } kind;
        uint32_t index;
    };

    void walkColumn(const Page& page, size_t start, size_t end);
    void flushLine();

    const Document& m_document;
    FlowVisitor& m_visitor;
    std::vector<Item> m_items;
    // The line being gathered and where the flow stands on it.
    GridLine m_line;
    qsizetype m_lineLength = 0;
};

} // namespace folionix
