#include "PrintSurface.h"
#include "SurfaceTestSupport.h"
#include "TextMetrics.h"
#include "Writers.h"
#include "WritersTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using folionix::Document;
using folionix::PdfDocumentInfo;
using folionix::PrintSurface;
using writerstest::runTool;
using writerstest::tool;

namespace {

QString chineseText()
{
    // "中文注释" as a GBK-encoded page holds it; the UTF-8 form when this Qt has no GBK decoder.
    QStringDecoder gbk("GBK");
    if (gbk.isValid())
        return gbk.decode(QByteArray("\xD6\xD0\xCE\xC4\xD7\xA2\xCA\xCD"));
    return QString::fromUtf8("中文注释");
}

// An installed family whose faces have compact (CFF) outlines instead of TrueType ones.
const QString CompactFontFamily = QStringLiteral("Cantarell");

bool hasCompactFontFace()
{
    return QFontDatabase::hasFamily(CompactFontFamily);
}

// Two listed files, one page each, with everything a listing page has in text: ASCII with runs of
// blanks, Latin-1 accents, Chinese, colours, an underlined run, a header with the page number.
void buildListing(PrintSurface& surface)
{
    surfacetest::useListingFont(surface);
    surface.setHeaderText(QStringLiteral("Folionix|listing.asp|Page %d"));
    surface.setPageBorder(4);
    surface.StartDoc();
    surface.AddBookmark(QStringLiteral("first.asp"));
    surface.AddParagraph(QStringLiteral("<% Dim a,   b    ' three blanks, then four %>"));
    surface.setTextColor(0x0000FF);
    surface.AddText(QStringLiteral("Response.Write "));
    surface.setTextColor(0x008000);
    surface.AddParagraph(QString::fromUtf8("\"Café über Straße\""));
    surface.setTextColor(0);
    surface.AddText(QStringLiteral("' "));
    surface.AddParagraph(chineseText());
    surface.setFontUnderline(true);
    surface.AddText(QStringLiteral("linked"));
    surface.setFontUnderline(false);
    surface.AddParagraph(QStringLiteral(" text"));
    surface.AddParagraph(QString());
    // Every printable ASCII character: glyph ids whose bytes are ( ) \ or CR need escaping.
    QString ascii;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        ascii += QChar(c);
    surface.AddParagraph(ascii);
    surface.AddParagraph(QStringLiteral("End of the first file."));
    surface.NewPage();
    surface.AddBookmark(QString::fromUtf8("zweite-ü.asp"));
    surface.AddParagraph(QStringLiteral("Second file, second page."));
    if (hasCompactFontFace()) {
        // A face with compact (CFF) outlines takes the other embedding path. (On a page of its own:
        // a proportional face changes the character grid the text tool lays the page on.)
        surface.setFontName(CompactFontFamily);
        surface.AddParagraph(QString::fromUtf8("Compact outlines: Café über Straße"));
        surface.setFontName(QStringLiteral("Courier New"));
    }
    surface.EndDoc();
}

QString writeFile(const Document& document, const QString& path, const PdfDocumentInfo& info)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QString error;
    if (!folionix::writePdf(document, file, info, &error))
        return error.isEmpty() ? QStringLiteral("failed without a reason") : error;
    file.close();
    return {};
}

PdfDocumentInfo listingInfo()
{
    PdfDocumentInfo info;
    info.title = QString::fromUtf8("Listing of café.asp");
    info.creator = QStringLiteral("Folionix");
    return info;
}

// Lines of text with trailing blanks removed and empty lines dropped (the tools differ in both).
QStringList normalisedLines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\n\f]")))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// pdftotext places text at columns of its own, so the margins and the wide gaps between the parts of
// the header (left, centre, right) differ from the text export (it may close them up to three blanks):
// runs of three blanks or more become one tab. The listing's own blanks are checked on the tool's
// output as it is.
QStringList withoutMargins(const QStringList& lines)
{
    static const QRegularExpression wideGap(QStringLiteral(" {3,}"));
    QStringList out;
    for (const QString& line : lines)
        out.append(line.trimmed().replace(wideGap, QStringLiteral("\t")));
    return out;
}

class PdfDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("listing.pdf"));
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(PdfDocumentTest, ListingPassesTheCheckerWithEmbeddedSubsetFontsAndUnicodeMaps)
{
    PrintSurface surface;
    buildListing(surface);
    ASSERT_EQ(writeFile(surface.document(), path, listingInfo()), QString());
    // Subsets, not faces: the CJK face alone is megabytes, the few glyphs used are not.
    EXPECT_LT(QFileInfo(path).size(), 60000);

    const QString qpdf = tool("qpdf");
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const auto check = runTool(qpdf, {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors")) << check.out.toStdString();
    EXPECT_TRUE(check.err.isEmpty()) << check.err.toStdString(); // no warnings either

    const QString pdffonts = tool("pdffonts");
    if (pdffonts.isEmpty())
        GTEST_SKIP() << "pdffonts is not installed";
    const auto fonts = runTool(pdffonts, {path});
    const QStringList rows = QString::fromUtf8(fonts.out).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_GE(rows.size(), 2) << fonts.out.toStdString(); // the listing font and the CJK face
    for (const QString& row : rows) {
        // name type encoding emb sub uni object generation
        const QStringList columns = row.simplified().split(u' ');
        ASSERT_GE(columns.size(), 8) << row.toStdString();
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes"))
            << "not embedded: " << row.toStdString();
        EXPECT_EQ(columns[columns.size() - 4], QStringLiteral("yes"))
            << "not a subset: " << row.toStdString();
        EXPECT_EQ(columns[columns.size() - 3], QStringLiteral("yes"))
            << "no Unicode map: " << row.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")).match(row).hasMatch())
            << row.toStdString();
        EXPECT_TRUE(row.contains(QStringLiteral("CID TrueType")) ||
                    row.contains(QStringLiteral("CID Type 0C")))
            << row.toStdString();
    }
    EXPECT_TRUE(fonts.out.contains("LiberationMono")) << fonts.out.toStdString();
    if (hasCompactFontFace())
        EXPECT_TRUE(fonts.out.contains("Cantarell-Regular") && fonts.out.contains("CID Type 0C"))
            << fonts.out.toStdString();
    else
        std::printf("No face with compact outlines installed (%s): that embedding path is not checked\n",
                    qPrintable(CompactFontFamily));
}

// The glyph codes in the pages' strings are bytes of any value; line ends among them are escaped,
// since a reader may take a bare CR for LF and drop a bare LF that follows another.
TEST_F(PdfDocumentTest, GlyphStringsHoldNoBareLineEnds)
{
    PrintSurface surface;
    buildListing(surface);
    ASSERT_EQ(writeFile(surface.document(), path, listingInfo()), QString());
    const QString qpdf = tool("qpdf");
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const auto expand = runTool(qpdf, {QStringLiteral("--qdf"), QStringLiteral("--normalize-content=n"),
                                       QStringLiteral("--object-streams=disable"), path, plain});
    ASSERT_EQ(expand.exitCode, 0) << expand.err.toStdString();
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    int strings = 0;
    for (qsizetype at = bytes.indexOf("%% Contents for page"); at >= 0;
         at = bytes.indexOf("%% Contents for page", at + 1)) {
        const qsizetype start = bytes.indexOf("stream\n", at) + 7;
        const qsizetype end = bytes.indexOf("endstream", start);
        ASSERT_GT(start, 6);
        ASSERT_GT(end, start);
        // Literal strings, with their escapes and balanced parentheses.
        int depth = 0;
        for (qsizetype i = start; i < end; ++i) {
            const char c = bytes[i];
            if (depth == 0) {
                if (c == '(') {
                    depth = 1;
                    ++strings;
                }
                continue;
            }
            if (c == '\\') {
                ++i;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else {
                ASSERT_TRUE(c != '\n' && c != '\r')
                    << "a bare line end in a string at " << i << " of " << plain.toStdString();
            }
        }
    }
    EXPECT_GT(strings, 10);
}

TEST_F(PdfDocumentTest, TextCopiesBackAsTheTextExportHasIt)
{
    PrintSurface surface;
    buildListing(surface);
    ASSERT_EQ(writeFile(surface.document(), path, listingInfo()), QString());
    const QString pdftotext = tool("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";

    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    ASSERT_TRUE(folionix::writeText(surface.document(), expected));
    const QStringList wanted = withoutMargins(normalisedLines(QString::fromUtf8(expected.data())));

    const auto result = runTool(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                            QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList got = withoutMargins(normalisedLines(QString::fromUtf8(result.out)));
    EXPECT_EQ(got, wanted) << "PDF text:\n"
                           << got.join(u'\n').toStdString() << "\nText export:\n"
                           << wanted.join(u'\n').toStdString();
    // The pieces that matter most, spelled out.
    const QString all = QString::fromUtf8(result.out);
    EXPECT_TRUE(all.contains(QStringLiteral("Dim a,   b    ' three blanks")));
    EXPECT_TRUE(all.contains(QString::fromUtf8("\"Café über Straße\"")));
    EXPECT_TRUE(all.contains(chineseText()));
}

TEST_F(PdfDocumentTest, OutlineHasOneEntryPerFileAtItsPageAndTheInformationIsSet)
{
    PrintSurface surface;
    buildListing(surface);
    Document document = surface.document();
    document.addOutlineEntry(QStringLiteral("beyond the last page"), 7); // not a page: left out
    ASSERT_EQ(writeFile(document, path, listingInfo()), QString());
    const QString qpdf = tool("qpdf");
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const auto result =
        runTool(qpdf, {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray outlines =
        QJsonDocument::fromJson(result.out).object().value(QStringLiteral("outlines")).toArray();
    ASSERT_EQ(outlines.size(), 2) << result.out.toStdString();
    EXPECT_EQ(outlines[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("first.asp"));
    EXPECT_EQ(outlines[0].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 1);
    EXPECT_EQ(outlines[1].toObject().value(QStringLiteral("title")).toString(),
              QString::fromUtf8("zweite-ü.asp"));
    EXPECT_EQ(outlines[1].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 2);
    // Each opens its page at the top.
    const QJsonArray dest = outlines[1].toObject().value(QStringLiteral("dest")).toArray();
    ASSERT_EQ(dest.size(), 5) << result.out.toStdString();
    EXPECT_EQ(dest[1].toString(), QStringLiteral("/XYZ"));
    EXPECT_DOUBLE_EQ(dest[3].toDouble(), 792);

    const QString pdfinfo = tool("pdfinfo");
    if (pdfinfo.isEmpty())
        return;
    const QString about = QString::fromUtf8(runTool(pdfinfo, {path}).out).simplified();
    EXPECT_TRUE(about.contains(QString::fromUtf8("Title: Listing of café.asp"))) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("Creator: Folionix")));
    EXPECT_TRUE(about.contains(QStringLiteral("Producer: Folionix")));
    EXPECT_TRUE(about.contains(QStringLiteral("Pages: 2")));
}

TEST_F(PdfDocumentTest, AFullDeviceFailsAndSaysWhy)
{
    PrintSurface surface;
    buildListing(surface);
    for (qint64 capacity : {qint64(10), qint64(3000)}) {
        surfacetest::FailingDevice device(capacity);
        device.open(QIODevice::WriteOnly);
        QString error;
        EXPECT_FALSE(folionix::writePdf(surface.document(), device, listingInfo(), &error)) << capacity;
        EXPECT_FALSE(error.isEmpty()) << capacity;
    }
}

TEST_F(PdfDocumentTest, AnEmptyDocumentIsOneBlankPage)
{
    Document document;
    ASSERT_EQ(writeFile(document, path, {}), QString());
    const QString qpdf = tool("qpdf");
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const auto check = runTool(qpdf, {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const auto pages = runTool(qpdf, {QStringLiteral("--show-npages"), path});
    EXPECT_EQ(pages.out.trimmed(), "1");
}

TEST_F(PdfDocumentTest, PageSizesFollowTheScaleAndTheOrientation)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.setScaleOutput(50);
    surface.StartDoc();
    surface.AddParagraph(QStringLiteral("Scaled to half"));
    surface.setPageOrientation(1);
    surface.NewPage();
    surface.AddParagraph(QStringLiteral("Landscape"));
    surface.EndDoc();
    ASSERT_EQ(writeFile(surface.document(), path, {}), QString());
    const QString pdfinfo = tool("pdfinfo");
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    const QString info = QString::fromUtf8(runTool(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("2"), path})
                                               .out)
                             .simplified();
    // The logical page is twice the paper; the paper is what the file says.
    EXPECT_TRUE(info.contains(QStringLiteral("Page 1 size: 612 x 792 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page 2 size: 792 x 612 pts"))) << info.toStdString();
    const QString pdftotext = tool("pdftotext");
    if (pdftotext.isEmpty())
        return;
    // The text is on the paper (within the first page's 612 x 792 points), not beyond it.
    const QString text =
        QString::fromUtf8(runTool(pdftotext, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), QStringLiteral("-x"), QStringLiteral("0"),
                                              QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"),
                                              QStringLiteral("612"), QStringLiteral("-H"),
                                              QStringLiteral("792"), path, QStringLiteral("-")})
                              .out);
    EXPECT_TRUE(text.contains(QStringLiteral("Scaled to half"))) << text.toStdString();
}
