/*
 * Tests that walkFlow replays a PrintSurface document in reading order. FlowRecorder writes each
 * visitor callback as a short piece of text, and the tests compare that text with the expected
 * string. The fixture gives its surface the listing font, a header, a footer and a page border, so
 * the expected flows also show that this page furniture never appears in the flow. Horizontal gaps
 * made by moving CurrentX in steps of Char come back as blanks, a run drawn over another replaces
 * the characters it covers, and the plain-text export is checked against the same lines.
 */
#include "FlowLayout.h"
#include "SurfaceTestSupport.h"
#include "TestSupport.h"

#include <QImage>
#include <functional>

using namespace folionix;

namespace {

// Writes the flow as text: "|" between lines, "#c" at each column, "[page n]", "<pic>", "<rtf:…>".
class FlowRecorder : public FlowVisitor
{
public:
    // The callbacks are appended in the order walkFlow makes them. The 0-based page index is
    // printed 1-based, so the first page reads "[page 1]".
    QString out;
    void beginPage(int index, const Page&) override { out += QStringLiteral("[page %1]").arg(index + 1); }
    void beginColumn(int column) override { out += QStringLiteral("#%1").arg(column); }
    void lineBreak() override { out += u'|'; }
    // leadingSpaces is how the flow reports a horizontal gap before a run. Expanding it to blanks
    // makes the expected strings show the gap in characters, for example five blanks after "Dim x"
    // when the pen moves to column 10.
    void text(const TextRun&, QStringView text, int leadingSpaces) override
    {
        out += QString(leadingSpaces, u' ');
        out += text;
    }
    void picture(const PlacedPicture&, const QImage& image) override
    {
        out += QStringLiteral("<pic %1x%2>").arg(image.width()).arg(image.height());
    }
    void rtfInsert(QStringView rtf) override
    {
        out += QStringLiteral("<rtf:");
        out += rtf;
        out += u'>';
    }
};

QString flowOf(const Document& document)
{
    FlowRecorder recorder;
    walkFlow(document, recorder);
    return recorder.out;
}

class FlowLayoutTest : public ::testing::Test
{
protected:
    // None of this furniture may reach the flow: every expected string in the fixture's tests
    // holds body text only.
    void SetUp() override
    {
        surfacetest::useListingFont(surface);
        surface.setHeaderText(QStringLiteral("Head|Centre|Right"));
        surface.setFooterText(QStringLiteral("Foot"));
        surface.setPageBorder(7);
    }
    // One character of the listing font.
    static constexpr double Char = 96;
    PrintSurface surface;
};

TEST_F(FlowLayoutTest, LinesGapsAndBlankLinesWithoutFurniture)
{
    surface.StartDoc();
    const double left = surface.CurrentX();
    surface.AddText(QStringLiteral("Dim"));
    surface.AddText(QStringLiteral(" x"));
    surface.setCurrentX(left + 10 * Char); // a gap of five characters
    surface.AddText(QStringLiteral("' note"));
    // The first empty paragraph ends the line "Dim x     ' note". The second one adds a blank
    // line, which is why the expected flow has "||" before the indented "End".
    surface.AddParagraph(QString());
    surface.AddParagraph(QString());      // a blank line
    surface.setCurrentX(left + 4 * Char); // indented by position only
    surface.AddText(QStringLiteral("End"));
    surface.EndDoc();
    EXPECT_EQ(flowOf(surface.document()), QStringLiteral("[page 1]#1Dim x     ' note||    End"));
}

// " 00002  " is drawn first. "V" is then drawn over its first blank, giving "V00002  ". Finally
// "#" is drawn at column 3, which splits the run, so the line reads "V00#02  <% x".
TEST_F(FlowLayoutTest, RunDrawnOverAnotherTakesItsPlace)
{
    surface.StartDoc();
    const double left = surface.CurrentX();
    surface.AddText(QStringLiteral(" 00002  "));
    surface.AddText(QStringLiteral("<%"));
    const double afterCode = surface.CurrentX();
    surface.setCurrentX(left); // the script indicator over the gutter's first blank
    surface.AddText(QStringLiteral("V"));
    surface.setCurrentX(afterCode);
    surface.AddText(QStringLiteral(" x"));
    // Drawn in the middle of an earlier run: that run is split around it.
    surface.setCurrentX(left + 3 * Char);
    surface.AddText(QStringLiteral("#"));
    surface.EndDoc();
    EXPECT_EQ(flowOf(surface.document()), QStringLiteral("[page 1]#1V00#02  <% x"));
    // The same overlay result must hold in the plain-text export, read from its second line.
    EXPECT_EQ(surfacetest::plainText(surface.document()).split(u'\n').value(1),
              QStringLiteral("V00#02  <% x"));
}

// Draws listing lines as the engine does, positions in characters of the listing font.
class ListingPen
{
public:
    // m_left is taken from the pen position at construction, so the pen must be made after
    // StartDoc. Every column given to to() and continuation() counts from it.
    ListingPen(PrintSurface& surface, double charWidth)
        : m_surface(surface), m_char(charWidth), m_left(surface.CurrentX())
    {}

    // The number is padded to five digits with zeros, so 4 gives " 00004  ". That is eight
    // characters, which is why continuation() puts its mark at column 8, where the code starts.
    void gutter(int number) { m_surface.AddText(QStringLiteral(" %1  ").arg(number, 5, 10, QChar(u'0'))); }
    void code(const QString& text) { m_surface.AddText(text); }
    // A procedure header: bold Times, a proportional font.
    void header(const QString& text)
    {
        // Saving and restoring the font means the runs after a header go back to the listing font.
        const PrintSurface::FontState saved = m_surface.SaveFont();
        m_surface.setFontName(QStringLiteral("Times New Roman"));
        m_surface.setFontBold(true);
        m_surface.AddText(text);
        m_surface.RestoreFont(saved);
    }
    // The script indicator over the gutter's first blank; the pen stays where it was.
    void indicator(const QString& letter)
    {
        // The pen position is put back afterwards, so the next code run continues where it would
        // have without the indicator.
        const double x = m_surface.CurrentX();
        m_surface.setCurrentX(m_left);
        m_surface.AddText(letter);
        m_surface.setCurrentX(x);
    }
    // A continuation line: no gutter, the mark (Times 8 pt) where the gutter ends, the text two
    // characters further on.
    void continuation()
    {
        // Ends the current line first. The mark goes at column 8 and the text at column 10, which
        // leaves one blank column between them.
        m_surface.AddParagraph(QString());
        m_surface.setCurrentX(m_left + 8 * m_char);
        header(QStringLiteral("\u00BB"));
        m_surface.setCurrentX(m_left + 10 * m_char);
    }
    void skip(int characters) { m_surface.setCurrentX(m_surface.CurrentX() + characters * m_char); }
    void to(int column) { m_surface.setCurrentX(m_left + column * m_char); }

private:
    PrintSurface& m_surface;
    double m_char;
    double m_left;
};

// Wrapped lines and proportional runs stand where the page has them on the grid of the listing font,
// in the flow (HTML, RTF) and the plain text alike.
TEST_F(FlowLayoutTest, WrappedLinesAndProportionalRunsStayInTheirPageColumns)
{
    // Each case draws through a pen and lists the lines it expects. The flow must show them joined
    // by "|", and the plain text must show them from its first line.
    struct Case
    {
        const char* name;
        std::function<void(ListingPen&)> draw;
        QStringList lines;
    };
    const Case cases[] = {
        {"script line wrapped: the mark where the gutter ends, the indicator drawn after the text",
         [](ListingPen& pen) {
             pen.gutter(4);
             pen.indicator(QStringLiteral("V"));
             pen.code(QStringLiteral("<% x = \"one two"));
             pen.continuation();
             pen.code(QStringLiteral("three\" %>"));
             pen.indicator(QStringLiteral("V"));
         },
         {QStringLiteral("V00004  <% x = \"one two"), QStringLiteral("V       \u00BB three\" %>")}},
        {"HTML line wrapped: the blank before the word stays after the mark",
         [](ListingPen& pen) {
             pen.gutter(3);
             pen.code(QStringLiteral("<P>This is"));
             pen.continuation();
             pen.code(QStringLiteral(" a paragraph</P>"));
         },
         {QStringLiteral(" 00003  <P>This is"), QStringLiteral("        \u00BB  a paragraph</P>")}},
        {"procedure header: the code after it follows it, a gap on the page stays a blank",
         [](ListingPen& pen) {
             pen.gutter(9);
             pen.indicator(QStringLiteral("V"));
             pen.header(QStringLiteral("Sub DoThing(a, b)"));
             pen.code(QStringLiteral(" ' note"));
             // The header is set in a proportional font, so its width on the page is not a whole
             // number of grid characters. This three-character gap is expected to come out as a
             // single blank.
             pen.skip(3);
             pen.code(QStringLiteral("x"));
         },
         {QStringLiteral("V00009  Sub DoThing(a, b) ' note x")}},
        {"procedure header with room after it: the next run keeps its own column",
         [](ListingPen& pen) {
             pen.gutter(10);
             pen.header(QStringLiteral("Function F(x)"));
             // Gutter (8) plus "Function F(x)" (13) ends at column 21, so moving to column 40 must
             // leave 40 - 21 = 19 blanks before "' far".
             pen.to(40);
             pen.code(QStringLiteral("' far"));
         },
         {QStringLiteral(" 00010  Function F(x)") + QString(40 - 21, u' ') + QStringLiteral("' far")}},
        {"procedure header wrapped",
         [](ListingPen& pen) {
             pen.gutter(11);
             pen.header(QStringLiteral("Sub Long(a,"));
             pen.continuation();
             pen.header(QStringLiteral("b)"));
         },
         {QStringLiteral(" 00011  Sub Long(a,"), QStringLiteral("        \u00BB b)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh surface per case, with no header or footer, so no state or furniture carries
        // over between cases.
        PrintSurface listing;
        surfacetest::useListingFont(listing);
        listing.StartDoc();
        ListingPen pen(listing, Char);
        c.draw(pen);
        listing.EndDoc();
        EXPECT_EQ(flowOf(listing.document()), QStringLiteral("[page 1]#1") + c.lines.join(u'|'));
        EXPECT_EQ(surfacetest::plainText(listing.document()).split(u'\n').mid(0, c.lines.size()), c.lines);
    }
}

TEST_F(FlowLayoutTest, ColumnsPagesPicturesAndRtfPiecesInOrder)
{
    // The column count is set before StartDoc, so the first page already has two columns and
    // NewColumn moves to "#2".
    surface.setColumns(2);
    surface.StartDoc();
    surface.AddParagraph(QStringLiteral("one"));
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    surface.DrawPicture(image, surface.CurrentX(), surface.CurrentY());
    surface.setRtfHeader(QStringLiteral("{\\b head}"));
    surface.AddParagraph(QStringLiteral("two"));
    surface.NewColumn();
    surface.AddParagraph(QStringLiteral("three"));
    surface.NewPage();
    surface.AddText(QStringLiteral("four"));
    surface.EndDoc();
    // The picture and the RTF piece stand where they were added, between the end of "one" and the
    // run "two". NewPage restarts the column count at "#1".
    EXPECT_EQ(flowOf(surface.document()),
              QStringLiteral("[page 1]#1one|<pic 4x2><rtf:{\\b head}>two#2three[page 2]#1four"));
}

TEST_F(FlowLayoutTest, PicturesOfPageHandlersAreNotPartOfTheFlow)
{
    struct Watermark : SurfaceEvents
    {
        PrintSurface* surface = nullptr;
        QImage image{2, 2, QImage::Format_RGB32};
        // A picture drawn from the NewPage event belongs to the page handler. It must be recorded
        // with the Furniture role and left out of the flow.
        void NewPage() override { surface->DrawPicture(image, 100, 100); }
    } watermark;
    watermark.surface = &surface;
    watermark.image.fill(Qt::gray);
    surface.setEvents(&watermark);
    surface.StartDoc();
    surface.AddText(QStringLiteral("body"));
    surface.EndDoc();
    // Detaches the local handler, so the surface keeps no pointer to it once the test ends.
    surface.setEvents(nullptr);
    // Exactly one picture is on the page, the watermark, and it is marked as furniture, so the
    // flow shows only "body".
    ASSERT_EQ(surface.document().pages()[0].pictures.size(), 1u);
    EXPECT_EQ(surface.document().pages()[0].pictures[0].role, ItemRole::Furniture);
    EXPECT_EQ(flowOf(surface.document()), QStringLiteral("[page 1]#1body"));
}

} // namespace
