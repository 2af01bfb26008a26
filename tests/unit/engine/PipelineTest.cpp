/*
 * Runs whole files through the engine and checks the printed pages. The tests cover how line
 * endings, tabs and leading blanks are normalised and which script letter each line shows. They
 * also cover how unreadable, empty and binary files are handled, and how cancelling, exporting and
 * failing end a run. ProcessFiles is also called directly with file list items, to check which
 * entries are processed, in what order, and the title a run takes. bodyLines and indicatorLetters
 * read the document back as text, so the tests can compare whole lines.
 */
#include "EngineFixture.h"

#include <algorithm>

namespace folionix::test {
namespace {

// The script indicator letters of each line (lines without one give "-").
QStringList indicatorLetters(const Document& doc)
{
    // Each body run that starts a line adds "-", and a later unstyled "V" or "J" run on that line
    // replaces it. Header and footer runs are skipped.
    QStringList letters;
    for (const Page& page : doc.pages())
        for (const TextRun& run : page.runs) {
            if (run.role != ItemRole::Body)
                continue;
            if (run.lineStart)
                letters << QStringLiteral("-");
            const QStringView text = doc.textOf(run);
            // The style name must be empty, so a styled V or J in the source text is not taken for
            // the indicator. The isEmpty check guards a letter that comes before any line start.
            if ((text == u"V" || text == u"J") && doc.styleNames()[run.style].isEmpty() && !letters.isEmpty())
                letters.back() = text.toString();
        }
    return letters;
}

TEST_F(EngineTest, LineEndingsGiveIdenticalOutput)
{
    // The lines include a server block split over two lines, so the line ending is tested inside
    // script as well as in HTML.
    const QByteArray lines[] = {"<html>", "<body>", "<% x = 1", "y = 2 %>", "text", "</body>"};
    // NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR (UTF-8) end lines as well.
    const QByteArray endings[] = {"\r\n", "\n", "\r", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"};
    // One run is made per ending, and each run's body lines must equal those from CRLF.
    std::vector<QStringList> outputs;
    for (const QByteArray& eol : endings) {
        QByteArray bytes;
        for (const QByteArray& l : lines)
            bytes += l + eol;
        file(QStringLiteral("page.asp"), bytes);
        run({QStringLiteral("page.asp")});
        outputs.push_back(bodyLines());
    }
    for (size_t i = 1; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[0], outputs[i]) << i;
    // At least three lines are required, so two empty outputs cannot pass as equal.
    EXPECT_GE(outputs[0].size(), 3);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(EngineTest, TabBecomesOneSpaceWhateverTheTabSize)
{
    // Both tab sizes are 8, yet each tab is printed as one blank: "a\tb\t\tc\f\vd" becomes "a b  c
    // d", with the form feed and the vertical tab giving one blank each.
    Options().VBScriptOptions.TabSize = 8;
    Options().HTMLOptions.TabSize = 8;
    // A quoted value keeps its blanks, so it shows what became of the tabs.
    // So do form feeds and vertical tabs: no layout control is drawn as text.
    file(QStringLiteral("tab.asp"), "<p title=\"a\tb\t\tc\f\vd\">");
    run({QStringLiteral("tab.asp")});
    const QStringList lines = bodyLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().contains(QStringLiteral("\"a b  c  d\""))) << lines.first().toStdString();
}

TEST_F(EngineTest, LeadingBlankLinesAndIndentationAreNotPrinted)
{
    // Two blank lines and a mix of blanks and a tab come before the tag. The first printed line
    // must still be numbered 00001 and start with the tag itself.
    file(QStringLiteral("lead.asp"), "\r\n\r\n   \t <p>hello");
    run({QStringLiteral("lead.asp")});
    const QStringList lines = bodyLines();
    ASSERT_GE(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral(" 00001  <P>hello "));
}

TEST_F(EngineTest, EmptyFileStartsANewPageWithOneNumberedLine)
{
    // The empty file still gets its own second page, and that page holds exactly one numbered line
    // with no text.
    file(QStringLiteral("a.asp"), "<p>one</p>");
    file(QStringLiteral("empty.asp"), "");
    run({QStringLiteral("a.asp"), QStringLiteral("empty.asp")});
    ASSERT_EQ(doc().pages().size(), 2u);
    EXPECT_EQ(bodyLines(1), QStringList{QStringLiteral(" 00001  ")});
}

TEST_F(EngineTest, StyleSheetByExtensionIgnoringCase)
{
    // The same content is written under two names. "STYLE.CSS" is treated as a style sheet despite
    // its capitals, so "<b>x</b>" is printed whole. "style.css.bak" ends in ".bak", so it is read
    // as HTML and no line holds that text whole.
    const QByteArray css = "<b>x</b>\r\n";
    file(QStringLiteral("STYLE.CSS"), css);
    file(QStringLiteral("style.css.bak"), css);
    run({QStringLiteral("STYLE.CSS")});
    EXPECT_TRUE(bodyLines().contains(QStringLiteral(" 00001  <b>x</b>")))
        << bodyLines().join(u'|').toStdString();
    run({QStringLiteral("style.css.bak")});
    const QStringList html = bodyLines();
    EXPECT_FALSE(
        std::any_of(html.begin(), html.end(), [](const QString& l) { return l.contains(u"<b>x</b>"); }));
}

TEST_F(EngineTest, ServerLanguageDirectiveAppliesToTheFileOnly)
{
    // Only the first file declares its language. The second file's block shows V, which proves the
    // directive did not carry over.
    const QByteArray page = "<%@ LANGUAGE=\"JScript\" %>\r\n<% x = 1 %>\r\n";
    file(QStringLiteral("one.asp"), page);
    file(QStringLiteral("two.asp"), "<% x = 1 %>\r\n");
    run({QStringLiteral("one.asp"), QStringLiteral("two.asp")});
    QStringList letters = indicatorLetters(doc());
    letters.removeAll(QStringLiteral("-")); // lines that only end a block
    // JScript blocks end without a line end, so both blocks of the first file share its first line.
    EXPECT_EQ(letters, (QStringList{QStringLiteral("J"), QStringLiteral("V")}))
        << bodyLines().join(u'|').toStdString();
    // The JScript block's "%>" is followed on the same line by the next block's opener.
    EXPECT_TRUE(bodyLines().first().contains(QStringLiteral("%><% x = 1 %>")));
}

TEST_F(EngineTest, ClientVBScriptBecomesTheDefaultForLaterPlainScripts)
{
    // The second script tag names no language, yet it is shown with V, as the first one was.
    Options().ClientSideScriptingLanguage = 1;
    file(QStringLiteral("c.asp"), "<script language=\"VBScript\">a</script>\r\n<script>b</script>\r\n");
    run({QStringLiteral("c.asp")});
    QStringList letters = indicatorLetters(doc());
    letters.removeAll(QStringLiteral("-"));
    EXPECT_EQ(letters, (QStringList{QStringLiteral("V"), QStringLiteral("V")}));
}

TEST_F(EngineTest, UnknownScriptLanguageIsPrintedAsHtml)
{
    // A language the engine does not know leaves every line without a letter, but the script text
    // is still printed.
    file(QStringLiteral("p.asp"), "<script language=\"PerlScript\">print 1;</script>");
    run({QStringLiteral("p.asp")});
    const QStringList letters = indicatorLetters(doc());
    EXPECT_TRUE(std::all_of(letters.begin(), letters.end(), [](const QString& l) { return l == u"-"; }));
    EXPECT_TRUE(bodyLines().join(QString()).contains(QStringLiteral("print 1;")));
}

// A file that cannot be read is reported and leaves no page of its own, wherever it stands in the run.
TEST_F(EngineTest, UnreadableFileIsReportedAndTheRunGoesOn)
{
    file(QStringLiteral("good.asp"), "<p>fine</p>");
    file(QStringLiteral("also.asp"), "<p>also</p>");
    // The missing file stands first, in the middle and last.
    const QStringList orders[] = {
        {QStringLiteral("missing.asp"), QStringLiteral("good.asp")},
        {QStringLiteral("good.asp"), QStringLiteral("missing.asp"), QStringLiteral("also.asp")},
        {QStringLiteral("good.asp"), QStringLiteral("missing.asp")}};
    for (const QStringList& order : orders) {
        SCOPED_TRACE(order.join(u' ').toStdString());
        // Reports and labels are cleared for each order, so each check counts only its own run.
        reports.clear();
        host.labels.clear();
        run(order);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(QStringLiteral("Member        : ProcessFile")));
        EXPECT_TRUE(reports[0].contains(QStringLiteral("Stage         : Open File '")));
        EXPECT_TRUE(reports[0].contains(QStringLiteral("missing.asp")));
        EXPECT_TRUE(bodyLines().join(QString()).contains(QStringLiteral("fine")));
        EXPECT_EQ(host.labels, order);
        // Every name is labelled, the missing one included, but only readable files make pages:
        // three names with one missing give two pages.
        EXPECT_EQ(doc().pages().size(), size_t(order.size() - 1)); // a page per readable file
        for (const Page& page : doc().pages())
            for (const TextRun& r : page.runs)
                EXPECT_FALSE(doc().textOf(r).contains(QStringLiteral("missing.asp")));
    }
}

TEST_F(EngineTest, BinaryContentIsProcessedWithoutFailure)
{
    QByteArray bytes;
    // A fixed seed and a multiply-and-add step, wrapping in 32 bits, give the same bytes on every
    // run. The top eight bits of the state make each byte.
    quint32 x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes += char(x >> 24);
    }
    // The explicit length of 18 keeps the embedded zero bytes, which a plain C string would cut at
    // the first one.
    bytes += QByteArray("<%\0 x %>\0<script\0", 18);
    file(QStringLiteral("bin.asp"), bytes);
    run({QStringLiteral("bin.asp")});
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    EXPECT_GE(doc().pages().size(), 1u);
}

TEST_F(EngineTest, CancelDuringTheSecondFileKeepsThePagesAndExports)
{
    for (const char* name : {"a.asp", "b.asp", "c.asp"})
        file(QString::fromLatin1(name), "<p>text</p>\r\n<% x %>\r\n");
    // The host calls onEvents while the run is going. The flag is set once "b.asp" has been
    // labelled, so "c.asp" is never started.
    host.onEvents = [this] {
        if (host.labels.endsWith(QStringLiteral("b.asp")))
            g_bCancelled = true;
    };
    // Export and viewing are requested, to show that the cancelled run still converts and opens
    // what it made once and then clears its flags and the export path.
    Options().ExportFormat = 99;
    Options().ViewExportedFile = true;
    g_sExportFile = dir.filePath(QStringLiteral("out.pdf"));
    run({QStringLiteral("a.asp"), QStringLiteral("b.asp"), QStringLiteral("c.asp")});
    EXPECT_EQ(host.labels, (QStringList{QStringLiteral("a.asp"), QStringLiteral("b.asp")}));
    EXPECT_EQ(host.converted, QStringList{dir.filePath(QStringLiteral("out.pdf"))});
    EXPECT_EQ(host.viewed, host.converted);
    EXPECT_EQ(host.surface.DocumentState(), 2);
    EXPECT_FALSE(g_bCancelled);
    EXPECT_FALSE(g_bProcessing);
    EXPECT_TRUE(g_sExportFile.isEmpty());
}

TEST_F(EngineTest, TheRunsTitleIsItsFileOrTheFolderItsFilesShare)
{
    QDir(dir.path()).mkpath(QStringLiteral("site/ab/deep"));
    QDir(dir.path()).mkpath(QStringLiteral("site/a"));
    for (const char* name : {"site/top.asp", "site/ab/deep/x.asp", "site/ab/y.asp", "site/a/z.asp"})
        file(QString::fromLatin1(name), "<p>x</p>");
    const QString site = dir.filePath(QStringLiteral("site"));
    // Each case lists ticked items and then appends one unticked item elsewhere, which must not
    // affect the title. One file gives its full path. Several files give the deepest folder they
    // share, compared by whole path parts, and a trailing "/" makes no difference.
    const struct
    {
        std::vector<std::pair<QString, QString>> items; // folder below the temporary one, file
        QString title;
    } cases[] = {
        {{{QStringLiteral("site/ab"), QStringLiteral("y.asp")}}, site + QStringLiteral("/ab/y.asp")},
        {{{QStringLiteral("site/ab/deep"), QStringLiteral("x.asp")},
          {QStringLiteral("site/ab"), QStringLiteral("y.asp")}},
         site + QStringLiteral("/ab")},
        // "ab" and "a" share only their parent, not the letter "a".
        {{{QStringLiteral("site/ab"), QStringLiteral("y.asp")},
          {QStringLiteral("site/a/"), QStringLiteral("z.asp")}},
         site},
        {{{QStringLiteral("site"), QStringLiteral("top.asp")},
          {QStringLiteral("site/ab/deep"), QStringLiteral("x.asp")}},
         site},
    };
    for (const auto& c : cases) {
        std::vector<FileListItem> items;
        for (const auto& [folder, name] : c.items)
            items.push_back(FileListItem{true, name, dir.filePath(folder)});
        items.push_back(FileListItem{false, QStringLiteral("unticked.asp"), QStringLiteral("/elsewhere")});
        CodeProcessor().ProcessFiles(items, true);
        EXPECT_EQ(CodeProcessor().runTitle(), c.title);
    }
}

TEST_F(EngineTest, FailedPdfConversionShowsTheMessageAndOpensNothing)
{
    file(QStringLiteral("a.asp"), "<p>x</p>");
    // The expected message quotes the host's error text and then the path with a blank before it.
    // Nothing is opened.
    host.convertOk = false;
    Options().ExportFormat = 99;
    Options().ViewExportedFile = true;
    g_sExportFile = QStringLiteral("/nowhere/out.pdf");
    run({QStringLiteral("a.asp")});
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0],
              QStringLiteral("Failure to convert output to PDF. \rError = 'disk full'.\r\r File "
                             "name = ' /nowhere/out.pdf'\r\rPlease make sure that the file is "
                             "not currently open."));
    EXPECT_TRUE(host.viewed.isEmpty());
}

TEST_F(EngineTest, RunThatFailsStillEndsTheDocumentAndComesToRest)
{
    file(QStringLiteral("a.asp"), "<p>x</p>");
    // With failPrepare set, the run reports one error but still ends the document once, converts
    // what was made, clears the processing flag and empties the export path.
    host.failPrepare = true;
    Options().ExportFormat = 99;
    g_sExportFile = dir.filePath(QStringLiteral("partial.pdf"));
    run({QStringLiteral("a.asp")});
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(g_bProcessing);
    EXPECT_EQ(host.surface.DocumentState(), 2);
    EXPECT_EQ(host.converted.size(), 1); // what was made is still written
    EXPECT_TRUE(g_sExportFile.isEmpty());
}

TEST_F(EngineTest, OnlyTickedEntriesAreProcessedInListOrder)
{
    file(QStringLiteral("a.asp"), "a");
    file(QStringLiteral("b.asp"), "b");
    file(QStringLiteral("c.asp"), "c");
    // Entries are processed in list order, not name order, and the unticked "b.asp" is skipped. A
    // folder with or without a trailing "/" works the same.
    std::vector<FileListItem> items = {{true, QStringLiteral("c.asp"), dir.path() + u'/'},
                                       {false, QStringLiteral("b.asp"), dir.path()},
                                       {true, QStringLiteral("a.asp"), dir.path()}};
    CodeProcessor().ProcessFiles(items, false);
    EXPECT_EQ(host.labels, (QStringList{QStringLiteral("c.asp"), QStringLiteral("a.asp")}));
    EXPECT_EQ(host.modes, std::vector<RunMode>{RunMode::Print});
    // The progress text keeps its "%d" placeholder as given.
    EXPECT_EQ(host.surface.ProgressText(), QStringLiteral("Now Printing Page %d"));
    EXPECT_EQ(host.surface.ProgressCaption(), QStringLiteral("Folionix - Printing"));
}

TEST(FullFileName, OneSeparatorBetweenFolderAndName)
{
    // FullFileName adds a separator only when the folder does not already end in one, whether that
    // is "/" or "\\".
    EXPECT_EQ(FullFileName(QStringLiteral("/site"), QStringLiteral("a.asp")), QStringLiteral("/site/a.asp"));
    EXPECT_EQ(FullFileName(QStringLiteral("/site/"), QStringLiteral("a.asp")), QStringLiteral("/site/a.asp"));
    EXPECT_EQ(FullFileName(QStringLiteral("C:\\site\\"), QStringLiteral("a.asp")),
              QStringLiteral("C:\\site\\a.asp"));
}

} // namespace
} // namespace folionix::test

namespace folionix::test {
namespace {

// A short page whose bytes say little of their code page is read as its neighbours in the same run
// were; each run starts without that memory and asks the files beside it afresh.
TEST_F(EngineTest, ShortPageFollowsTheCodePageOfItsFolder)
{
    const QByteArray gbk = "\xcb\xce\xcc\xe5\xc7\xeb\xd6\xd8\xd0\xc2\xca\xe4\xc8\xeb"; // 宋体请重新输入
    // a.asp declares its code page in a directive and holds enough text to settle the encoding.
    // The short b.asp is then read the same way.
    file(QStringLiteral("a.asp"), "<%@ CodePage=936 %>\r\n<p>" + gbk + "</p>\r\n");
    file(QStringLiteral("b.asp"), "<p>\xa4\xa4\xa4\xe5</p>\r\n"); // GBK kana, or Big5 中文
    const QString chinese = QString::fromUtf8("宋体请重新输入");
    const QString asGbk = QString::fromUtf8("いゅ");
    const QString asBig5 = QString::fromUtf8("中文");
    run({QStringLiteral("a.asp"), QStringLiteral("b.asp")});
    // The first file's text must appear exactly once.
    EXPECT_TRUE(bodyLines().join(QString()).count(chinese) == 1) << bodyLines().join(u'|').toStdString();
    EXPECT_TRUE(bodyLines().join(QString()).contains(asGbk)) << bodyLines().join(u'|').toStdString();
    // a.asp is rewritten with another code page and only b.asp is run. b.asp's new reading shows
    // that the earlier run's choice was not kept and that its neighbour was consulted again.
    file(QStringLiteral("a.asp"), "<%@ CodePage=950 %>\r\n<p>\xa4\xa4\xa4\xe5</p>\r\n");
    run({QStringLiteral("b.asp")});
    EXPECT_FALSE(bodyLines().join(QString()).contains(asGbk)) << bodyLines().join(u'|').toStdString();
    EXPECT_TRUE(bodyLines().join(QString()).contains(asBig5)) << bodyLines().join(u'|').toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

} // namespace
} // namespace folionix::test
