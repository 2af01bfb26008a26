#pragma once

#include "EngineState.h"
#include "Scanning.h"
#include "SourceBuffer.h"

// Token collectors shared by the VBScript and JScript tokenizers. Each starts with the buffer right
// after a "<" whose delimiter (n characters) follows; opener is that "<" and its delimiter, as they
// stand in the buffer. Tokens are stored as copies (TokenList) or as views into the buffer (TokenViews).
namespace folionix::scripttokens {

inline void addToken(TokenList& tokens, QStringView token)
{
    tokens.append(token.toString());
}

inline void addToken(TokenViews& tokens, QStringView token)
{
    tokens.push_back(token);
}

// "</script>", or "</script" with blanks before its ">": stores the tag (and a ">" when it was apart)
// and says whether the statement ends here.
template <typename Tokens>
bool takeClosingScriptTag(SourceBuffer& buffer, qsizetype n, QStringView opener, Tokens& tokens)
{
    buffer.consume(n);
    addToken(tokens, opener);
    if (opener.endsWith(u'>'))
        return true; // a ">" after this one is the next statement's, not the tag's
    const QStringView after = buffer.rest();
    const qsizetype ws = leadingWhitespaceLength(after);
    const bool bracket = ws < after.size() && after.at(ws) == u'>';
    if (bracket) {
        buffer.consume(ws + 1);
        addToken(tokens, u">");
    }
    return bracket;
}

// An HTML comment opener on the first statement of a block: the opener, then the rest of its line.
template <typename Tokens>
void takeCommentOpenerLine(SourceBuffer& buffer, qsizetype n, QStringView opener, Tokens& tokens)
{
    buffer.consume(n);
    addToken(tokens, opener);
    addToken(tokens, buffer.take(scan::restOfLine(buffer.rest())));
}

// An HTML comment inside the code runs to its "-->" (or the end of the buffer) and follows the tokens
// already collected: its opener as written ("<!--" or "<--"), "", its text, "-->" (empty when the
// buffer ends first).
template <typename Tokens>
void takeHtmlComment(SourceBuffer& buffer, qsizetype n, QStringView opener, Tokens& tokens)
{
    buffer.consume(n);
    const qsizetype end = buffer.indexOf(u"-->");
    addToken(tokens, opener);
    addToken(tokens, QStringView());
    if (end >= 0) {
        addToken(tokens, buffer.take(end));
        buffer.consume(3);
        addToken(tokens, u"-->");
    } else {
        // Unterminated: no "-->" the file does not have.
        addToken(tokens, buffer.take(buffer.size()));
        addToken(tokens, QStringView());
    }
}

// c and wanted fold to the same character; two ASCII characters are folded here.
inline bool sameIgnoringCase(QChar c, QChar wanted)
{
    const char16_t a = c.unicode();
    const char16_t b = wanted.unicode();
    if (a == b)
        return true;
    if ((a | b) < 128)
        return casefold::foldAscii(a) == casefold::foldAscii(b);
    return c.toCaseFolded() == wanted.toCaseFolded();
}

// Whether the tokens, joined without their CRs and trimmed, end with terminator (ignoring case); an
// empty terminator ends anything. Read backwards from the end: only as many characters as the
// terminator has are looked at.
inline bool endsWithTerminator(const TokenViews& tokens, QStringView terminator)
{
    if (terminator.isEmpty())
        return true;
    qsizetype matched = 0;
    bool trailing = true; // still inside the white space the trimming takes off the end
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        for (qsizetype i = token->size() - 1; i >= 0; --i) {
            const QChar c = token->at(i);
            if (c == u'\r' || (trailing && c.isSpace()))
                continue;
            trailing = false;
            if (matched == terminator.size())
                return true;
            if (!sameIgnoringCase(c, terminator.at(terminator.size() - 1 - matched)))
                return false;
            ++matched;
        }
    }
    return matched == terminator.size();
}

// Whether the tokens, joined and trimmed, start with prefix (ignoring case).
inline bool startsWithText(const TokenViews& tokens, QStringView prefix)
{
    qsizetype matched = 0;
    bool leading = true; // still inside the white space the trimming takes off the front
    for (const QStringView token : tokens) {
        for (const QChar c : token) {
            if (matched == prefix.size())
                return true;
            if (leading && c.isSpace())
                continue;
            leading = false;
            if (!sameIgnoringCase(c, prefix.at(matched)))
                return false;
            ++matched;
        }
    }
    return matched == prefix.size();
}

// Whether a token opens an HTML comment inside script code.
inline bool isHtmlCommentOpener(QStringView token)
{
    static constexpr QStringView kOpener = u"<!--";
    static constexpr QStringView kShortOpener = u"<--";
    // Asked of every token: nearly all fail on their length or first character without a call.
    const qsizetype n = token.size();
    if ((n != 3 && n != 4) || token.front() != u'<')
        return false;
    return token == kOpener || token == kShortOpener;
}

} // namespace folionix::scripttokens
