// HTML items: one tag, comment, declaration or run of text taken off the front of the buffer and
// broken into tokens.
#include "CodeProcessor.h"
#include "Scanning.h"
#include "ScriptTokens.h"

#include <ErrorTrace.h>

#include <algorithm>

namespace folionix {

namespace {

using scan::isAsciiAlnum;
using scan::isAsciiDigit;

bool isHexOrAmp(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'&';
}

// Letters of any alphabet (accented ones included) start and continue words; a pair of surrogates is
// judged as the character it encodes.
inline qsizetype letterLength(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    // Nearly all text is ASCII, where only a-z and A-Z are letters.
    if (c.unicode() < 128)
        return ((c.unicode() | 0x20) >= u'a' && (c.unicode() | 0x20) <= u'z') ? 1 : 0;
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::isLetter(QChar::surrogateToUcs4(c, text.at(i + 1))) ? 2 : 0;
    return c.isLetter() ? 1 : 0;
}

bool isWordStart(QStringView text, qsizetype i)
{
    return text.at(i) == u'_' || letterLength(text, i) > 0;
}

qsizetype wordEnd(QStringView text, qsizetype i)
{
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'_' || c == u'.' || isAsciiDigit(c)) {
            ++i;
            continue;
        }
        const qsizetype n = letterLength(text, i);
        if (n == 0)
            break;
        i += n;
    }
    return i;
}

inline bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

} // namespace

bool opensHtmlItem(QStringView text)
{
    if (text.size() < 2 || text.at(0) != u'<')
        return false;
    const QChar c = text.at(1);
    if (isAsciiLetter(c) || c == u'!' || c == u'?' || c == u'%')
        return true;
    return c == u'/' && text.size() > 2 && isAsciiLetter(text.at(2));
}

namespace {

bool opensServerBlock(QStringView text)
{
    return text.size() >= 2 && text.at(0) == u'<' && text.at(1) == u'%';
}

// Length of a tag opening at the front: "<" and the letters and digits of a name, "</" and a name,
// "<!--", "<!" or "<?"; 0 when text does not begin with one.
qsizetype tagMatch(QStringView text)
{
    if (!opensHtmlItem(text) || text.at(1) == u'%')
        return 0;
    const QChar c = text.at(1);
    if (isAsciiLetter(c))
        return 1 + scan::asciiAlnumRun(text, 1);
    if (c == u'/')
        return 2 + scan::asciiAlnumRun(text, 2);
    if (c == u'?')
        return 2;
    return text.mid(1, 3) == u"!--" ? 4 : 2;
}

using scan::isBlankOrCR;

// Length of the rest of a tag name after its first letters: a namespace prefix ("o:p", "asp:Label"),
// dots and dashes ("my-element") belong to the name.
qsizetype nameRestLength(QStringView rest)
{
    qsizetype n = 0;
    while (n < rest.size() && (rest.at(n).isLetterOrNumber() || rest.at(n) == u':' || rest.at(n) == u'.' ||
                               rest.at(n) == u'-' || rest.at(n) == u'_'))
        ++n;
    return n;
}

// Tokens that are no views of the buffer: literals, and the few texts made while parsing.
constexpr QStringView kLess = u"<";
constexpr QStringView kGreater = u">";
constexpr QStringView kBlank = u" ";
constexpr QStringView kCommentClose = u"-->";
constexpr QStringView kEndOfItem = u"\r";

// Stores a made text and returns a view of it; the vector may move its strings, never their text.
QStringView keep(std::vector<QString>& made, QString text)
{
    made.push_back(std::move(text));
    return made.back();
}

// Whatever stands before an end tag's ">", its white space collapsed: leading and trailing white
// space dropped, every run of it inside one blank. Mostly there is none, and the text is a view.
QStringView collapsedBlanks(QStringView inside, std::vector<QString>& made)
{
    if (std::none_of(inside.begin(), inside.end(), [](QChar c) { return isBlankOrCR(c); }))
        return inside;
    QString extra;
    bool blank = false;
    for (const QChar c : inside) {
        if (isBlankOrCR(c)) {
            blank = true;
            continue;
        }
        if (blank)
            extra += u' ';
        blank = false;
        extra += c;
    }
    return keep(made, std::move(extra));
}

// An end tag after its "</" and the first letters of its name (the last token): the rest of the name
// (a prefix such as "o:" or dotted parts belong to it), whatever stands before the ">" with its white
// space collapsed, and the ">" itself (empty when the file ends first, or when the next tag begins
// before it).
template <typename ExtendName>
void takeEndTag(SourceBuffer& buffer, TokenViews& tokens, std::vector<QString>& made, ExtendName extendName)
{
    const QStringView rest = buffer.rest();
    const qsizetype n = nameRestLength(rest);
    extendName(n);
    qsizetype end = n;
    while (end < rest.size() && rest.at(end) != u'>' && rest.at(end) != u'<')
        ++end;
    const bool closed = end < rest.size() && rest.at(end) == u'>';
    tokens.push_back(collapsedBlanks(rest.mid(n, end - n), made));
    tokens.push_back(closed ? kGreater : QStringView());
    buffer.consume(closed ? end + 1 : end);
}

// A declaration after its "<!" or "<?": its text up to the ">" that ends it (or to the end of the
// file). In a declaration a double-quoted part may hold a ">", but only a part that closes on its
// own line: a stray quote never carries the declaration over the rest of the file.
void takeDeclaration(SourceBuffer& buffer, TokenViews& tokens, bool quotesHold)
{
    const QStringView rest = buffer.rest();
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest.at(i) == u'"' && quotesHold) {
            const qsizetype close = rest.indexOf(u'"', i + 1);
            if (close > 0 && !rest.mid(i + 1, close - i - 1).contains(u'\r'))
                i = close;
        } else if (rest.at(i) == u'>') {
            tokens.push_back(rest.left(i));
            tokens.push_back(kGreater);
            buffer.consume(i + 1);
            return;
        }
    }
    // Unterminated at the end of the file: the text is still printed.
    tokens.push_back(buffer.take(rest.size()));
}

// Length of a quoted run of text that starts at the front (a double quote): up to and including its
// closing quote on the same line, when no tag or server block comes first; 0 when it does not close.
qsizetype quotedTextLength(QStringView rest)
{
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == u'"')
            return i + 1;
        if (c == u'\r' || c == u'\n' || (c == u'<' && opensHtmlItem(rest.mid(i))))
            return 0;
    }
    return 0;
}

// Length of a quoted attribute value's part at the front of rest (which starts inside the value): up
// to and including the closing quote, up to a server block inside the value, or to the end of the
// file; closed says whether the quote was found.
qsizetype quotedValueLength(QStringView rest, char16_t quote, bool* closed)
{
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest.at(i) == quote) {
            *closed = true;
            return i + 1;
        }
        if (rest.at(i) == u'<' && opensServerBlock(rest.mid(i))) {
            *closed = false;
            return i;
        }
    }
    *closed = false;
    return rest.size();
}

} // namespace

// A comment's text up to its "-->", or up to a server block inside it (the server runs it before any
// browser sees the comment): the comment goes on after the block. An unterminated comment runs to
// the end of the file, and gets no "-->" the file does not have.
void clsCodeProcessor::takeCommentPart(SourceBuffer& buffer, TokenViews& tokens)
{
    // One pass to whichever comes first: a comment with many server blocks is read once.
    const QStringView rest = buffer.rest();
    qsizetype end = -1;
    qsizetype block = -1;
    for (qsizetype i = 0; i + 1 < rest.size(); ++i) {
        if (rest.at(i) == u'<' && rest.at(i + 1) == u'%') {
            block = i;
            break;
        }
        if (rest.at(i) == u'-' && rest.at(i + 1) == u'-' && i + 2 < rest.size() && rest.at(i + 2) == u'>') {
            end = i;
            break;
        }
    }
    m_openTag.open = block >= 0;
    m_openTag.comment = block >= 0;
    if (block >= 0) {
        tokens.push_back(buffer.take(block));
        tokens.push_back(QStringView());
    } else if (end >= 0) {
        tokens.push_back(buffer.take(end));
        buffer.consume(3);
        tokens.push_back(kCommentClose);
    } else {
        tokens.push_back(buffer.take(rest.size()));
        tokens.push_back(QStringView());
    }
}

bool clsCodeProcessor::closesBlockInTag(const TokenViews& tokens) const
{
    return g_iScriptSide == 0 && scripttokens::endsWithTerminator(tokens, u"%>");
}

TokenList clsCodeProcessor::ParseHTML(SourceBuffer& buffer, const QString&)
{
    TokenViews views;
    std::vector<QString> made;
    parseHTML(buffer, views, made);
    TokenList tokens;
    tokens.reserve(qsizetype(views.size()));
    for (const QStringView token : views)
        tokens.append(token.toString());
    return tokens;
}

using TagState = clsCodeProcessor::TagState;

// Where a tag's attributes stand after the character c, as a browser reads them: "=" after a name
// opens a value, a blank ends an unquoted value, anything else starts or continues a name or value.
TagState nextTagState(TagState state, QChar c)
{
    if (isBlankOrCR(c)) {
        if (state == TagState::Name)
            return TagState::AfterName;
        if (state == TagState::UnquotedValue || state == TagState::AfterValue)
            return TagState::BeforeName;
        return state;
    }
    switch (state) {
    case TagState::BeforeValue:
        return TagState::UnquotedValue;
    case TagState::UnquotedValue:
        return state;
    case TagState::Name:
    case TagState::AfterName:
        if (c == u'=')
            return TagState::BeforeValue;
        break;
    case TagState::BeforeName:
    case TagState::AfterValue:
        break;
    }
    if (c == u'/')
        return TagState::BeforeName;
    return state == TagState::Name ? state : TagState::Name;
}

void clsCodeProcessor::parseHTML(SourceBuffer& buffer, TokenViews& tokens, std::vector<QString>& made)
{
    m_valuePieces.clear();
    m_itemContinuesTag = m_openTag.open;
    m_itemContinuesComment = m_openTag.open && m_openTag.comment;
    mendwick::GuardUntraced("clsCodeProcessor", "ParseHTML", [&] {
        // A tag a server block interrupted goes on where the block left it; otherwise preformatted
        // text keeps its line ends and blanks, leading ones included.
        const bool continuing = m_itemContinuesTag;
        const bool preformatted = !continuing && m_preformatted > 0 && !buffer.startsWith(u"<");
        if (!preformatted && !continuing)
            buffer.skipWhitespace();
        if (m_itemContinuesComment) {
            takeCommentPart(buffer, tokens);
            return;
        }
        const qsizetype matched = preformatted || continuing ? 0 : tagMatch(buffer.rest());
        const bool inTag = continuing || matched > 0;
        const qsizetype start = buffer.position();
        // A stray "<" that opens no tag is kept and joined to the token after it, so no source
        // character is lost.
        QString pendingLess;
        const auto store = [&](QStringView token) {
            if (!pendingLess.isEmpty()) {
                pendingLess += token;
                tokens.push_back(keep(made, std::move(pendingLess)));
                pendingLess = QString();
            } else {
                tokens.push_back(token);
            }
            YieldToUi();
        };
        const auto storeValuePiece = [&](QStringView piece) {
            if (piece.isEmpty())
                return;
            m_valuePieces.push_back(tokens.size());
            store(piece);
        };
        if (matched > 0) {
            const QStringView written = buffer.take(matched);
            tokens.push_back(kLess);
            tokens.push_back(written.mid(1));
            if (written.startsWith(u"</")) {
                // The rest of the name belongs to the name token.
                takeEndTag(buffer, tokens, made, [&](qsizetype n) {
                    tokens.back() = QStringView(tokens.back().data(), tokens.back().size() + n);
                });
                return;
            }
            if (written == u"<!--") {
                takeCommentPart(buffer, tokens);
                return;
            }
            if (written == u"<!" || written == u"<?") {
                takeDeclaration(buffer, tokens, written == u"<!");
                return;
            }
            const qsizetype n = nameRestLength(buffer.rest());
            tokens.back() = QStringView(tokens.back().data(), tokens.back().size() + n);
            buffer.consume(n);
            m_openTag.state = TagState::BeforeName;
        } else if (continuing && m_openTag.quote != 0) {
            // The rest of a quoted value the server block stood in.
            bool closed = false;
            storeValuePiece(buffer.take(quotedValueLength(buffer.rest(), m_openTag.quote, &closed)));
            if (!closed && !buffer.isEmpty())
                return; // another server block in the same value
            m_openTag.quote = 0;
            m_openTag.state = TagState::BeforeName;
        }
        m_openTag.open = false;
        // Attributes of a start tag, or a run of text.
        while (!buffer.isEmpty() && !g_bCancelled) {
            const QStringView rest = buffer.rest();
            const QChar c = rest.at(0);
            if (inTag && c == u'<' && opensServerBlock(rest) && buffer.position() > start) {
                // The server runs before any browser reads the tag: the block is printed as script,
                // and the tag goes on after its "%>".
                m_openTag.open = true;
                if (matched > 0)
                    m_openTag.name = tokens[1].toString();
                break;
            }
            if (isBlankOrCR(c)) {
                const qsizetype n = leadingWhitespaceLength(rest);
                const QStringView run = rest.left(n);
                buffer.consume(n);
                if (inTag)
                    m_openTag.state = nextTagState(m_openTag.state, c);
                const qsizetype lineEnds = run.count(u'\r') + run.count(u'\n');
                if (preformatted) {
                    if (lineEnds > 0)
                        store(keep(made, QString(lineEnds, QChar(kPreformattedLineBreak))));
                    const qsizetype indent = n - 1 - std::max(run.lastIndexOf(u'\r'), run.lastIndexOf(u'\n'));
                    if (lineEnds == 0 || indent > 0)
                        store(keep(made, QString(lineEnds == 0 ? n : indent, u' ')));
                } else if (lineEnds == 0 && run.count(u'\t') == 0) {
                    store(kBlank);
                } else if ((!tokens.empty() || !pendingLess.isEmpty()) && !buffer.isEmpty() &&
                           buffer.at(0) != u'<' && buffer.at(0) != u'>') {
                    // A line end between two words still parts them.
                    store(kBlank);
                }
                continue;
            }
            if (c == u'>') {
                buffer.consume(1);
                store(kGreater);
                break;
            }
            if (inTag && (c == u'"' || c == u'\'') && m_openTag.state == TagState::BeforeValue) {
                // A quote right after "=" opens a quoted value; anywhere else it is a character of a
                // name or of an unquoted value.
                bool closed = false;
                const qsizetype n = 1 + quotedValueLength(rest.mid(1), c.unicode(), &closed);
                const QStringView value = buffer.take(n);
                if (c == u'"' && closed)
                    store(value);
                else
                    storeValuePiece(value);
                if (!closed && !buffer.isEmpty()) {
                    m_openTag.open = true;
                    m_openTag.quote = c.unicode();
                    if (matched > 0)
                        m_openTag.name = tokens[1].toString();
                    break;
                }
                m_openTag.state = TagState::AfterValue;
                continue;
            }
            if (inTag)
                m_openTag.state = nextTagState(m_openTag.state, c);
            if (isWordStart(rest, 0)) {
                store(buffer.take(wordEnd(rest, c == u'_' ? 1 : letterLength(rest, 0))));
            } else if (isAsciiDigit(c)) {
                qsizetype n = 1;
                while (n < rest.size() && isAsciiDigit(rest.at(n)))
                    ++n;
                store(buffer.take(n));
            } else if (c == u'#') {
                // A colour: "#", the character after it unless it ends the word or the tag, then its
                // hexadecimal digits.
                qsizetype n = 1;
                if (n < rest.size() && !isBlankOrCR(rest.at(n)) && rest.at(n) != u'>' && rest.at(n) != u'<' &&
                    rest.at(n) != u'"' && rest.at(n) != u'\'')
                    ++n;
                while (n < rest.size() && isHexOrAmp(rest.at(n)))
                    ++n;
                store(buffer.take(n));
            } else if (c == u'<' && !inTag) {
                if (opensHtmlItem(rest) && (!tokens.empty() || !pendingLess.isEmpty()))
                    break; // the next item begins here
                pendingLess += u'<';
                buffer.consume(1);
            } else if (c == u'"' && !inTag) {
                // Quoted text keeps its quotes together when they close on the line.
                const qsizetype n = quotedTextLength(rest);
                store(buffer.take(n > 0 ? n : 1));
            } else {
                // A character outside the basic plane is one token, never two halves.
                const bool pair = c.isHighSurrogate() && rest.size() > 1 && rest.at(1).isLowSurrogate();
                store(buffer.take(pair ? 2 : 1));
            }
        }
        if (!pendingLess.isEmpty())
            tokens.push_back(keep(made, pendingLess));
    });
    tokens.push_back(kEndOfItem);
}

} // namespace folionix
