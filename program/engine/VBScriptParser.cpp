// VBScript blocks: one physical line at a time taken off the buffer and split into words, numbers,
// strings, comments and delimiters, then printed by the statement output.
#include "CodeProcessor.h"
#include "Scanning.h"
#include "ScriptTokens.h"
#include "StringFunctions.h"

#include <ErrorTrace.h>

#include <array>

namespace folionix {

namespace {

constexpr QStringView kCR = u"\r";
constexpr QStringView kBlank = u" ";
// Tokens and delimiters as constant views: a view of a literal made on the spot counts its characters.
constexpr QStringView kLess = u"<";
constexpr QStringView kPercent = u"%";
constexpr QStringView kClose = u"%>";
constexpr QStringView kColon = u":";
constexpr QStringView kParenthesis = u"(";
constexpr QStringView kScript = u"script";
constexpr QStringView kScriptTag = u"script>";
constexpr QStringView kRemRest = u"EM ";
constexpr QStringView kRem = u"REM ";

bool isLetter(QChar c)
{
    return c.isLetter();
}

bool isWordChar(QChar c)
{
    // ASCII through a table: letters, digits, '_' and '.'.
    static constexpr auto kWord = [] {
        std::array<bool, 128> word{};
        for (int i = 0; i < 128; ++i)
            word[size_t(i)] = (i >= 'a' && i <= 'z') || (i >= 'A' && i <= 'Z') || (i >= '0' && i <= '9') ||
                              i == '_' || i == '.';
        return word;
    }();
    const char16_t u = c.unicode();
    if (u < 128)
        return kWord[u];
    return c.isLetterOrNumber();
}

bool isHexOrAmp(QChar c)
{
    const char16_t u = c.unicode();
    return scan::isAsciiDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'&';
}

bool opensParenthesisGap(QStringView previous)
{
    static constexpr QStringView keywords[] = {u"Select", u"If",  u"Else", u"ElseIf", u"Else if", u"Case",
                                               u"With",   u"For", u"Do",   u"While",  u"Type"};
    for (const QStringView k : keywords)
        if (equalsIgnoringCase(previous, k))
            return true;
    return false;
}

} // namespace

QString clsCodeProcessor::GetNextChar(SourceBuffer& buffer)
{
    return buffer.isEmpty() ? kCR.toString() : buffer.take(1).toString();
}

QString clsCodeProcessor::PeekNextChar(const SourceBuffer& buffer)
{
    return buffer.isEmpty() ? QString() : QString(buffer.at(0));
}

void clsCodeProcessor::ParseVBScript(SourceBuffer& buffer, const QString& terminator)
{
    mendwick::ErrorTrace trace("clsCodeProcessor", "ParseVBScript");
    mendwick::Quietly([&] {
        TokenViews tokens;
        while (!buffer.isEmpty()) {
            tokens.clear();
            parseVBScriptStatement(buffer, tokens);
            outputVBScriptStatement(tokens);
            if (g_bCancelled || (!tokens.empty() && scripttokens::endsWithTerminator(tokens, terminator)))
                break;
        }
    });
}

TokenList clsCodeProcessor::ParseVBScriptStatement(SourceBuffer& buffer, const QString&)
{
    TokenViews views;
    parseVBScriptStatement(buffer, views);
    TokenList tokens;
    tokens.reserve(qsizetype(views.size()));
    for (const QStringView token : views)
        tokens.append(token.toString());
    return tokens;
}

void clsCodeProcessor::parseVBScriptStatement(SourceBuffer& buffer, TokenViews& tokens)
{
    mendwick::ErrorTrace trace("clsCodeProcessor", "ParseVBScriptStatement");
    mendwick::Guard(trace, [&] {
        ++StatementCount;
        buffer.skipBlanks();
        // c is the current character, already taken off the buffer at position at; the end of the
        // buffer reads as CR, so a last line without a line end is still printed. A token that starts
        // with c is a view of the buffer from at.
        qsizetype at = buffer.position();
        QChar c = buffer.takeCharOr(u'\r');
        const auto next = [&] {
            at = buffer.position();
            c = buffer.takeCharOr(u'\r');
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
                store(kBlank);
                store(kCR);
                return;
            }
            if (c == u'<') {
                const qsizetype n = scan::scriptDelimiter(rest);
                const QStringView match = rest.left(n);
                const QStringView opener = buffer.slice(at, n + 1);
                if (n == 0) {
                    store(kLess);
                } else if (match == kPercent || equalsIgnoringCase(match, kScriptTag) ||
                           equalsIgnoringCase(match, kScript)) {
                    buffer.consume(n);
                    store(opener);
                    if (match != kPercent)
                        StatementCount = 0;
                } else if (match.startsWith(u'/')) {
                    if (scripttokens::takeClosingScriptTag(buffer, n, opener, tokens)) {
                        c = u'\r';
                        continue;
                    }
                } else if (StatementCount == 1) {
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
                    store(kClose);
                    buffer.consume(n);
                    c = u'\r';
                    continue;
                }
                store(u"%"); // a "%" of its own is kept as it stands
                next();
                continue;
            }
            if (c == u' ') {
                buffer.skipBlanks();
                store(kBlank);
                next();
                continue;
            }
            if (isLetter(c) || c == u'_') {
                const bool r = c.unicode() < 128 ? (c.unicode() | 0x20) == u'r' : c.toUpper() == u'R';
                if (r && equalsIgnoringCase(rest.left(3), kRemRest)) {
                    storeWithNext(scan::restOfLine(rest));
                    next();
                    continue;
                }
                const QChar* const chars = rest.data();
                const qsizetype size = rest.size();
                qsizetype n = 0;
                while (n < size && isWordChar(chars[n]))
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
                    n = 1;
                    while (n < rest.size() && isHexOrAmp(rest.at(n)))
                        ++n;
                }
                storeWithNext(n);
                next();
                continue;
            }
            if (c == u'\'') {
                // A comment runs to the line end or to a real closing "%>"; a lone "%" is comment text.
                qsizetype n = 0;
                while (n < rest.size() && rest.at(n) != u'\r' &&
                       !(rest.at(n) == u'%' && scan::closingDelimiterRest(rest.mid(n + 1)) >= 0))
                    ++n;
                storeWithNext(n);
                next();
                continue;
            }
            if (c == u':') {
                store(kColon);
                // Only the start of the rest is looked at: a long line of statements stays linear.
                qsizetype blanks = 0;
                while (blanks < rest.size() && rest.at(blanks) == u' ')
                    ++blanks;
                if (startsWithIgnoringCase(rest.mid(blanks), kRem))
                    store(buffer.take(scan::restOfLine(rest)));
                next();
                continue;
            }
            if (c == u'"') {
                // A string ends at its quote or, left open, at its line end: it never takes the next line.
                const scan::StringExtent extent = scan::stringLiteral(rest, c, false);
                storeWithNext(extent.length);
                next();
                continue;
            }
            if (c == u'(') {
                if (!tokens.empty() && opensParenthesisGap(tokens.back()))
                    store(kBlank);
                store(kParenthesis);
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
}

} // namespace folionix
