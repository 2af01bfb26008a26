/*
 * Tests printing a five-page document to a PDF file through PrintJob, then reads the file back
 * with pdftotext and pdfinfo to check which pages came out and at what size. One test sets a
 * PrintJob as the surface's page sink, so pages print while the document is still being written.
 * The others print a finished document through printDocument with a first and last page. Tests
 * that read the PDF skip when pdftotext is missing; the out-of-range test reads nothing and always
 * runs.
 */
#include "Printing.h"
#include "PrintSurface.h"
#include "SurfaceTestSupport.h"
#include "WritersTestSupport.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using folionix::PrintJob;
using folionix::PrintSurface;

namespace {

// Five pages, each saying which it is; the fourth laid out in landscape.
void writePages(PrintSurface& surface)
{
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    for (int page = 1; page <= 5; ++page) {
        if (page > 1) {
            // The orientation is set before NewPage, so it applies to the page being opened: page
            // 4 gets 1 (landscape) and each other page gets 0.
            surface.setPageOrientation(page == 4 ? 1 : 0);
            surface.NewPage();
        }
        // Each page's text ends with its own number, which the tests match with contains or
        // endsWith.
        surface.AddParagraph(QStringLiteral("This is page number %1").arg(page));
    }
}

class PrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every print in a test goes to the same printed.pdf, so each print replaces what the one
        // before it wrote.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    }

    // The text of each printed page, and the size line pdfinfo gives each.
    QStringList printedPages(QStringList* sizes = nullptr)
    {
        const QString pdftotext = writerstest::tool("pdftotext");
        const QString pdfinfo = writerstest::tool("pdfinfo");
        // An empty list means a tool is missing; the caller's page-count assertion then fails.
        if (pdftotext.isEmpty() || pdfinfo.isEmpty())
            return {};
        const QString path = printer.outputFileName();
        const QString text =
            QString::fromUtf8(writerstest::runTool(pdftotext, {path, QStringLiteral("-")}).out);
        // With "-" pdftotext writes to standard output and ends each page with a form feed. The
        // piece after the last form feed holds only whitespace and is dropped.
        QStringList pages = text.split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        if (sizes) {
            const QString info = QString::fromUtf8(
                writerstest::runTool(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("99"), path})
                    .out);
            // Only the per-page size lines are kept, as the text after the first colon with spaces
            // collapsed. The tests compare its leading "width x height".
            for (const QString& line : info.split(u'\n'))
                if (line.startsWith(QStringLiteral("Page ")) && line.contains(QStringLiteral(" size:")))
                    *sizes << line.section(u':', 1).simplified();
        }
        // Collapsing whitespace lets the matches ignore the line breaks pdftotext puts into a
        // page.
        for (QString& page : pages)
            page = page.simplified();
        return pages;
    }

    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
};

} // namespace

TEST_F(PrintingTest, ARunPrintsItsPagesAsTheyAreFinishedWithinTheRange)
{
    if (writerstest::tool("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    PrintSurface surface;
    PrintJob job(printer, 2, 4);
    surface.setPageSink(&job);
    writePages(surface);
    // Page 4 counts as finished at the NewPage that opens page 5, so pages 2, 3 and 4 are out
    // before EndDoc; pages 1 and 5 are outside the range.
    EXPECT_EQ(job.pagesPrinted(), 3); // pages 2 to 4, as soon as each was done
    surface.EndDoc();
    // The sink is detached before documentEnded, so nothing more is handed to the job.
    surface.setPageSink(nullptr);
    QString error;
    ASSERT_TRUE(job.documentEnded(surface.document(), &error)) << error.toStdString();

    QStringList sizes;
    const QStringList pages = printedPages(&sizes);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("This is page number %1").arg(i + 2)))
            << pages[i].toStdString();
    // Each page on its own paper: the landscape page is wider than high.
    ASSERT_EQ(sizes.size(), 3);
    // pdfinfo gives width first: entry 0 is printed page 2, in portrait.
    EXPECT_TRUE(sizes[0].startsWith(QStringLiteral("612 x 792"))) << sizes[0].toStdString();
    // Entry 2 is page 4, the landscape page, so its numbers are swapped.
    EXPECT_TRUE(sizes[2].startsWith(QStringLiteral("792 x 612"))) << sizes[2].toStdString();
}

TEST_F(PrintingTest, AFinishedDocumentPrintsTheChosenPages)
{
    if (writerstest::tool("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    PrintSurface surface;
    writePages(surface);
    surface.EndDoc();
    // A first page of 0 is expected to start at page 1, and a last page of 99 is expected to stop
    // at page 5, which gives pages 4 and 5.
    const struct
    {
        int first;
        int last;
        QStringList expected;
    } cases[] = {{1, 1, {QStringLiteral("1")}},
                 {4, 99, {QStringLiteral("4"), QStringLiteral("5")}},
                 {0, 2, {QStringLiteral("1"), QStringLiteral("2")}}};
    for (const auto& c : cases) {
        QString error;
        ASSERT_TRUE(PrintJob::printDocument(surface.document(), printer, c.first, c.last, &error))
            << error.toStdString();
        // Reads the file that this case has just written over.
        const QStringList pages = printedPages();
        ASSERT_EQ(pages.size(), c.expected.size()) << c.first << "-" << c.last;
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(pages[i].endsWith(QStringLiteral("page number ") + c.expected[i]))
                << pages[i].toStdString();
    }
}

TEST_F(PrintingTest, ARangeBeyondTheDocumentPrintsNothingAndSaysSo)
{
    PrintSurface surface;
    writePages(surface);
    surface.EndDoc();
    QString error;
    // Pages 7 to 9 lie past the five written, so printDocument fails and fills error.
    EXPECT_FALSE(PrintJob::printDocument(surface.document(), printer, 7, 9, &error));
    EXPECT_FALSE(error.isEmpty());
}
