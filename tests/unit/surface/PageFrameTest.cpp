/*
 * Checks how a PrintSurface lays out header and footer text and page borders. Header and footer
 * text is split on '|' into left, centre and right parts, with %d replaced by the page number, and
 * each part is compared against the margins of the first page. One test changes the header inside
 * the before-header event and expects the change on the page being finished. The border cases
 * count the lines and rectangles recorded for each border style across three columns, and a last
 * test places the line between two columns.
 */
#include "SurfaceTestSupport.h"

using folionix::ItemRole;
using folionix::PrintSurface;
using folionix::Shape;
using folionix::TextRun;

namespace {

// Collects, in recorded order, the runs of one page that carry the given role; at() throws if the
// page does not exist.
std::vector<TextRun> runsWithRole(const folionix::Document& document, size_t page, ItemRole role)
{
    std::vector<TextRun> runs;
    for (const TextRun& run : document.pages().at(page).runs) {
        if (run.role == role)
            runs.push_back(run);
    }
    return runs;
}

struct HeaderCase
{
    const char* text;
    // Only the first element of each part is compared. An empty part means no run is expected for
    // that position.
    std::vector<const char*> left, centre, right; // expected part on page 1, or empty
};

// Worked cases: "%d/%d|a%%d|" gives "1/1" on the left and "a%1" in the centre, so the %d inside
// "%%d" is still replaced. "a|b|c|d" keeps only the first three parts, and an empty text records
// no runs.
const HeaderCase HeaderCases[] = {
    {"Report|Page %d|2024", {"Report"}, {"Page 1"}, {"2024"}},
    {"Only left", {"Only left"}, {}, {}},
    {"|Centre", {}, {"Centre"}, {}},
    {"||%d", {}, {}, {"1"}},
    {"L||R", {"L"}, {}, {"R"}},
    {"", {}, {}, {}},
    {"%d/%d|a%%d|", {"1/1"}, {"a%1"}, {}},
    {"a|b|c|d", {"a"}, {"b"}, {"c"}},
    {"|%d|", {}, {"1"}, {}},
};

class HeaderFooterTest : public ::testing::TestWithParam<HeaderCase>
{
protected:
    void SetUp() override { surfacetest::useListingFont(surface); }
    PrintSurface surface;
};

TEST_P(HeaderFooterTest, PartsAreAlignedLeftCentreAndRight)
{
    const HeaderCase& c = GetParam();
    surface.setHeaderText(QString::fromUtf8(c.text));
    surface.setFooterText(QString::fromUtf8(c.text));
    surface.setHeaderColor(0x808080);
    surface.StartDoc();
    surface.AddParagraph(QStringLiteral("body"));
    surface.EndDoc();

    const folionix::Document& document = surface.document();
    const double left = surface.MarginLeft();
    const double right = surface.PageWidth() - surface.MarginRight();
    for (ItemRole role : {ItemRole::Header, ItemRole::Footer}) {
        const std::vector<TextRun> runs = runsWithRole(document, 0, role);
        // The run count must equal the number of non-empty parts, because check() takes runs in
        // left, centre, right order through the shared index i.
        ASSERT_EQ(runs.size(), c.left.size() + c.centre.size() + c.right.size());
        size_t i = 0;
        // position() returns a run's offset from its anchor, which must be within 0.01 twips.
        // Empty parts return early, so they use up no run.
        auto check = [&](const std::vector<const char*>& part, auto position) {
            if (part.empty())
                return;
            const TextRun& run = runs[i++];
            EXPECT_EQ(document.textOf(run), QString::fromUtf8(part[0]));
            EXPECT_NEAR(position(run), 0, 0.01) << part[0];
            EXPECT_EQ(run.color, 0x808080u);
            EXPECT_EQ(document.fonts()[run.font].family, QStringLiteral("Courier New"));
            if (role == ItemRole::Header) {
                // A header run must end at or above the top margin, and a footer run must start at
                // or below the bottom margin line.
                EXPECT_LE(run.y + run.height, surface.MarginTop());
            } else {
                EXPECT_GE(run.y, surface.PageHeight() - surface.MarginBottom());
            }
        };
        check(c.left, [&](const TextRun& r) { return r.x - left; });
        // A centre part is measured by the run's midpoint against the midpoint between the
        // margins, which is (1440 + 10800) / 2 = 6120 on Letter with inch margins.
        check(c.centre, [&](const TextRun& r) { return r.x + r.width / 2 - (left + right) / 2; });
        check(c.right, [&](const TextRun& r) { return r.x + r.width - right; });
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, HeaderFooterTest, ::testing::ValuesIn(HeaderCases));

TEST(HeaderFooter, PageNumberAndTextChangedInBeforeHeaderApplyToTheFinishedPage)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surfacetest::EventLog log;
    // PageCount is read when the event fires. Expecting "File N" on page N means the event fires
    // while the finished page is still the last one counted.
    log.onBeforeHeader = [&] {
        surface.setHeaderText(QStringLiteral("File %1|Page %d").arg(surface.PageCount()));
    };
    surface.setEvents(&log);
    surface.setFooterText(QStringLiteral("||%d of many"));
    surface.StartDoc();
    surface.NewPage();
    surface.NewPage();
    surface.EndDoc();
    // StartDoc opens page 1, and the two NewPage calls open pages 2 and 3.
    ASSERT_EQ(surface.PageCount(), 3);
    for (size_t page = 0; page < 3; ++page) {
        const auto header = runsWithRole(surface.document(), page, ItemRole::Header);
        const auto footer = runsWithRole(surface.document(), page, ItemRole::Footer);
        ASSERT_EQ(header.size(), 2u);
        ASSERT_EQ(footer.size(), 1u);
        // header[0] is the left part and header[1] is the centre part produced by "File %1|Page
        // %d".
        EXPECT_EQ(surface.document().textOf(header[0]), QStringLiteral("File %1").arg(page + 1));
        EXPECT_EQ(surface.document().textOf(header[1]), QStringLiteral("Page %1").arg(page + 1));
        EXPECT_EQ(surface.document().textOf(footer[0]), QStringLiteral("%1 of many").arg(page + 1));
    }
}

struct BorderCase
{
    // Value passed to setPageBorder; lines and boxes are the expected counts of line and rectangle
    // shapes on the first page.
    int style;
    int lines;
    int boxes;
};

// With three columns there are two lines between them.
const BorderCase BorderCases[] = {
    {0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 2, 0}, {4, 0, 1}, {5, 2, 0}, {6, 4, 0}, {7, 2, 1},
};

class PageBorderTest : public ::testing::TestWithParam<BorderCase>
{};

TEST_P(PageBorderTest, RecordsTheLinesAndBoxOfTheStyle)
{
    const BorderCase& c = GetParam();
    PrintSurface surface;
    surface.setColumns(3);
    surface.setPageBorder(c.style);
    surface.setPenWidth(10);
    surface.StartDoc();
    surface.EndDoc();
    int lines = 0;
    int boxes = 0;
    const double top = surface.TextAreaTop();
    const double bottom = surface.TextAreaBottom();
    // The page is empty, so every shape must be a border drawn with the pen width that was set. A
    // box spans from margin to margin and from the text area's top to its bottom.
    for (const Shape& shape : surface.document().pages().front().shapes) {
        EXPECT_EQ(shape.role, ItemRole::Border);
        EXPECT_EQ(shape.penWidth, 10);
        if (shape.kind == Shape::Kind::Rectangle) {
            ++boxes;
            EXPECT_EQ(shape.x1, surface.MarginLeft());
            EXPECT_EQ(shape.x2, surface.PageWidth() - surface.MarginRight());
            EXPECT_EQ(shape.y1, top);
            EXPECT_EQ(shape.y2, bottom);
        } else {
            ++lines;
            // A horizontal line must lie on the top or bottom edge; a vertical line must run the
            // full height of the text area.
            const bool horizontal = shape.y1 == shape.y2;
            if (horizontal) {
                EXPECT_TRUE(shape.y1 == top || shape.y1 == bottom);
            } else {
                EXPECT_TRUE(shape.y1 == top && shape.y2 == bottom);
            }
        }
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(boxes, c.boxes);
}

INSTANTIATE_TEST_SUITE_P(Styles, PageBorderTest, ::testing::ValuesIn(BorderCases));

TEST(PageBorder, ColumnLinesRunDownTheMiddleOfTheGaps)
{
    PrintSurface surface;
    surface.setColumns(2);
    surface.setColumnSpacing(360);
    surface.setPageBorder(5);
    surface.StartDoc();
    surface.EndDoc();
    const auto& shapes = surface.document().pages().front().shapes;
    // Style 5 with two columns records exactly one line. Each column is (12240 - 1440 - 1440 -
    // 360) / 2 = 4500 wide, and the line sits 180 twips into the 360-twip gap.
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].x1, 6120); // 1440 + 4500 + 180
    EXPECT_EQ(shapes[0].x2, 6120);
}

} // namespace
