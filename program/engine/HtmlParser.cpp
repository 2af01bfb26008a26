// HTML items: one tag, comment, declaration or run of text taken off the front of the buffer and
// broken into tokens.
#include "CodeProcessor.h"
#include "Scanning.h"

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

// Length of a tag opening "<" [white space] name | "/"name | "!--" | "!" at the front, or 0.
qsizetype tagMatch(QStringView text)
{
    if (text.isEmpty() || text.at(0) != u'<')
        return 0;
    const qsizetype i = 1 + leadingWhitespaceLength(text.mid(1));
    if (i >= text.size())
        return 0;
    if (isAsciiAlnum(text.at(i)))
        return i + scan::asciiAlnumRun(text, i);
    if (text.at(i) == u'/') {
        const qsizetype n = scan::asciiAlnumRun(text, i + 1);
        return n > 0 ? i + 1 + n : 0;
    }
    if (text.at(i) == u'!')
        return text.mid(i, 3) == u"!--" ? i + 3 : i + 1;
    return 0;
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

QString withoutCRs(QStringView text)
{
    QString out = text.toString();
    out.remove(u'\r');
    return out;
}

} // namespace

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

void clsCodeProcessor::parseHTML(SourceBuffer& buffer, TokenViews& tokens, std::vector<QString>& made)
{
    mendwick::GuardUntraced("clsCodeProcessor", "ParseHTML", [&] {
        // Preformatted text keeps its line ends and blanks, leading ones included.
        const bool preformatted = m_preformatted > 0 && !buffer.startsWith(u"<");
        if (!preformatted)
            buffer.skipWhitespace();
        const qsizetype matched = preformatted ? 0 : tagMatch(buffer.rest());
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
        if (matched > 0) {
            // The tag as written, without CRs; the name after its "<" is a view of the buffer unless
            // a line end stood between them.
            const QStringView written = buffer.take(matched);
            QString cleaned;
            QStringView tag = written;
            bool nameMade = false;
            if (written.contains(u'\r')) {
                cleaned = withoutCRs(written).trimmed();
                tag = cleaned;
                nameMade = true;
            }
            tokens.push_back(kLess);
            tokens.push_back(nameMade ? keep(made, tag.mid(1).toString()) : written.mid(1));
            // The rest of the name belongs to the name token.
            const auto extendName = [&](qsizetype n) {
                const QStringView rest = buffer.rest().left(n);
                if (nameMade) {
                    made.back() += rest;
                    tokens.back() = made.back();
                } else {
                    tokens.back() = QStringView(tokens.back().data(), tokens.back().size() + n);
                }
            };
            if (tag.startsWith(u"</")) {
                takeEndTag(buffer, tokens, made, extendName);
                return;
            }
            if (tag.startsWith(u"<!--")) {
                const qsizetype end = buffer.indexOf(u"-->");
                if (end >= 0) {
                    tokens.push_back(buffer.take(end));
                    buffer.consume(3);
                    tokens.push_back(kCommentClose);
                } else {
                    // Unterminated: its text is printed, and no "-->" the file does not have.
                    tokens.push_back(buffer.take(buffer.size()));
                    tokens.push_back(QStringView());
                }
                return;
            }
            if (tag.startsWith(u"<!")) {
                const QStringView rest = buffer.rest();
                bool quoted = false;
                for (qsizetype i = 0; i < rest.size(); ++i) {
                    if (rest.at(i) == u'"')
                        quoted = !quoted;
                    else if (rest.at(i) == u'>' && !quoted) {
                        tokens.push_back(rest.left(i));
                        tokens.push_back(kGreater);
                        buffer.consume(i + 1);
                        return;
                    }
                }
                // Unterminated at the end of the file: the text is still printed.
                tokens.push_back(buffer.take(rest.size()));
                return;
            }
            const qsizetype n = nameRestLength(buffer.rest());
            extendName(n);
            buffer.consume(n);
        }
        // Attributes of a start tag, or a run of text.
        while (!buffer.isEmpty() && !g_bCancelled) {
            const QStringView rest = buffer.rest();
            const QChar c = rest.at(0);
            if (isBlankOrCR(c)) {
                const qsizetype n = leadingWhitespaceLength(rest);
                const QStringView run = rest.left(n);
                buffer.consume(n);
                const qsizetype lineEnds = run.count(u'\r') + run.count(u'\n');
                if (preformatted && matched == 0) {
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
            } else if (isWordStart(rest, 0)) {
                store(buffer.take(wordEnd(rest, c == u'_' ? 1 : letterLength(rest, 0))));
            } else if (isAsciiDigit(c)) {
                qsizetype n = 1;
                while (n < rest.size() && isAsciiDigit(rest.at(n)))
                    ++n;
                store(buffer.take(n));
            } else if (c == u'#') {
                qsizetype n = std::min<qsizetype>(2, rest.size());
                while (n < rest.size() && isHexOrAmp(rest.at(n)))
                    ++n;
                store(buffer.take(n));
            } else if (c == u'<') {
                if (!tokens.empty() || matched > 0)
                    break; // the next item begins here
                pendingLess += u'<';
                buffer.consume(1);
            } else if (c == u'>') {
                buffer.consume(1);
                store(kGreater);
                break;
            } else if (c == u'"') {
                const qsizetype close = rest.indexOf(u'"', 1);
                store(buffer.take(close < 0 ? rest.size() : close + 1));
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
