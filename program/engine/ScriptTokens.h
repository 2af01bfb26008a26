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

// Whether a token opens an HTML comment inside script code.
inline bool isHtmlCommentOpener(QStringView token)
{
    return token == u"<!--" || token == u"<--";
}

} // namespace folionix::scripttokens
