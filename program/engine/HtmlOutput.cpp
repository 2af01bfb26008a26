// HTML items printed in the program's own layout: names in their classes and letter case, line
// breaks and indentation from the elements' tag profiles.
#include "CodeProcessor.h"

#include <ErrorTrace.h>
#include <Options.h>
#include <PrintSurface.h>

#include <algorithm>

namespace folionix {

namespace {

constexpr QStringView kCR = u"\r";

// Whether a token is the one character c. Tokens are compared with one-character texts all the time:
// this is the comparison without a call.
constexpr bool isChar(QStringView token, char16_t c)
{
    return token.size() == 1 && token.front() == c;
}

// The stored profile of an element, or the one every unknown element gets (a line break before it,
// nothing else); stored tells which.
const clsHTMLElementProfile& profileOf(const QString& elementName, bool* stored)
{
    static const clsHTMLElementProfile kUnknown = [] {
        clsHTMLElementProfile unknown;
        unknown.Before = 1;
        unknown.Format = true;
        return unknown;
    }();
    const auto& profiles = TagProfiles();
    const auto it = profiles.find(elementName);
    *stored = it != profiles.end();
    return *stored ? it->second : kUnknown;
}

// The element name of a tag's name token: in lower case, without line ends and, for an end tag (the
// name starts with "/"), without the "/".
QString elementNameOf(QStringView token, bool* endTag)
{
    const bool ascii = std::all_of(token.begin(), token.end(), [](QChar c) { return c.unicode() < 128; });
    if (!ascii) {
        QString name = token.toString().toLower();
        name.remove(u'\r');
        *endTag = name.startsWith(u'/');
        return *endTag ? name.mid(1) : name;
    }
    // Nearly every name is ASCII: lowered as it is copied.
    QString name(token.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(name.data());
    qsizetype length = 0;
    *endTag = false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        if (u == u'\r')
            continue;
        if (length == 0 && u == u'/' && !*endTag) {
            *endTag = true;
            continue;
        }
        out[length++] = u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u;
    }
    name.truncate(length);
    return name;
}

// Elements whose text keeps the source's line ends and blanks.
bool isPreformatted(const QString& elementName)
{
    // Asked for every tag: the names are three, seven, eight and nine letters long.
    const qsizetype size = elementName.size();
    if (size != 3 && (size < 7 || size > 9))
        return false;
    static constexpr QStringView kNames[] = {u"pre", u"textarea", u"xmp", u"listing", u"plaintext"};
    for (const QStringView name : kNames)
        if (elementName == name)
            return true;
    return false;
}

// Appends text, in capitals when upper is set: ASCII is mapped here, anything else as QString::toUpper
// maps it (which may change its length).
void appendCased(QString& out, QStringView text, bool upper)
{
    if (!upper) {
        out += text;
        return;
    }
    for (const QChar c : text) {
        if (c.unicode() >= 128) {
            out += text.toString().toUpper();
            return;
        }
    }
    // ASCII: raised as it is copied into room made at once.
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *to++ = u >= u'a' && u <= u'z' ? char16_t(u - 0x20) : u;
    }
}

bool isTagList(const TokenViews& tokens)
{
    // A stray "<" of a text run stands alone in a list of two; tags have at least three elements.
    return tokens.size() >= 3 && isChar(tokens[0], u'<');
}

// The token after cursor, moving on to it; a lone CR past the end.
QStringView nextToken(const TokenViews& tokens, int& cursor)
{
    ++cursor;
    return cursor >= 0 && size_t(cursor) < tokens.size() ? tokens[size_t(cursor)] : kCR;
}

QStringView peekToken(const TokenViews& tokens, int cursor)
{
    const int next = cursor + 1;
    return next >= 0 && size_t(next) < tokens.size() ? tokens[size_t(next)] : kCR;
}

// Remembers the level an element opens at, for an element with a stored profile or a script;
// stored says whether the element has one.
void pushElementIndent(const QString& elementName, bool stored)
{
    if (!stored && !equalsIgnoringCase(elementName, u"Script"))
        return;
    clsConnection record;
    record.Keyword = elementName;
    record.xPos = g_iIndentLevel;
    record.Page = Surface().CurrentPage();
    record.yPos = int32_t(Surface().CurrentY());
    g_colElementIndents.push_back(record);
}

} // namespace

void clsCodeProcessor::PushElementIndent(const QString& elementName)
{
    pushElementIndent(elementName, TagProfiles().contains(elementName));
}

void clsCodeProcessor::PopElementIndent(const QString& elementName)
{
    for (auto it = g_colElementIndents.rbegin(); it != g_colElementIndents.rend(); ++it) {
        if (equalsIgnoringCase(it->Keyword, elementName)) {
            g_iIndentLevel = it->xPos;
            g_colElementIndents.erase(std::next(it).base());
            return;
        }
    }
}

void clsCodeProcessor::printWords(QStringView line, const QString& tokenClass, bool spaceAfterLast)
{
    SetFonts(tokenClass);
    // Each word with the blank after it as it stands in the line; only the last one, printed with a
    // blank it does not have, is made.
    qsizetype start = 0;
    while (true) {
        const qsizetype blank = line.indexOf(u' ', start);
        if (blank < 0)
            break;
        DrawText(line.mid(start, blank + 1 - start));
        start = blank + 1;
    }
    const QStringView last = line.mid(start);
    if (last.isEmpty())
        return;
    if (spaceAfterLast) {
        QString spaced;
        spaced.reserve(last.size() + 1);
        spaced += last;
        spaced += u' ';
        DrawText(spaced);
    } else {
        DrawText(last);
    }
}

void clsCodeProcessor::printQuotedValue(QStringView value)
{
    const auto lines = value.split(u'\r');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        printWords(lines[i], tokenclass::Strings, false);
        if (i + 1 < lines.size()) {
            OutputLineBreaks(1);
            IndentHTML();
        }
    }
}

void clsCodeProcessor::printCommentAndClose(QStringView text, QStringView close)
{
    // A comment a server block cut goes on right after the block: no blank is added before it.
    const bool cut = close.isEmpty() && m_openTag.open;
    printComment(text, !cut);
    SetFonts(tokenclass::Elements);
    if (!isChar(close, u'\r'))
        DrawText(close);
}

void clsCodeProcessor::printComment(QStringView text, bool spaceAfter)
{
    QString spaced;
    spaced.reserve(text.size() + 1);
    spaced += text;
    if (spaceAfter)
        spaced += u' ';
    const auto lines = QStringView(spaced).split(u'\r');
    SetFonts(tokenclass::Comments);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (g_bCancelled)
            return;
        if (i > 0) {
            OutputLineBreaks(1);
            IndentHTML();
            SetFonts(tokenclass::Comments);
        }
        DrawText(lines[i]);
    }
}

// Line ends of preformatted text: each one ends the output line, so empty source lines stay empty
// numbered lines; a line already ended by a tag's own break is not ended twice.
void clsCodeProcessor::printPreformattedBreaks(qsizetype count)
{
    for (qsizetype k = 0; k < count && !g_bCancelled; ++k) {
        if (g_bLineEmpty && k == 0)
            continue;
        g_bLineEmpty = false;
        OutputLineNumber();
    }
}

void clsCodeProcessor::OutputHTML(const TokenList& tokens)
{
    outputHTML(TokenViews(tokens.cbegin(), tokens.cend()));
}

void clsCodeProcessor::outputHTML(const TokenViews& tokens)
{
    mendwick::GuardUntraced("clsCodeProcessor", "OutputHTML", [&] {
        g_iCurrentLanguage = LangHTML;
        // Tokens that hold nothing but line ends print nothing.
        qsizetype length = 0;
        bool onlyLineEnds = true;
        for (const QStringView t : tokens) {
            length += t.size();
            for (qsizetype k = 0; onlyLineEnds && k < t.size(); ++k)
                onlyLineEnds = t.at(k) == u'\r';
        }
        if (onlyLineEnds)
            return;
        if (m_host && !g_bSamplePreview && statusDue()) {
            QString joined;
            joined.reserve(length);
            for (const QStringView t : tokens)
                joined += t;
            m_host->displayStatus(joined);
        }

        const clsLanguageOptions& html = Options().HTMLOptions;
        if (m_itemContinuesComment) {
            printCommentAndClose(tokens.front(), tokens.size() > 2 ? tokens[1] : kCR);
            return;
        }
        // The rest of a tag a server block interrupted holds attributes, not a new tag.
        const bool tag = !m_itemContinuesTag && isTagList(tokens);
        size_t nextPiece = 0;
        int cursor = -1;
        while (!g_bCancelled) {
            const QStringView t = nextToken(tokens, cursor);
            if (isChar(t, u'\r'))
                return;
            if (nextPiece < m_valuePieces.size() && m_valuePieces[nextPiece] == size_t(cursor)) {
                ++nextPiece;
                printQuotedValue(t);
                continue;
            }
            if (tag && cursor == 0 && isChar(t, u'<')) {
                outputTag(tokens, cursor);
                continue;
            }
            if (t.startsWith(QChar(kPreformattedLineBreak))) {
                printPreformattedBreaks(t.size());
                continue;
            }
            const QStringView next = peekToken(tokens, cursor);
            if (isChar(t, u'>')) {
                SetFonts(tokenclass::Elements);
                DrawText(t);
            } else if (isChar(t, u'"')) {
                SetFonts(tokenclass::Strings);
                DrawText(QStringLiteral("\" "));
            } else if (isChar(next, u'=')) {
                SetFonts(tokenclass::Attributes);
                if (html.AttibuteUpperCase) {
                    QString upper;
                    upper.reserve(t.size());
                    appendCased(upper, t, true);
                    DrawText(upper);
                } else {
                    DrawText(t);
                }
            } else if (!isChar(next, u'\r')) {
                if (t.startsWith(u'"')) {
                    printQuotedValue(t);
                } else {
                    SetFonts(tokenclass::Text);
                    DrawText(t);
                }
            } else {
                // A tag cut by a server block goes on right after the block.
                printWords(t, tokenclass::Text, !m_openTag.open);
            }
        }
    });
}

void clsCodeProcessor::outputTag(const TokenViews& tokens, int& cursor)
{
    const clsLanguageOptions& html = Options().HTMLOptions;
    bool endTag = false;
    const QString elementName = elementNameOf(nextToken(tokens, cursor), &endTag);
    bool stored = false;
    const clsHTMLElementProfile& profile = profileOf(elementName, &stored);

    if (endTag) {
        OutputLineBreaks(profile.InsideEnd);
        PopElementIndent(elementName);
        if (g_bLineEmpty && g_iIndentLevel > 0)
            IndentHTML();
        if (isPreformatted(elementName) && m_preformatted > 0)
            --m_preformatted;
        // Whatever stood before the ">" is printed with the name; an end tag cut off by the end of
        // the file gets no ">" it does not have.
        const QStringView inside = nextToken(tokens, cursor);
        const QStringView close = nextToken(tokens, cursor);
        SetFonts(tokenclass::Elements);
        QString tag;
        tag.reserve(2 + elementName.size() + inside.size() + close.size());
        tag += u'<';
        tag += u'/';
        appendCased(tag, elementName, html.ElementUpperCase);
        tag += inside;
        if (!isChar(close, u'\r'))
            tag += close;
        DrawText(tag);
        OutputLineBreaks(profile.After);
        return;
    }

    OutputLineBreaks(profile.Before);
    // The profile was looked up above; line breaks do not change the stored profiles.
    pushElementIndent(elementName, stored);
    if (html.TabSize * g_iIndentLevel > 0 && profile.Before != 0)
        IndentHTML();
    if (profile.Indent)
        ++g_iIndentLevel;
    if (isPreformatted(elementName))
        ++m_preformatted;
    SetFonts(tokenclass::Elements);
    QString tag;
    tag.reserve(1 + elementName.size());
    tag += u'<';
    appendCased(tag, elementName, html.ElementUpperCase);
    DrawText(tag);
    if (isChar(peekToken(tokens, cursor), u'>')) {
        nextToken(tokens, cursor);
        DrawText(u">");
        OutputLineBreaks(profile.InsideStart);
    } else if (elementName.startsWith(u"!--")) {
        const QStringView text = nextToken(tokens, cursor);
        printCommentAndClose(text, nextToken(tokens, cursor));
        if (!m_openTag.open)
            OutputLineBreaks(profile.After);
    }
}

} // namespace folionix
