/*
 * Tests the JScript statement tokenizer on a table of inputs. It then runs whole files through the
 * engine to check how JScript is printed: keyword styles, the J after each script line's number, a
 * style region's end tag, and the rounded boxes around delimiters. ParseJScriptStatement reads one
 * statement from a SourceBuffer up to the closing delimiter it is given. It leaves the rest in the
 * buffer, which every case compares. The output tests add keywords to JScriptKeywords, and the
 * fixture's TearDown clears them so they do not reach later tests.
 */
#include "EngineFixture.h"

namespace folionix::test {
namespace {

TEST_F(EngineTest, JScriptStatementTokens)
{
    struct Case
    {
        const char* name;
        const char16_t* input;
        QStringList tokens;
        const char16_t* left;
        // The default of 5 stands for a statement well past the script tag. The case with 0 shows
        // that, right after the tag, a comment opener comes back alone with an empty token and a
        // line end. At 5 the same comment runs on to its "-->".
        int statementCount = 5;
    };
    // A statement normally closes with a "\r" token, even when the input ends without one. A
    // statement stopped by "%>" gets none.
    const QString CR = QStringLiteral("\r");
    const std::vector<Case> cases = {
        {"leading blanks kept as one token",
         u"    x = 1;\r",
         {"    ", "x", " ", "=", " ", "1", ";", CR},
         u""},
        {"modulo", u"a % b\r", {"a", " ", "%", " ", "b", CR}, u""},
        {"closing delimiter ends without a line end", u"x; %> <p>", {"x", ";", " ", "%>"}, u" <p>"},
        {"line comment", u"// note here\rx", {"// note here", CR}, u"x"},
        {"division", u"a / b\r", {"a", " ", "/", " ", "b", CR}, u""},
        {"one-line block comment gets its own line end", u"/* one */\r", {"/* one */\r", CR}, u""},
        {"block comment over lines", u"/* a\rb */ x\r", {"/* a\rb */\r", " ", "x", CR}, u""},
        {"unterminated block comment takes the rest", u"/* open\rmore", {"/* open\rmore\r", CR}, u""},
        {"single quotes with a doubled quote", u"'it''s'\r", {"'it'", "'s'", CR}, u""},
        {"double quotes keep single quotes", u"\"it's\"\r", {"\"it's\"", CR}, u""},
        // Strings end on their own line; a backslash escapes a quote.
        {"string left open ends at its line end",
         u"x = 'abc\ry'\r",
         {"x", " ", "=", " ", "'abc", CR},
         u"y'\r"},
        {"string left open stops before the closing delimiter",
         u"x = \"ab %>z",
         {"x", " ", "=", " ", "\"ab ", "%>"},
         u"z"},
        {"escaped quotes",
         u"s = \"a\\\"b\" + '\\''\r",
         {"s", " ", "=", " ", "\"a\\\"b\"", " ", "+", " ", "'\\''", CR},
         u""},
        // A slash where an operand is due opens a regular expression.
        {"regular expression after a bracket",
         u"s.replace(/[\"'&<>]/g, \"\")\r",
         {"s.replace", "(", "/[\"'&<>]/g", ",", " ", "\"\"", ")", CR},
         u""},
        {"regular expression after = with an escaped slash",
         u"r = /a\\/b\"/i;\r",
         {"r", " ", "=", " ", "/a\\/b\"/i", ";", CR},
         u""},
        {"regular expression after return",
         u"return /x/.test(a)\r",
         {"return", " ", "/x/", ".", "test", "(", "a", ")", CR},
         u""},
        {"regular expression at the line start",
         u"/\"/g.exec(s)\r",
         {"/\"/g", ".", "exec", "(", "s", ")", CR},
         u""},
        {"division after a name, a number or a bracket",
         u"a / b / 2 + (c) / d[1] / e\r",
         {"a", " ", "/", " ", "b", " ", "/", " ", "2", " ", "+", " ", "(", "c",
          ")", " ", "/", " ", "d", "[", "1", "]", " ", "/", " ", "e", CR},
         u""},
        {"a slash with no partner on its line is a division",
         u"x = / 2\r",
         {"x", " ", "=", " ", "/", " ", "2", CR},
         u""},
        {"hex after ampersand keeps its letter once",
         u"&HFF& + &h\r",
         {"&HFF&", " ", "+", " ", "&h", CR},
         u""},
        {"script tag resets the count",
         u"<script language=\"JScript\">\r",
         {"<script", " ", "language", "=", "\"JScript\"", ">", CR},
         u""},
        {"comment opener right after the script tag", u"<!--\rx", {"<!--", "", CR}, u"x", 0},
        {"a later comment runs to its end",
         u"x <!-- a\rb --> y\r",
         {"x", " ", "<!--", "", " a\rb ", "-->", " ", "y", CR},
         u""},
        {"a comment opened without its ! keeps its opener",
         u"x <-- a --> y\r",
         {"x", " ", "<--", "", " a ", "-->", " ", "y", CR},
         u""},
        {"closing script tag ends the statement", u"</SCRIPT >\r<p>", {"</SCRIPT", ">", CR}, u"\r<p>"},
        {"a > after a whole closing tag stays", u"</script> >", {"</script>", CR}, u" >"},
        {"braces and dollar", u"$(x){}\r", {"$", "(", "x", ")", "{", "}", CR}, u""},
        {"last line without a line end", u"x", {"x", CR}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceBuffer buffer(QString::fromUtf16(c.input));
        // StatementCount is set before every case because a parse can change it, as the script-tag
        // case shows.
        CodeProcessor().StatementCount = c.statementCount;
        EXPECT_EQ(CodeProcessor().ParseJScriptStatement(buffer, QStringLiteral("%>")), c.tokens);
        EXPECT_EQ(buffer.rest(), QStringView(c.left));
        // Whatever the input, parsing a statement leaves the current language at JScript.
        EXPECT_EQ(g_iCurrentLanguage, LangJScript);
    }
}

class JScriptOutputTest : public EngineTest
{
protected:
    // The keywords are cleared before the base TearDown runs, so no later test sees them.
    void TearDown() override
    {
        JScriptKeywords().clear();
        EngineTest::TearDown();
    }
};

TEST_F(JScriptOutputTest, KeywordsKeepTheirCaseAndBlocksEndWhereTheyShould)
{
    // Only lower-case "if" is registered, while the file writes both "IF" and "if". The count of
    // two keyword runs shows the lookup ignores case, and the printed text keeps the case as
    // written.
    JScriptKeywords().add(QStringLiteral("if"));
    Options().ServerSideScriptingLanguage = 1;
    file(QStringLiteral("j.asp"),
         "<%\r\n    IF (a) { b(); } if (c) x = a % 2; %>after\r\n<%\r\n/* one */\r\n%>");
    run({QStringLiteral("j.asp")});
    const QStringList lines = bodyLines();
    ASSERT_GE(lines.size(), 6);
    // Each body line starts with a blank, a five-digit line number and two blanks, and a JScript
    // line then shows J.
    EXPECT_EQ(lines[0], QStringLiteral(" 00001  J<%"));
    // Leading blanks kept, keywords as written, "%>" ends the statement and the HTML follows on the line.
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral(" 00002  J    IF (a) { b(); } if (c) x = a % 2; %>after ")))
        << lines[1].toStdString();
    // Counts the runs on the first page whose style is the keyword class.
    int keywords = 0;
    for (const TextRun& run : doc().pages()[0].runs)
        if (styleOf(run) == tokenclass::Keywords)
            ++keywords;
    EXPECT_EQ(keywords, 2);
    // A one-line block comment is followed by two empty numbered lines.
    qsizetype comment = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(QStringLiteral("J/* one */")))
            comment = i;
    ASSERT_GE(comment, 0) << lines.join(u'|').toStdString();
    ASSERT_LT(comment + 2, lines.size());
    // A trimmed length of 5 is the line number alone, with nothing after it.
    EXPECT_EQ(lines[comment + 1].trimmed().size(), 5) << lines[comment + 1].toStdString(); // number only
    EXPECT_EQ(lines[comment + 2].trimmed().size(), 5) << lines[comment + 2].toStdString();
}

TEST_F(JScriptOutputTest, StyleEndTagAtALineStartIsPrintedAsHtml)
{
    // In a style region, the end tag that starts a line must be printed as an element, and no line
    // may show the J indicator.
    file(QStringLiteral("s.asp"), "<style>\r\np { color: red; }\r\n</style>\r\n");
    run({QStringLiteral("s.asp")});
    bool endTagAsElement = false;
    for (const TextRun& run : doc().pages()[0].runs)
        if (doc().textOf(run).compare(u"</STYLE>", Qt::CaseInsensitive) == 0 &&
            styleOf(run) == tokenclass::Elements)
            endTagAsElement = true;
    EXPECT_TRUE(endTagAsElement) << bodyLines().join(u'|').toStdString();
    // No script indicator inside a style region.
    for (const TextRun& run : doc().pages()[0].runs)
        EXPECT_NE(doc().textOf(run), u"J");
}

TEST_F(JScriptOutputTest, ClosingDelimiterBoxFollowsColourMode)
{
    Options().ServerSideScriptingLanguage = 1;
    // Under this colour mode, every rounded box is expected to have a pen of 0 and a fill of
    // 0xFFFFFF.
    Options().ColorMode = 1;
    file(QStringLiteral("m.asp"), "<% x %>");
    run({QStringLiteral("m.asp")});
    int boxes = 0;
    for (const Shape& shape : doc().pages()[0].shapes) {
        if (shape.kind != Shape::Kind::RoundedBox)
            continue;
        ++boxes;
        EXPECT_EQ(shape.penColor, WinColor(0));
        EXPECT_EQ(shape.brushColor, WinColor(0xFFFFFF));
    }
    EXPECT_EQ(boxes, 3); // "<%", its line's indicator, and "%>"
}

} // namespace
} // namespace folionix::test
