#pragma once

#include <CaseFold.h>
#include <QChar>
#include <QStringView>

// Character classes shared by the region splitter and the parsers.
namespace folionix::scan {

inline bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

inline bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || isAsciiDigit(c);
}

// Length of the run of ASCII letters and digits starting at from.
inline qsizetype asciiAlnumRun(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && isAsciiAlnum(text.at(i)))
        ++i;
    return i - from;
}

inline bool isBlankOrCR(QChar c)
{
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'\f' || c == u'\v';
}

// Length of "%" [white space and CRs] ">" at the front of text (text starts after the "%"), or -1.
inline qsizetype closingDelimiterRest(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlankOrCR(text.at(i)))
        ++i;
    return i < text.size() && text.at(i) == u'>' ? i + 1 : -1;
}

// Length of the line's rest (up to, not including, its CR).
inline qsizetype restOfLine(QStringView text)
{
    const qsizetype cr = text.indexOf(u'\r');
    return cr < 0 ? text.size() : cr;
}

// The pattern ^(/?script>?|%|!--|--) at the front of text, ignoring case; its length or 0.
inline qsizetype scriptDelimiter(QStringView text)
{
    qsizetype i = 0;
    if (text.startsWith(u'/'))
        i = 1;
    if (startsWithIgnoringCase(text.mid(i), u"script")) {
        i += 6;
        if (i < text.size() && text.at(i) == u'>')
            ++i;
        return i;
    }
    if (text.startsWith(u'%'))
        return 1;
    if (text.startsWith(u"!--"))
        return 3;
    if (text.startsWith(u"--"))
        return 2;
    return 0;
}

// A string literal whose opening quote has just been taken: how many characters of text (which starts
// after the quote) belong to it, and whether its closing quote was found. A string never runs past
// its line: without a closing quote on the line it ends at the line end, or before a "%>" or
// "</script" on that line, so the block's delimiter still ends the block. With backslash escapes
// (JScript and style sheets) a backslash takes the character after it, an escaped quote included.
struct StringExtent
{
    qsizetype length = 0;
    bool closed = false;
};

inline StringExtent stringLiteral(QStringView text, QChar quote, bool backslashEscapes)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == quote)
            return {i + 1, true};
        if (c == u'\r')
            break;
        if (backslashEscapes && c == u'\\' && i + 1 < text.size() && text.at(i + 1) != u'\r')
            ++i;
    }
    // Unclosed: up to the line end, stopping short of a block delimiter on the line.
    const qsizetype line = restOfLine(text);
    qsizetype end = line;
    for (qsizetype i = 0; i + 1 < line; ++i) {
        if ((text.at(i) == u'%' && text.at(i + 1) == u'>') ||
            (text.at(i) == u'<' && startsWithIgnoringCase(text.mid(i + 1, 7), u"/script"))) {
            end = i;
            break;
        }
    }
    return {end, false};
}

} // namespace folionix::scan
