// The block-end and block-start tests over a statement's tokens: the same answers as joining the
// tokens into one text, taking out its CRs (for the end), trimming it and comparing without case.
#include "EngineFixture.h"

#include <ScriptTokens.h>

namespace folionix::test {
namespace {

struct TextCase
{
    std::vector<const char16_t*> tokens;
    const char16_t* text; // the terminator or prefix looked for
    bool ends;
    bool starts;
};

QString joined(const TokenViews& tokens)
{
    QString text;
    for (const QStringView token : tokens)
        text += token;
    return text;
}

TEST(ScriptTokens, BlockEndsAndStartsReadFromTheTokens)
{
    const std::vector<TextCase> cases = {
        {{u"x", u" ", u"%>"}, u"%>", true, false},
        {{u"x", u" ", u"%", u">"}, u"%>", true, false},
        {{u"%>", u" ", u"\r"}, u"%>", true, true},
        {{u"%", u"\r", u">", u" "}, u"%>", true, false}, // CRs inside do not count
        {{u"  ", u"%>"}, u"%>", true, true},
        {{u">"}, u"%>", false, false},
        {{u"x %"}, u"%>", false, false},
        {{}, u"%>", false, false},
        {{u" ", u"\r"}, u"%>", false, false},
        {{u"</SCRIPT>", u" ", u"\r"}, u"</Script>", true, true},
        {{u"</scrip", u"t>"}, u"</Script>", true, true},
        {{u"</", u"\r", u"script>"}, u"</Script>", true, false},
        {{u"x", u"</Script", u"\r"}, u"</Script>", false, false},
        {{u" ", u"<script", u" ", u"language=\"JScript\">"}, u"<Script", false, true},
        {{u"<scr", u"ipt"}, u"<Script", true, true},
        {{u"<", u" ", u"script"}, u"<Script", false, false},
        {{u"<Scri"}, u"<Script", false, false},
        {{u"</\u017Fcript>"}, u"</Script>", true, true},   // a long s folds to s
        {{u"</SCR\u0130PT>"}, u"</Script>", false, false}, // a dotted capital I does not fold to i
        {{u"<\u212Acript"}, u"<Script", false, false},     // a Kelvin sign folds to k, not s
        {{u"x"}, u"", true, true},
        {{u" ", u"x", u" "}, u"", true, true},
    };
    for (const TextCase& c : cases) {
        const TokenViews tokens(c.tokens.begin(), c.tokens.end());
        const QString text = joined(tokens);
        const QStringView wanted(c.text);
        SCOPED_TRACE(text.toStdString() + " / " + wanted.toString().toStdString());
        QString withoutCRs = text;
        withoutCRs.remove(u'\r');
        // The table and the plain definition agree, and the token readers give the same answers.
        EXPECT_EQ(withoutCRs.trimmed().endsWith(wanted, Qt::CaseInsensitive), c.ends);
        EXPECT_EQ(text.trimmed().startsWith(wanted, Qt::CaseInsensitive), c.starts);
        EXPECT_EQ(scripttokens::endsWithTerminator(tokens, wanted), c.ends);
        EXPECT_EQ(scripttokens::startsWithText(tokens, wanted), c.starts);
    }
}

} // namespace
} // namespace folionix::test
