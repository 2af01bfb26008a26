/*
 * Tests that drive the code processor's output calls directly on a document opened by startDirect:
 * line gutters and the g_lLineNumber counter, line breaks, wrapping with continuation marks "»",
 * script indicator letters with their boxes, and the fonts and colours that runs receive. Tests
 * set globals such as g_iCurrentLanguage, g_lLineNumber and g_bLineEmpty by hand to choose a case,
 * then read the result back from the pages through the fixture's gutters(), bodyLines() and
 * styleOf() helpers. The last test shows that changes to the line-number font reach the indicator
 * letter only after DefineTokenStyles runs again.
 */
#include "EngineFixture.h"

namespace folionix::test {
namespace {

// Adds readers of the printed body text on top of the engine fixture.
class RenderingTest : public EngineTest
{
protected:
    // Text of the body runs, without gutters and continuation marks.
    QString printedText() const
    {
        // Joins the body runs, skipping gutters (runs flagged lineStart) and continuation marks,
        // so that a token wrapped over several lines reads back whole.
        QString text;
        for (const Page& page : doc().pages())
            for (const TextRun& run : page.runs)
                if (run.role == ItemRole::Body && !run.lineStart && doc().textOf(run) != u"\u00BB")
                    text += doc().textOf(run);
        return text;
    }
    int continuationMarks() const
    {
        // Counts every run whose text is "»", whatever its role.
        int n = 0;
        for (const Page& page : doc().pages())
            for (const TextRun& run : page.runs)
                n += doc().textOf(run) == u"\u00BB" ? 1 : 0;
        return n;
    }
};

TEST_F(RenderingTest, LineNumberStepsAndWidths)
{
    struct Case
    {
        int step;
        int32_t firstNumber;
        int lines;
        QStringList expected;
    };
    const Case cases[] = {
        {5,
         1,
         6,
         {QStringLiteral("        "), QStringLiteral("        "), QStringLiteral("        "),
          QStringLiteral("        "), QStringLiteral(" 00005  "), QStringLiteral("        ")}},
        {0, 1, 3, {QStringLiteral(" 00001  "), QStringLiteral(" 00002  "), QStringLiteral(" 00003  ")}},
        {1, 123456, 2, {QStringLiteral(" 123456  "), QStringLiteral(" 123457  ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Options().LineNumberStep = int16_t(c.step);
        startDirect();
        // Set after startDirect so that it overrides whatever number startDirect begins with.
        g_lLineNumber = c.firstNumber;
        g_iCurrentLanguage = LangVBScript; // script lines always begin a line
        for (int i = 0; i < c.lines; ++i)
            CodeProcessor().OutputLineNumber();
        EXPECT_EQ(gutters(), c.expected);
        // Each call consumes one number, whether or not the number is printed.
        EXPECT_EQ(g_lLineNumber, c.firstNumber + c.lines);
    }
}

TEST_F(RenderingTest, GutterWithoutNumbersOrIndicatorsIsOneSpace)
{
    Options().LineNumbersRequired = false;
    Options().VBScriptOptions.PrintScriptIndicator = false;
    Options().JScriptOptions.PrintScriptIndicator = false;
    startDirect();
    CodeProcessor().OutputLineNumber();
    EXPECT_EQ(gutters(), QStringList{QStringLiteral(" ")});
    // The width counts the one-space gutter plus two blanks, the same rule that
    // GutterWidthIsTheGutterWithTwoBlanks checks.
    EXPECT_DOUBLE_EQ(g_lLineNumberWidth, host.surface.TextWidth(QStringLiteral("   ")));
}

TEST_F(RenderingTest, EmptyHtmlLineBeginsNoLineButConsumesANumber)
{
    startDirect();
    CodeProcessor().OutputLineNumber(); // line 1 always begins
    CodeProcessor().OutputLineNumber(); // HTML and still empty: no new line
    EXPECT_EQ(gutters().size(), 1);
    // Two calls, one gutter: the HTML call on an empty line still moved the counter from 2 to 3.
    EXPECT_EQ(g_lLineNumber, 3);
    CodeProcessor().OutputLineBreaks(3); // nothing printed since: no break at all
    EXPECT_EQ(g_lLineNumber, 3);
    CodeProcessor().DrawText(QStringLiteral("x"));
    // Three requested breaks after printed text end only the current line: one more gutter, and
    // the counter goes from 3 to 4.
    CodeProcessor().OutputLineBreaks(3); // exactly one break after printed text
    EXPECT_EQ(gutters().size(), 2);
    EXPECT_EQ(g_lLineNumber, 4);
}

TEST_F(RenderingTest, TokenThatFitsExactlyStaysOneTwipMoreWraps)
{
    startDirect();
    PrintSurface& s = host.surface;
    CodeProcessor().OutputLineNumber();
    const QString token = QStringLiteral("abcdefghij");
    const double w = s.TextWidth(token);
    s.RefreshTextArea();
    // Places the token so that its right edge lands exactly on the text area's right edge; it must
    // not wrap.
    s.setCurrentX(s.TextAreaRight() - w);
    CodeProcessor().DrawText(token);
    EXPECT_EQ(continuationMarks(), 0);
    EXPECT_EQ(gutters().size(), 1);

    CodeProcessor().OutputLineNumber();
    // One unit further right makes the same token overflow, so it moves to a continuation line
    // behind a mark.
    s.setCurrentX(s.TextAreaRight() - w + 1);
    CodeProcessor().DrawText(token);
    EXPECT_EQ(continuationMarks(), 1);
    const int32_t next = g_lLineNumber;
    CodeProcessor().OutputLineNumber();
    EXPECT_EQ(gutters().back(), QStringLiteral(" 00003  ")); // the continuation took no number
    EXPECT_EQ(g_lLineNumber, next + 1);
    // The continued token starts just right of the mark, near the gutter width.
    const auto& runs = doc().pages().back().runs;
    auto it = std::find_if(runs.begin(), runs.end(),
                           [&](const TextRun& r) { return doc().textOf(r) == u"\u00BB"; });
    ASSERT_NE(it, runs.end());
    const TextRun& mark = *it;
    const TextRun& continued = *(it + 1);
    EXPECT_EQ(doc().textOf(continued), token);
    // The mark sits left of the gutter's edge and the text continues at about that edge.
    EXPECT_LT(mark.x + mark.width, continued.x);
    // The tolerance is one "x" width around the point at the text area's left edge plus the gutter
    // width.
    EXPECT_NEAR(continued.x, s.TextAreaLeft() + g_lLineNumberWidth, s.TextWidth(QStringLiteral("x")));
    EXPECT_EQ(doc().fonts()[mark.font].family, QStringLiteral("Times New Roman"));
    // No SetFonts call followed the gutter, so the style in force before the mark was LineNumbers,
    // and the continued token keeps it.
    EXPECT_EQ(styleOf(continued), tokenclass::LineNumbers); // the style in force before the mark
}

TEST_F(RenderingTest, TokenWiderThanALineIsBrokenEveryCharacterPrinted)
{
    startDirect();
    CodeProcessor().OutputLineNumber();
    CodeProcessor().SetFonts(tokenclass::Text);
    QString token;
    // 700 letters cycling through the alphabet plus a final 'Z', far wider than a line: every
    // character must come back in order, and no run may pass the right edge beyond a 0.01
    // tolerance.
    for (int i = 0; i < 700; ++i)
        token += QChar(u'a' + i % 26);
    token += u'Z';
    CodeProcessor().DrawText(token);
    EXPECT_EQ(printedText(), token);
    EXPECT_GE(continuationMarks(), 5);
    const PrintSurface& s = host.surface;
    for (const TextRun& run : doc().pages().back().runs)
        EXPECT_LE(run.x + run.width, s.TextAreaRight() + 0.01) << doc().textOf(run).toString().toStdString();
    EXPECT_FALSE(g_bLineEmpty);
}

TEST_F(RenderingTest, CharacterWiderThanAWholeLineStandsAlone)
{
    // Five columns in orientation 0 with a 200-point font leave less room on a line than one glyph
    // needs; every "W" must still be printed.
    Options().Columns = 5;
    Options().PageOrientation = 0;
    startDirect();
    CodeProcessor().OutputLineNumber();
    PrintSurface& s = host.surface;
    s.setFontSize(200); // one glyph is wider than a fifth of the page
    s.RefreshTextArea();
    ASSERT_GT(s.TextWidth(QStringLiteral("W")), s.TextAreaRight() - s.TextAreaLeft() - g_lLineNumberWidth);
    CodeProcessor().DrawText(QStringLiteral("WWW"));
    EXPECT_EQ(printedText(), QStringLiteral("WWW"));
}

TEST_F(RenderingTest, ScriptIndicatorOncePerLineNotForHtmlOrStyles)
{
    startDirect();
    // Counts indicator letter runs ("V" or "J") across all pages.
    auto letters = [&] {
        int n = 0;
        for (const Page& page : doc().pages())
            for (const TextRun& run : page.runs)
                n += (doc().textOf(run) == u"V" || doc().textOf(run) == u"J") ? 1 : 0;
        return n;
    };
    g_iCurrentLanguage = LangVBScript;
    CodeProcessor().OutputLineNumber();
    for (int i = 0; i < 5; ++i)
        CodeProcessor().DrawText(QStringLiteral("tok"));
    // Five tokens on one VBScript line give one letter and one shape, the letter's box.
    EXPECT_EQ(letters(), 1);
    EXPECT_EQ(doc().pages().back().shapes.size(), 1u); // its box

    // HTML lines get no indicator letter.
    g_iCurrentLanguage = LangHTML;
    CodeProcessor().OutputLineNumber();
    CodeProcessor().DrawText(QStringLiteral("html"));
    EXPECT_EQ(letters(), 1);

    // JScript inside a style sheet gets no letter either; once InStyleSheet is false again, the
    // next JScript line does.
    CodeProcessor().InStyleSheet = true;
    g_iCurrentLanguage = LangJScript;
    CodeProcessor().OutputLineNumber();
    CodeProcessor().DrawText(QStringLiteral("a{b:c}"));
    CodeProcessor().InStyleSheet = false;
    EXPECT_EQ(letters(), 1);

    CodeProcessor().OutputLineNumber();
    CodeProcessor().DrawText(QStringLiteral("x"));
    EXPECT_EQ(letters(), 2);
}

TEST_F(RenderingTest, IndicatorAndBoxColoursFollowColourMode)
{
    struct Case
    {
        int colorMode;
        WinColor pen, brush, letter;
    };
    // The pen and brush colours of the box change with the colour mode, while the letter keeps the
    // stored line-number colour in both modes.
    const Case cases[] = {{2, 0x808080, 0x00FFFF, 0x808080}, {1, 0, 0xFFFFFF, 0x808080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorMode);
        Options().ColorMode = c.colorMode;
        startDirect();
        g_iCurrentLanguage = LangVBScript;
        CodeProcessor().OutputLineNumber();
        CodeProcessor().DrawText(QStringLiteral("x"));
        const Page& page = doc().pages().back();
        ASSERT_EQ(page.shapes.size(), 1u);
        EXPECT_EQ(page.shapes[0].penColor, c.pen);
        EXPECT_EQ(page.shapes[0].brushColor, c.brush);
        auto letter = std::find_if(page.runs.begin(), page.runs.end(),
                                   [&](const TextRun& r) { return doc().textOf(r) == u"V"; });
        ASSERT_NE(letter, page.runs.end());
        EXPECT_EQ(letter->color, c.letter); // the line-number colour as stored, whatever the mode
    }
}

TEST_F(RenderingTest, ProcedureHeaderFontKeepsTheClassColour)
{
    startDirect();
    // Passing true selects the procedure-header font, Times New Roman bold, while the colour stays
    // that of the Keywords class.
    CodeProcessor().SetFonts(tokenclass::Keywords, true);
    EXPECT_EQ(host.surface.FontName(), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(host.surface.FontBold());
    EXPECT_EQ(host.surface.TextColor(), WinColor(0x0000FF));
    Options().ColorMode = 1;
    CodeProcessor().SetFonts(tokenclass::Keywords, true);
    // In colour mode 1 the same call gives text colour 0.
    EXPECT_EQ(host.surface.TextColor(), WinColor(0));
    // An unknown class name changes nothing that is reported.
    CodeProcessor().SetFonts(QStringLiteral("No Such Class"));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(RenderingTest, IndentEmittersAndTokenReaders)
{
    startDirect();
    // With tab size 3 and indent level 2, six spaces follow the gutter " 00001  "; IndentHTML at
    // level 0 appends nothing.
    Options().VBScriptOptions.TabSize = 3;
    g_iIndentLevel = 2;
    CodeProcessor().OutputLineNumber();
    CodeProcessor().IndentVBScript();
    EXPECT_EQ(bodyLines().back(), QStringLiteral(" 00001        "));
    g_iIndentLevel = 0;
    CodeProcessor().IndentHTML();
    EXPECT_EQ(bodyLines().back(), QStringLiteral(" 00001        "));

    const TokenList tokens = {QStringLiteral("a"), QStringLiteral("b")};
    // A cursor of -1 stands before the first token: NextToken advances and returns the token,
    // PeekToken does not advance, and past the end both return "\r".
    int cursor = -1;
    EXPECT_EQ(clsCodeProcessor::PeekToken(tokens, cursor), QStringLiteral("a"));
    EXPECT_EQ(clsCodeProcessor::NextToken(tokens, cursor), QStringLiteral("a"));
    EXPECT_EQ(clsCodeProcessor::NextToken(tokens, cursor), QStringLiteral("b"));
    EXPECT_EQ(clsCodeProcessor::PeekToken(tokens, cursor), QStringLiteral("\r"));
    EXPECT_EQ(clsCodeProcessor::NextToken(tokens, cursor), QStringLiteral("\r"));
}

TEST_F(RenderingTest, TokenStylesFollowTheFontSettings)
{
    // Size and italic are set for the Strings class only; the family and colour checked below come
    // from that class's other settings.
    Options().Font(tokenclass::Strings).Size = 11;
    Options().Font(tokenclass::Strings).Italic = true;
    startDirect();
    CodeProcessor().OutputLineNumber();
    CodeProcessor().SetFonts(tokenclass::Strings);
    CodeProcessor().DrawText(QStringLiteral("\"s\""));
    const TextRun& run = doc().pages().back().runs.back();
    EXPECT_EQ(styleOf(run), tokenclass::Strings);
    const FontKey& font = doc().fonts()[run.font];
    EXPECT_EQ(font.family, QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(font.pointSize, 11);
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(run.color, WinColor(0xFF0000));
}

TEST_F(RenderingTest, GutterWidthIsTheGutterWithTwoBlanks)
{
    // The room the gutter takes on a line, which continuation lines and indentation caps count with:
    // the gutter as printed and two blanks, in the line-number font; the widest number on a line that
    // prints no gutter. Enough lines for several pages, so that gutters also open new pages.
    struct Case
    {
        bool numbers;
        int step;
        bool indicators;
    };
    // Cases cover numbers on and off, step 1 and 5, and indicators on and off; the width rule must
    // hold in every combination.
    const Case cases[] = {{true, 1, true}, {true, 5, false}, {false, 1, true}, {false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.numbers) + " " + std::to_string(c.step) + " " +
                     std::to_string(c.indicators));
        Options().LineNumbersRequired = c.numbers;
        Options().LineNumberStep = int16_t(c.step);
        Options().VBScriptOptions.PrintScriptIndicator = c.indicators;
        Options().JScriptOptions.PrintScriptIndicator = c.indicators;
        startDirect();
        g_iCurrentLanguage = LangVBScript;
        // 400 lines fill more than two pages, so some gutters also open a new page.
        const int lines = 400;
        for (int i = 0; i < lines; ++i) {
            CodeProcessor().OutputLineNumber();
            // Applies the line-number style so that TextWidth measures in the gutter's font; the
            // width must match exactly, not approximately.
            host.surface.styles().Apply(tokenclass::LineNumbers);
            const QString gutter = gutters().back();
            ASSERT_EQ(g_lLineNumberWidth, host.surface.TextWidth(gutter + QStringLiteral("  "))) << i;
            CodeProcessor().SetFonts(tokenclass::Keywords);
            CodeProcessor().DrawText(QStringLiteral("Dim"));
        }
        EXPECT_GT(doc().pages().size(), 2u);
        EXPECT_EQ(gutters().size(), lines);

        // An empty HTML line prints no gutter.
        g_iCurrentLanguage = LangHTML;
        CodeProcessor().OutputLineNumber();
        // Forcing an empty line makes the second HTML call print no gutter. The width then becomes
        // that of "999999999" in the line-number font when numbers are on, or 0 when they are off.
        g_bLineEmpty = true;
        CodeProcessor().OutputLineNumber();
        EXPECT_EQ(gutters().size(), lines + 1);
        host.surface.styles().Apply(tokenclass::LineNumbers);
        EXPECT_EQ(g_lLineNumberWidth, c.numbers ? host.surface.TextWidth(u"999999999") : 0.0);
    }
}

TEST_F(RenderingTest, IndicatorLetterTakesTheLineNumberFontAsTheStylesWereDefined)
{
    // Finds the last "V" run on the last page; returns a default font and colour 0 when there is
    // none, so the checks below fail instead of crashing.
    const auto letterFont = [&] {
        const Page& page = doc().pages().back();
        const auto letter = std::find_if(page.runs.rbegin(), page.runs.rend(),
                                         [&](const TextRun& r) { return doc().textOf(r) == u"V"; });
        return letter == page.runs.rend() ? std::pair(FontKey{}, WinColor(0))
                                          : std::pair(doc().fonts()[letter->font], letter->color);
    };
    // Set before startDirect, so the first definition of the token styles already uses these
    // values.
    clsFont& numbers = Options().Font(tokenclass::LineNumbers);
    numbers.Name = QStringLiteral("Arial");
    numbers.Size = 12;
    numbers.Bold = true;
    numbers.Color = 0x123456;
    startDirect();
    g_iCurrentLanguage = LangVBScript;
    CodeProcessor().OutputLineNumber();
    CodeProcessor().DrawText(QStringLiteral("x"));
    auto [font, color] = letterFont();
    EXPECT_EQ(font.family, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(font.pointSize, 12);
    EXPECT_TRUE(font.bold);
    EXPECT_FALSE(font.italic);
    EXPECT_EQ(color, WinColor(0x123456));

    // New settings count from the next definition of the token styles on (a file's start).
    numbers.Name = QStringLiteral("Times New Roman");
    numbers.Size = 9;
    numbers.Bold = false;
    numbers.Italic = true;
    numbers.Color = 0x654321;
    // Defines the token styles again from the changed settings; only letters drawn after this call
    // use the new font and colour.
    DefineTokenStyles();
    CodeProcessor().OutputLineNumber();
    CodeProcessor().DrawText(QStringLiteral("y"));
    std::tie(font, color) = letterFont();
    EXPECT_EQ(font.family, QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(font.pointSize, 9);
    EXPECT_FALSE(font.bold);
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(color, WinColor(0x654321));
}

} // namespace
} // namespace folionix::test
