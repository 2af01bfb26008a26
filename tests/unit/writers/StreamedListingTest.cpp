#include "FlowLayout.h"
#include "PrintSurface.h"
#include "SurfaceTestSupport.h"
#include "Writers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using folionix::Document;
using folionix::ExportRequest;
using folionix::PageSink;
using folionix::PrintSurface;

// The batch exporter writes text, RTF and plain HTML from pages it has let go of as they were
// finished; what it writes must be what the writers make of the whole document.

namespace {

QImage picture(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A listing of several pages: the header and a page border on every page, styles and colours, Latin-1
// and Chinese text, proportional runs among monospace ones, pictures, an RTF piece, lines that the flow
// carries over to the next page, and two monospace fonts of which the one the first page is mostly set
// in carries less of the whole listing (the character grid is decided by the later pages).
void buildListing(PrintSurface& surface, int columns)
{
    surfacetest::useListingFont(surface);
    surface.setColumns(columns);
    surface.setHeaderText(QStringLiteral("Folionix|listing.asp|Page %d"));
    surface.setFooterText(QString::fromUtf8("||Straße %d"));
    surface.setPageBorder(4);
    surface.StartDoc();
    surface.setFontBold(true);
    surface.setTextColor(0x0000FF);
    surface.styles().Add(QStringLiteral("Keywords"), 1);
    surface.setFontBold(false);
    surface.setTextColor(0x008000);
    surface.styles().Add(QStringLiteral("Strings"), 1);
    surface.setTextColor(0);

    // The first page: mostly the larger monospace font.
    surface.AddBookmark(QStringLiteral("first.asp"));
    surface.setFontSize(10);
    for (int line = 0; line < 20; ++line)
        surface.AddParagraph(QStringLiteral("<% ' a comment of the first page, line %1 %>").arg(line));
    surface.setFontSize(8);
    surface.setFontName(QStringLiteral("Arial"));
    surface.AddText(QStringLiteral("Sub Header()"));
    surface.setFontName(QStringLiteral("Courier New"));
    surface.AddParagraph(QStringLiteral("   ' after a proportional run"));
    surface.DrawPicture(picture(8, 4, QColor(0, 128, 255)), surface.CurrentX(), surface.CurrentY(), 300, 150);
    surface.setCurrentY(surface.CurrentY() + 150);
    surface.AddParagraph(QStringLiteral("after the picture"));
    surface.setRtfHeader(QStringLiteral("{\\rtf1\\ansi\\b\\f0\\fs17 left \\tab right\\par }"));
    surface.NewPage();

    // Then pages of the smaller font, until the flow has moved lines on to new pages of its own.
    surface.AddBookmark(QString::fromUtf8("zweite-ü.asp"));
    const int startPage = surface.PageCount();
    for (int line = 0; surface.PageCount() < startPage + 3; ++line) {
        surface.AddText(QStringLiteral("%1 ").arg(line, 5));
        surface.styles().Apply(QStringLiteral("Keywords"));
        surface.AddText(QStringLiteral("Dim"));
        surface.setTextColor(0);
        surface.AddText(QStringLiteral(" x = "));
        surface.styles().Apply(QStringLiteral("Strings"));
        if (line % 7 == 3) {
            surface.AddParagraph(QString::fromUtf8("\"Café über Straße, 中文注释 and \\ { } & < >\""));
        } else if (line % 11 == 5) {
            surface.setFontName(QStringLiteral("Arial"));
            surface.AddText(QStringLiteral("\"proportional\""));
            surface.setFontName(QStringLiteral("Courier New"));
            surface.setCurrentX(surface.CurrentX() + 4 * 96);
            surface.AddParagraph(QStringLiteral("' gap"));
        } else {
            surface.AddParagraph(
                QStringLiteral("\"plain\" ' a longer line of the later pages to outweigh the first"));
        }
        surface.setTextColor(0);
        if (line == 40) {
            surface.DrawPicture(picture(5, 4, QColor(0, 255, 0)), surface.CurrentX(), surface.CurrentY(), 300,
                                240);
            surface.setCurrentY(surface.CurrentY() + 240);
            surface.AddParagraph(QString());
        }
    }
    surface.AddParagraph(QStringLiteral("End."));
    surface.EndDoc();
}

struct Format
{
    const char* name;
    int format;
};

const Format Formats[] = {{"text", 5}, {"rtf", 4}, {"html", 0}};

ExportRequest requestFor(const Format& format, const QString& path)
{
    ExportRequest request;
    request.fileName = path;
    request.format = format.format;
    request.html.title = QString::fromUtf8("Listing of café.asp");
    return request;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
}

// Runs buildListing with its finished pages going to the batch exporter's writer, then ends the
// document as a run does. before: called once the pages are finished, before the writer writes.
bool exportStreamed(const ExportRequest& request, int columns, QString* error, bool* pagesLetGo,
                    const std::function<void()>& before = {})
{
    PrintSurface surface;
    std::unique_ptr<PageSink> sink = folionix::openExport(request, true);
    surface.setPageSink(sink.get());
    buildListing(surface, columns);
    surface.setPageSink(nullptr);
    *pagesLetGo = surface.document().pages().size() > 1;
    for (const folionix::Page& page : surface.document().pages())
        *pagesLetGo = *pagesLetGo && page.runs.empty() && page.pictures.empty();
    if (before)
        before();
    return sink->documentEnded(surface.document(), error);
}

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

class StreamedListingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(StreamedListingTest, TheListingUsedHereHasWhatTheWritersTreatApart)
{
    PrintSurface surface;
    buildListing(surface, 1);
    const Document& document = surface.document();
    ASSERT_GE(document.pages().size(), 4u);
    size_t pictures = 0;
    size_t inserts = 0;
    size_t wideText = 0; // pages with text beyond Latin-1
    for (const folionix::Page& page : document.pages()) {
        pictures += page.pictures.size();
        inserts += page.rtfInserts.size();
        bool wide = false;
        for (const folionix::TextRun& run : page.runs)
            for (const QChar c : document.textOf(run))
                wide = wide || c.unicode() >= 0x100;
        wideText += wide ? 1 : 0;
    }
    EXPECT_EQ(pictures, 2u);
    EXPECT_GE(inserts, 1u);
    EXPECT_GE(wideText, 1u);
    EXPECT_LT(wideText, document.pages().size());
    folionix::ListingGridCount firstPage;
    firstPage.add(document.pages().front());
    const folionix::ListingGrid early = firstPage.grid(document.fonts());
    const folionix::ListingGrid whole = folionix::listingGrid(document);
    ASSERT_GE(early.font, 0);
    ASSERT_GE(whole.font, 0);
    EXPECT_NE(early.font, whole.font);
    EXPECT_NE(early.cellWidth, whole.cellWidth);
    // Counting page by page decides as the whole document does.
    folionix::ListingGridCount count;
    for (const folionix::Page& page : document.pages())
        count.add(page);
    EXPECT_EQ(count.grid(document.fonts()).font, whole.font);
    EXPECT_EQ(count.grid(document.fonts()).cellWidth, whole.cellWidth);
}

TEST_F(StreamedListingTest, EachFormatWrittenFromLetGoPagesIsTheWholeDocumentsBytes)
{
    for (const int columns : {1, 2}) {
        PrintSurface kept;
        buildListing(kept, columns);
        for (const Format& format : Formats) {
            SCOPED_TRACE(std::string(format.name) + ", columns " + std::to_string(columns));
            const QString whole = path(QStringLiteral("whole.") + QLatin1String(format.name));
            const QString streamed = path(QStringLiteral("streamed.") + QLatin1String(format.name));
            QString error;
            ASSERT_TRUE(folionix::writeExport(kept.document(), requestFor(format, whole), &error))
                << error.toStdString();
            bool letGo = false;
            ASSERT_TRUE(exportStreamed(requestFor(format, streamed), columns, &error, &letGo))
                << error.toStdString();
            EXPECT_TRUE(letGo) << "the run's pages were kept";
            const QByteArray expected = contentsOf(whole);
            EXPECT_GT(expected.size(), 4000);
            EXPECT_EQ(contentsOf(streamed), expected);
        }
    }
    // Nothing but the outputs is left in the folder.
    EXPECT_EQ(files().size(), 6) << files().join(u' ').toStdString();
}

TEST_F(StreamedListingTest, AFailedWriteLeavesTheEarlierFileAndNothingElse)
{
    // Where the write fails: while the finished pages are kept, or while the file itself is written.
    struct Case
    {
        const char* what;
        bool limitFromTheStart;
    };
    const Case cases[] = {{"keeping the pages", true}, {"writing the file", false}};
    for (const Format& format : Formats) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format.name) + ": " + c.what);
            const QString output = path(QStringLiteral("out.") + QLatin1String(format.name));
            {
                QFile earlier(output);
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
                earlier.write("earlier\n");
            }
            const int filesBefore = openFiles();
            QString error;
            bool letGo = false;
            bool written = true;
            {
                std::unique_ptr<surfacetest::FileSizeLimit> limit;
                if (c.limitFromTheStart)
                    limit = std::make_unique<surfacetest::FileSizeLimit>(16 * 1024);
                written = exportStreamed(requestFor(format, output), 1, &error, &letGo, [&] {
                    if (!limit)
                        limit = std::make_unique<surfacetest::FileSizeLimit>(2 * 1024);
                });
                ASSERT_TRUE(limit->holds());
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(error, qt_error_string(EFBIG)) << error.toStdString();
            EXPECT_EQ(contentsOf(output), QByteArray("earlier\n"));
            EXPECT_EQ(files().join(u' ').toStdString(), "out." + std::string(format.name));
            // The kept pages went with the writer: no file of it stays open.
            EXPECT_EQ(openFiles(), filesBefore);
            QFile::remove(output);
        }
    }
}
