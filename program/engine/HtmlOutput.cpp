// HTML items printed in the program's own layout: names in their classes and letter case, line
// breaks and indentation from the elements' tag profiles.
#include "CodeProcessor.h"

#include <ErrorTrace.h>
#include <Options.h>
#include <PrintSurface.h>

namespace folionix {

namespace {

const QString kCR = QStringLiteral("\r");

// The stored profile of an element, or the one every unknown element gets.
clsHTMLElementProfile profileOf(const QString& elementName)
{
    const auto& profiles = TagProfiles();
    const auto it = profiles.find(elementName);
    if (it != profiles.end())
        return it->second;
    clsHTMLElementProfile fallback;
    fallback.ElementName = elementName;
    fallback.Before = 1;
    fallback.Format = true;
    return fallback;
}

// Elements whose text keeps the source's line ends and blanks.
bool isPreformatted(const QString& elementName)
{
    for (const char16_t* name : {u"pre", u"textarea", u"xmp", u"listing", u"plaintext"})
        if (elementName == QStringView(name))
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
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out += QChar(u >= u'a' && u <= u'z' ? char16_t(u - 0x20) : u);
    }
}

bool isTagList(const TokenList& tokens)
{
    // A stray "<" of a text run stands alone in a list of two; tags have at least three elements.
    return tokens.size() >= 3 && tokens.at(0) == u"<";
}

} // namespace

void clsCodeProcessor::PushElementIndent(const QString& elementName)
{
    if (!TagProfiles().contains(elementName) && elementName.compare(u"Script", Qt::CaseInsensitive) != 0)
        return;
    clsConnection record;
    record.Keyword = elementName;
    record.xPos = g_iIndentLevel;
    record.Page = Surface().CurrentPage();
    record.yPos = int32_t(Surface().CurrentY());
    g_colElementIndents.push_back(record);
}

void clsCodeProcessor::PopElementIndent(const QString& elementName)
{
    for (auto it = g_colElementIndents.rbegin(); it != g_colElementIndents.rend(); ++it) {
        if (it->Keyword.compare(elementName, Qt::CaseInsensitive) == 0) {
            g_iIndentLevel = it->xPos;
            g_colElementIndents.erase(std::next(it).base());
            return;
        }
    }
}

void clsCodeProcessor::printWords(QStringView line, const QString& tokenClass, bool spaceAfterLast)
{
    SetFonts(tokenClass);
    const auto words = line.split(u' ');
    for (qsizetype w = 0; w < words.size(); ++w) {
        const bool last = w + 1 == words.size();
        if (last && words[w].isEmpty())
            break;
        DrawText(words[w].toString() + ((last && !spaceAfterLast) ? QString() : QStringLiteral(" ")));
    }
}

void clsCodeProcessor::printQuotedValue(const QString& value)
{
    const auto lines = QStringView(value).split(u'\r');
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

void clsCodeProcessor::printComment(const QString& text)
{
    const QString spaced = text + u' ';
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
        DrawText(lines[i].toString());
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
    mendwick::ErrorTrace trace("clsCodeProcessor", "OutputHTML");
    mendwick::Guard(trace, [&] {
        g_iCurrentLanguage = LangHTML;
        // Tokens that hold nothing but line ends print nothing.
        qsizetype length = 0;
        bool onlyLineEnds = true;
        for (const QString& t : tokens) {
            length += t.size();
            for (qsizetype k = 0; onlyLineEnds && k < t.size(); ++k)
                onlyLineEnds = t.at(k) == u'\r';
        }
        if (onlyLineEnds)
            return;
        if (m_host && !g_bSamplePreview && statusDue()) {
            QString joined;
            joined.reserve(length);
            for (const QString& t : tokens)
                joined += t;
            m_host->displayStatus(joined);
        }

        const clsLanguageOptions& html = Options().HTMLOptions;
        const bool tag = isTagList(tokens);
        int cursor = -1;
        while (!g_bCancelled) {
            const QString t = NextToken(tokens, cursor);
            if (t == kCR)
                return;
            if (t == u"<" && tag && cursor == 0) {
                outputTag(tokens, cursor);
                continue;
            }
            if (t.startsWith(QChar(kPreformattedLineBreak))) {
                printPreformattedBreaks(t.size());
                continue;
            }
            const QString next = PeekToken(tokens, cursor);
            if (t == u">") {
                SetFonts(tokenclass::Elements);
                DrawText(t);
            } else if (t == u"\"") {
                SetFonts(tokenclass::Strings);
                DrawText(QStringLiteral("\" "));
            } else if (next != kCR && next == u"=") {
                SetFonts(tokenclass::Attributes);
                if (html.AttibuteUpperCase) {
                    QString upper;
                    upper.reserve(t.size());
                    appendCased(upper, t, true);
                    DrawText(upper);
                } else {
                    DrawText(t);
                }
            } else if (next != kCR) {
                if (t.startsWith(u'"')) {
                    printQuotedValue(t);
                } else {
                    SetFonts(tokenclass::Text);
                    DrawText(t);
                }
            } else {
                printWords(t, tokenclass::Text, true);
            }
        }
    });
}

void clsCodeProcessor::outputTag(const TokenList& tokens, int& cursor)
{
    const clsLanguageOptions& html = Options().HTMLOptions;
    QString name = NextToken(tokens, cursor).toLower();
    name.remove(u'\r');
    const bool endTag = name.startsWith(u'/');
    const QString elementName = endTag ? name.mid(1) : name;
    const clsHTMLElementProfile profile = profileOf(elementName);

    if (endTag) {
        OutputLineBreaks(profile.InsideEnd);
        PopElementIndent(elementName);
        if (g_bLineEmpty && g_iIndentLevel > 0)
            IndentHTML();
        if (isPreformatted(elementName) && m_preformatted > 0)
            --m_preformatted;
        // Whatever stood before the ">" is printed with the name; an end tag cut off by the end of
        // the file gets no ">" it does not have.
        const QString inside = NextToken(tokens, cursor);
        const QString close = NextToken(tokens, cursor);
        SetFonts(tokenclass::Elements);
        QString tag;
        tag.reserve(1 + name.size() + inside.size() + close.size());
        tag += u'<';
        appendCased(tag, name, html.ElementUpperCase);
        tag += inside;
        if (close != kCR)
            tag += close;
        DrawText(tag);
        OutputLineBreaks(profile.After);
        return;
    }

    OutputLineBreaks(profile.Before);
    PushElementIndent(elementName);
    if (html.TabSize * g_iIndentLevel > 0 && profile.Before != 0)
        IndentHTML();
    if (profile.Indent)
        ++g_iIndentLevel;
    if (isPreformatted(elementName))
        ++m_preformatted;
    SetFonts(tokenclass::Elements);
    QString tag;
    tag.reserve(1 + name.size());
    tag += u'<';
    appendCased(tag, name, html.ElementUpperCase);
    DrawText(tag);
    if (PeekToken(tokens, cursor) == u">") {
        NextToken(tokens, cursor);
        DrawText(QStringLiteral(">"));
        OutputLineBreaks(profile.InsideStart);
    } else if (name.startsWith(u"!--")) {
        printComment(NextToken(tokens, cursor));
        const QString close = NextToken(tokens, cursor); // "-->", empty when the file ends first
        SetFonts(tokenclass::Elements);
        if (close != kCR)
            DrawText(close);
        OutputLineBreaks(profile.After);
    }
}

} // namespace folionix
