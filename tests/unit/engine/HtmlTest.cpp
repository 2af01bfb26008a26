#include "EngineFixture.h"

#include <StringBuilder.h>

namespace folionix::test {
namespace {

TEST(CStringBuilder, GrowsInStepsAndReportsOutOfRange)
{
    CStringBuilder b;
    EXPECT_EQ(b.Capacity(), 2048);
    EXPECT_TRUE(b.ToString().isNull());
    b.Append(QString(1023, u'a'));
    EXPECT_EQ(b.Capacity(), 2048);
    b.Append(QStringLiteral("bc"));
    EXPECT_EQ(b.Length(), 1025);
    EXPECT_EQ(b.Capacity(), 4096); // the next multiple of the step
    EXPECT_EQ(b.Chars(1024), u'c');
    b.Reset();
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 2048);

    struct Case
    {
        std::function<void(CStringBuilder&)> call;
        const char* source;
        const char* description;
    };
    const Case cases[] = {
        {[](CStringBuilder& s) { s.Chars(3); }, "CStringBuilder.Chars",
         "Tried reading character past end of buffer."},
        {[](CStringBuilder& s) { s.setChars(3, u'x'); }, "CStringBuilder.Chars",
         "Tried assigning character past end of buffer."},
        {[](CStringBuilder& s) { s.Insert(4, u"x"); }, "CStringBuilder.Insert", "Argument(s) out of range."},
        {[](CStringBuilder& s) { s.Remove(2, 2); }, "CStringBuilder.Remove", "Argument(s) out of range."},
    };
    for (const Case& c : cases) {
        CStringBuilder s;
        s.Append(u"abc");
        try {
            c.call(s);
            ADD_FAILURE() << "no error for " << c.source;
        } catch (const mendwick::AppError& e) {
            EXPECT_EQ(e.number(), int32_t(0x80040200u));
            EXPECT_EQ(e.source(), QLatin1String(c.source));
            EXPECT_EQ(e.description(), QLatin1String(c.description));
        }
        EXPECT_EQ(s.ToString(), QStringLiteral("abc")); // unchanged
    }
    CStringBuilder s;
    s.Append(u"abef");
    s.Insert(2, u"cd");
    s.Remove(0, 1);
    EXPECT_EQ(s.ToString(), QStringLiteral("bcdef"));
    EXPECT_TRUE(s.StartsWith(u"bc"));
    EXPECT_EQ(s.After(u"cd"), QStringLiteral("ef"));
}

TEST_F(EngineTest, ElementIndentsRestoreTheLevelOfTheirStartTag)
{
    startDirect();
    clsHTMLElementProfile profile;
    TagProfiles()[QStringLiteral("div")] = profile;
    CodeProcessor().PushElementIndent(QStringLiteral("span")); // no profile: not remembered
    EXPECT_TRUE(g_colElementIndents.empty());
    g_iIndentLevel = 1;
    CodeProcessor().PushElementIndent(QStringLiteral("div"));
    g_iIndentLevel = 2;
    CodeProcessor().PushElementIndent(QStringLiteral("SCRIPT")); // scripts always are
    g_iIndentLevel = 3;
    CodeProcessor().PushElementIndent(QStringLiteral("div"));
    g_iIndentLevel = 7;
    ASSERT_EQ(g_colElementIndents.size(), 3u);
    CodeProcessor().PopElementIndent(QStringLiteral("DIV")); // the newest div
    EXPECT_EQ(g_iIndentLevel, 3);
    ASSERT_EQ(g_colElementIndents.size(), 2u);
    CodeProcessor().PopElementIndent(QStringLiteral("div")); // the older one; the script stays open
    EXPECT_EQ(g_iIndentLevel, 1);
    ASSERT_EQ(g_colElementIndents.size(), 1u);
    EXPECT_EQ(g_colElementIndents[0].Keyword, QStringLiteral("SCRIPT"));
    CodeProcessor().PopElementIndent(QStringLiteral("table")); // nothing open: nothing changes
    EXPECT_EQ(g_iIndentLevel, 1);
    TagProfiles().clear();
}

TEST_F(EngineTest, HtmlTokenShapes)
{
    struct Case
    {
        const char16_t* input;
        QStringList tokens;
        const char16_t* left; // what stays in the buffer
    };
    const QString CR = QStringLiteral("\r");
    const Case cases[] = {
        {u"<p class=\"x\" id=a1>rest",
         {"<", "p", " ", "class", "=", "\"x\"", " ", "id", "=", "a1", ">", CR},
         u"rest"},
        {u"</TD   >x", {"<", "/TD", "", ">", CR}, u"x"},
        // End tags keep their whole name and whatever stands before the ">".
        {u"</o:p>", {"<", "/o:p", "", ">", CR}, u""},
        {u"</xsl:template >", {"<", "/xsl:template", "", ">", CR}, u""},
        {u"</div id=\"x\"\r  class=y>z", {"<", "/div", " id=\"x\" class=y", ">", CR}, u"z"},
        {u"</p", {"<", "/p", "", "", CR}, u""},
        {u"</td\r\n<td>", {"<", "/td", "", "", CR}, u"<td>"},
        {u"<!-- a\r b --><p>", {"<", "!--", " a\r b ", "-->", CR}, u"<p>"},
        // An unterminated comment gets no "-->" the file does not have.
        {u"<!-- open", {"<", "!--", " open", "", CR}, u""},
        {u"<!DOCTYPE x \"a>b\">z", {"<", "!", "DOCTYPE x \"a>b\"", ">", CR}, u"z"},
        {u"font-size 12px #f0a&b1 document.title<b>",
         {"font", "-", "size", " ", "12", "px", " ", "#f0a&b1", " ", "document.title", CR},
         u"<b>"},
        {u"don't", {"don", "'", "t", CR}, u""},
        {u"<= x", {"<=", " ", "x", CR}, u""},
        {u"   caf\u00e9_2 \u4e2d\u6587", {"caf\u00e9_2", " ", "\u4e2d\u6587", CR}, u""},
        // A line end between words or attributes parts them like a blank; none before a tag or ">".
        {u"<img\r\nsrc=\"a\r\nb\">", {"<", "img", " ", "src", "=", "\"a\r\nb\"", ">", CR}, u""},
        {u"one\rtwo\r\r three\r<b>", {"one", " ", "two", " ", "three", CR}, u"<b>"},
        {u"<td\r>", {"<", "td", ">", CR}, u""},
        // A character outside the basic plane is one token.
        {u"a \U0001F600\U0001F44D!", {"a", " ", "\U0001F600", "\U0001F44D", "!", CR}, u""},
        // A quote opens a value only right after "="; elsewhere it is a character of the name or value.
        {u"<input name=Submit\"> &nbsp;",
         {"<", "input", " ", "name", "=", "Submit", "\"", ">", CR},
         u" &nbsp;"},
        {u"<p title = \"a b\" x\"y=1>",
         {"<", "p", " ", "title", " ", "=", " ", "\"a b\"", " ", "x", "\"", "y", "=", "1", ">", CR},
         u""},
        // A server block interrupts a tag, also inside a quoted value.
        {u"<body <%=x%>\" on=\"y\">", {"<", "body", " ", CR}, u"<%=x%>\" on=\"y\">"},
        {u"<a href=\"<%=u%>\">", {"<", "a", " ", "href", "=", "\"", CR}, u"<%=u%>\">"},
        {u"<td class=<%=c%>>", {"<", "td", " ", "class", "=", CR}, u"<%=c%>>"},
        // "<" opens a tag only before a letter, "/" and a letter, "!" or "?".
        {u"1 <2 and 3< 4</p>", {"1", " ", "<2", " ", "and", " ", "3", "< ", "4", CR}, u"</p>"},
        {u"so <%=x%>", {"so", " ", CR}, u"<%=x%>"},
        {u"<?xml version=\"1.0\"?>x", {"<", "?", "xml version=\"1.0\"?", ">", CR}, u"x"},
        // In text, quotes pair up only on one line and never across a tag.
        {u"a \"b\" c", {"a", " ", "\"b\"", " ", "c", CR}, u""},
        {u"a \"b\rc\" d", {"a", " ", "\"", "b", " ", "c", "\"", " ", "d", CR}, u""},
        {u"a \"b <i>c\"", {"a", " ", "\"", "b", " ", CR}, u"<i>c\""},
        // A colour never takes a line end, a blank or the tag's ">".
        {u"#\rFF #>", {"#", " ", "FF", " ", "#", ">", CR}, u""},
        // A stray quote in a declaration does not carry it past its line.
        {u"<!DOCTYPE \"x\r<p>", {"<", "!", "DOCTYPE \"x\r<p", ">", CR}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        SourceBuffer buffer(QString::fromUtf16(c.input));
        CodeProcessor().forgetOpenTag();
        EXPECT_EQ(CodeProcessor().ParseHTML(buffer, QString()), c.tokens);
        EXPECT_EQ(buffer.rest(), QStringView(c.left));
    }
}

} // namespace
// Element and attribute names are printed in capitals when the settings ask for it, whatever their
// letters (a name outside ASCII is put in capitals as QString does it), and as written otherwise.
TEST_F(EngineTest, ElementAndAttributeNamesFollowTheCapitalsSettings)
{
    struct Case
    {
        bool elements, attributes;
    };
    const QString element = QStringLiteral("stra\u00DFe");
    const QString attribute = QStringLiteral("d\u00E9j\u00E0");
    for (const Case& c : {Case{true, true}, Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.elements) + std::to_string(c.attributes));
        Options().HTMLOptions.ElementUpperCase = c.elements;
        Options().HTMLOptions.AttibuteUpperCase = c.attributes;
        file(QStringLiteral("n.asp"), (QStringLiteral("<Table Border=1><") + element + u' ' + attribute +
                                       QStringLiteral("=2></") + element + QStringLiteral("></table>\r\n"))
                                          .toUtf8());
        run({QStringLiteral("n.asp")});
        QStringList texts;
        for (const Page& page : doc().pages())
            for (const TextRun& run : page.runs)
                texts << doc().textOf(run).toString();
        const auto cased = [](const QString& name, bool upper) { return upper ? name.toUpper() : name; };
        EXPECT_TRUE(texts.contains(u'<' + cased(QStringLiteral("table"), c.elements)));
        EXPECT_TRUE(texts.contains(cased(QStringLiteral("Border"), c.attributes)));
        EXPECT_TRUE(texts.contains(u'<' + cased(element, c.elements)));
        EXPECT_TRUE(texts.contains(cased(attribute, c.attributes)));
        EXPECT_TRUE(texts.contains(QStringLiteral("</") + cased(element, c.elements) + u'>'));
    }
}

TEST_F(EngineTest, TagNamesArePrintedInOneCaseWithoutLineEnds)
{
    // A tag's name token as the parser or a caller gives it: the name is printed in lower case (or in
    // capitals), without line ends, an end tag's "/" kept in front of it.
    struct Case
    {
        QStringList tokens;
        bool upper;
        QString printed; // the runs of the tag, joined
    };
    const Case cases[] = {
        {{"<", "DiV", ">"}, false, QStringLiteral("<div>")},
        {{"<", "DiV", ">"}, true, QStringLiteral("<DIV>")},
        {{"<", "/TaBLE", "", ">"}, false, QStringLiteral("</table>")},
        {{"<", "/table", " id=1", ">"}, true, QStringLiteral("</TABLE id=1>")},
        {{"<", "D\rI\rV", ">"}, false, QStringLiteral("<div>")},
        {{"<", "\r/B", "", ">"}, false, QStringLiteral("</b>")},
        {{"<", "//x", "", ">"}, false, QStringLiteral("<//x>")},
        {{"<", "/p", "", "\r"}, false, QStringLiteral("</p")},
        {{"<", QStringLiteral("\u00C4B\rC"), ">"}, false, QStringLiteral("<\u00E4bc>")},
        {{"<", QStringLiteral("\u00E4b\rc"), ">"}, true, QStringLiteral("<\u00C4BC>")},
        {{"<", QStringLiteral("/\u00C4\r"), "", ">"}, false, QStringLiteral("</\u00E4>")},
        {{"<", QStringLiteral("stra\u00DFe"), ">"}, true, QStringLiteral("<STRASSE>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens.join(u'|').toStdString());
        startDirect();
        Options().HTMLOptions.ElementUpperCase = c.upper;
        CodeProcessor().OutputHTML(c.tokens);
        QString printed;
        for (const Page& page : doc().pages())
            for (const TextRun& run : page.runs)
                printed += doc().textOf(run);
        // The gutter's blanks and digits come first.
        EXPECT_EQ(printed.mid(printed.indexOf(u'<')), c.printed);
    }
}

} // namespace folionix::test
