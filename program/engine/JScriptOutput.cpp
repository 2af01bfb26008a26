// JScript statements printed with the file's own indentation: tokens in their classes, keywords as
// written, comments kept on their lines, script delimiters framed.
#include "CodeProcessor.h"
#include "Scanning.h"
#include "ScriptTokens.h"
#include "StringFunctions.h"

#include <ErrorTrace.h>
#include <Options.h>

namespace folionix {

namespace {

constexpr QStringView kCommentClose = u"-->";
constexpr QStringView kBlockComment = u"/*";

// Whether a token is the one character c, compared without a call.
constexpr bool isChar(QStringView token, char16_t c)
{
    return token.size() == 1 && token.front() == c;
}

bool isScriptDelimiter(QStringView token)
{
    // Every delimiter starts with "%" or "<", which no other character folds to.
    if (token.isEmpty() || (token.front() != u'%' && token.front() != u'<'))
        return false;
    static constexpr QStringView kDelimiters[] = {u"%>", u"<%", u"<Script", u"<Script>", u"</Script>"};
    for (const QStringView d : kDelimiters)
        if (equalsIgnoringCase(token, d))
            return true;
    return false;
}

// The class of a word or number token.
const QString& jscriptClass(QStringView token)
{
    if (!token.isEmpty() && scan::isAsciiDigit(token.at(0)))
        return tokenclass::Constants;
    return JScriptKeywords().contains(token) ? tokenclass::Keywords : tokenclass::Identifiers;
}

} // namespace

void clsCodeProcessor::drawJScriptDelimiterBox(const QString& token)
{
    const clsLanguageOptions& js = Options().JScriptOptions;
    const bool colour = Options().ColorMode == 2;
    DrawDelimiterBox(token, colour ? js.ScriptTagsBorderColor : 0,
                     colour ? js.ScriptTagsFillColor : 0xFFFFFF);
}

void clsCodeProcessor::OutputJScriptStatement(const TokenList& tokens)
{
    outputJScriptStatement(TokenViews(tokens.cbegin(), tokens.cend()));
}

void clsCodeProcessor::outputJScriptStatement(const TokenViews& tokens)
{
    mendwick::GuardUntraced("clsCodeProcessor", "OutputJScriptStatement", [&] {
        if (g_bCancelled)
            return;
        const clsLanguageOptions& js = Options().JScriptOptions;
        if (m_host && statusDue()) {
            QString joined;
            for (const QStringView t : tokens)
                joined += t;
            m_host->displayStatus(joined.trimmed());
        }

        size_t i = 0;
        const auto firstPrintable = [&] {
            size_t k = 0;
            while (k < tokens.size() && !isChar(tokens[k], u'\r') && tokens[k].trimmed().isEmpty())
                ++k;
            return k;
        };
        if (scripttokens::startsWithText(tokens, u"</Script>")) {
            PopElementIndent(QStringLiteral("script"));
            IndentJScript();
            i = firstPrintable();
        } else if (scripttokens::startsWithText(tokens, u"<Script")) {
            PushElementIndent(QStringLiteral("script"));
            IndentJScript();
            ++g_iIndentLevel;
            i = firstPrintable();
        }

        for (; i < tokens.size() && !g_bCancelled; ++i) {
            const QStringView t = tokens[i];
            const QChar first = t.isEmpty() ? QChar() : t.at(0);
            // The blank after a "%>" that a tag goes on after is the tag's to print, if it has one.
            if (i + 2 == tokens.size() && isChar(t, u' ') && blockGoesOnInTag(tokens))
                continue;
            if (isChar(t, u'\r')) {
                if (!blockGoesOnInTag(tokens))
                    OutputLineNumber();
                return;
            }
            if (scripttokens::isHtmlCommentOpener(t)) {
                SetFonts(tokenclass::Comments);
                DrawText(t);
                for (++i; i < tokens.size() && tokens[i] != kCommentClose && !isChar(tokens[i], u'\r'); ++i) {
                    const auto pieces = tokens[i].split(u'\r');
                    for (qsizetype p = 0; p < pieces.size(); ++p) {
                        SetFonts(tokenclass::Comments);
                        DrawText(pieces[p]);
                        if (p + 1 < pieces.size()) {
                            OutputLineNumber();
                            IndentJScript();
                        }
                    }
                }
                if (i >= tokens.size())
                    return;
                if (isChar(tokens[i], u'\r')) {
                    OutputLineNumber();
                    return;
                }
                SetFonts(tokenclass::Comments);
                DrawText(tokens[i]);
            } else if (first == u'<') {
                if (js.HighlightScriptTags && isScriptDelimiter(t)) {
                    drawJScriptDelimiterBox(t.toString());
                    DrawScriptIndicator();
                }
                SetFonts(tokenclass::Identifiers);
                DrawText(t);
            } else if (t.startsWith(kBlockComment)) {
                const auto pieces = t.split(u'\r');
                for (const QStringView piece : pieces) {
                    SetFonts(tokenclass::Comments);
                    DrawText(piece);
                    OutputLineNumber();
                }
            } else if (t.startsWith(u"//")) {
                printWordByWord(t, tokenclass::Comments, false);
            } else if (first == u'"' || first == u'\'' || (first == u'/' && t.size() > 1)) {
                // Strings and regular-expression literals.
                printWordByWord(t, tokenclass::Strings, false);
            } else if (isChar(t, u'/')) {
                SetFonts(tokenclass::Text);
                DrawText(t);
            } else if (scan::isAsciiDigit(first)) {
                SetFonts(tokenclass::Constants);
                DrawText(t);
            } else if (first == u' ') {
                SetFonts(tokenclass::Identifiers);
                DrawText(t);
            } else if (first.isLetter()) {
                SetFonts(jscriptClass(t));
                DrawText(t);
            } else if (isChar(t, u'#')) {
                // "#" keeps the style of the text before it; opening a line, that is still the gutter's,
                // so it takes the style of the word or number it introduces.
                if (g_bLineEmpty)
                    SetFonts(i + 1 < tokens.size() ? jscriptClass(tokens[i + 1]) : tokenclass::Identifiers);
                DrawText(t);
            } else {
                SetFonts(tokenclass::Identifiers);
                // The closing delimiter is framed like the opening one, in the same colours.
                if (js.HighlightScriptTags && isScriptDelimiter(t))
                    drawJScriptDelimiterBox(t.toString());
                DrawText(t);
            }
            YieldToUi();
        }
    });
}

} // namespace folionix
