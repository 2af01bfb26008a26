/*
 * Checks the engine's string helpers and script-language detection against tables. The helpers
 * covered are the case-insensitive prefix, suffix, containment and split searches, and the
 * stripping of leading white space. Line-end normalisation is compared with a
 * one-character-at-a-time model built inside the test. GetScriptLanguage depends on the global
 * default-language pair and the script side, which each case sets before calling it. A case's
 * steps run in order on that shared state, so a step sees any default an earlier step set.
 */
#include "EngineFixture.h"

#include <StringFunctions.h>

namespace folionix::test {
namespace {

// Each row gives the expected answer of every helper for one text and needle, so one row covers
// all five; the first row shows matching ignores letter case, since "<SCRIPT" starts with
// "<script".
TEST(StringFunctions, CaseInsensitiveTable)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* find;
        bool starts, ends, contains;
        // before and after are what BeforeFirst and AfterFirst return around the first match; a
        // row with no match, such as "abc" and "x", expects both to be empty.
        const char16_t* before;
        const char16_t* after;
    };
    // An empty needle counts as found at both ends and inside. A needle longer than the text
    // ("ab", "abc") is found nowhere. "a=b=c" shows the split is at the first "=", leaving "b=c"
    // after it.
    const Case cases[] = {
        {u"<SCRIPT language=x>", u"<script", true, false, true, u"", u" language=x>"},
        {u"abc", u"", true, true, true, u"", u"abc"},
        {u"abc", u"C", false, true, true, u"ab", u""},
        {u"abc", u"x", false, false, false, u"", u""},
        {u"", u"a", false, false, false, u"", u""},
        {u"a=b=c", u"=", false, false, true, u"a", u"b=c"},
        {u"ab", u"abc", false, false, false, u"", u""},
    };
    for (const Case& c : cases) {
        // All rows share one test, so the trace tags each failure with its row's text and needle.
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " / " +
                     QString::fromUtf16(c.find).toStdString());
        const QStringView text(c.text), find(c.find);
        EXPECT_EQ(StartsWith(text, find), c.starts);
        EXPECT_EQ(EndsWith(text, find), c.ends);
        EXPECT_EQ(Contains(text, find), c.contains);
        // The split helpers are checked only for non-empty needles; the empty-needle row's before
        // and after values are never asserted.
        if (!find.isEmpty()) {
            EXPECT_EQ(BeforeFirst(text, find), QString::fromUtf16(c.before));
            EXPECT_EQ(AfterFirst(text, find), QString::fromUtf16(c.after));
        }
    }
}

TEST(TrimLeadingWhitespace, RemovesTheRegExpSpaceClass)
{
    // Space, CR, LF, tab, form feed and vertical tab are all removed, but only from the front: the
    // space after "x y" stays. A string of blanks alone becomes an empty QString.
    EXPECT_EQ(clsCodeProcessor::TrimLeadingWhitespace(QStringLiteral(" \r\n\t\f\vx y ")),
              QStringLiteral("x y "));
    EXPECT_EQ(clsCodeProcessor::TrimLeadingWhitespace(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(clsCodeProcessor::TrimLeadingWhitespace(QStringLiteral("  ")), QString());
}

// Line ends and layout controls: each character that ends a line or stands for a blank is found at
// every offset among ordinary text (runs of eight and of four are taken at once), next to the
// characters just outside the ranges that are passed on unchanged, and a CR LF split only by where a
// run ends.
TEST(NormaliseLineEnds, EveryLineEndAndControlAtEveryOffset)
{
    // Reference model: a CR directly followed by LF consumes the LF and yields one CR. Every other
    // line-end character also becomes CR, tab, form feed and vertical tab become a space, and
    // anything else, surrogate halves included, is copied unchanged.
    const auto oneByOne = [](QStringView text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (c == u'\r' || c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
                out += u'\r';
            else if (c == u'\t' || c == u'\f' || c == u'\v')
                out += u' ';
            else
                out += QChar(c);
        }
        return out;
    };
    // The first eight entries are the characters the model rewrites; the rest must come through
    // exactly as the model copies them.
    const char16_t specials[] = {u'\r', u'\n', u'\t',  u'\f',  u'\v',  0x85,   0x2028, 0x2029,
                                 0x00,  0x0C,  0x0D,   0x0E,   0x1F,   0x7F,   0x80,   0x84,
                                 0x86,  0xFF,  0x8000, 0xFFFF, 0xD800, 0xDC00, u' ',   u'x'};
    for (const char16_t special : specials) {
        // Offsets 0 to 17 slide the character past two whole runs of eight, so it lands at each
        // position inside a run and at both edges.
        for (qsizetype offset = 0; offset < 18; ++offset) {
            // The tail ends the text right after the second special, or adds a bare LF, or adds
            // more text ending in CR LF. With special CR and tail "\n", the second special and the
            // tail form a CR LF pair.
            for (const QString& tail : {QString(), QStringLiteral("\n"), QStringLiteral("abcdefgh\r\n")}) {
                const QString text =
                    QString(offset, u'a') + QChar(special) + QStringLiteral("\r\nbc") + QChar(special) + tail;
                // The message gives the character code, its offset and the tail length, naming the
                // failing combination.
                EXPECT_EQ(normaliseLineEnds(text), oneByOne(text))
                    << int(special) << " at " << offset << " + " << tail.size();
            }
        }
    }
    // Worked example: each CR LF in "a\r\n\r\nb" becomes one CR, giving two. "\n\r" stays two ends
    // because only CR then LF pairs. The tab becomes a space.
    EXPECT_EQ(normaliseLineEnds(QStringLiteral("a\r\n\r\nb\n\rc\td")), QStringLiteral("a\r\rb\r\rc d"));
    EXPECT_TRUE(normaliseLineEnds(QString()).isEmpty());
}

// GetScriptLanguage over a sequence of blocks of one file, with the side the splitter would set.
TEST(GetScriptLanguage, DefaultsAndExplicitLanguagesPerSide)
{
    // One call on one block: the side the splitter would set, the block text from its start, and
    // the expected result. The case names show 1 for JScript, 2 for VBScript and 0 for a language
    // not recognised.
    struct Step
    {
        int side; // 0 server, 1 client
        const char* rest;
        int expected;
    };
    // server and client are the starting defaults of the two sides.
    struct Case
    {
        const char* name;
        int server, client;
        std::vector<Step> steps;
    };
    // A side's default is set only by its first explicit language. A runat=server tag is a server
    // block even on the client side, language beats type, and only the block's opening tag is
    // read. An empty type yields the client default, which the case's first step set to 2.
    const std::vector<Case> cases = {
        {"directive makes later server blocks JScript",
         2,
         1,
         {{0, "<%@ LANGUAGE=\"JScript\" %>\r<% x = 1 %>", 1}, {0, "<% x = 1 %>", 1}}},
        {"client VBScript becomes the client default",
         1,
         1,
         {{1, "<script language=\"VBScript\">x</script><script>y</script>", 2},
          {1, "<script>y</script>", 2}}},
        {"only the first explicit language of a side sets its default",
         2,
         1,
         {{0, "<%@ Language=VBScript %><% %>", 2},
          {0, "<script language=JScript runat=server>", 1},
          {0, "<% y %>", 2}}},
        {"quoted runat is a server block", 2, 1, {{1, "<script runat=\"server\">x</script>", 2}}},
        {"plain runat=server is a server block", 2, 1, {{1, "<script runat=server>x</script>", 2}}},
        {"runat=Server in any letter case", 1, 2, {{1, "<SCRIPT RUNAT=SERVER>x</SCRIPT>", 1}}},
        {"unknown language", 2, 1, {{1, "<script language=\"PerlScript\">x</script>", 0}}},
        {"JavaScript and ECMAScript are JScript",
         2,
         2,
         {{1, "<script language=\"JavaScript\">", 1}, {1, "<script language=ECMAScript>", 1}}},
        {"attribute order does not matter",
         2,
         1,
         {{1, "<script runat=server language=JScript>x</script>", 1},
          {1, "<script runat=\"server\" language=\"jscript\">x</script>", 1}}},
        {"type stands in for a missing language and sets the default",
         2,
         2,
         {{1, "<script type=\"text/javascript\">x</script>", 1}, {1, "<script>y</script>", 1}}},
        {"script types",
         2,
         1,
         {{1, "<script type=\"text/vbscript\">", 2},
          {1, "<script type='application/javascript; charset=utf-8'>", 1},
          {1, "<script type=module>", 1},
          {1, "<script type=\"text/ecmascript\">", 1},
          {1, "<script type=\"text/x-template\">", 0},
          {1, "<script type=\"\">", 2}}},
        {"language wins over type",
         2,
         1,
         {{1, "<script type=\"text/javascript\" language=\"VBScript\">", 2}}},
        {"only the opening tag counts",
         2,
         1,
         {{1, "<script>x</script><script runat=server>", 1}, {0, "<% x %><script language=JScript>", 2}}},
        {"directive with other attributes",
         2,
         1,
         {{0, "<%@ CodePage = 936 LANGUAGE = \"JScript\"%>", 1}, {0, "<%@Page Language=\"C#\"%>", 0}}},
        {"language elsewhere in the file, client tag without runat",
         2,
         1,
         {{1, "<script>x</script><p language>", 1}}},
        {"language elsewhere in the file, server tag", 2, 1, {{0, "<% x %><p language>", 2}}},
        {"no closing bracket at all: the language is still read",
         2,
         1,
         {{1, "<script language=VBScript", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults and side are globals, so they are reset before each case and once more at
        // the end, keeping other tests clean.
        ResetEngineState();
        g_aDefaultLanguage = {c.server, c.client};
        for (const Step& s : c.steps) {
            g_iScriptSide = s.side;
            EXPECT_EQ(GetScriptLanguage(SourceBuffer(QString::fromUtf8(s.rest))), s.expected) << s.rest;
        }
    }
    ResetEngineState();
}

} // namespace
} // namespace folionix::test
