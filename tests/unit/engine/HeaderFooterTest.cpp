/*
 * Tests the header and footer texts built from macro codes, the furniture printed from them, and
 * the watermark placed on each new page. It also tests how PrepareNewPage moves through columns
 * and pages. HeaderFooterTest starts the engine directly and sets the global listed file, which
 * the filename macros and default texts read. The later tests use the plain EngineTest fixture:
 * they write files, run them, then inspect the pages of the resulting document. The fixture's
 * reports are expected to stay empty unless a test provokes an error.
 */
#include "EngineFixture.h"

#include <HeaderCodes.h>

#include <QDate>
#include <QImage>
#include <QLocale>

namespace folionix::test {
namespace {

class HeaderFooterTest : public EngineTest
{
protected:
    // The base SetUp runs first. g_sListedFile is set afterwards, so every macro in this fixture
    // resolves against the same path.
    void SetUp() override
    {
        EngineTest::SetUp();
        startDirect();
        g_sListedFile = QStringLiteral("/site/pages/default.asp");
    }
};

TEST_F(HeaderFooterTest, MacroValues)
{
    // Right after setup the footer shows "Page 1", so two NewPage calls make {Page Number} give
    // "Page 3".
    host.surface.NewPage();
    host.surface.NewPage(); // the third page
    const QString longDate = QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat);
    struct Case
    {
        const char* part;
        QString expected;
    };
    // A part is replaced only when it is a whole macro code, matched without regard to ASCII case.
    // Text around a code, a "|" inside a part, or an empty part comes back as given.
    const Case cases[] = {
        {"{blank}", QStringLiteral(" ")},
        {"{BLANK}", QStringLiteral(" ")},
        {"{Filename}", QStringLiteral("/site/pages/default.asp")},
        {"{filename - no path}", QStringLiteral("default.asp")},
        {"{Page Number}", QStringLiteral("Page 3")},
        {"{Date}", longDate},
        {"Printed: {Date}", QStringLiteral("Printed: {Date}")},
        {"a|b", QStringLiteral("a|b")},
        {"", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMacroValue(QString::fromLatin1(c.part)), c.expected) << c.part;
    // Beyond ASCII the codes are compared as the string library folds letter case: the Kelvin sign
    // folds to "k", an accented letter to nothing of ASCII.
    const std::pair<QString, QString> folded[] = {
        {QStringLiteral("{Blan\u212A}"), QStringLiteral(" ")},
        {QStringLiteral("{D\u00E1te}"), QStringLiteral("{D\u00E1te}")},
        {QStringLiteral("{Fi\u0131ename}"), QStringLiteral("{Fi\u0131ename}")},
    };
    for (const auto& [part, expected] : folded)
        EXPECT_EQ(GetMacroValue(part), expected) << part.toStdString();
    // {Datetime} gives the long date, then two blanks, then the time with no further leading
    // blank. Only that shape is checked, not the time's format.
    const QString datetime = GetMacroValue(QStringLiteral("{Datetime}"));
    EXPECT_TRUE(datetime.startsWith(longDate + QStringLiteral("  "))) << datetime.toStdString();
    EXPECT_FALSE(datetime.mid(longDate.size() + 2).startsWith(u' '));
}

TEST_F(HeaderFooterTest, DefaultTextsAndFonts)
{
    // The default header joins the file name and two blank macros with "|". The footer's part
    // after the page number is not compared.
    EXPECT_EQ(GetHeaderText(), QStringLiteral("/site/pages/default.asp| | "));
    const QString footer = GetFooterText();
    EXPECT_TRUE(footer.startsWith(QStringLiteral("/site/pages/default.asp|Page 1|"))) << footer.toStdString();
    struct Case
    {
        int colorMode;
        WinColor colour;
    };
    // Each colour mode is tried in turn. Only the header colour follows ColorMode, while the font
    // stays bold Times New Roman and the text stays the same.
    for (const Case& c : {Case{2, 0x000080}, Case{1, 0}}) {
        Options().ColorMode = c.colorMode;
        PrintPageHeader();
        EXPECT_EQ(host.surface.HeaderColor(), c.colour);
        EXPECT_EQ(host.surface.HeaderFontName(), QStringLiteral("Times New Roman"));
        EXPECT_TRUE(host.surface.HeaderFontBold());
        EXPECT_EQ(host.surface.HeaderText(), GetHeaderText());
    }
    // The footer is printed once, still on page 1, after the header loop.
    PrintPageFooter();
    EXPECT_TRUE(host.surface.FooterText().startsWith(QStringLiteral("/site/pages/default.asp|Page 1|")));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(HeaderFooterTest, MissingRecordIsReportedAndGivesNothing)
{
    // Removing the "Header Codes" record makes GetHeaderText give an empty string and add exactly
    // one report.
    Options().HeaderCodes.erase(QStringLiteral("Header Codes"));
    EXPECT_EQ(GetHeaderText(), QString());
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(HeaderFooterTest, WatermarkCentredAtItsOwnSizeOrANote)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // At 15 twips a pixel, the 60×30 picture is 900×450 twips. Centred, it sits at x = (PageWidth
    // − 900)/2 and y = (PageHeight − 450)/2, which is what the checks below expect.
    image.setDotsPerMeterX(3780); // 96 dpi: 15 twips a pixel
    image.setDotsPerMeterY(3780);
    const QString picture = dir.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(image.save(picture));

    // Each NewPage reads the watermark option at that moment. Changing the path between pages
    // therefore gives one page with the picture and one with a note.
    Options().WatermarkBitmapFile = picture;
    host.surface.NewPage();
    const Page& withPicture = doc().pages().back();
    ASSERT_EQ(withPicture.pictures.size(), 1u);
    const PlacedPicture& placed = withPicture.pictures[0];
    EXPECT_NEAR(placed.width, 900, 1);
    EXPECT_NEAR(placed.height, 450, 1);
    EXPECT_NEAR(placed.x, (host.surface.PageWidth() - 900) / 2.0, 1);
    EXPECT_NEAR(placed.y, (host.surface.PageHeight() - 450) / 2.0, 1);

    // A missing file places no picture. Instead the page gets one text box whose text quotes the
    // path.
    Options().WatermarkBitmapFile = dir.filePath(QStringLiteral("gone.png"));
    host.surface.NewPage();
    const Page& withNote = doc().pages().back();
    EXPECT_TRUE(withNote.pictures.empty());
    ASSERT_EQ(withNote.textBoxes.size(), 1u);
    EXPECT_EQ(doc().textOf(withNote.textBoxes[0]), QStringLiteral("Watermark file not found. File name ='") +
                                                       dir.filePath(QStringLiteral("gone.png")) + u'\'');
    // The holder keeps the size of the last picture it held.
    EXPECT_NEAR(withNote.textBoxes[0].top, (host.surface.PageHeight() - 450) / 2.0, 1);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(HeaderFooterTest, CoverSheetPageHasNoWatermarkOrBorder)
{
    // No resolution is set here, because this test only checks whether a picture is present.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString picture = dir.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(image.save(picture));
    Options().WatermarkBitmapFile = picture;
    // A cover sheet and a page border are both requested, so the first page can be shown to be
    // left without the watermark and the border.
    Options().CoverSheetFileName = QStringLiteral("cover.txt");
    Options().PageBorder = 4;
    // InitialisePrinter comes before StartDoc, which opens the cover-sheet page; NewPage then adds
    // page 2, the only page that should carry the furniture.
    InitialisePrinter(host.surface);
    host.surface.StartDoc(); // page 1: the cover sheet
    host.surface.NewPage();
    host.surface.EndDoc();
    ASSERT_EQ(doc().pages().size(), 2u);
    EXPECT_TRUE(doc().pages()[0].pictures.empty());
    EXPECT_FALSE(doc().pages()[1].pictures.empty());
    // Counts a page's shapes whose role is Border.
    const auto borders = [](const Page& p) {
        return std::count_if(p.shapes.begin(), p.shapes.end(),
                             [](const Shape& s) { return s.role == ItemRole::Border; });
    };
    EXPECT_EQ(borders(doc().pages()[0]), 0);
    EXPECT_GT(borders(doc().pages()[1]), 0);
}

} // namespace
} // namespace folionix::test

namespace folionix::test {
namespace {

// The expected list gives the (page, column) after each PrepareNewPage call. The first call leaves
// the fresh column where it is. Each later call finds text drawn by the previous step and moves
// on: with one column to a new page, with three columns through columns 1 to 3 and then to page 2,
// column 1.
TEST_F(EngineTest, PrepareNewPageBreaksToTheNextColumnThenPage)
{
    struct Case
    {
        int columns;
        std::vector<std::pair<int, int>> expected; // (page, column) after each call
    };
    const Case cases[] = {
        {1, {{1, 1}, {2, 1}, {3, 1}}},
        {3, {{1, 1}, {1, 2}, {1, 3}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        Options().Columns = c.columns;
        // startDirect is called for each case so that both cases begin on a fresh first page.
        startDirect();
        for (const auto& [page, column] : c.expected) {
            host.furniture.PrepareNewPage();
            EXPECT_EQ(host.surface.CurrentPage(), page);
            EXPECT_EQ(host.surface.CurrentColumn(), column);
            CodeProcessor().DrawText(QStringLiteral("x")); // something on the column
        }
    }
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
} // namespace folionix::test

namespace folionix::test {
namespace {

// A page finished by the next file's page break still describes the file listed on it.
TEST_F(EngineTest, EachPageHeaderAndFooterNameTheFileListedOnIt)
{
    // With 150 lines, alpha.asp runs over more than one page, so the run makes at least three
    // pages.
    QByteArray longPage;
    for (int i = 0; i < 150; ++i)
        longPage += "<p>alpha line</p>\r\n";
    file(QStringLiteral("alpha.asp"), longPage);
    file(QStringLiteral("beta.asp"), "<p>beta line</p>\r\n");
    file(QStringLiteral("gamma.asp"), "<p>gamma line</p>\r\n");
    // The same run is repeated with two columns, where a page break may first move to the next
    // column.
    for (const int columns : {1, 2}) {
        SCOPED_TRACE(columns);
        Options().Columns = columns;
        run({QStringLiteral("alpha.asp"), QStringLiteral("beta.asp"), QStringLiteral("gamma.asp")});
        ASSERT_GE(doc().pages().size(), 3u);
        for (size_t p = 0; p < doc().pages().size(); ++p) {
            QString furniture, body;
            // Runs are split by role. The header and the footer each name the listed file, so a
            // file whose body text is on a page appears twice in that page's furniture, and a file
            // not on the page appears not at all.
            for (const TextRun& r : doc().pages()[p].runs)
                (r.role == ItemRole::Body ? body : furniture) += doc().textOf(r);
            SCOPED_TRACE(p + 1);
            for (const char* name : {"alpha", "beta", "gamma"}) {
                const bool listed =
                    body.contains(QLatin1String(name) + QLatin1String(" line"), Qt::CaseInsensitive);
                EXPECT_EQ(furniture.count(QLatin1String(name) + QLatin1String(".asp")), listed ? 2 : 0)
                    << furniture.toStdString();
            }
        }
    }
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
} // namespace folionix::test
