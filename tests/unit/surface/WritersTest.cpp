/*
 * Checks the export writers and the page painter against a laid-out document. For JSON it checks
 * structure, number format and item order, and that a page-by-page dump gives the same bytes as a
 * whole one. It also covers the plain-text dump's lines, columns and overwrites, the fonts that
 * RTF and HTML give to blanks, and atomic file writing that leaves no partial or temporary file.
 * Every writer must fail with the device's reason when a device or file fills up, and the PDF is
 * checked through poppler's command-line tools when they are installed. Finally, painted pages are
 * sampled pixel by pixel, and Windows colour values are mapped to RGB names.
 */
#include "RtfReader.h"
#include "SurfaceTestSupport.h"
#include "TestSupport.h"
#include "WinColor.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

using folionix::PrintSurface;

namespace {

// Runs an external tool and returns its standard output as UTF-8. A tool that takes over 20
// seconds or exits non-zero fails the test, but whatever it printed is still returned.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(JsonDump, IsValidAndListsEveryAddTextAsOneItem)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.setHeaderText(QStringLiteral("Head"));
    surface.setPageBorder(4);
    surface.StartDoc();
    // Quote, backslash, tab and a control character need escaping in JSON. The accented, CJK and
    // emoji characters need non-ASCII output, and the lone high surrogate 0xD800 comes last.
    const QString awkward =
        QStringLiteral("q\"b\\s\tc") + QChar(0x01) + QString::fromUtf8("é中😀") + QChar(0xD800);
    const QStringList tokens = {QStringLiteral("Dim"), QStringLiteral(" "), QStringLiteral("x"), awkward};
    int added = 0;
    for (int line = 0; line < 150; ++line) {
        for (const QString& token : tokens) {
            surface.AddText(token);
            ++added;
        }
        // Every tenth line ends with an empty paragraph, which adds no item; every other line adds
        // a ";" item, hence the count.
        surface.AddParagraph(line % 10 == 0 ? QString() : QStringLiteral(";"));
        added += line % 10 == 0 ? 0 : 1;
    }
    surface.setTextColor(0x0000FF);
    surface.setFontSize(8.5);
    surface.AddText(QStringLiteral("red"));
    ++added;
    surface.DrawLine(0.333, 10, 20.5, 10);
    surface.EndDoc();

    const QJsonObject json = surfacetest::parseJson(surface.document());
    const QJsonArray pages = json[QStringLiteral("pages")].toArray();
    ASSERT_EQ(pages.size(), surface.PageCount());
    // 150 lines in this font span at least two pages, each with its header and page border.
    ASSERT_GE(pages.size(), 2);
    int bodyItems = 0;
    QJsonObject last;
    for (const QJsonValue& pageValue : pages) {
        const QJsonObject page = pageValue.toObject();
        // A Letter page in twips (8.5 × 1440 by 11 × 1440), at a scale of 100.
        EXPECT_EQ(page[QStringLiteral("width")].toDouble(), 12240);
        EXPECT_EQ(page[QStringLiteral("height")].toDouble(), 15840);
        EXPECT_EQ(page[QStringLiteral("scale")].toDouble(), 100);
        int headers = 0;
        int boxes = 0;
        for (const QJsonValue& itemValue : page[QStringLiteral("items")].toArray()) {
            const QJsonObject item = itemValue.toObject();
            const QString kind = item[QStringLiteral("kind")].toString();
            if (kind == QStringLiteral("text") && item[QStringLiteral("role")] == QStringLiteral("body")) {
                ++bodyItems;
                last = item;
                // Only the awkward token starts with q. Its last character, the lone surrogate, is
                // left out of the comparison.
                if (item[QStringLiteral("text")].toString().startsWith(u'q')) {
                    EXPECT_EQ(item[QStringLiteral("text")].toString().chopped(1), awkward.chopped(1));
                }
            }
            headers += item[QStringLiteral("role")] == QStringLiteral("header");
            boxes += kind == QStringLiteral("box");
        }
        // The test expects the header text and the page border to give each page exactly one
        // header item and one box item.
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(boxes, 1);
    }
    // Every AddText and every non-empty AddParagraph is exactly one body item across all pages.
    EXPECT_EQ(bodyItems, added);

    const QJsonArray lastItems = pages.last().toObject()[QStringLiteral("items")].toArray();
    EXPECT_EQ(last[QStringLiteral("text")], QStringLiteral("red"));
    // 0x0000FF keeps red in the low byte, so it is written as #FF0000.
    EXPECT_EQ(last[QStringLiteral("color")], QStringLiteral("#FF0000"));
    EXPECT_EQ(last[QStringLiteral("size")].toDouble(), 8.5);
    EXPECT_EQ(last[QStringLiteral("font")], QStringLiteral("Courier New"));
    EXPECT_EQ(last[QStringLiteral("style")], QString());
    EXPECT_EQ(last[QStringLiteral("bold")], false);
    EXPECT_TRUE(last.contains(QStringLiteral("underline")) && last.contains(QStringLiteral("italic")));
    bool sawLine = false;
    for (const QJsonValue& value : lastItems) {
        const QJsonObject item = value.toObject();
        if (item[QStringLiteral("kind")] == QStringLiteral("line") &&
            item[QStringLiteral("role")] == QStringLiteral("body")) {
            sawLine = true;
            // 0.333 is written with two decimals, as 0.33.
            EXPECT_EQ(item[QStringLiteral("x1")].toDouble(), 0.33);
            EXPECT_EQ(item[QStringLiteral("x2")].toDouble(), 20.5);
            EXPECT_EQ(item[QStringLiteral("pen")], QStringLiteral("#000000"));
        }
    }
    EXPECT_TRUE(sawLine);

    // Whole numbers are written without a fraction.
    const QByteArray bytes = surfacetest::jsonBytes(surface.document());
    // The first body item starts at the 1440-twip margins, written as plain integers.
    EXPECT_TRUE(bytes.contains("\"x\":1440,\"y\":1440,"));
    EXPECT_FALSE(bytes.contains("1440.0"));
}

TEST(JsonDump, ItemsFollowTheDrawingOrder)
{
    PrintSurface surface;
    surface.StartDoc();
    surface.DrawLine(0, 0, 1, 1);
    surface.AddText(QStringLiteral("a"));
    surface.DrawRoundedBox(0, 0, 10, 10, 2, 2);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    surface.DrawPicture(picture, 0, 0, 100, 100);
    surface.DrawTextBox(QStringLiteral("box"), 0, 0, 500, 500, false);
    surface.AddText(QStringLiteral("b"));
    // The kinds must come out in call order, not grouped by type.
    QStringList kinds;
    const QJsonObject json = surfacetest::parseJson(surface.document());
    for (const QJsonValue& item : json[QStringLiteral("pages")][0][QStringLiteral("items")].toArray())
        kinds << item[QStringLiteral("kind")].toString();
    EXPECT_EQ(kinds, QStringList({"line", "text", "roundedbox", "picture", "textbox", "text"}));
}

TEST(JsonDump, WrittenPageByPageItIsTheDumpOfTheWholeDocument)
{
    // Three pages with header and footer, a text box, a picture and a line that moves on to the
    // next page; once dumped page by page (each page let go), once from the whole document.
    const auto write = [](PrintSurface& surface) {
        surfacetest::useListingFont(surface);
        surface.setHeaderText(QStringLiteral("Header|of|page %d"));
        surface.setFooterText(QStringLiteral("||footer"));
        surface.StartDoc();
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        surface.DrawPicture(picture, 0, 0, 100, 100);
        surface.DrawTextBox(QStringLiteral("box"), 0, 0, 500, 500, false);
        const double lineHeight = surface.TextHeight(QStringLiteral("x"));
        for (int line = 0; surface.PageCount() < 3; ++line) {
            // The last line of a page with a tall run no longer fits and moves on as a whole.
            const bool last = surface.TextAreaBottom() - surface.CurrentY() < 2 * lineHeight;
            // A zero-padded five-digit number and two blanks, like a listing's gutter.
            surface.AddText(QStringLiteral("%1  ").arg(line, 5, 10, QChar(u'0')));
            surface.setFontSize(last ? 24 : 8);
            surface.AddText(QString::fromUtf8("caf\u00e9 "));
            surface.setFontSize(8);
            surface.AddParagraph(QStringLiteral("tail"));
        }
        surface.EndDoc();
    };
    PrintSurface whole;
    write(whole);
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    // The reference: the whole document dumped at once.
    ASSERT_TRUE(folionix::writeJson(whole.document(), expected));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dump.json"));
    PrintSurface streamed;
    // A sink that writes each page to path as it ends; documentEnded below completes the file.
    const std::unique_ptr<folionix::PageSink> dump = folionix::openJsonExport(path, true);
    streamed.setPageSink(dump.get());
    write(streamed);
    // Detached first, then the dump is ended by hand.
    streamed.setPageSink(nullptr);
    EXPECT_TRUE(streamed.document().text().isEmpty()); // nothing kept
    QString error;
    ASSERT_TRUE(dump->documentEnded(streamed.document(), &error)) << error.toStdString();
    // Byte for byte the same as the whole-document dump.
    EXPECT_EQ(testsupport::readFile(path), expected.data());
}

TEST(TextDump, LinesHeaderFooterAndFormFeeds)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    // %d becomes the page number: Title 1, then Title 2.
    surface.setHeaderText(QStringLiteral("Title %d"));
    // Trailing blanks are trimmed in the dump, so the footer reads "foot".
    surface.setFooterText(QStringLiteral("foot   "));
    surface.StartDoc();
    surface.AddParagraph(QStringLiteral("alpha"));
    surface.AddText(QStringLiteral("beta"));
    surface.setCurrentX(surface.CurrentX() + 2 * 96); // a gap of two characters
    surface.AddParagraph(QStringLiteral("gamma  "));
    surface.AddParagraph(QString());
    surface.setFontBold(true);
    // A bold run and a plain run on one line join into "delta" in the text.
    surface.AddText(QStringLiteral("de"));
    surface.setFontBold(false);
    surface.AddParagraph(QStringLiteral("lta"));
    surface.NewPage();
    surface.AddParagraph(QString::fromUtf8("épsilon 中"));
    surface.EndDoc();
    EXPECT_EQ(surfacetest::plainText(surface.document()),
              QString::fromUtf8("Title 1\nalpha\nbeta  gamma\n\ndelta\nfoot\n\fTitle 2\népsilon 中\nfoot\n"));
}

TEST(TextDump, ColumnsAreWrittenOneAfterTheOther)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.setColumns(2);
    surface.StartDoc();
    surface.AddParagraph(QStringLiteral("left 1"));
    surface.AddParagraph(QStringLiteral("left 2"));
    surface.NewColumn();
    surface.AddParagraph(QStringLiteral("right 1"));
    surface.EndDoc();
    // Column one's lines come before column two's, not side by side.
    EXPECT_EQ(surfacetest::plainText(surface.document()), QStringLiteral("left 1\nleft 2\nright 1\n"));
}

TEST(TextDump, ARunInsideWrittenCharactersOverwritesThem)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    const double left = surface.CurrentX();
    surface.AddText(QStringLiteral("  12 ")); // the gutter
    const double codeX = surface.CurrentX();
    surface.setCurrentX(left);
    surface.AddText(QStringLiteral("*")); // an indicator over the gutter's leading space
    surface.setCurrentX(codeX);
    surface.AddParagraph(QStringLiteral("Dim x"));
    surface.AddText(QStringLiteral("  13 "));
    surface.AddParagraph(QStringLiteral("x = 1"));
    surface.EndDoc();
    // The * replaces the gutter's first blank; the rest of the line is unchanged.
    EXPECT_EQ(surfacetest::plainText(surface.document()), QStringLiteral("* 12 Dim x\n  13 x = 1\n"));
}

// The flow formats set the blanks before a run in a proportional font in the listing's font, so that a
// word processor or a browser shows the run where the page has it, not where blanks of its own narrower
// font would leave it.
TEST(FlowWriters, BlanksBeforeAProportionalRunAreInTheListingFont)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    const double left = surface.CurrentX();
    surface.AddText(QStringLiteral("Dim x"));
    // Twelve characters in: "Dim x" takes five, so seven blanks fill the gap.
    surface.setCurrentX(left + 12 * 96);
    surface.setFontName(QStringLiteral("Times New Roman"));
    surface.setFontBold(true);
    surface.AddText(QStringLiteral("Sub"));
    surface.EndDoc();
    const folionix::Document& document = surface.document();

    // Each format read back as its text and the font ("family size") of every character.
    struct Shown
    {
        QString text;
        QStringList fonts;
    };
    // Reads the RTF back as Latin-1 text and records each character's font name and point size.
    const auto rtf = [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        EXPECT_TRUE(folionix::writeRtf(document, buffer, &error)) << error.toStdString();
        Shown shown;
        for (const folionix::RtfParagraph& paragraph :
             folionix::readRtf(QString::fromLatin1(buffer.data())).paragraphs)
            for (const folionix::RtfSpan& span : paragraph.spans) {
                shown.text += span.text;
                for (qsizetype i = 0; i < span.text.size(); ++i)
                    shown.fonts << span.format.fontName + u' ' + QString::number(span.format.pointSize);
            }
        return shown;
    };
    const auto html = [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        EXPECT_TRUE(folionix::writeHtml(document, buffer, {}, &error)) << error.toStdString();
        const QString page = QString::fromUtf8(buffer.data());
        // Each span names a CSS class, and that class's rule in the page gives the span's font
        // family and size.
        static const QRegularExpression span(QStringLiteral("<span class=\"([^\"]+)\">([^<]*)</span>"));
        Shown shown;
        for (const QRegularExpressionMatch& m : span.globalMatch(page)) {
            // The rule for this span's class, searched for across the whole page.
            const QRegularExpression rule(
                QStringLiteral("\\.%1\\{font-family:\"([^\"]+)\"[^;]*;font-size:([0-9.]+)pt")
                    .arg(m.captured(1)));
            const QRegularExpressionMatch font = rule.match(page);
            shown.text += m.captured(2);
            for (qsizetype i = 0; i < m.captured(2).size(); ++i)
                shown.fonts << font.captured(1) + u' ' + font.captured(2);
        }
        return shown;
    };
    const struct
    {
        const char* name;
        Shown shown;
    } formats[] = {{"RTF", rtf()}, {"HTML", html()}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        // Five characters, seven blanks, then Sub.
        ASSERT_EQ(format.shown.text, QStringLiteral("Dim x       Sub"));
        // Indexes 5 to 11 are the blanks, and they must be in the listing font.
        for (qsizetype i = 5; i < 12; ++i)
            EXPECT_EQ(format.shown.fonts[i], QStringLiteral("Courier New 8")) << i;
        // Sub keeps its own face, at the same 8 pt size.
        EXPECT_EQ(format.shown.fonts[12], QStringLiteral("Times New Roman 8"));
    }
}

TEST(AtomicWrite, FailureLeavesNoFileAndKeepsAnExistingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintSurface surface;
    surface.AddParagraph(QStringLiteral("text"));
    surface.EndDoc();

    QString error;
    // A path whose folders do not exist, so the file cannot be created.
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("no/such/folder/out.pdf"));
    EXPECT_FALSE(surfacetest::writePdfFile(surface.document(), missing, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));

    const QString existing = testsupport::writeFile(dir, QStringLiteral("keep.pdf"), "old contents");
    error.clear();
    // The writer returns false after writing part of its content, so nothing may be committed.
    const bool written = folionix::writeFileAtomically(
        existing,
        [](QIODevice& device) {
            device.write("half a file");
            return false;
        },
        &error);
    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::readFile(existing), QByteArray("old contents"));
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.pdf")});

    // A successful write replaces the old contents, again leaving nothing else in the folder.
    EXPECT_TRUE(surfacetest::writePdfFile(surface.document(), existing, &error)) << error.toStdString();
    EXPECT_TRUE(testsupport::readFile(existing).startsWith("%PDF-"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.pdf")});
}

// Every export format, written to a device; json and text give no reason of their own.
struct FormatCase
{
    const char* name;
    // Writes the document to the device and fills in the reason on failure when the format gives
    // one.
    bool (*write)(const folionix::Document&, QIODevice&, QString*);
    bool givesReason;
};

// json and text take no reason argument, so their entries ignore it.
const FormatCase Formats[] = {
    {"pdf",
     [](const folionix::Document& d, QIODevice& o, QString* e) { return folionix::writePdf(d, o, {}, e); },
     true},
    {"rtf", [](const folionix::Document& d, QIODevice& o, QString* e) { return folionix::writeRtf(d, o, e); },
     true},
    {"html",
     [](const folionix::Document& d, QIODevice& o, QString* e) { return folionix::writeHtml(d, o, {}, e); },
     true},
    {"json", [](const folionix::Document& d, QIODevice& o, QString*) { return folionix::writeJson(d, o); },
     false},
    {"text", [](const folionix::Document& d, QIODevice& o, QString*) { return folionix::writeText(d, o); },
     false},
};

// A few pages of numbered lines: every format writes well over 64 KB of it.
void fillPages(PrintSurface& surface)
{
    // The surface is never started explicitly; the first AddParagraph call is what begins the
    // document.
    for (int i = 0; i < 5000; ++i)
        surface.AddParagraph(QStringLiteral("line %1").arg(i));
    surface.EndDoc();
}

// Writes the whole document into memory to learn how many bytes this format produces.
qint64 fullSize(const FormatCase& format, const folionix::Document& document)
{
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(format.write(document, whole, &error)) << error.toStdString();
    return whole.size();
}

TEST(FillingUp, EveryWriterFailsOnADeviceThatFillsUp)
{
    PrintSurface surface;
    fillPages(surface);
    for (const FormatCase& format : Formats) {
        const qint64 size = fullSize(format, surface.document());
        // Large enough that the three capacities below fail at different points.
        ASSERT_GT(size, 4000) << format.name;
        // At once, in the middle, and with the very last byte missing.
        for (const qint64 capacity : {qint64(0), size / 2, size - 1}) {
            SCOPED_TRACE(std::string(format.name) + " after " + std::to_string(capacity) + " bytes");
            // Accepts capacity bytes, then fails each further write with ENOSPC.
            surfacetest::FailingDevice device(capacity);
            device.open(QIODevice::WriteOnly);
            QString error;
            EXPECT_FALSE(format.write(surface.document(), device, &error));
            if (format.givesReason) {
                // The reason is the device's error string, passed through unchanged.
                EXPECT_EQ(error, qt_error_string(ENOSPC));
            }
        }
    }
}

TEST(FillingUp, AFileThatCannotGrowFailsWithTheReasonAndKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintSurface surface;
    fillPages(surface);
    for (const FormatCase& format : Formats) {
        const QString name = QStringLiteral("out.") + QLatin1String(format.name);
        // A file already in place, which a failed write must leave as it was.
        const QString path = testsupport::writeFile(dir, name, "earlier contents");
        const qint64 size = fullSize(format, surface.document());
        // In the middle, and a little before the end, where the last block only leaves at the commit.
        for (const qint64 limit : {size / 2, size - 100}) {
            SCOPED_TRACE(std::string(format.name) + " limited to " + std::to_string(limit) + " bytes");
            QString error;
            bool written = false;
            {
                // Lowers this process's file size limit only inside this block. Leaving the block
                // restores the limit and SIGXFSZ handling before the checks and before the next
                // format's file is written.
                surfacetest::FileSizeLimit fileSize{rlim_t(limit)};
                // The test only means something if the lower limit took effect.
                ASSERT_TRUE(fileSize.holds());
                written = folionix::writeFileAtomically(
                    path, [&](QIODevice& device) { return format.write(surface.document(), device, &error); },
                    &error);
            }
            EXPECT_FALSE(written);
            // Whatever the format, the reason is the file system's EFBIG.
            EXPECT_EQ(error, qt_error_string(EFBIG));
            EXPECT_EQ(testsupport::readFile(path), QByteArray("earlier contents"));
            // Hidden entries are listed too, so a leftover temporary file would show.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        }
        // Clears the folder for the next format's file.
        QFile::remove(path);
    }
}

class PdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = QDir(dir.path()).filePath(QStringLiteral("listing.pdf"));
        surfacetest::useListingFont(surface);
    }

    // Ends the document and writes it to path. A failed ASSERT here returns only from this helper,
    // so the test body keeps running.
    void write()
    {
        surface.EndDoc();
        QString error;
        ASSERT_TRUE(surfacetest::writePdfFile(surface.document(), path, &error)) << error.toStdString();
    }

    QTemporaryDir dir;
    QString path;
    PrintSurface surface;
};

TEST_F(PdfTest, TextIsSelectableWithEmbeddedFontsAndPageSizesFollowTheScale)
{
    surface.setScaleOutput(50);
    surface.setHeaderText(QStringLiteral("Folionix|listing.asp|Page %d"));
    surface.StartDoc();
    surface.AddText(QStringLiteral("Response"));
    surface.AddText(QStringLiteral(".Write"));
    surface.setTextColor(0x0000FF);
    surface.AddParagraph(QStringLiteral(" \"Hello\""));
    surface.setTextColor(0);
    surface.DrawRoundedBox(1440, 3000, 5000, 4000, 100, 100);
    surface.DrawTextBox(QStringLiteral("Boxed note"), 1440, 5000, 4000, 1000, true);
    // Applies to the page the next NewPage starts, which is landscape.
    surface.setPageOrientation(1);
    surface.NewPage();
    surface.AddParagraph(QStringLiteral("Second page"));
    write();

    const QString pdftotext = surfacetest::popplerTool("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // -layout keeps a line's runs in order on one line, so the three runs read as one string.
    const QString text = runTool(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Response.Write \"Hello\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Boxed note")));
    EXPECT_TRUE(text.contains(QStringLiteral("Second page")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2")));

    const QString pdffonts = surfacetest::popplerTool("pdffonts");
    if (!pdffonts.isEmpty()) {
        // pdffonts prints two heading lines before one row per font.
        const QStringList rows = runTool(pdffonts, {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(rows.isEmpty());
        for (const QString& row : rows) {
            const QStringList columns = row.simplified().split(u' ');
            ASSERT_GE(columns.size(), 5);
            // Counting from the end avoids font types that contain spaces. The fifth column from
            // the end is the embedded flag, before sub, uni and the two-number object ID.
            EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes"))
                << "not embedded: " << row.toStdString();
        }
        // The embedded fonts include a LiberationMono face for the monospace text.
        EXPECT_TRUE(rows.join(u'\n').contains(QStringLiteral("LiberationMono")));
    }

    const QString pdfinfo = surfacetest::popplerTool("pdfinfo");
    if (!pdfinfo.isEmpty()) {
        const QString info = runTool(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("2"), path})
                                 .simplified();
        // Page one is Letter in points; page two is landscape after setPageOrientation(1).
        EXPECT_TRUE(info.contains(QStringLiteral("Page 1 size: 612 x 792 pts"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Page 2 size: 792 x 612 pts"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Creator: Folionix")));
    }
}

TEST_F(PdfTest, ChineseFromAGbkFileReachesThePdfText)
{
    QStringDecoder gbk("GBK");
    if (!gbk.isValid())
        GTEST_SKIP() << "no GBK decoder in this Qt build";
    // "中文注释：你好" as a GBK-encoded ASP page would hold it.
    const QString chinese =
        gbk.decode(QByteArray("\xD6\xD0\xCE\xC4\xD7\xA2\xCA\xCD\xA3\xBA\xC4\xE3\xBA\xC3"));
    ASSERT_EQ(chinese, QString::fromUtf8("中文注释：你好"));
    surface.StartDoc();
    surface.AddText(QStringLiteral("' "));
    surface.AddParagraph(chinese);
    // 8 pt is 160 twips, so seven one-em characters measure 1120.
    EXPECT_EQ(surface.TextWidth(chinese), 7 * 160); // one em each, from the CJK fallback face
    write();

    const QString pdftotext = surfacetest::popplerTool("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = runTool(pdftotext, {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(chinese)) << text.toStdString();
    const QString pdffonts = surfacetest::popplerTool("pdffonts");
    if (!pdffonts.isEmpty()) {
        const QString fonts = runTool(pdffonts, {path});
        // The CJK characters come from a WenQuanYi face that is embedded in the file.
        EXPECT_TRUE(fonts.contains(QStringLiteral("WenQuanYi"))) << fonts.toStdString();
    }
}

// The first page painted onto a white Letter page at 96 dpi.
QImage paintedLetterPage(const folionix::Document& document)
{
    // 8.5 × 96 = 816 by 11 × 96 = 1056 pixels. 3780 dots per metre is 96 dpi, so a pixel is 15
    // twips.
    QImage image(int(8.5 * 96), 11 * 96, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    folionix::paintPage(painter, document, 0);
    return image;
}

TEST(PaintPage, PaintsAtTheDeviceResolution)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    surface.setBrushColor(0x0000FF);
    surface.setPenColor(0x0000FF);
    // 1440 to 2880 twips is pixels 96 to 192 at 96 dpi.
    surface.DrawRoundedBox(1440, 1440, 2880, 2880, 0, 0); // one inch square, an inch in
    surface.EndDoc();
    const QImage image = paintedLetterPage(surface.document());
    // 0x0000FF is red in this byte order, so the box's middle pixel (144, 144) is red.
    EXPECT_EQ(image.pixelColor(96 + 48, 96 + 48), QColor(Qt::red));
    // Pixel 206 is past the box's right edge at 192, and pixel 86 is left of its left edge at 96.
    EXPECT_EQ(image.pixelColor(96 + 110, 96 + 48), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(96 - 10, 96 + 48), QColor(Qt::white));
}

// The longest unbroken dark stretch of any row of image between rows from and to: (left, right).
std::pair<int, int> longestDarkStretch(const QImage& image, int from, int to)
{
    std::pair<int, int> best{-1, -1};
    // Rows are clamped to the image.
    for (int y = std::max(0, from); y < std::min(image.height(), to); ++y) {
        int start = -1;
        // x runs one past the last column, so a stretch that reaches the right edge is still
        // closed and counted.
        for (int x = 0; x <= image.width(); ++x) {
            // A pixel is dark when its grey level is under 128.
            const bool dark = x < image.width() && qGray(image.pixel(x, y)) < 128;
            if (dark && start < 0)
                start = x;
            if (!dark && start >= 0) {
                // Only a strictly longer stretch replaces the best, so the first of equal ones
                // wins. With no dark pixel the result stays (-1, -1).
                if (x - 1 - start > best.second - best.first)
                    best = {start, x - 1};
                start = -1;
            }
        }
    }
    return best;
}

TEST(PaintPage, TextTooSmallToReadShowsAsALineOfItsColour)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    surface.setTextColor(0x0000FF); // red
    surface.AddParagraph(QStringLiteral("Response.Write \"a line of code long enough to see\""));
    surface.EndDoc();
    // A page in a row of thumbnails: 160 pixels wide, a line of text under 2 pixels high.
    QImage image(160, 207, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Scales the 8.5-inch page width to 160 pixels; at the same scale, 11 inches is about 207
    // rows.
    painter.scale(160.0 / (8.5 * image.logicalDpiX()), 160.0 / (8.5 * image.logicalDpiX()));
    folionix::paintPage(painter, surface.document(), 0);
    painter.end();
    // Reddish where the words are, in one band.
    int reddish = 0;
    int firstRow = image.height();
    int lastRow = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red above 200 with green and blue below 200: red or a light tint of it.
            if (c.red() > 200 && c.green() < 200 && c.blue() < 200) {
                ++reddish;
                firstRow = std::min(firstRow, y);
                lastRow = std::max(lastRow, y);
            }
        }
    EXPECT_GT(reddish, 30);
    // The text shrinks into a band at most three rows tall.
    EXPECT_LE(lastRow - firstRow, 2);
}

TEST(PaintPage, UnderlineRunsUnderItsTextOnly)
{
    const QString pdftoppm = surfacetest::popplerTool("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir dir;
    // Plain ASCII (drawn glyph by glyph) and text that needs shaping take different paths.
    for (const QString& word : {QStringLiteral("Confidential"), QStringLiteral("Caf\u00E9 caf\u00E9")}) {
        PrintSurface surface;
        surfacetest::useListingFont(surface);
        surface.setFontSize(20);
        surface.setFontUnderline(true);
        surface.StartDoc();
        // Two inches in, which is pixel 192 at 96 dpi.
        surface.setCurrentX(2880); // two inches in
        const double top = surface.CurrentY();
        surface.AddText(word);
        // The right end of the text, where the underline is expected to stop.
        const double right = surface.CurrentX();
        surface.EndDoc();
        const QString pdf = dir.filePath(QStringLiteral("underline.pdf"));
        QString error;
        ASSERT_TRUE(surfacetest::writePdfFile(surface.document(), pdf, &error)) << error.toStdString();
        // Renders the PDF to page.png at 96 dpi, the same resolution as the painted image.
        runTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
        // The same page painted for the screen, at the same resolution.
        const QImage painted = paintedLetterPage(surface.document());
        const struct
        {
            const char* renderer;
            QImage image;
        } renderings[] = {{"pdf", QImage(dir.filePath(QStringLiteral("page.png")))}, {"painted", painted}};
        for (const auto& r : renderings) {
            SCOPED_TRACE(r.renderer);
            ASSERT_FALSE(r.image.isNull());
            // At 96 dpi a pixel is 15 twips; the underline is the longest dark stretch under the line top.
            const auto [left, last] = longestDarkStretch(r.image, int(top / 15), int(top / 15) + 60);
            EXPECT_NEAR(left, 2880 / 15, 3) << word.toStdString();
            EXPECT_NEAR(last, right / 15, 4) << word.toStdString();
            // The underline must cover at least 80 percent of the text's width, so a short dash
            // under part of it would not pass.
            EXPECT_GT(last - left, (right - 2880) / 15 * 0.8) << word.toStdString();
        }
    }
}

struct ColorCase
{
    folionix::WinColor win;
    const char* name;
};

// WinColor keeps red in the low byte and blue in the high one, so 0x123456 is #563412. Values with
// the top bit set are expected to map to the fixed names listed.
const ColorCase ColorCases[] = {
    {0x000000, "#000000"},   {0x0000FF, "#FF0000"},   {0x00FF00, "#00FF00"},   {0xFF0000, "#0000FF"},
    {0x123456, "#563412"},   {0x80000005, "#FFFFFF"}, {0x80000008, "#000000"}, {0x8000000C, "#808080"},
    {0x8000000F, "#D4D0C8"}, {0x80000012, "#000000"}, {0x800000FF, "#000000"},
};

class WinColorTest : public ::testing::TestWithParam<ColorCase>
{};

TEST_P(WinColorTest, MapsToTheRgbColour)
{
    EXPECT_EQ(folionix::colorName(GetParam().win), QString::fromLatin1(GetParam().name));
    // Only plain RGB values go through the QColor round trip; top-bit values are not expected to
    // come back as themselves.
    if (!(GetParam().win & 0x80000000u)) {
        EXPECT_EQ(folionix::fromQColor(folionix::toQColor(GetParam().win)), GetParam().win);
    }
}

// Runs the test once for each ColorCases entry.
INSTANTIATE_TEST_SUITE_P(Values, WinColorTest, ::testing::ValuesIn(ColorCases));

} // namespace
