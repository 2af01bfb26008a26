// Listings numbered by the lines of their source files (LineNumbersFromSource): the gutter names the
// source line on which each listing line begins, whatever the re-indenting and re-laying out did.
#include "EngineFixture.h"

#include <CorpusGenerator.h>
#include <SourceLines.h>

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <variant>

namespace folionix::test {
namespace {

// --- The line index and the following of printed text, on their own.

TEST(SourceLines, LineOfEveryOffset)
{
    const QString text = QStringLiteral("ab\rcd\r\ref\r");
    SourceLines lines;
    lines.reset(text);
    EXPECT_EQ(lines.lineCount(), 4); // the CR that ends the text begins no line
    const std::pair<qsizetype, int32_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2},  {5, 2},
                                                   {6, 3}, {7, 4}, {9, 4}, {10, 4}, {99, 4}};
    for (const auto& [offset, line] : cases)
        EXPECT_EQ(lines.lineAt(offset), line) << offset;
    EXPECT_EQ(lines.offsetOf(QStringView(text).mid(3, 2)), 3);
    EXPECT_EQ(lines.offsetOf(QStringLiteral("cd")), -1); // the same letters elsewhere
    lines.clear();
    EXPECT_EQ(lines.lineCount(), 0);
    EXPECT_EQ(lines.lineAt(0), 1);
}

TEST(SourceLines, FollowsViewsAndMadeTextInOrder)
{
    // Offsets:          0         1          2           3
    //                   0123456789 0123456789012 3456789 0123
    const QString text = QStringLiteral("<p class=x>\r  Hello world\r</P>\r");
    struct View
    {
        qsizetype from, length;
    };
    struct Step
    {
        std::variant<View, const char16_t*> printed; // a view of the text, or text the output made
        qsizetype consumed;                          // how far the parser has taken the text
        qsizetype found;
        int32_t lastLine; // of the last character printed, after the step
    };
    const Step steps[] = {
        {u"<P", 11, 0, 1},        // an element name in capitals
        {u" ", 11, -1, 1},        // blanks show nothing
        {View{3, 5}, 11, 3, 1},   // "class", found by its address
        {u">", 11, 10, 1},        // after the text printed before it
        {View{11, 3}, 25, -1, 1}, // CR and blanks
        {u"hello ", 25, 14, 2},   // letter case aside, and a blank the source has not
        {View{20, 5}, 25, 20, 2}, // "world"
        {u"</p>", 30, 26, 3},     // "</P>" as written, letter case aside
        {u"<P", 30, 30, 3},       // nothing left to find: the next character that shows
        {View{0, 2}, 30, 0, 1},   // a view always says where it stands
        {u"x", 30, 9, 1},         // the next "x" after it, not an earlier one
        {u"\u00DF", 30, 10, 1},   // not in the file: the next character that shows
    };
    SourceLines lines;
    lines.reset(text);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        const QString made = std::holds_alternative<const char16_t*>(s.printed)
                                 ? QString::fromUtf16(std::get<const char16_t*>(s.printed))
                                 : QString();
        const QStringView printed =
            std::holds_alternative<View>(s.printed)
                ? QStringView(text).mid(std::get<View>(s.printed).from, std::get<View>(s.printed).length)
                : QStringView(made);
        EXPECT_EQ(lines.follow(printed, s.consumed), s.found);
        EXPECT_EQ(lines.lastPrintedLine(), s.lastLine);
    }
}

TEST(SourceLines, MadeTextPassesOverWhiteSpaceTheOutputLeftOut)
{
    // An end tag whose ">" stands on the next line prints as "</TD>": that ">" counts as printed.
    const QString text = QStringLiteral("<td>a</td\r>\r< p>");
    SourceLines lines;
    lines.reset(text);
    EXPECT_EQ(lines.follow(QStringView(text).mid(4, 1), 5), 4);
    EXPECT_EQ(lines.lastPrintedLine(), 1);
    EXPECT_EQ(lines.follow(u"</TD>", 11), 5);
    EXPECT_EQ(lines.lastPrintedLine(), 2);
    EXPECT_EQ(lines.follow(u"<P", 16), 12);
    EXPECT_EQ(lines.lastPrintedLine(), 3); // the "p" after the blank
}

// --- Listings printed by the engine.

// Tag profiles of these tests: paragraphs on lines of their own, a line break after <br>, bold inline.
void useTestProfiles()
{
    struct Row
    {
        const char* name;
        int before, insideStart, insideEnd, after;
        bool indent;
    };
    const Row rows[] = {{"p", 1, 0, 0, 1, false},    {"br", 0, 0, 0, 1, false}, {"b", 0, 0, 0, 0, false},
                        {"table", 1, 1, 1, 1, true}, {"td", 1, 0, 0, 0, true},  {"tr", 1, 1, 1, 1, true},
                        {"pre", 1, 0, 0, 1, false}};
    TagProfiles().clear();
    for (const Row& r : rows) {
        clsHTMLElementProfile p;
        p.ElementName = QString::fromLatin1(r.name);
        p.Before = r.before;
        p.InsideStart = r.insideStart;
        p.InsideEnd = r.insideEnd;
        p.After = r.after;
        p.Indent = r.indent;
        TagProfiles()[p.ElementName] = p;
    }
    VBScriptKeywords().clear();
    for (const char* k : {"If", "Then", "Else", "End", "Sub", "Dim", "For", "To", "Next"})
        VBScriptKeywords().add(QString::fromLatin1(k));
}

// One line of a laid-out listing: the number in its gutter ("" for none), whether it continues a line
// too long for the page, and its text after the gutter.
struct LaidOutLine
{
    QString number;
    bool continuation = false;
    QString body;
};

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The lines of a document by their runs. The gutter is a line's first run; the number stands one blank
// into it, in the line-number style, wherever it was drawn in the line's order; the script indicator's
// letter is left out.
std::vector<LaidOutLine> laidOutLines(const Document& doc)
{
    std::vector<LaidOutLine> lines;
    for (const Page& page : doc.pages()) {
        const TextRun* gutter = nullptr;
        for (const TextRun& run : page.runs) {
            if (run.role != ItemRole::Body)
                continue;
            const QStringView text = doc.textOf(run);
            const QString& style = doc.styleNames()[run.style];
            if (run.lineStart) {
                lines.emplace_back();
                gutter = nullptr;
                if (text == u"\u00BB")
                    lines.back().continuation = true;
                else if (style == tokenclass::LineNumbers && run.textLength > 0)
                    gutter = &run;
                else
                    lines.back().body += text;
                if (gutter && allDigits(text.trimmed()))
                    lines.back().number = text.trimmed().toString(); // numbered as printed
                continue;
            }
            if (lines.empty())
                continue;
            const double blank = gutter ? gutter->width / gutter->textLength : 0;
            if (gutter && style == tokenclass::LineNumbers && allDigits(text) &&
                std::abs(run.x - (gutter->x + blank)) < 0.5) {
                EXPECT_TRUE(lines.back().number.isEmpty()) << "two numbers on one line";
                EXPECT_FLOAT_EQ(run.y, gutter->y);
                lines.back().number = text.toString();
            } else if (style.isEmpty() && (text == u"V" || text == u"J")) {
                continue;
            } else {
                lines.back().body += text;
            }
        }
    }
    return lines;
}

// "number|first word" for every line; a run of continuation lines without numbers is one "|»".
QStringList numberedWords(const std::vector<LaidOutLine>& lines)
{
    QStringList out;
    for (const LaidOutLine& line : lines) {
        const QString body = line.body.trimmed();
        const qsizetype blank = body.indexOf(u' ');
        const QString entry = line.continuation ? line.number + QStringLiteral("|\u00BB")
                                                : line.number + u'|' + (blank < 0 ? body : body.left(blank));
        if (!(line.continuation && !out.isEmpty() && out.back() == entry))
            out << entry;
    }
    return out;
}

class SourceNumbersTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        useTestProfiles();
        Options().LineNumbersFromSource = true;
        Options().VBScriptOptions.FormatKeywords = true;
        Options().VBScriptOptions.IndentSourceCode = true;
        Options().HTMLOptions.ElementUpperCase = true;
        Options().Columns = 1;
    }
    void TearDown() override
    {
        TagProfiles().clear();
        VBScriptKeywords().clear();
        EngineTest::TearDown();
    }
};

TEST_F(SourceNumbersTest, GutterNamesTheSourceLineEachListingLineBeginsOn)
{
    const QByteArray longLine = [] {
        QByteArray words;
        for (int i = 0; i < 90; ++i)
            words += "word" + QByteArray::number(i) + ' ';
        return words;
    }();
    struct File
    {
        const char* name;
        QByteArray text;
    };
    struct Case
    {
        const char* what;
        int step;
        std::vector<File> files;
        QStringList expected;
    };
    const Case cases[] = {
        {"VBScript re-indented, keywords put right, an empty line unnumbered",
         1,
         {{"a.asp", "<%\r\nif x then\r\n          y = 1\r\n\r\n   end if\r\n%>\r\n"}},
         {"00001|<%", "00002|If", "00003|y", "|", "00005|End", "00006|%>", "|"}},
        {"one HTML line split into several listing lines",
         1,
         {{"a.asp", "<table><tr><td>One</td><td>Two</td></tr></table>\r\n<p>Five</p>\r\n"}},
         {"00001|<TABLE>", "|<TR>", "|<TD>One", "|<TD>Two", "|</TR>", "|</TABLE>", "00002|<P>Five", "|"}},
        {"text lines joined into one, and a line that goes on with one of them",
         1,
         {{"a.asp", "<p>Some\r\ntext here<p>more\r\ntext</p>\r\n<p>\r\n  last</p>\r\n"}},
         {"00001|<P>Some", "|<P>more", "00004|<P>last", "|"}},
        {"a line too long for the page: its continuations take no number",
         1,
         {{"a.asp", "<p>" + longLine + "</p>\r\n<p>End</p>\r\n"}},
         {"00001|<P>word0", "|\u00BB", "00002|<P>End", "|"}},
        {"every fifth source line; a fifth line joined into another shows nowhere",
         5,
         {{"a.asp", "<%\r\na = 1\r\nb = 2\r\nc = 3\r\nd = 4\r\ne = 5\r\nf = 6\r\n%>\r\n"
                    "<p>g\r\nh\r\ni</p>\r\n<p>j</p>\r\n<p>k</p>\r\n<p>l</p>\r\n<p>m</p>\r\n"}},
         {"|<%", "|a", "|b", "|c", "00005|d", "|e", "|f", "|%>", "|<P>g", "|<P>j", "|<P>k", "|<P>l",
          "00015|<P>m", "|"}},
        {"numbering starts again with each file",
         1,
         {{"a.asp", "<p>A</p>\r\n\r\n<p>B</p>\r\n"}, {"b.asp", "\r\n<p>C</p>\r\n"}},
         {"00001|<P>A", "00003|<P>B", "|", "00002|<P>C", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEngineState();
        CodeProcessor().setHost(&host);
        Options().LineNumberStep = int16_t(c.step);
        QStringList names;
        for (const File& f : c.files) {
            file(QString::fromLatin1(f.name), f.text);
            names << QString::fromLatin1(f.name);
        }
        run(names);
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        EXPECT_EQ(numberedWords(laidOutLines(doc())), c.expected);
    }
}

// Numbering from the source changes nothing but the numbers: every other run stands where it stands in
// a listing numbered as printed, and the gutter keeps its width, also in a proportional font.
TEST_F(SourceNumbersTest, LayoutStaysAsNumberedAsPrinted)
{
    file(QStringLiteral("a.asp"),
         "<html>\r\n<body>\r\n<p>One<br>Two</p>\r\n<%\r\nif a then\r\n b = 1\r\n"
         "end if\r\n%>\r\n<table><tr><td>x</td></tr></table>\r\n</body>\r\n</html>\r\n");
    for (const char* font : {"Courier New", "Arial"}) {
        SCOPED_TRACE(font);
        Options().Font(tokenclass::LineNumbers).Name = QString::fromLatin1(font);
        // What each line holds, left to right, leaving out the gutter and its number.
        const auto layout = [&](bool fromSource) {
            ResetEngineState();
            CodeProcessor().setHost(&host);
            Options().LineNumbersFromSource = fromSource;
            run({QStringLiteral("a.asp")});
            EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
            QStringList lines;
            for (const Page& page : doc().pages()) {
                for (const TextRun& run : page.runs) {
                    if (run.role != ItemRole::Body)
                        continue;
                    if (run.lineStart) {
                        lines << QString();
                        continue;
                    }
                    const bool number = doc().styleNames()[run.style] == tokenclass::LineNumbers &&
                                        allDigits(doc().textOf(run));
                    if (!number)
                        lines.back() += QStringLiteral("%1@%2 ").arg(doc().textOf(run)).arg(run.x, 0, 'f', 2);
                }
            }
            return lines;
        };
        const QStringList printed = layout(false);
        const QStringList fromSource = layout(true);
        ASSERT_GT(printed.size(), 10);
        EXPECT_EQ(fromSource, printed);
    }
}

// --- The rule over real pages: a numbered line's first characters stand on the line its number names.

struct Violation
{
    QString file;
    QString number;
    QString listed;
    QString source;
};

// The source as the engine reads it: decoded, one CR per line end.
QStringList sourceLinesOf(const QString& path)
{
    const SourceText source = readSourceFile(path, QStringLiteral("auto"));
    EXPECT_TRUE(source.ok) << path.toStdString();
    return normaliseLineEnds(source.text).split(u'\r');
}

QString firstShown(QStringView text, int count)
{
    const QString trimmed = text.trimmed().toString();
    QString out;
    for (const QChar c : trimmed) {
        if (c.isSpace() || out.size() == count)
            break;
        out += c;
    }
    return out;
}

class SourceNumbersPropertyTest : public SourceNumbersTest
{
protected:
    // Prints each file numbered from its source, step 1, and checks every numbered line: the number
    // names a line of the file, numbers grow through each file, and the line's first characters that
    // show are the first that show on that source line, but for letter case. A numbered line whose
    // text all went on to its continuation is judged by the continuation. Returns how many lines were
    // checked.
    int checkFiles(const QStringList& paths, std::vector<Violation>& violations)
    {
        Options().LineNumberStep = 1;
        int checked = 0;
        for (const QString& path : paths) {
            ResetEngineState();
            CodeProcessor().setHost(&host);
            const QFileInfo info(path);
            CodeProcessor().ProcessFiles({FileListItem{true, info.fileName(), info.absolutePath()}}, true);
            EXPECT_TRUE(reports.isEmpty()) << path.toStdString() << reports.join(u'\n').toStdString();
            const QStringList source = sourceLinesOf(path);
            const std::vector<LaidOutLine> lines = laidOutLines(doc());
            int previous = 0;
            int numbered = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].number.isEmpty())
                    continue;
                ++numbered;
                const int number = lines[i].number.toInt();
                EXPECT_GT(number, previous) << path.toStdString();
                previous = number;
                QString body = lines[i].body;
                for (size_t k = i + 1; body.trimmed().isEmpty() && k < lines.size() && lines[k].continuation;
                     ++k)
                    body = lines[k].body;
                ++checked;
                if (number < 1 || number > source.size()) {
                    violations.push_back(
                        {info.fileName(), lines[i].number, body, QStringLiteral("(no such line)")});
                    continue;
                }
                // As far as both go before a blank: the output may part what the source writes together
                // ("< p" as "<P").
                QString listed = firstShown(body, 3);
                const QString written = firstShown(source[number - 1], 3);
                listed.truncate(written.size());
                if (listed.isEmpty() || listed.compare(written.left(listed.size()), Qt::CaseInsensitive) != 0)
                    violations.push_back({info.fileName(), lines[i].number, body, source[number - 1]});
            }
            EXPECT_GT(numbered, 0) << path.toStdString();
        }
        return checked;
    }

    static std::string describe(const std::vector<Violation>& violations)
    {
        std::string out;
        for (size_t i = 0; i < violations.size() && i < 20; ++i)
            out += (violations[i].file + u' ' + violations[i].number + QStringLiteral(": listed \"") +
                    violations[i].listed.trimmed().left(40) + QStringLiteral("\", source \"") +
                    violations[i].source.trimmed().left(40) + QStringLiteral("\"\n"))
                       .toStdString();
        return out;
    }
};

TEST_F(SourceNumbersPropertyTest, ReferenceInputs)
{
    QStringList paths;
    QDir root(QStringLiteral(FOLIONIX_REFERENCE_DIR));
    for (const QString& area : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir dir(root.filePath(area));
        // The inputs, as the reference tests take them: not the expectations, settings or pictures.
        for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.asp"), QStringLiteral("*.css"),
                                                     QStringLiteral("*.js"), QStringLiteral("*.vbs")},
                                                    QDir::Files, QDir::Name))
            paths << f.absoluteFilePath();
    }
    ASSERT_GE(paths.size(), 20);
    std::vector<Violation> violations;
    EXPECT_GT(checkFiles(paths, violations), 100);
    EXPECT_TRUE(violations.empty()) << violations.size() << " lines\n" << describe(violations);
}

TEST_F(SourceNumbersPropertyTest, GeneratedPages)
{
    QStringList paths;
    for (quint32 seed : {1u, 7u, 42u}) {
        const QString name = QStringLiteral("corpus%1.asp").arg(seed);
        paths << file(name, bench::generateAspCorpus(120 * 1024, seed));
    }
    std::vector<Violation> violations;
    EXPECT_GT(checkFiles(paths, violations), 3000);
    EXPECT_TRUE(violations.empty()) << violations.size() << " lines\n" << describe(violations);
}

} // namespace
} // namespace folionix::test
