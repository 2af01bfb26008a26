// VBScript statements printed: indentation from the re-indenter, labels at the line start, tokens in
// their classes, keywords formatted, script delimiters framed, procedure headers in their own font,
// and the block connections driven.
#include "CodeProcessor.h"
#include "Scanning.h"
#include "ScriptTokens.h"
#include "StringFunctions.h"

#include <DrawConnections.h>
#include <ErrorTrace.h>
#include <IndentVBScript.h>
#include <Options.h>
#include <PrintSurface.h>

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace folionix {

namespace {

constexpr QStringView kCR = u"\r";
constexpr QStringView kCommentClose = u"-->";
constexpr QStringView kOpen = u"<%";
constexpr QStringView kClose = u"%>";
constexpr QStringView kScriptEnd = u"</Script>";
constexpr QStringView kScriptStart = u"<Script";
constexpr QStringView kRem = u"REM ";

// Whether a token is the one character c: tested inline, as it is asked several times per token.
bool isChar(QStringView token, char16_t c)
{
    return token.size() == 1 && token.front() == c;
}

// The statement's tokens joined without their CRs and trimmed, written into text. The white space
// QString::trimmed takes off is passed over at the front as the tokens come and backed over at the
// end, so the text is written once and never moved. text keeps its capacity from statement to
// statement: a line mostly fits where the last one was.
void joinTokens(const TokenViews& tokens, QString& text)
{
    qsizetype length = 0;
    for (const QStringView token : tokens)
        length += token.size();
    text.resize(length);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const start = out;
    bool leading = true;
    for (const QStringView token : tokens) {
        const char16_t* p = token.utf16();
        const char16_t* const end = p + token.size();
        if (leading) {
            while (p < end && (*p == u'\r' || QChar::isSpace(*p)))
                ++p;
            if (p == end)
                continue;
            leading = false;
        }
#ifdef __SSE2__
        // Eight characters at a time while none of them is a CR.
        while (end - p >= 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(eight, _mm_set1_epi16(u'\r'))) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), eight);
            out += 8;
            p += 8;
        }
#endif
        for (; p < end; ++p) {
            *out = *p;
            out += *p != u'\r';
        }
    }
    while (out > start && QChar::isSpace(out[-1]))
        --out;
    text.truncate(out - start);
}

// The statement begins with one of the procedure-header words and a blank.
bool isProcedureHeader(const QString& text)
{
    // Each word starts with f, p or s: anything else is no header.
    const char16_t first = text.isEmpty() ? 0 : char16_t(text.front().unicode() | 0x20);
    if (text.isEmpty() || (text.front().unicode() < 128 && first != u'f' && first != u'p' && first != u's'))
        return false;
    static constexpr QStringView kStarts[] = {
        u"private function ", u"function ",        u"private sub ", u"sub ",
        u"private property ", u"public property ", u"friend ",      u"public function "};
    for (const QStringView start : kStarts)
        if (StartsWith(text, start))
            return true;
    return false;
}

// text is the joined statement: trimmed and without CRs.
bool isProcedureEnd(QStringView t)
{
    // Each ending starts with "end": an ASCII first letter other than E rules them all out.
    if (t.isEmpty() || (t.front().unicode() < 128 && (t.front().unicode() | 0x20) != u'e'))
        return false;
    static constexpr QStringView kEnds[] = {u"end function", u"end sub", u"end property"};
    for (const QStringView e : kEnds) {
        if (StartsWith(t, e) && (t.size() == e.size() || t.at(e.size()) == u' '))
            return true;
    }
    return false;
}

bool isRemToken(QStringView token)
{
    // Nearly every token fails on its first character: only white space, an R or a letter outside
    // ASCII (which may fold to r) may start a comment.
    static constexpr auto kMayStart = [] {
        std::array<bool, 128> may{};
        may['r'] = may['R'] = may[' '] = may['\r'] = may['\n'] = may['\t'] = may['\f'] = may['\v'] = true;
        return may;
    }();
    if (token.isEmpty())
        return false;
    const char16_t first = token.front().unicode();
    if (first < 128 && !kMayStart[first])
        return false;
    const QStringView rest = token.mid(leadingWhitespaceLength(token));
    if (rest.isEmpty() || (rest.front().unicode() < 128 && (rest.front().unicode() | 0x20) != u'r'))
        return false;
    return StartsWith(rest, kRem);
}

bool isScriptDelimiter(QStringView token)
{
    // Every delimiter starts with "%" or "<".
    if (token.isEmpty() || (token.front() != u'%' && token.front() != u'<'))
        return false;
    static constexpr QStringView kDelimiters[] = {u"%>", u"<%", u"<Script", u"<Script>", u"</Script>"};
    for (const QStringView d : kDelimiters)
        if (equalsIgnoringCase(token, d))
            return true;
    return false;
}

// A keyword as printed when keywords are formatted: first letter capital, the rest small. Most are
// written that way already and are printed as they stand.
QStringView formatKeyword(QStringView word, QString& formatted)
{
    if (word.isEmpty())
        return word;
    bool ascii = true;
    bool asWritten = !(word.at(0).unicode() >= u'a' && word.at(0).unicode() <= u'z');
    for (qsizetype i = 0; i < word.size() && ascii; ++i) {
        const char16_t u = word.at(i).unicode();
        ascii = u < 128;
        if (i > 0 && u >= u'A' && u <= u'Z')
            asWritten = false;
    }
    if (ascii && asWritten)
        return word;
    formatted = word.left(1).toString().toUpper() + word.mid(1).toString().toLower();
    return formatted;
}

} // namespace

bool IsLabel(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 2 || !t.endsWith(u':'))
        return false;
    const char16_t first = t.at(0).unicode();
    if (!((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z')))
        return false;
    const qsizetype colon = t.indexOf(u':');
    for (qsizetype i = 0; i < colon; ++i) {
        const char16_t c = t.at(i).unicode();
        const bool ok =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'1' && c <= u'9') || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

// Each word with the blank after it, as it stands in the token: one run per word.
void clsCodeProcessor::printWordByWord(QStringView token, const QString& tokenClass, bool procedureHeader)
{
    SetFonts(tokenClass, procedureHeader);
    qsizetype start = 0;
    while (true) {
        const qsizetype blank = token.indexOf(u' ', start);
        if (blank < 0) {
            DrawText(token.mid(start));
            return;
        }
        DrawText(token.mid(start, blank + 1 - start));
        start = blank + 1;
    }
}

void clsCodeProcessor::OutputVBScriptStatement(const TokenList& givenTokens, const QString&)
{
    TokenViews tokens(givenTokens.cbegin(), givenTokens.cend());
    outputVBScriptStatement(tokens);
}

void clsCodeProcessor::outputVBScriptStatement(TokenViews& tokens)
{
    mendwick::ErrorTrace trace("clsCodeProcessor", "OutputVBScriptStatement");
    mendwick::Guard(trace, [&] {
        g_iCurrentLanguage = LangVBScript;
        if (g_bCancelled)
            return;
        const clsLanguageOptions& vbs = Options().VBScriptOptions;
        QString& text = m_vbsStatement;
        joinTokens(tokens, text);
        if (m_host && !g_bSamplePreview && statusDue())
            m_host->displayStatus(text);

        const bool procedureHeader = isProcedureHeader(text);
        if (procedureHeader)
            DrawConnectionsInstance().UnstackAll();

        size_t start = 0;
        // Statements that are script delimiters are left out of the block connections.
        bool connectable = false;
        const auto firstPrintable = [&] {
            size_t i = 0;
            while (i < tokens.size() && tokens[i] != kCR && tokens[i].trimmed().isEmpty())
                ++i;
            return i;
        };
        if (equalsIgnoringCase(text, kOpen)) {
            IndentVBScript();
            ++g_iIndentLevel;
        } else if (equalsIgnoringCase(text, kClose)) {
            // A stray closing delimiter never takes the level below the left edge.
            g_iIndentLevel = std::max(0, g_iIndentLevel - 1);
            IndentVBScript();
        } else if (StartsWith(text, kScriptEnd)) {
            PopElementIndent(QStringLiteral("script"));
            IndentVBScript();
            start = firstPrintable();
        } else if (StartsWith(text, kScriptStart)) {
            PushElementIndent(QStringLiteral("script"));
            IndentVBScript();
            ++g_iIndentLevel;
            start = firstPrintable();
        } else {
            printLabelAndIndent(tokens, text);
            connectable = true;
        }

        // Tokens mostly come in runs of one class (names, blanks and operators): a class applied by
        // the token before is not applied again. Only text is drawn in between, and every detour
        // into another font (script indicator, continuation mark) puts the font back as it was.
        // Anything else that may touch the font forgets what was applied. Procedure headers also set
        // a colour of their own, and are always applied.
        const QString* applied = nullptr;
        const auto setFonts = [&](const QString& tokenClass) {
            if (&tokenClass == applied)
                return;
            SetFonts(tokenClass, procedureHeader);
            applied = procedureHeader ? nullptr : &tokenClass;
        };
        const auto drawWordByWord = [&](QStringView token) {
            // Each word with the blank after it, as it stands in the token: one run per word. Words
            // are short: the blanks are looked for here rather than by a library call per word.
            const char16_t* const chars = token.utf16();
            const qsizetype size = token.size();
            qsizetype from = 0;
            for (qsizetype i = 0; i < size; ++i) {
                if (chars[i] == u' ') {
                    DrawText(token.sliced(from, i + 1 - from));
                    from = i + 1;
                }
            }
            DrawText(token.sliced(from));
        };
        const KeywordTable& keywords = VBScriptKeywords();
        const bool connections = vbs.PrintConnections;
        bool connected = false;
        QStringView previous;
        QString formatted;
        for (size_t i = start; i < tokens.size() && !g_bCancelled; ++i) {
            const QStringView t = tokens[i];
            const QChar first = t.isEmpty() ? QChar() : t.at(0);
            // The blank after a "%>" that a tag goes on after is the tag's to print, if it has one.
            if (i + 2 == tokens.size() && isChar(t, u' ') && blockGoesOnInTag(tokens))
                continue;
            if (isRemToken(t)) {
                setFonts(tokenclass::Comments);
                drawWordByWord(t);
                OutputLineNumber();
                return;
            }
            if (isChar(t, u'\r')) {
                if (connections) {
                    trace.Stage("Draw connections");
                    DrawConnectionsInstance().DrawConnections();
                }
                if (!blockGoesOnInTag(tokens))
                    OutputLineNumber();
                break;
            }
            if (scripttokens::isHtmlCommentOpener(t)) {
                i = printHtmlCommentInCode(tokens, i, connections);
                applied = nullptr;
                if (i < tokens.size() && tokens[i] == kCR)
                    --i; // the line's end is handled as any other
            } else if (first == u'\'') {
                setFonts(tokenclass::Comments);
                drawWordByWord(t);
            } else if (first == u'"') {
                setFonts(tokenclass::Strings);
                drawWordByWord(t);
            } else if (scan::isAsciiDigit(first) || first == u'&') {
                setFonts(tokenclass::Constants);
                DrawText(t);
            } else if (t.isEmpty() || isChar(t, u' ') ||
                       !(first.isLetter() || first == u'_' || first == u'#')) {
                setFonts(tokenclass::Identifiers);
                if (vbs.HighlightScriptTags && isScriptDelimiter(t)) {
                    const bool colour = Options().ColorMode == 2;
                    DrawDelimiterBox(t.toString(), colour ? vbs.ScriptTagsBorderColor : 0,
                                     colour ? vbs.ScriptTagsFillColor : 0xFFFFFF);
                    DrawScriptIndicator();
                    applied = nullptr;
                }
                DrawText(t);
            } else {
                // A word right after "." or "!" is a member name, never a keyword.
                const bool member = isChar(previous, u'.') || isChar(previous, u'!');
                const bool keyword = !member && keywords.contains(t);
                const bool takesPart = keyword || isChar(t, u'#');
                if (takesPart && connections && !connected) {
                    connected = true;
                    DrawConnectionsInstance().FilterConnectionKeyword(connectable ? text : QString(),
                                                                      t.toString());
                    applied = nullptr;
                }
                if (keyword) {
                    setFonts(tokenclass::Keywords);
                    DrawText(vbs.FormatKeywords ? formatKeyword(t, formatted) : t);
                } else {
                    if (!isChar(t, u'#'))
                        setFonts(tokenclass::Identifiers);
                    DrawText(t);
                }
            }
            previous = t;
            YieldToUi();
            // The user interface may have run: nothing is known of the font any more.
            if ((m_yieldCalls & 63) == 0)
                applied = nullptr;
        }
        if (isProcedureEnd(text))
            DrawConnectionsInstance().UnstackAll();
    });
}

// An HTML comment inside VBScript code, from its "<!--" at index i: its text keeps its lines, each
// line end a numbered line of its own; returns the index of its "-->" (or of what ends it).
size_t clsCodeProcessor::printHtmlCommentInCode(const TokenViews& tokens, size_t i, bool connections)
{
    SetFonts(tokenclass::Comments);
    DrawText(tokens[i]);
    for (++i; i < tokens.size() && tokens[i] != kCommentClose && tokens[i] != kCR && !g_bCancelled; ++i) {
        const auto pieces = tokens[i].split(u'\r');
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            if (p > 0) {
                if (connections)
                    DrawConnectionsInstance().DrawConnections();
                OutputLineNumber();
                IndentVBScript();
            }
            SetFonts(tokenclass::Comments);
            DrawText(pieces[p]);
        }
    }
    if (i < tokens.size() && tokens[i] == kCommentClose) {
        SetFonts(tokenclass::Comments);
        DrawText(tokens[i]);
    }
    return i;
}

void clsCodeProcessor::printLabelAndIndent(TokenViews& tokens, QString& text)
{
    PrintSurface& s = Surface();
    double labelStart = -1;
    double labelEnd = -1;
    // A label (see IsLabel) runs from the statement's start up to its first colon through characters
    // a label may hold: the first character that cannot be in one ends the search.
    const auto inLabel = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'1' && c <= u'9') || c == u'_';
    };
    const char16_t* const chars = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype end = 0;
    while (end < text.size() && inLabel(chars[end]))
        ++end;
    const qsizetype colon = end > 0 && end < text.size() && chars[end] == u':' ? end : -1;
    if (colon > 0) {
        const QString label = text.left(colon + 1);
        if (IsLabel(label)) {
            const QString name = text.left(colon).trimmed();
            labelStart = s.CurrentX();
            SetFonts(tokenclass::Identifiers);
            DrawText(label.trimmed());
            labelEnd = s.CurrentX();
            s.setCurrentX(labelStart);
            for (size_t i = 0; i < tokens.size();) {
                if (equalsIgnoringCase(tokens[i], name))
                    tokens.erase(tokens.begin() + qsizetype(i),
                                 tokens.begin() + qsizetype(std::min<size_t>(3, tokens.size() - i) + i));
                else
                    ++i;
            }
            joinTokens(tokens, text);
            g_bLineEmpty = true;
        }
    }
    if (g_bLineEmpty && Options().VBScriptOptions.IndentSourceCode) {
        // The text is trimmed already. Its indentation is cut where the line gets too full; the cut
        // is only asked for when there are blanks to print.
        const qint64 blanks = ::folionix::IndentVBScript().IndentBlanksOfTrimmed(text);
        if (blanks > 0) {
            const qint64 cap = indentCap();
            drawIndentBlanks(std::min(blanks, cap + 1), cap);
        }
    }
    // The code after a label never runs into it.
    if (labelEnd >= 0 && s.CurrentX() < labelEnd + s.TextWidth(QStringLiteral(" ")))
        s.setCurrentX(labelEnd + s.TextWidth(QStringLiteral(" ")));
}

} // namespace folionix
