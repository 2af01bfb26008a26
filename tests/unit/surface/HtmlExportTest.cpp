/*
 * Tests writeHtml, writePagedHtml, pagedHtmlFileName and removePagedHtmlFiles on documents drawn
 * through PrintSurface or built by hand. The helpers read the HTML back: flowText strips the
 * markup from each page's pre blocks and joins the pages with form feeds, which lets the tests
 * compare an export with plainText of the same document. Other helpers take out a class's CSS rule
 * and the link targets of the navigation bars. The tests cover escaping of text and title, the
 * head's security policy, one class per token style, columns, embedded pictures, and, for the
 * paged export, its file names, filled bars, removal of stale pages and what is left after a
 * failure.
 */
#include "SurfaceTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

using folionix::PrintSurface;

namespace {

// The bar the program puts at the top of each page of a paged export.
const QString ProgramBar = QStringLiteral(
    "<p style=\"background-color:#000099\";>\n"
    "<font face=Wingdings size=2 color=#99CCFF><b> <a%s style=\"color:#99CCFF\">\u00E7\u00E7</a> <a%s "
    "style=\"color:#99CCFF\">\u00E7</a> </b></font>\n"
    "<font face=Tahoma size=2 color=#99CCFF>|<b>&nbsp;&nbsp;&nbsp;&nbsp;Page %d of "
    "%d&nbsp;&nbsp;&nbsp;&nbsp;</b>|</font>\n"
    "<font face=Wingdings size=2 color=#99CCFF><b> <a%s style=\"color:#99CCFF\">\u00E8</a> <a%s "
    "style=\"color:#99CCFF\">\u00E8\u00E8</a> </b></font>\n"
    "</p>\n");

// The face that writePagedHtml puts in place of a Wingdings face in a bar.
const QString SymbolFaces = QStringLiteral("face=\"DejaVu Sans, Segoe UI Symbol, sans-serif\"");

QString htmlOf(const folionix::Document& document, const QString& title = QStringLiteral("Listing"))
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    folionix::HtmlExportOptions options;
    options.title = title;
    QString error;
    // The check sits inside the helper so a failing write reports its error text. The output is
    // returned even then.
    EXPECT_TRUE(folionix::writeHtml(document, buffer, options, &error)) << error.toStdString();
    return QString::fromUtf8(buffer.data());
}

// Markup removed and references resolved; control pictures back to the controls they show.
QString textOfMarkup(QString html)
{
    // Tags go first and entities after, so an escaped "&lt;script&gt;" survives as text instead of
    // being removed as a tag. "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(tag);
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Maps the Unicode control pictures U+2400 to U+241F back to code points 0 to 0x1F, for
    // example ␉ back to a tab, so the text matches what plainText writes.
    for (QChar& c : html)
        if (c.unicode() >= 0x2400 && c.unicode() <= 0x241F)
            c = QChar(c.unicode() - 0x2400);
    return html;
}

// The listing as the plain text writes it: each page's columns one after the other, a line end after
// each column, a form feed between pages.
QString flowText(const QString& html)
{
    static const QRegularExpression pre(QStringLiteral("<pre>(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // The piece before the first page div is the head and is dropped. An export with no page div
    // therefore yields an empty string.
    QStringList pages = html.split(QStringLiteral("<div class=\"page\">"));
    pages.removeFirst();
    QStringList texts;
    for (const QString& page : pages) {
        QString text;
        // The match is non-greedy across line ends, so each pre block, one per column, is taken on
        // its own.
        for (const QRegularExpressionMatch& m : pre.globalMatch(page)) {
            // As a browser reads it: a line end right after the start tag is not content.
            QString column = m.captured(1);
            if (column.startsWith(u'\n'))
                column.remove(0, 1);
            text += textOfMarkup(column) + u'\n';
        }
        texts << text;
    }
    return texts.join(u'\f');
}

QString withoutTrailingBlanks(QString text)
{
    // The lookahead removes only blanks that come just before a line end, a form feed or the end,
    // so the comparisons ignore trailing blanks.
    static const QRegularExpression blanks(QStringLiteral(" +(?=\n|\f|$)"));
    return text.remove(blanks);
}

// The CSS rule of a class, without the braces.
QString ruleOf(const QString& html, const QString& cls)
{
    // The rule must start a line and the brace must follow the name directly. That way "Keywords"
    // does not match the rule of "Keywords2", and the class name is escaped before it goes into
    // the pattern.
    const QRegularExpression rule(QStringLiteral("\\n\\.") + QRegularExpression::escape(cls) +
                                  QStringLiteral("\\{([^}]*)\\}"));
    return rule.match(html).captured(1);
}

// The style is added while bold and colour are set, then both go back to their defaults. Text
// drawn afterwards stays unstyled until a style is applied.
void addStyle(PrintSurface& surface, const QString& name, folionix::WinColor color, bool bold)
{
    surface.setFontBold(bold);
    surface.setTextColor(color);
    surface.styles().Add(name, 1);
    surface.setFontBold(false);
    surface.setTextColor(0);
}

// Three pages of a listing with line numbers, keywords, strings, a blank line, a picture, and text that
// must never act as markup.
QImage samplePicture()
{
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 255));
    return picture;
}

void buildListing(PrintSurface& surface)
{
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    addStyle(surface, QStringLiteral("Keywords"), 0x0000FF, true);
    addStyle(surface, QStringLiteral("Strings"), 0x008000, false);
    addStyle(surface, QStringLiteral("Line Numbers"), 0x808080, false);
    // Each line tests escaping: markup characters, text beyond the BMP, NUL and other control
    // characters, a script element, and a lone surrogate. The checks at the end of the first test
    // expect control pictures for the control characters and U+FFFD for the surrogate.
    const QStringList awkward = {QStringLiteral("\\ { } & < > \" '"),
                                 QString::fromUtf8("é 中 😀"),
                                 QChar(0) + QStringLiteral("nul"),
                                 QChar(1) + QStringLiteral("soh\tx"),
                                 QStringLiteral("<script>alert(1)</script>"),
                                 QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate")};
    int number = 0;
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            surface.NewPage();
        for (const QString& text : awkward) {
            surface.styles().Apply(QStringLiteral("Line Numbers"));
            // Right-aligned in five places. The numbers run on across pages, from 1 to 18 over
            // three pages of six lines each.
            surface.AddText(QStringLiteral("%1 ").arg(++number, 5));
            surface.styles().Apply(QStringLiteral("Keywords"));
            surface.AddText(QStringLiteral("Dim"));
            surface.setTextColor(0); // no style
            surface.AddText(QStringLiteral(" x = "));
            surface.styles().Apply(QStringLiteral("Strings"));
            surface.AddParagraph(text);
        }
        surface.AddParagraph(QString());
        if (page == 1) {
            // The picture goes on the second page only. CurrentY is moved past its 150 units so
            // the next line does not sit on top of it.
            surface.DrawPicture(samplePicture(), surface.CurrentX(), surface.CurrentY(), 300, 150);
            surface.setCurrentY(surface.CurrentY() + 150);
        }
        surface.styles().Apply(QStringLiteral("Keywords"));
        surface.AddText(QStringLiteral("End"));
        surface.AddParagraph(QStringLiteral(" Page"));
    }
    surface.EndDoc();
}

TEST(HtmlExport, PageTextEscapedIsTheListingText)
{
    PrintSurface surface;
    buildListing(surface);
    ASSERT_EQ(surface.PageCount(), 3);
    const QString html = htmlOf(surface.document());

    // Everything the page shows must come back as the plain-text export, apart from trailing
    // blanks.
    EXPECT_EQ(withoutTrailingBlanks(flowText(html)),
              withoutTrailingBlanks(surfacetest::plainText(surface.document())));

    // Nothing of the listing can act as markup or run.
    EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("\\ { } &amp; &lt; &gt; &quot; &#39;")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("é 中 😀")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("␀nul")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("␁soh␉x")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("lone \uFFFD surrogate")));
    // Every character other than a line end must be printable, tabs included, so every control
    // character in the text must have been replaced.
    for (const QChar c : html)
        EXPECT_TRUE(c == u'\n' || c.unicode() >= 0x20) << "control " << int(c.unicode());

    // Visible page separators, and page breaks when printed.
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"sep\">")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<div class=\"sep\">Page 2</div>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<div class=\"sep\">Page 3</div>")));
    EXPECT_TRUE(html.contains(QStringLiteral(".page+.page{break-before:page}")));
}

TEST(HtmlExport, HeadHoldsTitleCharsetAndAPolicyThatForbidsScript)
{
    PrintSurface surface;
    surface.AddParagraph(QStringLiteral("x"));
    surface.EndDoc();
    // The title holds markup characters and the control character 2. It must come out escaped,
    // with ␂ in place of that character.
    const QString html = htmlOf(surface.document(), QStringLiteral("A<b>&\"'") + QChar(2));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'; img-src data:\">")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("<title>A&lt;b&gt;&amp;&quot;&#39;␂</title>")));
    // The policy has to come before the body so that it applies to the whole page.
    EXPECT_LT(html.indexOf(QStringLiteral("Content-Security-Policy")),
              html.indexOf(QStringLiteral("<body>")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</body>\n</html>\n")));
}

struct ClassCase
{
    const char* style; // "" for text without a named style
    const char* family;
    bool bold, italic, underline;
    folionix::WinColor color;
    const char* token;
    const char* expectedClass; // nullptr: a generic class
    const char* expectedRule;  // what the rule holds, ';'-separated
};

// The expected colours show the byte order of WinColor: 0x0000FF becomes #FF0000 and 0x123456
// becomes #563412. A second Keywords with another colour gets "Keywords2", names that are not
// identifiers become "Line_Numbers" and "_3D", and text with no style or a style "中文" gets a
// generic "sN" class. expectedRule lists only the pieces that are checked.
const ClassCase ClassCases[] = {
    {"Keywords", "Courier New", true, false, false, 0x0000FF, "kwRed", "Keywords",
     "font-family:\"Courier New\",monospace;font-size:8pt;font-weight:bold;color:#FF0000"},
    {"Keywords", "Courier New", true, false, false, 0xFF0000, "kwBlue", "Keywords2",
     "font-weight:bold;color:#0000FF"},
    {"Line Numbers", "Courier New", false, false, false, 0x808080, "gutter", "Line_Numbers", "color:#808080"},
    {"3D", "Courier New", false, true, true, 0x123456, "threeD", "_3D",
     "font-style:italic;text-decoration:underline;color:#563412"},
    {"Prose", "Arial", false, false, false, 0, "prose", "Prose", "font-family:\"Arial\",sans-serif"},
    {"Serif", "Times New Roman", false, false, false, 0, "serif", "Serif",
     "font-family:\"Times New Roman\",serif"},
    {"", "Courier New", false, false, false, 0x00FF00, "plain", nullptr, "color:#00FF00"},
    {"中文", "Courier New", false, false, false, 0, "unnamed", nullptr, "color:#000000"},
};

TEST(HtmlExport, EachTokenStyleHasItsClassAndRule)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    // Font attributes are set before Add so the style records them. Bold and italic are set on
    // every case, so none carry over from the one before.
    for (const ClassCase& c : ClassCases) {
        surface.setFontName(QString::fromUtf8(c.family));
        surface.setFontBold(c.bold);
        surface.setFontItalic(c.italic);
        surface.setFontUnderline(c.underline);
        surface.setTextColor(c.color);
        // Tells an empty style name apart: that text is drawn with the current attributes and no
        // named style.
        if (*c.style) {
            surface.styles().Add(QString::fromUtf8(c.style), 1);
            surface.styles().Apply(QString::fromUtf8(c.style));
        }
        surface.AddParagraph(QString::fromLatin1(c.token));
    }
    surface.EndDoc();
    const QString html = htmlOf(surface.document());

    QStringList classes;
    for (const ClassCase& c : ClassCases) {
        SCOPED_TRACE(c.token);
        const QRegularExpression span(QStringLiteral("<span class=\"([^\"]+)\">") + QLatin1String(c.token) +
                                      QStringLiteral("</span>"));
        const QString cls = span.match(html).captured(1);
        ASSERT_FALSE(cls.isEmpty());
        if (c.expectedClass)
            EXPECT_EQ(cls, QString::fromLatin1(c.expectedClass));
        else
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^s\\d+$")).match(cls).hasMatch())
                << cls.toStdString();
        classes << cls;
        const QString rule = ruleOf(html, cls);
        for (const QString& piece : QString::fromLatin1(c.expectedRule).split(u';'))
            EXPECT_TRUE(rule.contains(piece)) << rule.toStdString() << " lacks " << piece.toStdString();
        // Bold and italic must appear in the rule exactly when the case sets them, and never
        // otherwise.
        EXPECT_EQ(rule.contains(QStringLiteral("font-weight:bold")), c.bold);
        EXPECT_EQ(rule.contains(QStringLiteral("font-style:italic")), c.italic);
    }
    // After duplicates are removed, all eight cases must still have distinct classes.
    classes.removeDuplicates();
    EXPECT_EQ(classes.size(), qsizetype(std::size(ClassCases)));
}

TEST(HtmlExport, RunsOfOneClassShareASpan)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    addStyle(surface, QStringLiteral("Keywords"), 0x0000FF, true);
    surface.styles().Apply(QStringLiteral("Keywords"));
    surface.AddText(QStringLiteral("If"));
    surface.AddText(QStringLiteral(" "));
    surface.AddText(QStringLiteral("Then"));
    surface.setTextColor(0);
    surface.AddParagraph(QStringLiteral(" x"));
    surface.EndDoc();
    const QString html = htmlOf(surface.document());
    // The three runs of Keywords merge into one span "If Then". The unstyled " x" gets its own
    // generic class.
    EXPECT_TRUE(html.contains(QStringLiteral("<pre><span class=\"Keywords\">If Then</span>"
                                             "<span class=\"s1\"> x</span></pre>")))
        << html.toStdString();
}

TEST(HtmlExport, ColumnsStandSideBySideAndKeepTheirLines)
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
    const QString html = htmlOf(surface.document());
    // One pre per column inside the cols div. Lines of the same column share one span, joined by a
    // line end.
    EXPECT_TRUE(
        html.contains(QStringLiteral("<div class=\"cols\"><pre><span class=\"s1\">left 1\nleft 2</span>"
                                     "</pre><pre><span class=\"s1\">right 1</span></pre></div>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(".cols{display:flex")));
    EXPECT_EQ(flowText(html), surfacetest::plainText(surface.document()));
}

TEST(HtmlExport, AColumnThatStartsWithABlankLineKeepsIt)
{
    // The surface drops blank lines at a column's top; a document read back from elsewhere may hold one.
    folionix::Document document;
    folionix::Page& page = document.addPage(12240, 15840, 100);
    const uint16_t font = document.internFont({QStringLiteral("Courier New"), 8});
    // Three runs, each starting a line: two empty lines and then "x".
    for (const char* text : {"", "", "x"}) {
        folionix::TextRun run;
        run.x = 1440;
        run.textStart = document.appendText(QString::fromLatin1(text));
        run.textLength = uint32_t(qstrlen(text));
        // 96 per character, the same width the listing font has in FlowLayoutTest.
        run.width = float(96 * run.textLength);
        run.seq = document.nextSeq();
        run.font = font;
        run.lineStart = true;
        page.runs.push_back(run);
    }
    const QString html = htmlOf(document);
    // A browser drops the line end right after <pre>. The export therefore writes one extra, so
    // "\n\n\n" leaves the two blank lines that flowText recovers.
    EXPECT_TRUE(html.contains(QStringLiteral("<pre>\n\n\n<span class=\"s1\">x</span></pre>")))
        << html.toStdString();
    EXPECT_EQ(flowText(html), surfacetest::plainText(document));
}

TEST(HtmlExport, PictureIsAnEmbeddedPngBetweenTheLines)
{
    PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.StartDoc();
    surface.AddParagraph(QStringLiteral("above"));
    // Drawn at 300 by 150, which the export is expected to write as width 20 and height 10. The
    // PNG keeps its own 8 by 4 pixels.
    surface.DrawPicture(samplePicture(), surface.CurrentX(), surface.CurrentY(), 300, 150);
    surface.setCurrentY(surface.CurrentY() + 150);
    surface.AddParagraph(QStringLiteral("below"));
    surface.EndDoc();
    const QString html = htmlOf(surface.document());

    const QRegularExpression img(
        QStringLiteral("above(?:</span>)?\n<img alt=\"\" width=\"(\\d+)\" height=\"(\\d+)\" "
                       "src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\">(?:<span class=\"s1\">)?below"));
    const QRegularExpressionMatch m = img.match(html);
    ASSERT_TRUE(m.hasMatch()) << html.toStdString();
    EXPECT_EQ(m.captured(1), QStringLiteral("20"));
    EXPECT_EQ(m.captured(2), QStringLiteral("10"));
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(m.captured(3).toLatin1()), "PNG");
    EXPECT_EQ(decoded.size(), QSize(8, 4));
    EXPECT_EQ(decoded.pixelColor(3, 2), QColor(0, 128, 255));
    // The picture adds no line of text between "above" and "below".
    EXPECT_EQ(flowText(html), QStringLiteral("above\nbelow\n"));
}

struct NameCase
{
    const char* fileName;
    int page;
    const char* expected;
};

// The number goes before the last extension only ("site.tar12.html") and keeps its case. A dot in
// a folder name is not an extension, and a name that is only ".html" gets the number at its end.
const NameCase NameCases[] = {
    {"/out/site.html", 3, "/out/site3.html"},     {"site.html", 1, "site1.html"},
    {"/out/a.b/site", 2, "/out/a.b/site2"},       {"/out/site.tar.html", 12, "/out/site.tar12.html"},
    {"/out/My Site.HTM", 7, "/out/My Site7.HTM"}, {"/out/.html", 1, "/out/.html1"},
};

TEST(PagedHtml, PageFileNamesPutTheNumberBeforeTheExtension)
{
    for (const NameCase& c : NameCases)
        EXPECT_EQ(folionix::pagedHtmlFileName(QString::fromUtf8(c.fileName), c.page),
                  QString::fromUtf8(c.expected))
            << c.fileName;
}

class PagedHtmlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Pages of lines "page N line M"; the style Only3 is used on the third page alone.
    void build(int pages)
    {
        surfacetest::useListingFont(surface);
        surface.StartDoc();
        addStyle(surface, QStringLiteral("Keywords"), 0x0000FF, true);
        addStyle(surface, QStringLiteral("Only3"), 0x00FF00, false);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                surface.NewPage();
            surface.styles().Apply(page == 3 ? QStringLiteral("Only3") : QStringLiteral("Keywords"));
            for (int line = 1; line <= 3; ++line)
                surface.AddParagraph(QStringLiteral("page %1 line %2").arg(page).arg(line));
        }
        surface.EndDoc();
    }

    bool exportTo(const QString& fileName, QString* error = nullptr)
    {
        folionix::HtmlExportOptions options;
        options.title = QStringLiteral("Site");
        options.navigationBar[0] = ProgramBar;
        // The bottom bar starts with "<br><br>" so the test can find where it begins in the page.
        options.navigationBar[1] = QStringLiteral("<br><br>") + ProgramBar;
        QString reason;
        const bool ok = folionix::writePagedHtml(surface.document(), fileName, options, &reason);
        if (error)
            *error = reason;
        return ok;
    }

    QString page(const QString& name) const { return QString::fromUtf8(testsupport::readFile(path(name))); }

    // Hidden files are listed too, sorted by name, so any extra file an export leaves behind would
    // show.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
    PrintSurface surface;
};

// The link targets of the anchors in a piece of a bar, in order; "" for an anchor without a link.
QStringList hrefsOf(const QString& bar)
{
    // The href part is optional, so an anchor without a link gives an empty entry and keeps its
    // place in the list.
    static const QRegularExpression anchor(QStringLiteral("<a( href=\"([^\"]*)\")? style="));
    QStringList hrefs;
    for (const QRegularExpressionMatch& m : anchor.globalMatch(bar))
        hrefs << m.captured(2);
    return hrefs;
}

struct BarCase
{
    int page;
    QStringList hrefs; // first, previous, next, last
};

TEST_F(PagedHtmlTest, EachPageHasItsOwnLinesAndFilledBars)
{
    build(3);
    QString error;
    ASSERT_TRUE(exportTo(path(QStringLiteral("site.html")), &error)) << error.toStdString();
    EXPECT_EQ(files(), QStringList({"site1.html", "site2.html", "site3.html"}));

    // The order is first, previous, next, last. On page 2 both first and previous lead to site1,
    // and on the last page next and last have no link.
    const BarCase cases[] = {
        {1, {"", "", "site2.html", "site3.html"}},
        {2, {"site1.html", "site1.html", "site3.html", "site3.html"}},
        {3, {"site1.html", "site2.html", "", ""}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.page);
        const QString html = page(QStringLiteral("site%1.html").arg(c.page));
        const qsizetype body = html.indexOf(QStringLiteral("<div class=\"page\">"));
        const qsizetype bottom = html.indexOf(QStringLiteral("<br><br>"));
        ASSERT_GT(body, 0);
        ASSERT_GT(bottom, body);
        const QString top = html.mid(0, body);
        const QString end = html.mid(bottom);
        EXPECT_EQ(hrefsOf(top), c.hrefs);
        EXPECT_EQ(hrefsOf(end), c.hrefs);
        const QString pageOf = QStringLiteral("Page %1 of 3").arg(c.page);
        EXPECT_TRUE(top.contains(pageOf));
        EXPECT_TRUE(end.contains(pageOf));

        // The arrows in a face that has them; the rest of the bar as the program wrote it.
        for (const QString& bar : {top, end}) {
            EXPECT_TRUE(bar.contains(QStringLiteral("\u21E6\u21E6</a> <a")));
            EXPECT_TRUE(bar.contains(QStringLiteral("\u21E8\u21E8</a> </b></font>")));
            // Both Wingdings characters must be translated, and the Wingdings face must be gone.
            EXPECT_FALSE(bar.contains(QChar(0x00E7)) || bar.contains(QChar(0x00E8)));
            EXPECT_FALSE(bar.contains(QStringLiteral("Wingdings")));
            EXPECT_EQ(bar.count(SymbolFaces + QStringLiteral(" size=2 color=#99CCFF>")), 2);
            EXPECT_TRUE(bar.contains(QStringLiteral("<font face=Tahoma size=2 color=#99CCFF>|<b>")));
            EXPECT_TRUE(bar.contains(QStringLiteral("<p style=\"background-color:#000099\";>")));
        }

        // Only this page's lines, and only the classes it uses.
        EXPECT_EQ(flowText(html),
                  QStringLiteral("page %1 line 1\npage %1 line 2\npage %1 line 3\n").arg(c.page));
        // Paged files hold one page each, so there are no page separators.
        EXPECT_FALSE(html.contains(QStringLiteral("<div class=\"sep\">")));
        EXPECT_EQ(html.contains(QStringLiteral("\n.Only3{")), c.page == 3);
        EXPECT_EQ(html.contains(QStringLiteral("\n.Keywords{")), c.page != 3);
        EXPECT_TRUE(html.contains(QStringLiteral("Content-Security-Policy")));
        EXPECT_TRUE(html.contains(QStringLiteral("<title>Site</title>")));
    }
}

TEST_F(PagedHtmlTest, LinksArePercentEncodedAndEscaped)
{
    build(2);
    // The file names keep the blank, '&', '#' and the apostrophe as given. In the hrefs the blank
    // and '#' are percent-encoded and '&' and the apostrophe are HTML-escaped.
    ASSERT_TRUE(exportTo(path(QStringLiteral("a b&c#'.html"))));
    EXPECT_EQ(files(), QStringList({"a b&c#'1.html", "a b&c#'2.html"}));
    EXPECT_EQ(hrefsOf(page(QStringLiteral("a b&c#'1.html"))).mid(0, 4),
              QStringList({"", "", "a%20b&amp;c%23&#39;2.html", "a%20b&amp;c%23&#39;2.html"}));
}

struct BarTextCase
{
    QString bar;
    QString expected;
};

TEST_F(PagedHtmlTest, BarsAreFilledInOrderAndOnlySymbolFontTextIsTranslated)
{
    build(1);
    // The face is matched without regard to case and with or without quotes. Only text inside a
    // Wingdings font element is translated: a nested font of another face is excluded, and so is
    // text after the closing tag. Extra %s and %d give nothing, %x stays as it is, and a tag that
    // never closes still has its face replaced.
    const BarTextCase cases[] = {
        {"<font face=Wingdings>\u00E7</font>", "<font " + SymbolFaces + ">\u21E6</font>"},
        {"<FONT FACE=\"wingdings\" color=red>\u00E8<b>\u00E7</b></FONT>\u00E7",
         "<FONT " + SymbolFaces + " color=red>\u21E8<b>\u21E6</b></FONT>\u00E7"},
        {"<font face=Tahoma>Fran\u00E7ais \u00E8</font>", "<font face=Tahoma>Fran\u00E7ais \u00E8</font>"},
        {"<font face='Wingdings'><font face=Arial>\u00E7</font>\u00E8<font size=1>\u00E7</font></font>",
         "<font " + SymbolFaces + "><font face=Arial>\u00E7</font>\u21E8<font size=1>\u21E6</font></font>"},
        {"<a%s>|%d of %d|<a%s><a%s><a%s><a%s>%d%x%", "<a>|1 of 1|<a><a><a><a>%x%"},
        {"<font face=Wingdings", "<font " + SymbolFaces},
    };
    for (const BarTextCase& c : cases) {
        SCOPED_TRACE(c.bar.toStdString());
        folionix::HtmlExportOptions options;
        options.navigationBar[0] = c.bar;
        ASSERT_TRUE(
            folionix::writePagedHtml(surface.document(), path(QStringLiteral("bar.html")), options, nullptr));
        const QString html = page(QStringLiteral("bar1.html"));
        // 7 is the length of "<body>\n", so the slice holds only the top bar.
        const qsizetype start = html.indexOf(QStringLiteral("<body>\n")) + 7;
        EXPECT_EQ(html.mid(start, html.indexOf(QStringLiteral("<div class=\"page\">")) - start), c.expected);
    }
}

TEST_F(PagedHtmlTest, StalePagesGoAndOtherFilesStay)
{
    const QStringList kept = {"site.html",  "sitemap.html", "site1a.html", "site01.html",
                              "Site3.html", "site3.htm",    "site0.html"};
    // site1 to site3 and site12 look like pages of "site.html". Exporting two pages must replace
    // site1 and site2 and remove site3 and site12.
    for (const QString& name : kept + QStringList{"site1.html", "site2.html", "site3.html", "site12.html"})
        testsupport::writeFile(dir, name, "old");
    // A folder with a page's name must be left alone.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("site4.html")));
    build(2);
    ASSERT_TRUE(exportTo(path(QStringLiteral("site.html"))));

    // Names that only look like pages stay, for example a different case, a different extension, a
    // leading zero, page 0 or a suffix after the number.
    EXPECT_EQ(files(), QStringList({"Site3.html", "site.html", "site0.html", "site01.html", "site1.html",
                                    "site1a.html", "site2.html", "site3.htm", "sitemap.html"}));
    for (const QString& name : kept)
        EXPECT_EQ(testsupport::readFile(path(name)), QByteArray("old")) << name.toStdString();
    EXPECT_TRUE(page(QStringLiteral("site1.html")).contains(QStringLiteral("page 1 line 3")));
    EXPECT_TRUE(page(QStringLiteral("site2.html")).contains(QStringLiteral("page 2 line 3")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("site4.html"))).isDir());
}

struct RemoveCase
{
    int fromPage;
    QStringList left;
};

TEST_F(PagedHtmlTest, RemovalStartsAtTheGivenPage)
{
    // Files from fromPage onward are removed, including a page number far past the range of int.
    // "x10" is not a page number. The brackets in the base name have to match as plain characters.
    const RemoveCase cases[] = {
        {10, {"a[1]1.html", "a[1]9.html", "a[1]x10.html"}},
        {2, {"a[1]1.html", "a[1]x10.html"}},
        {1, {"a[1]x10.html"}},
    };
    for (const RemoveCase& c : cases) {
        // The files are written again for each case, because the case before removed some of them.
        for (const char* name : {"a[1]1.html", "a[1]9.html", "a[1]10.html", "a[1]12.html", "a[1]x10.html",
                                 "a[1]99999999999999999999.html"})
            testsupport::writeFile(dir, QString::fromLatin1(name), "old");
        folionix::removePagedHtmlFiles(path(QStringLiteral("a[1].html")), c.fromPage);
        EXPECT_EQ(files(), c.left) << c.fromPage;
    }
}

TEST_F(PagedHtmlTest, AnEmptyDocumentIsOneEmptyPage)
{
    // A stale second page, which the one-page export must remove.
    testsupport::writeFile(dir, QStringLiteral("site2.html"), "old");
    const folionix::Document empty;
    folionix::HtmlExportOptions options;
    options.navigationBar[0] = ProgramBar;
    ASSERT_TRUE(folionix::writePagedHtml(empty, path(QStringLiteral("site.html")), options, nullptr));
    EXPECT_EQ(files(), QStringList{"site1.html"});
    const QString html = page(QStringLiteral("site1.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("Page 1 of 1")));
    // A single page has no first, previous, next or last link.
    EXPECT_EQ(hrefsOf(html), QStringList({"", "", "", ""}));
    EXPECT_EQ(flowText(html), QString());

    const QString plain = htmlOf(empty);
    EXPECT_FALSE(plain.contains(QStringLiteral("<div class=\"page\">")));
    EXPECT_TRUE(plain.endsWith(QStringLiteral("<body>\n</body>\n</html>\n")));
}

TEST_F(PagedHtmlTest, AnExportThatFailsPartWayLeavesTheEarlierPagesAsTheyWere)
{
    build(2);
    ASSERT_TRUE(exportTo(path(QStringLiteral("site.html"))));
    std::map<QString, QByteArray> earlier;
    for (const QString& name : files())
        earlier[name] = testsupport::readFile(path(name));
    ASSERT_EQ(earlier.size(), 2u);

    // Four pages, the third far larger than the two before it: a file size limit between them lets the
    // first two pages through and fails the third.
    PrintSurface longer;
    surfacetest::useListingFont(longer);
    longer.StartDoc();
    for (int page = 1; page <= 4; ++page) {
        if (page > 1)
            longer.NewPage();
        for (int line = 1; line <= (page == 3 ? 30 : 3); ++line)
            longer.AddParagraph(page == 3 ? QString(100, u'<') : QStringLiteral("new page %1").arg(page));
    }
    longer.EndDoc();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("whole")));
    // A full export into another folder, used only to measure the size of each page's file.
    ASSERT_TRUE(
        folionix::writePagedHtml(longer.document(), path(QStringLiteral("whole/site.html")), {}, nullptr));
    const auto sizeOf = [&](int page) {
        return QFileInfo(path(QStringLiteral("whole/site%1.html").arg(page))).size();
    };
    ASSERT_GT(sizeOf(3), std::max(sizeOf(1), sizeOf(2)) + 1000);

    QString error;
    bool written = false;
    {
        // The limit sits 500 bytes under page 3's size, which is still above the sizes of pages 1
        // and 2 because of the 1000-byte margin checked above. The scope lifts the limit before
        // the folder is read.
        surfacetest::FileSizeLimit fileSize(rlim_t(sizeOf(3) - 500));
        ASSERT_TRUE(fileSize.holds());
        written = folionix::writePagedHtml(longer.document(), path(QStringLiteral("site.html")), {}, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, qt_error_string(EFBIG));
    std::map<QString, QByteArray> after;
    for (const QString& name : files())
        after[name] = testsupport::readFile(path(name));
    // The pages that did fit must not have replaced the earlier ones, and no new files may be left
    // behind.
    EXPECT_EQ(after, earlier);
}

TEST_F(PagedHtmlTest, AFolderThatCannotBeWrittenFailsWithAReasonAndLeavesNothing)
{
    build(2);
    testsupport::writeFile(dir, QStringLiteral("plainfile"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    QFile::setPermissions(path(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    // As root every folder is writable: the locked folder then proves nothing.
    const bool lockHolds = !QFile(path(QStringLiteral("locked/probe"))).open(QIODevice::WriteOnly);
    QFile::remove(path(QStringLiteral("locked/probe")));

    for (const QString& target :
         {QStringLiteral("missing/folder/site.html"), QStringLiteral("plainfile/site.html"),
          QStringLiteral("locked/site.html")}) {
        SCOPED_TRACE(target.toStdString());
        if (target.startsWith(QStringLiteral("locked")) && !lockHolds)
            continue;
        QString error;
        EXPECT_FALSE(exportTo(path(target), &error));
        EXPECT_FALSE(error.isEmpty());
        // Each failing target must leave the temporary folder as it was, with no page files.
        EXPECT_EQ(files(), QStringList{"plainfile"});
        EXPECT_TRUE(QDir(path(QStringLiteral("locked"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // Gives write permission back so the temporary folder can be removed.
    QFile::setPermissions(path(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
