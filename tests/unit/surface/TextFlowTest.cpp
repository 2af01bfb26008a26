/*
 * Exercises how the print surface lays out text. Runs advance along a line by their measured
 * width, and paragraphs move down by the line height. Lines that run out of room break to the next
 * column or page, raising EndPage, BeforeHeader, BeforeFooter and NewPage in a fixed order. The
 * fixture sets a monospace 8 pt font and reads the line height and lines per column from the
 * surface itself, so expected positions are sums of 1440-twip margins, 96-twip characters and line
 * heights. Other tests cover the document's text buffer, pages handed to a PageSink, and how
 * shapes, pictures and text boxes are sequenced in call order.
 */
#include "SurfaceTestSupport.h"

using folionix::PrintSurface;
using folionix::TextRun;
using surfacetest::bodyRuns;
using surfacetest::EventLog;

namespace {

// The events every page end raises, in this order. A page break appends NewPage after them, while
// EndDoc raises only these.
const QStringList FinishPage = {"EndPage", "BeforeHeader", "BeforeFooter"};

class TextFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        surfacetest::useListingFont(surface);
        // Every event from here on lands in log, including the first NewPage that StartDoc raises.
        surface.setEvents(&log);
        // Taken from the surface rather than assumed, so the expected positions hold whatever
        // height the font reports.
        lineHeight = surface.TextHeight(QStringLiteral("x"));
        // Whole lines that fit between the text area's top and bottom, truncated. The tests fill a
        // column with exactly this many and expect the next one to break.
        linesPerColumn = int((surface.TextAreaBottom() - surface.TextAreaTop()) / lineHeight);
    }

    // Adds numbered paragraphs; returns the LineOnPage seen before each one.
    std::vector<int> addLines(int count)
    {
        std::vector<int> seen;
        for (int i = 0; i < count; ++i) {
            // Read before adding, so each entry shows the line the paragraph was meant for, even
            // when AddParagraph then breaks the column.
            seen.push_back(surface.LineOnPage());
            surface.AddParagraph(QStringLiteral("line %1").arg(i));
        }
        return seen;
    }

    PrintSurface surface;
    EventLog log;
    double lineHeight = 0;
    int linesPerColumn = 0;
};

TEST_F(TextFlowTest, RunsAdvanceAlongTheLineAndParagraphsMoveDown)
{
    surface.StartDoc();
    surface.AddText(QStringLiteral("Dim"));
    // The 1440-twip left margin plus three characters of 96 twips gives 1728.
    EXPECT_EQ(surface.CurrentX(), 1440 + 3 * 96);
    surface.AddText(QStringLiteral(" x"));
    surface.AddParagraph(QStringLiteral(" = 1"));
    // Ending the paragraph returns X to the left margin and moves Y down one line.
    EXPECT_EQ(surface.CurrentX(), 1440);
    EXPECT_EQ(surface.CurrentY(), 1440 + lineHeight);
    surface.AddParagraph(QStringLiteral("next"));

    const std::vector<TextRun> runs = bodyRuns(surface.document(), 0);
    ASSERT_EQ(runs.size(), 4u);
    // Widths are character counts times 96: "Dim" is 288, " x" is 192, " = 1" and "next" are 384.
    // Each run starts where the previous one ended (1440, 1728, 1920), and only the first run on
    // each line is marked lineStart.
    const struct
    {
        double x, y, width;
        bool lineStart;
    } expected[] = {{1440, 1440, 288, true},
                    {1728, 1440, 192, false},
                    {1920, 1440, 384, false},
                    {1440, 1440 + lineHeight, 384, true}};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].x, expected[i].x) << i;
        EXPECT_EQ(runs[i].y, expected[i].y) << i;
        EXPECT_EQ(runs[i].width, expected[i].width) << i;
        EXPECT_EQ(runs[i].height, lineHeight) << i;
        EXPECT_EQ(runs[i].lineStart, expected[i].lineStart) << i;
    }
}

TEST_F(TextFlowTest, LineHeightIsTheTallestRunTimesSpacingPlusSpaceAfter)
{
    surface.setLineSpacing(150);
    surface.setSpaceAfter(40);
    surface.setIndentLeft(200);
    surface.StartDoc();
    surface.AddText(QStringLiteral("small"));
    surface.setFontSize(16);
    // Measured at 16 pt; this taller run sets the first line's height.
    const double tall = surface.TextHeight(QStringLiteral("X"));
    surface.AddText(QStringLiteral("BIG"));
    surface.setFontSize(8);
    surface.AddParagraph(QString());
    // The tallest run times 150 percent spacing, plus 40 twips of space after. The 8 pt "small"
    // run does not count.
    EXPECT_DOUBLE_EQ(surface.CurrentY(), 1440 + tall * 1.5 + 40);
    // The new line starts at the left margin plus the 200-twip left indent.
    EXPECT_EQ(surface.CurrentX(), 1440 + 200);
    surface.AddParagraph(QString()); // an empty line is as tall as the current font
    EXPECT_DOUBLE_EQ(surface.CurrentY(), 1440 + tall * 1.5 + 40 + lineHeight * 1.5 + 40);
}

TEST_F(TextFlowTest, AutomaticPageBreakRaisesEventsInOrder)
{
    surface.StartDoc();
    EXPECT_EQ(log.events, QStringList{"NewPage"});
    // Exactly fills the first column, so no break happens yet.
    addLines(linesPerColumn);
    EXPECT_EQ(surface.PageCount(), 1);
    log.events.clear();
    // The first line that no longer fits triggers the break inside this call and lands at the top
    // left of page two.
    surface.AddParagraph(QStringLiteral("overflow"));
    EXPECT_EQ(log.events, FinishPage + QStringList{"NewPage"});
    EXPECT_EQ(surface.PageCount(), 2);
    const std::vector<TextRun> runs = bodyRuns(surface.document(), 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].y, 1440);
    EXPECT_EQ(runs[0].x, 1440);
    EXPECT_TRUE(runs[0].lineStart);

    log.events.clear();
    surface.EndDoc();
    EXPECT_EQ(log.events, FinishPage);
    // After EndDoc the surface reports state 2, while a document started implicitly by AddText
    // reports 1.
    EXPECT_EQ(surface.DocumentState(), 2);
}

TEST_F(TextFlowTest, ColumnsFillBeforeThePageBreaks)
{
    surface.setColumns(2);
    surface.StartDoc();
    addLines(linesPerColumn);
    log.events.clear();
    // With two columns, the overflow moves to column two with only a NewColumn event, and the page
    // carries on.
    surface.AddParagraph(QStringLiteral("second column"));
    EXPECT_EQ(log.events, QStringList{"NewColumn"});
    EXPECT_EQ(surface.CurrentColumn(), 2);
    EXPECT_EQ(surface.LineOnPage(), 2);
    // Fills column two; the paragraph after it has no room left on this page.
    addLines(linesPerColumn - 1);
    EXPECT_EQ(surface.PageCount(), 1);
    log.events.clear();
    surface.AddParagraph(QStringLiteral("page two"));
    EXPECT_EQ(log.events, FinishPage + QStringList{"NewPage"});
    EXPECT_EQ(surface.CurrentColumn(), 1);

    const std::vector<TextRun> first = bodyRuns(surface.document(), 0);
    // Page one holds both full columns, and the run at index linesPerColumn is the first one of
    // column two.
    ASSERT_EQ(first.size(), size_t(2 * linesPerColumn));
    EXPECT_EQ(first[size_t(linesPerColumn)].x, 6300);
    EXPECT_EQ(first[size_t(linesPerColumn)].y, 1440);
    EXPECT_EQ(first[size_t(linesPerColumn)].column, 2);
}

// A line placed right of the column's edge (a continuation mark beside the gutter) that no longer
// fits keeps its place in the line on the next column or page.
TEST_F(TextFlowTest, AFreshLineMovingOnKeepsItsPlaceInTheLine)
{
    const struct
    {
        int columns;
        int page;
        double left;
    } cases[] = {{1, 1, 1440}, {2, 0, 6300}};
    // Each pass restarts the document with StartDoc. page is where the moved mark lands: index 1
    // (page two) for one column, and index 0, column two, for two columns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        surface.setColumns(c.columns);
        surface.StartDoc();
        addLines(linesPerColumn);
        // Moves 500 twips right on the fresh line past the bottom, so the mark does not start at
        // the column's edge when it overflows.
        surface.setCurrentX(surface.CurrentX() + 500);
        surface.AddText(QStringLiteral("\u00BB"));
        surface.AddText(QStringLiteral("rest"));
        const std::vector<TextRun> runs = bodyRuns(surface.document(), c.page);
        ASSERT_GE(runs.size(), 2u);
        const TextRun& mark = runs[runs.size() - 2];
        EXPECT_EQ(mark.y, 1440);
        EXPECT_EQ(mark.x, c.left + 500);
        // "rest" follows the mark directly, so the line kept its layout after moving.
        EXPECT_EQ(runs.back().x, mark.x + mark.width);
        surface.EndDoc();
    }
}

// A taller run that no longer fits the column takes its whole line along to the next column or page:
// the gutter never stays behind, and what was drawn on the line moves with it.
TEST_F(TextFlowTest, ALineThatNoLongerFitsMovesOnWhole)
{
    const struct
    {
        int columns;
        int page;
        double left;
    } cases[] = {{1, 1, 1440}, {2, 0, 6300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        surface.setColumns(c.columns);
        surface.StartDoc();
        // Leaves room for one more 8 pt line; the 24 pt run below is taller than that.
        addLines(linesPerColumn - 1);
        const double y = surface.CurrentY();
        surface.AddText(QStringLiteral(" 00042  "));
        // A box drawn on the line before it moves; the test expects it to be carried to the line's
        // new position.
        surface.DrawRoundedBox(1440, y, 1540, y + 100, 20, 20);
        surface.setFontSize(24);
        // Too tall for the remaining space, so the whole line moves on, gutter and box included.
        surface.AddText(QStringLiteral("Sub"));
        surface.setFontSize(8);
        surface.AddText(QStringLiteral(" x"));

        const folionix::Document& doc = surface.document();
        for (const TextRun& run : bodyRuns(doc, 0))
            EXPECT_LT(run.y, y) << "left behind"; // nothing of the line stays on its old column
        const std::vector<TextRun> runs = bodyRuns(doc, size_t(c.page));
        ASSERT_GE(runs.size(), 3u);
        const TextRun* gutter = &runs[runs.size() - 3];
        EXPECT_EQ(doc.textOf(*gutter), QStringLiteral(" 00042  "));
        EXPECT_EQ(gutter->x, c.left);
        EXPECT_EQ(gutter->y, 1440);
        EXPECT_TRUE(gutter->lineStart);
        // "Sub" follows the 8-character gutter: 8 × 96 = 768 twips right of the left edge.
        EXPECT_EQ(runs[runs.size() - 2].x, c.left + 8 * 96);
        EXPECT_EQ(runs[runs.size() - 2].y, 1440);
        EXPECT_EQ(runs.back().y, 1440);
        const folionix::Shape& box = doc.pages()[size_t(c.page)].shapes.back();
        EXPECT_EQ(box.x1, c.left);
        EXPECT_EQ(box.y1, 1440);
        EXPECT_GT(box.seq, gutter->seq); // drawn in the order it was
        surface.EndDoc();
    }
}

// The document's text buffer grows ahead of the text: whatever the order of appending, reading the
// whole text and handing it over, every piece reads back at its offset and the text is exactly the
// pieces appended since the last hand-over.
TEST(DocumentText, PiecesReadBackThroughGrowthReadsAndHandOvers)
{
    enum class Step
    {
        Append,
        ReadWhole,
        HandOver
    };
    struct Case
    {
        Step step;
        qsizetype length; // of the piece appended
    };
    // Lengths mix empty, small and several-thousand-character pieces. The two hand-overs in a row
    // check that taking an empty text leaves the base where it was.
    const Case steps[] = {
        {Step::Append, 3},    {Step::Append, 0},    {Step::ReadWhole, 0}, {Step::Append, 5},
        {Step::Append, 4090}, {Step::Append, 7},    {Step::ReadWhole, 0}, {Step::Append, 9000},
        {Step::HandOver, 0},  {Step::ReadWhole, 0}, {Step::Append, 1},    {Step::Append, 6000},
        {Step::HandOver, 0},  {Step::HandOver, 0},  {Step::Append, 2},    {Step::ReadWhole, 0},
    };
    folionix::Document document;
    QString expected; // since the last hand-over
    std::vector<std::pair<TextRun, QString>> pieces;
    uint32_t handedOver = 0;
    int serial = 0;
    for (const Case& c : steps) {
        if (c.step == Step::Append) {
            QString piece;
            for (qsizetype i = 0; i < c.length; ++i)
                piece += QChar(char16_t(u'a' + (serial + i) % 26));
            ++serial;
            const uint32_t end = document.textEnd();
            TextRun run;
            // appendText returns the absolute offset where the piece starts, which must equal the
            // previous textEnd.
            run.textStart = document.appendText(piece);
            run.textLength = uint32_t(piece.size());
            EXPECT_EQ(run.textStart, end);
            EXPECT_EQ(document.textEnd(), end + uint32_t(piece.size()));
            expected += piece;
            pieces.emplace_back(run, piece);
        } else if (c.step == Step::ReadWhole) {
            EXPECT_EQ(document.text(), expected);
        } else {
            // Offsets are absolute. The base is the total length handed over so far, and taking
            // the text raises it to the end.
            EXPECT_EQ(document.textBase(), handedOver);
            const QString taken = document.takeText();
            // The taken text is exactly what was appended since the previous hand-over. From here
            // on only newer pieces are checked.
            EXPECT_EQ(taken, expected);
            handedOver += uint32_t(taken.size());
            EXPECT_EQ(document.textBase(), handedOver);
            EXPECT_EQ(document.textEnd(), handedOver);
            EXPECT_TRUE(document.text().isEmpty());
            expected.clear();
            pieces.clear();
        }
        // After every step, each piece still tracked must read back through its run's offset and
        // length.
        for (const auto& [run, piece] : pieces)
            EXPECT_EQ(document.textOf(run), piece);
    }
}

// Takes each page as it ends, with its text, and lets the surface's copy go (as a batch export does).
class ReleasingSink : public folionix::PageSink
{
public:
    // Called as each page ends. The test below checks that the surface's own copy of the page is
    // left without runs.
    void pageFinished(folionix::Document& document, int index) override
    {
        // Read before takeText, which raises the base to the end. The mirror needs the old base to
        // place the taken characters at their absolute offsets.
        const uint32_t base = document.textBase();
        folionix::Page page = document.takePage(index);
        mirror.adoptText(document.takeText(), base);
        QStringList texts;
        for (const TextRun& run : page.runs)
            texts << mirror.textOf(run).toString();
        pages.push_back(texts);
    }
    // Always reports success; this sink has nothing to finish.
    bool documentEnded(const folionix::Document&, QString*) override { return true; }

    folionix::Document mirror;
    std::vector<QStringList> pages;
};

TEST_F(TextFlowTest, PagesHandedOverAsTheyEndKeepEveryCharacter)
{
    // The same listing twice: kept whole, and handed over page by page with a line moving on to the
    // next page (its text was written before the page it leaves was finished).
    const auto write = [this](PrintSurface& target) {
        surfacetest::useListingFont(target);
        target.setHeaderText(QStringLiteral("Header|of|page %d"));
        target.StartDoc();
        for (int i = 0; i < linesPerColumn - 1; ++i)
            target.AddParagraph(QStringLiteral("line %1 caf\u00e9").arg(i));
        // Written on the last line of page one, but the 24 pt run makes the line move on. Its
        // characters belong to page two yet come over with page one's text, so the mirror must
        // still resolve them later.
        target.AddText(QStringLiteral(" 00042  "));
        target.setFontSize(24);
        target.AddText(QStringLiteral("Sub"));
        target.setFontSize(8);
        target.AddParagraph(QStringLiteral(" moved along"));
        target.AddParagraph(QStringLiteral("last line"));
        target.EndDoc();
    };
    PrintSurface kept;
    write(kept);
    PrintSurface streamed;
    ReleasingSink sink;
    streamed.setPageSink(&sink);
    // Same content, but every finished page goes to the sink and leaves the surface.
    write(streamed);

    const folionix::Document& whole = kept.document();
    ASSERT_EQ(whole.pages().size(), 2u);
    ASSERT_FALSE(whole.pages()[1].runs.empty());
    EXPECT_EQ(whole.textOf(whole.pages()[1].runs.front()), QStringLiteral(" 00042  ")); // the line moved
    ASSERT_EQ(sink.pages.size(), whole.pages().size());
    // Each handed-over page must read the same run texts, in the same order, as the page kept
    // whole.
    for (size_t p = 0; p < whole.pages().size(); ++p) {
        QStringList texts;
        for (const TextRun& run : whole.pages()[p].runs)
            texts << whole.textOf(run).toString();
        EXPECT_EQ(sink.pages[p], texts) << "page " << p + 1;
        EXPECT_TRUE(streamed.document().pages()[p].runs.empty()) << "page " << p + 1 << " was let go";
    }
    // All of the text was handed over, so the streamed surface holds none.
    EXPECT_TRUE(streamed.document().text().isEmpty());
    EXPECT_EQ(streamed.PageCount(), kept.PageCount());
}

TEST_F(TextFlowTest, ExplicitNewColumnAndNewPageRaiseTheirEvents)
{
    surface.setColumns(2);
    surface.StartDoc();
    surface.AddParagraph(QStringLiteral("a"));
    log.events.clear();
    surface.NewColumn();
    surface.NewColumn(); // last column: continues on a new page
    surface.NewPage();
    // One NewColumn, then two page breaks: one from NewColumn on the last column and one from
    // NewPage.
    EXPECT_EQ(log.events, QStringList{"NewColumn"} + FinishPage + QStringList{"NewPage"} + FinishPage +
                              QStringList{"NewPage"});
    EXPECT_EQ(surface.PageCount(), 3);
    EXPECT_EQ(surface.CurrentPage(), 3);
}

TEST_F(TextFlowTest, NewPageHandlerMayWriteTextAtTheTopOfThePage)
{
    log.onNewPage = [&] {
        EXPECT_EQ(surface.LineOnPage(), 1);
        EXPECT_EQ(surface.CurrentY(), surface.MarginTop());
        // Skipped on the first page, so the text written here comes before the overflowing line on
        // page two.
        if (surface.PageCount() > 1)
            surface.AddParagraph(QStringLiteral("(continued)"));
    };
    surface.StartDoc();
    addLines(linesPerColumn + 1);
    ASSERT_EQ(surface.PageCount(), 2);
    const std::vector<TextRun> runs = bodyRuns(surface.document(), 1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(surface.document().textOf(runs[0]), QStringLiteral("(continued)"));
    EXPECT_EQ(runs[0].y, 1440);
    EXPECT_EQ(surface.document().textOf(runs[1]), QStringLiteral("line %1").arg(linesPerColumn));
    EXPECT_EQ(runs[1].y, 1440 + lineHeight);
    EXPECT_EQ(surface.LineOnPage(), 3);
}

TEST_F(TextFlowTest, HandlersCannotStartBreaksFromInsideABreak)
{
    int newPages = 0;
    // The test expects no call from inside these handlers to start a break: one NewPage for
    // StartDoc, one for the explicit call, and two pages in all.
    log.onNewPage = [&] {
        ++newPages;
        surface.NewPage();
        surface.NewColumn();
        for (int i = 0; i < 2 * linesPerColumn; ++i) // overflows, but must not break again
            surface.AddParagraph(QStringLiteral("handler"));
    };
    // EndPage runs during the explicit break and asks for yet another page, which must not happen.
    log.onEndPage = [&] { surface.NewPage(); };
    surface.StartDoc();
    surface.NewPage();
    EXPECT_EQ(newPages, 2);
    EXPECT_EQ(surface.PageCount(), 2);
}

TEST_F(TextFlowTest, LineOnPageCountsLinesAndRestartsOnEachPageAndColumn)
{
    surface.setColumns(2);
    surface.StartDoc();
    EXPECT_EQ(surface.LineOnPage(), 1);
    const std::vector<int> seen = addLines(2 * linesPerColumn + 2);
    for (int i = 0; i < 2 * linesPerColumn + 2; ++i) {
        // The break happens inside the AddParagraph of the first line that no longer fits.
        const int expected = i > 0 && i % linesPerColumn == 0 ? linesPerColumn + 1 : i % linesPerColumn + 1;
        EXPECT_EQ(seen[size_t(i)], expected) << i;
    }
    // Two full columns, then the last two lines on page two, so the next line is 3.
    EXPECT_EQ(surface.LineOnPage(), 3);
    // Only renumbers the current line; counting goes on from the new value.
    surface.setLineOnPage(10);
    surface.AddParagraph(QStringLiteral("x"));
    EXPECT_EQ(surface.LineOnPage(), 11);
    surface.NewColumn();
    EXPECT_EQ(surface.LineOnPage(), 1);
}

TEST_F(TextFlowTest, NoPageOrColumnBeginsWithABlankLine)
{
    surface.setColumns(2);
    surface.StartDoc();
    // Blank lines at the top of the first page are dropped, so Y stays at the top margin.
    surface.AddParagraph(QString());
    surface.AddParagraph(QString());
    EXPECT_EQ(surface.CurrentY(), 1440);
    EXPECT_EQ(surface.LineOnPage(), 1);
    addLines(linesPerColumn);
    // Blank lines past the bottom are dropped by the break that the next text causes.
    surface.AddParagraph(QString());
    surface.AddParagraph(QString());
    // The break this causes discards the two blanks past the bottom, so this text starts column
    // two at the top.
    surface.AddParagraph(QStringLiteral("top of column two"));
    surface.NewColumn();
    surface.AddParagraph(QString());
    surface.AddParagraph(QStringLiteral("top of page two"));

    const std::vector<TextRun> first = bodyRuns(surface.document(), 0);
    EXPECT_EQ(first.front().y, 1440);
    EXPECT_EQ(first.back().y, 1440);
    EXPECT_EQ(first.back().column, 2);
    const std::vector<TextRun> second = bodyRuns(surface.document(), 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].y, 1440);

    // The text dump separates pages with form feeds, so two pieces mean two pages, and neither
    // begins with an empty line.
    const QStringList lines = surfacetest::plainText(surface.document()).split(u'\f');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("line 0\n")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("line %1\ntop of column two\n").arg(linesPerColumn - 1)));
    EXPECT_EQ(lines[1], QStringLiteral("top of page two\n"));
}

TEST_F(TextFlowTest, AddTextBeforeStartDocStartsTheDocument)
{
    // AddText on a surface that has not started starts it: state 1, one page and the first NewPage
    // event.
    surface.AddText(QStringLiteral("x"));
    EXPECT_EQ(surface.DocumentState(), 1);
    EXPECT_EQ(surface.PageCount(), 1);
    EXPECT_EQ(log.events, QStringList{"NewPage"});
    surface.StartDoc(); // starts over
    // Restarting discarded the earlier run.
    EXPECT_TRUE(bodyRuns(surface.document(), 0).empty());
}

TEST_F(TextFlowTest, LineBreakCharactersInsideTextDoNotDisturbTheFlow)
{
    surface.StartDoc();
    // The CR and LF stay inside a single 4-character run and move neither the line nor the page.
    surface.AddText(QStringLiteral("a\r\nb"));
    const std::vector<TextRun> runs = bodyRuns(surface.document(), 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].textLength, 4u);
    EXPECT_EQ(surface.CurrentY(), 1440);
    // At least the width of "a" and "b"; how wide the control characters measure is left open.
    EXPECT_GE(surface.CurrentX(), 1440 + 2 * 96);
}

TEST_F(TextFlowTest, DrawingIsRecordedInCallOrder)
{
    surface.StartDoc();
    // Pen and brush set before drawing apply to the shapes below, as the rounded box's fields
    // show.
    surface.setPenColor(0x0000FF);
    surface.setPenWidth(30);
    surface.setBrushColor(0x00FF00);
    surface.DrawLine(0, 0, 100, 0);
    surface.AddText(QStringLiteral("t"));
    surface.DrawRoundedBox(10, 20, 110, 220, 15, 25);
    QImage picture(48, 24, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setDotsPerMeterX(3780); // 96 dpi: 15 twips a pixel
    picture.setDotsPerMeterY(3780);
    surface.DrawPicture(picture, 500, 600);
    surface.DrawPicture(picture, 500, 900, 100, 50);
    surface.DrawTextBox(QStringLiteral("boxed"), 1000, 1000, 2000, 500, true);

    const folionix::Page& page = surface.document().pages().front();
    ASSERT_EQ(page.shapes.size(), 2u);
    ASSERT_EQ(page.pictures.size(), 2u);
    ASSERT_EQ(page.textBoxes.size(), 1u);
    // Sequence numbers order items of every kind: shapes, runs, pictures and text boxes share one
    // count.
    EXPECT_LT(page.shapes[0].seq, page.runs[0].seq);
    EXPECT_LT(page.runs[0].seq, page.shapes[1].seq);
    EXPECT_LT(page.shapes[1].seq, page.pictures[0].seq);
    EXPECT_LT(page.pictures[1].seq, page.textBoxes[0].seq);
    EXPECT_EQ(page.shapes[1].kind, folionix::Shape::Kind::RoundedBox);
    EXPECT_EQ(page.shapes[1].penColor, 0x0000FFu);
    EXPECT_EQ(page.shapes[1].penWidth, 30);
    EXPECT_TRUE(page.shapes[1].filled);
    EXPECT_EQ(page.shapes[1].brushColor, 0x00FF00u);
    // Natural size comes from the image resolution: 48 × 15 = 720 wide and 24 × 15 = 360 high,
    // within a twip because 3780 dots per metre is not exactly 96 dpi.
    EXPECT_NEAR(page.pictures[0].width, 48 * 15, 1);
    EXPECT_NEAR(page.pictures[0].height, 24 * 15, 1);
    // An explicit size overrides the natural one.
    EXPECT_EQ(page.pictures[1].width, 100);
    EXPECT_EQ(page.pictures[0].picture, page.pictures[1].picture); // stored once
    // Both placements use the same stored image.
    EXPECT_EQ(surface.document().pictures().size(), 1u);
    EXPECT_EQ(surface.document().textOf(page.textBoxes[0]), QStringLiteral("boxed"));
}

} // namespace
