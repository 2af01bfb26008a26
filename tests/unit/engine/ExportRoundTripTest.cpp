// Every export format of one listing read back to text: what the plain-text export shows must come
// back from RTF (through the RTF reader), from HTML (tags stripped, entities decoded) and from PDF
// (through pdftotext), special characters, control characters and script included.
#include "EngineFixture.h"

#include <RtfReader.h>
#include <Writers.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <limits>

using namespace folionix;
using namespace folionix::test;

namespace {

// A page with every character an export must escape or keep: RTF's \ { }, HTML's & < > " ', text
// beyond ASCII and the BMP, NUL and another control character, and script that must never run.
const QByteArray kSource = "<p>text &amp; more</p>\r\n"
                           "<% ' \\ { } & < > \" ' caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 nul[" +
                           QByteArray(1, '\0') +
                           "] soh[\x01]\r\n"
                           "x = \"<script>alert(1)</script>\" ' end\r\n"
                           "%>\r\n"
                           "<script>document.title=\"PWNED\"</script>\r\n"
                           "<img src=x onerror=\"document.title='PWNED'\">\r\n";

// The words "stem1" to "stemN" joined by separator.
QByteArray words(const char* stem, int count, const char* separator = " ")
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? QByteArray(separator) : QByteArray()) + stem + QByteArray::number(i);
    return text;
}

// Lines too long for the page in HTML, VBScript and JScript, and procedure headers (printed in a
// proportional font), one of them wrapped too.
const QByteArray kWrapped = "<p>" + words("word", 40) + "</p>\r\n<% Response.Write \"" + words("vb", 40) +
                            "\" %>\r\n<script language=\"JScript\" runat=\"server\">\r\nvar s = \"" +
                            words("js", 40) +
                            "\";\r\n</script>\r\n"
                            "<%\r\n"
                            "Sub DoThing(a, b) ' note\r\n"
                            "  Response.Write a & b\r\n"
                            "End Sub\r\n"
                            "Function F(x): F = x * 2: End Function\r\n"
                            "Sub Wide(" +
                            words("p", 60, ", ") + ")\r\nEnd Sub\r\n%>\r\n";

// Lines of text as the export formats show them: control characters as their control pictures,
// trailing blanks and page separators dropped, lines holding only blanks left out.
QStringList listingLines(const QString& text, bool collapseBlanks = false)
{
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\f');
        for (QChar& c : line)
            if (c.unicode() < 0x20 && c != u'\t')
                c = QChar(char16_t(0x2400 + c.unicode()));
        if (collapseBlanks)
            line = line.simplified();
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// The text a browser shows of an exported page: the body without markup, the program's own page
// labels and navigation bars, entities decoded.
QString htmlText(QString html)
{
    const qsizetype body = html.indexOf(QStringLiteral("<body>"));
    const qsizetype end = html.lastIndexOf(QStringLiteral("</body>"));
    EXPECT_TRUE(body >= 0 && end > body);
    html = html.mid(body + 6, end - body - 6);
    html.remove(QRegularExpression(QStringLiteral("<div class=\"sep\">.*?</div>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    html.remove(QRegularExpression(QStringLiteral("<p style=\"background-color:#000099\";>.*?</p>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    html.replace(QStringLiteral("</pre>"), QStringLiteral("\n"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // Numeric references, then the named ones, "&amp;" last so that "&amp;lt;" stays "&lt;".
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9A-Fa-f]+|[0-9]+);"));
    QString decoded;
    qsizetype pos = 0;
    for (auto it = numeric.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += QStringView(html).mid(pos, m.capturedStart() - pos);
        const QString code = m.captured(1);
        const uint value = code.startsWith(u'x') ? code.mid(1).toUInt(nullptr, 16) : code.toUInt();
        const char32_t cp[1] = {value};
        decoded += QString::fromUcs4(cp, 1);
        pos = m.capturedEnd();
    }
    decoded += QStringView(html).mid(pos);
    decoded.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    decoded.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    decoded.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    decoded.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    decoded.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return decoded;
}

class ExportRoundTripTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // No header and footer text: the flow formats carry only the listing.
        for (const char* key : {"Header Codes", "Footer Codes"}) {
            Options().HeaderCodes.erase(QString::fromLatin1(key));
            Options().AddHeader(QString::fromLatin1(key), QString(), QString(), QString());
        }
        file(QStringLiteral("page.asp"), kSource);
    }

    // The run's pages exported as the PDF name, and the text pdftotext reads back from it (laid out).
    QString pdfText(const QString& pdftotext, const QString& name)
    {
        const QString pdf = dir.filePath(name);
        QString error;
        ExportRequest request;
        request.fileName = pdf;
        request.format = 99;
        if (!writeExport(doc(), request, &error)) {
            ADD_FAILURE() << "the PDF was not written: " << error.toStdString();
            return {};
        }
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!process.waitForFinished(30000)) {
            ADD_FAILURE() << "pdftotext did not finish";
            return {};
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Runs one export of page.asp and returns the file name.
    QString exportAs(int format, const QString& name)
    {
        ResetEngineState();
        CodeProcessor().setHost(&host);
        Options().ExportFormat = format;
        g_sExportFile = dir.filePath(name);
        const QString written = g_sExportFile;
        run({QStringLiteral("page.asp")});
        EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        return written;
    }

    static QString read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    QString expectedText() { return read(exportAs(5, QStringLiteral("page.txt"))); }
};

TEST_F(ExportRoundTripTest, RtfReadsBackToTheListing)
{
    const QStringList expected = listingLines(expectedText());
    ASSERT_GE(expected.size(), 5);
    ASSERT_TRUE(
        expected.join(u'\n').contains(QStringLiteral("caf\u00E9 \u4E2D \U0001F600 nul[\u2400] soh[\u2401]")));
    const QString rtf = read(exportAs(4, QStringLiteral("page.rtf")));
    // Only ASCII in the file: everything else is escaped.
    EXPECT_TRUE(std::all_of(rtf.cbegin(), rtf.cend(), [](QChar c) { return c.unicode() < 0x80; }));
    QStringList lines = listingLines(readRtf(rtf).plainText());
    EXPECT_EQ(lines, expected);
}

TEST_F(ExportRoundTripTest, HtmlShowsTheListingAndRunsNothing)
{
    const QStringList expected = listingLines(expectedText());
    const QString html = read(exportAs(1, QStringLiteral("page.html")));
    EXPECT_EQ(listingLines(htmlText(html)), expected);
    // The source's markup is text: no element of it reaches the page.
    for (const char* raw : {"<script", "<img", "onerror=\"", "<p>text"})
        EXPECT_FALSE(html.contains(QLatin1String(raw), Qt::CaseInsensitive)) << raw;
}

TEST_F(ExportRoundTripTest, PagedHtmlPagesTogetherShowTheListing)
{
    Options().Columns = 1;
    file(QStringLiteral("page.asp"), kSource.repeated(30)); // several pages
    const QStringList expected = listingLines(expectedText());
    const QString name = exportAs(3, QStringLiteral("site.html"));
    QStringList lines;
    int pages = 0;
    for (int page = 1; QFile::exists(pagedHtmlFileName(name, page)); ++page) {
        const QString html = read(pagedHtmlFileName(name, page));
        EXPECT_TRUE(html.contains(QStringLiteral("Page %1 of").arg(page))) << page;
        lines << listingLines(htmlText(html));
        ++pages;
    }
    EXPECT_GE(pages, 2);
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_EQ(lines, expected);
}

// A line of the page: its runs with text in drawing order, and the left edge of its column.
struct PageLine
{
    std::vector<const TextRun*> runs;
    double origin = 0;
};

QString nonBlank(QStringView text)
{
    QString kept;
    for (const QChar c : text)
        if (!c.isSpace())
            kept += c;
    return kept;
}

// Every format shows a wrapped line as the page does: the continuation mark in the page's column, no
// text in the gutter but the script indicator, the text after the mark in its column; a procedure header
// in its proportional font starts in the page's column and the rest of its line follows it. The grid is
// one character of the gutter's monospace font. Every character of a line shows once, in order.
TEST_F(ExportRoundTripTest, WrappedLinesAndProcedureHeadersStandWhereThePageHasThem)
{
    Options().Columns = 1;
    file(QStringLiteral("wrapped.asp"), kWrapped);
    ResetEngineState();
    CodeProcessor().setHost(&host);
    run({QStringLiteral("wrapped.asp")});
    ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    const Document& document = doc();

    std::vector<PageLine> pageLines;
    const TextRun* gutter = nullptr;
    for (const Page& page : document.pages()) {
        double origin = std::numeric_limits<double>::max();
        for (const TextRun& run : page.runs)
            if (run.role == ItemRole::Body)
                origin = std::min(origin, double(run.x));
        bool newPage = true;
        for (const TextRun& run : page.runs) {
            if (run.role != ItemRole::Body)
                continue;
            if (run.lineStart || newPage)
                pageLines.push_back({{}, origin});
            newPage = false;
            if (run.textLength > 0)
                pageLines.back().runs.push_back(&run);
            if (!gutter && styleOf(run) == u"Line Numbers" && run.textLength > 0)
                gutter = &run;
        }
    }
    std::erase_if(pageLines, [&](const PageLine& line) {
        return std::all_of(line.runs.begin(), line.runs.end(),
                           [&](const TextRun* run) { return nonBlank(document.textOf(*run)).isEmpty(); });
    });
    ASSERT_NE(gutter, nullptr);
    const QString gridFont = document.fonts()[gutter->font].family;
    const double cell = gutter->width / gutter->textLength;
    const auto isMark = [&](const TextRun* run) {
        return document.textOf(*run) == u"\u00BB" && document.fonts()[run->font].family != gridFont;
    };

    QBuffer text, html, rtf;
    for (QBuffer* buffer : {&text, &html, &rtf})
        buffer->open(QIODevice::WriteOnly);
    QString error;
    ASSERT_TRUE(writeText(document, text));
    ASSERT_TRUE(writeHtml(document, html, HtmlExportOptions{}, &error)) << error.toStdString();
    ASSERT_TRUE(writeRtf(document, rtf, &error)) << error.toStdString();
    const struct
    {
        const char* name;
        QStringList lines;
    } formats[] = {
        {"text", listingLines(QString::fromUtf8(text.data()))},
        {"HTML", listingLines(htmlText(QString::fromUtf8(html.data())))},
        {"RTF", listingLines(readRtf(QString::fromLatin1(rtf.data())).plainText())},
    };

    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        ASSERT_EQ(format.lines.size(), qsizetype(pageLines.size())) << format.lines.join(u'\n').toStdString();
        int continuations = 0;
        int headers = 0;
        for (size_t i = 0; i < pageLines.size(); ++i) {
            const QString& line = format.lines[qsizetype(i)];
            SCOPED_TRACE(line.toStdString());
            std::vector<const TextRun*> runs = pageLines[i].runs;
            const auto column = [&](const TextRun* run) {
                return qsizetype(std::lround((run->x - pageLines[i].origin) / cell));
            };
            const auto textFrom = [&](const TextRun* first) {
                QString rest;
                for (const TextRun* run : runs)
                    if (run->x >= first->x)
                        rest += document.textOf(*run);
                return rest;
            };
            // Left to right by the first character each run shows: the indicator before the gutter's
            // digits it stands beside.
            std::stable_sort(runs.begin(), runs.end(), [&](const TextRun* a, const TextRun* b) {
                const auto shown = [&](const TextRun* run) {
                    const QStringView t = document.textOf(*run);
                    qsizetype blanks = 0;
                    while (blanks < t.size() && t[blanks].isSpace())
                        ++blanks;
                    return run->x + blanks * run->width / t.size();
                };
                return shown(a) < shown(b);
            });
            QString visible;
            for (const TextRun* run : runs)
                visible += nonBlank(document.textOf(*run));
            EXPECT_EQ(nonBlank(line), visible);

            const auto mark = std::find_if(runs.begin(), runs.end(), isMark);
            if (mark != runs.end()) {
                ++continuations;
                QString gutterColumns(column(*mark), u' ');
                for (const TextRun* run : runs)
                    if (run != *mark && column(run) == 0 && run->textLength == 1 && !gutterColumns.isEmpty())
                        gutterColumns[0] = document.textOf(*run)[0]; // the script indicator
                EXPECT_EQ(line.left(column(*mark)), gutterColumns);
                EXPECT_EQ(line.mid(column(*mark), 1), QStringLiteral("\u00BB"));
                ASSERT_NE(mark + 1, runs.end());
                const TextRun* next = *(mark + 1);
                EXPECT_EQ(line.mid(column(next), next->textLength), document.textOf(*next));
            }
            const auto header = std::find_if(runs.begin(), runs.end(), [&](const TextRun* run) {
                return !isMark(run) && document.fonts()[run->font].family != gridFont;
            });
            if (header != runs.end()) {
                ++headers;
                QString rest = textFrom(*header);
                while (rest.endsWith(u' '))
                    rest.chop(1);
                EXPECT_EQ(line.mid(column(*header)), rest);
            }
        }
        // The HTML, VBScript, JScript and the last procedure header's lines wrap; that header's
        // continuation lines are in its font too.
        EXPECT_GE(continuations, 4);
        EXPECT_GE(headers, 4);
    }
}

// Numbered by the source file's lines, each format shows the numbers in the gutter as the page does:
// the text in the gutter's columns, RTF, HTML and PDF read back to that text.
TEST_F(ExportRoundTripTest, SourceLineNumbersShowInEveryFormat)
{
    Options().LineNumbersFromSource = true;
    const QStringList expected = listingLines(expectedText());
    QStringList numbers;
    for (const QString& line : expected)
        if (line.size() > 6 &&
            std::all_of(line.begin() + 1, line.begin() + 6, [](QChar c) { return c.isDigit(); }))
            numbers << line.mid(1, 5);
    // Line 2's "<%" goes on the listing line of line 1.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("00001"), QStringLiteral("00003"), QStringLiteral("00004"),
                                    QStringLiteral("00005"), QStringLiteral("00006")}))
        << expected.join(u'\n').toStdString();
    EXPECT_EQ(listingLines(readRtf(read(exportAs(4, QStringLiteral("page.rtf")))).plainText()), expected);
    EXPECT_EQ(listingLines(htmlText(read(exportAs(1, QStringLiteral("page.html"))))), expected);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // As the PDF shows it: blanks collapsed, and no emoji, which it carries without a text mapping.
    const auto withoutEmoji = [](QStringList lines) {
        for (QString& line : lines)
            line.remove(QRegularExpression(QStringLiteral("[\\x{10000}-\\x{10FFFF}] ?")));
        return lines;
    };
    const QStringList shown = withoutEmoji(listingLines(expected.join(u'\n'), true));
    ResetEngineState();
    CodeProcessor().setHost(&host);
    run({QStringLiteral("page.asp")});
    EXPECT_EQ(withoutEmoji(listingLines(pdfText(pdftotext, QStringLiteral("numbered.pdf")), true)), shown);
}

TEST_F(ExportRoundTripTest, PdfTextIsTheListing)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QStringList expected = listingLines(expectedText(), true);
    // The PDF carries the emoji as a picture of a glyph without a text mapping beyond the BMP.
    for (QString& line : expected)
        line.remove(QRegularExpression(QStringLiteral("[\\x{10000}-\\x{10FFFF}] ?")));
    ResetEngineState();
    CodeProcessor().setHost(&host);
    run({QStringLiteral("page.asp")});
    QStringList lines = listingLines(pdfText(pdftotext, QStringLiteral("page.pdf")), true);
    for (QString& line : lines)
        line.remove(QRegularExpression(QStringLiteral("[\\x{10000}-\\x{10FFFF}] ?")));
    EXPECT_EQ(lines, expected);
}

} // namespace
