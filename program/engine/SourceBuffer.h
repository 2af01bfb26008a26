#pragma once

#include <CaseFold.h>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <utility>

namespace folionix {

// Length of the white space of the pattern class \s (blank, CR, LF, TAB, FF, VT) at the front of text.
// Inline: the parsers and the statement output ask it of nearly every token.
inline qsizetype leadingWhitespaceLength(QStringView text)
{
    const char16_t* const chars = text.utf16();
    const qsizetype size = text.size();
    qsizetype n = 0;
    while (n < size) {
        const char16_t c = chars[n];
        if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t' && c != u'\f' && c != u'\v')
            break;
        ++n;
    }
    return n;
}

// The text as the parsers read it: CR LF, lone LF, NEL, U+2028 and U+2029 each become one CR; TAB,
// form feed and vertical tab a blank.
QString normaliseLineEnds(QString text);

// The unconsumed rest of a source file: the whole normalised text and a cursor. Parsers take
// characters off the front by moving the cursor; nothing is ever erased or copied.
class SourceBuffer
{
public:
    SourceBuffer() = default;
    explicit SourceBuffer(QString text) : m_text(std::move(text)) {}

    QStringView rest() const { return QStringView(m_text).mid(m_pos); }
    bool isEmpty() const { return m_pos >= m_text.size(); }
    qsizetype size() const { return m_text.size() - m_pos; }
    qsizetype position() const { return m_pos; }
    qsizetype totalLength() const { return m_text.size(); }
    // The character i places from the front, or a null character past the end.
    QChar at(qsizetype i) const { return m_pos + i < m_text.size() ? m_text.at(m_pos + i) : QChar(); }
    bool startsWith(QStringView prefix, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const
    {
        return cs == Qt::CaseInsensitive ? startsWithIgnoringCase(rest(), prefix)
                                         : rest().startsWith(prefix, cs);
    }
    // Characters of the whole text by absolute position, taken or not: tokens refer to the text they
    // came from instead of copying it.
    QStringView slice(qsizetype from, qsizetype length) const
    {
        return QStringView(m_text).mid(from, length);
    }
    // Takes n characters (at most what is left) off the front. The cursor never passes the end.
    QStringView take(qsizetype n)
    {
        n = std::clamp<qsizetype>(n, 0, size());
        const QStringView taken = QStringView(m_text).sliced(m_pos, n);
        m_pos += n;
        return taken;
    }
    void consume(qsizetype n) { take(n); }
    // Takes the first character off the front, or gives atEnd (and takes nothing) when none is left.
    QChar takeCharOr(QChar atEnd)
    {
        return m_pos < m_text.size() ? QChar(m_text.constData()[m_pos++]) : atEnd;
    }
    // Takes the blanks (only U+0020) off the front.
    void skipBlanks()
    {
        const QChar* const chars = m_text.constData();
        const qsizetype size = m_text.size();
        while (m_pos < size && chars[m_pos] == u' ')
            ++m_pos;
    }
    // Takes the white space of the pattern class \s (blank, CR, LF, TAB, FF, VT) off the front.
    void skipWhitespace() { m_pos += leadingWhitespaceLength(rest()); }
    // Position of needle in the rest (relative to the front), ignoring case, or -1.
    qsizetype indexOf(QStringView needle, qsizetype from = 0) const;

private:
    QString m_text;
    qsizetype m_pos = 0;
};

} // namespace folionix
