// JScript blocks and style regions: one physical line at a time, keeping its own leading blanks.
#include "CodeProcessor.h"
#include "Scanning.h"
#include "ScriptTokens.h"
#include "StringFunctions.h"

#include <ErrorTrace.h>
#include <Options.h>

#include <algorithm>

namespace folionix {

namespace {

constexpr QStringView kCR = u"\r";

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

bool isHexLetterOrAmp(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'&';
}

// Whether a "/" after these tokens of the line stands where an operand is due: at the line's start,
// after an operator or an opening bracket, or after a keyword that takes an expression. After a name,
// a number, a string or a closing bracket it is a division.
bool operandExpected(const TokenViews& tokens)
{
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        const QStringView t = *it;
        if (t.isEmpty() || t.at(0) == u' ' || t.startsWith(u"/*") || t.startsWith(u"//"))
            continue; // blanks and comments say nothing
        const QChar first = t.at(0);
        if (first.isLetter() || first == u'_' || first == u'$') {
            static constexpr QStringView takesExpression[] = {u"return", u"typeof", u"case",      u"do",
                                                              u"else",   u"in",     u"new",       u"void",
                                                              u"delete", u"throw",  u"instanceof"};
            for (const QStringView k : takesExpression)
                if (t == k)
                    return true;
            return false;
        }
        if (scan::isAsciiDigit(first) || first == u'"' || first == u'\'' || t == u")" || t == u"]")
            return false;
        if (first == u'/' && t.size() > 1)
            return false; // a regular expression before it
        return true;
    }
    return true;
}

// Length of a regular-expression literal's rest after its opening "/": up to the next "/" that is not
// escaped and not inside a character class, on the same line, then its flags. 0 when the line has no
// such "/": the slash was a division after all. The search stops after a few thousand characters,
// far beyond any real literal, so a long line of slashes costs linear time.
qsizetype regExpLiteralLength(QStringView text)
{
    constexpr qsizetype kLongestLiteral = 4096;
    bool inClass = false;
    for (qsizetype i = 0; i < std::min(text.size(), kLongestLiteral); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r')
            return 0;
        if (c == u'\\') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\r')
                return 0;
            ++i;
        } else if (c == u'[') {
            inClass = true;
        } else if (c == u']') {
            inClass = false;
        } else if (c == u'/' && !inClass) {
            qsizetype end = i + 1;
            while (end < text.size() && text.at(end).isLetter())
                ++end;
            return end;
        }
    }
    return 0;
}

} // namespace

void clsCodeProcessor::ParseJScript(SourceBuffer& buffer, const QString& terminator)
{
    mendwick::QuietlyUntraced("clsCodeProcessor", "ParseJScript", [&] {
        TokenViews tokens;
        std::vector<QString> made;
        while (!buffer.isEmpty()) {
            tokens.clear();
            made.clear();
            parseJScriptStatement(buffer, tokens, made);
            outputJScriptStatement(tokens);
            if (g_bCancelled || scripttokens::endsWithTerminator(tokens, terminator) ||
                buffer.startsWith(terminator))
                break;
        }
    });
}

TokenList clsCodeProcessor::ParseJScriptStatement(SourceBuffer& buffer, const QString&)
{
    TokenViews views;
    std::vector<QString> made;
    parseJScriptStatement(buffer, views, made);
    TokenList tokens;
    tokens.reserve(qsizetype(views.size()));
    for (const QStringView token : views)
        tokens.append(token.toString());
    return tokens;
}

void clsCodeProcessor::parseJScriptStatement(SourceBuffer& buffer, TokenViews& tokens,
                                             std::vector<QString>& made)
{
    mendwick::GuardUntraced("clsCodeProcessor", "ParseJScriptStatement", [&] {
        g_iCurrentLanguage = LangJScript;
        // The end of the buffer reads as a line end, so a last line without one is still printed. c was
        // taken off the buffer at position at: a token that starts with it is a view of the buffer.
        qsizetype at = buffer.position();
        QChar c = buffer.isEmpty() ? QChar(u'\r') : buffer.take(1).at(0);
        const auto next = [&] {
            at = buffer.position();
            c = buffer.isEmpty() ? QChar(u'\r') : buffer.take(1).at(0);
        };
        const auto store = [&](QStringView token) { tokens.push_back(token); };
        // c and the n characters after it, taken off the buffer.
        const auto storeWithNext = [&](qsizetype n) {
            buffer.consume(n);
            store(buffer.slice(at, buffer.position() - at));
        };
        while (!g_bCancelled) {
            YieldToUi();
            const QStringView rest = buffer.rest();
            if (c == u'\r') {
                store(kCR);
                break;
            }
            if (c == u'<') {
                const qsizetype n = scan::scriptDelimiter(rest);
                const QStringView match = rest.left(n);
                const QStringView opener = buffer.slice(at, n + 1);
                if (n == 0) {
                    store(u"<");
                } else if (match == u"%") {
                    buffer.consume(n);
                    store(u"<%");
                } else if (equalsIgnoringCase(match, u"script>") || equalsIgnoringCase(match, u"script")) {
                    buffer.consume(n);
                    store(opener);
                    StatementCount = -1;
                } else if (match.startsWith(u'/')) {
                    if (scripttokens::takeClosingScriptTag(buffer, n, opener, tokens)) {
                        c = u'\r';
                        continue;
                    }
                } else if (StatementCount == 0) {
                    scripttokens::takeCommentOpenerLine(buffer, n, opener, tokens);
                } else {
                    scripttokens::takeHtmlComment(buffer, n, opener, tokens);
                }
                next();
                continue;
            }
            if (c == u'%') {
                const qsizetype n = scan::closingDelimiterRest(rest);
                if (n >= 0) {
                    store(u"%>");
                    buffer.consume(n);
                    break; // the statement ends without a line end
                }
                store(u"%");
                next();
                continue;
            }
            if (c == u' ') {
                qsizetype n = 0;
                while (n < rest.size() && rest.at(n) == u' ')
                    ++n;
                storeWithNext(n);
                next();
                continue;
            }
            if (c.isLetter() || c == u'_') {
                qsizetype n = 0;
                while (n < rest.size() && isWordChar(rest.at(n)))
                    ++n;
                storeWithNext(n);
                next();
                continue;
            }
            if (scan::isAsciiDigit(c)) {
                qsizetype n = 0;
                while (n < rest.size() && scan::isAsciiDigit(rest.at(n)))
                    ++n;
                storeWithNext(n);
                next();
                continue;
            }
            if (c == u'&') {
                qsizetype n = 0;
                if (!rest.isEmpty() && (rest.at(0) == u'H' || rest.at(0) == u'h')) {
                    // The letter belongs to the token (it is not printed a second time).
                    n = 1;
                    while (n < rest.size() && isHexLetterOrAmp(rest.at(n)))
                        ++n;
                }
                storeWithNext(n);
                next();
                continue;
            }
            if (c == u'/') {
                if (rest.startsWith(u'/')) {
                    storeWithNext(scan::restOfLine(rest));
                } else if (rest.startsWith(u'*')) {
                    // The comment's token ends with a CR of its own: it is made, not a view.
                    const qsizetype end = rest.indexOf(u"*/", 1);
                    const qsizetype n = end < 0 ? rest.size() : end + 2;
                    buffer.consume(n);
                    made.push_back(buffer.slice(at, buffer.position() - at).toString() + u'\r');
                    store(made.back());
                } else if (!InStyleSheet && operandExpected(tokens)) {
                    // Where an operand is due a slash opens a regular expression, not a division.
                    storeWithNext(regExpLiteralLength(rest));
                } else {
                    store(u"/");
                }
                next();
                continue;
            }
            if (c == u'"' || c == u'\'') {
                // A string ends at its own quote (a backslash escapes one) or, left open, at its line end.
                const scan::StringExtent extent = scan::stringLiteral(rest, c, true);
                storeWithNext(extent.length);
                next();
                continue;
            }
            if (c.isHighSurrogate() && !rest.isEmpty() && rest.at(0).isLowSurrogate()) {
                storeWithNext(1);
                next();
                continue;
            }
            storeWithNext(0);
            next();
        }
    });
    if (tokens.size() > 1)
        ++StatementCount;
}

} // namespace folionix
