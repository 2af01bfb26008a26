#pragma once

#include <QStringView>
#include <cstdint>
#include <vector>

namespace folionix {

// Where the lines of a source file begin, and where the text the listing prints stands in that file:
// what numbers a listing by the file's own lines, which re-indenting and re-laying out no longer
// match one for one.
//
// Most printed text is a view of the file's text and is found by its address. Text the output made
// (an element name in capitals, a keyword with its letter case put right, a word with a blank added)
// is looked for from just past the text printed before it: its first character, ignoring case, up to
// what the parser has taken so far. Printing moves through the file in order, so following it costs
// about one pass over the file, and finding a line one binary search.
class SourceLines
{
public:
    // Indexes text, normalised so that one CR ends each line. The text must outlive the index.
    void reset(QStringView text);
    void clear() { reset(QStringView()); }

    qsizetype lineCount() const { return qsizetype(m_starts.size()); }
    // The line (from 1) that holds the character at offset; past the end, the last line.
    int32_t lineAt(qsizetype offset) const;
    // Where a view of the indexed text begins in it, or -1 for any other text.
    qsizetype offsetOf(QStringView view) const;

    // Follows printed text through the file: the offset of its first character that is not white
    // space, or -1 when it has none. consumed is how far the parser has taken the file: made text
    // stands before it.
    qsizetype follow(QStringView printed, qsizetype consumed);
    // The line of the last character printed that is not white space; 0 before any.
    int32_t lastPrintedLine() const { return m_lastPrinted < 0 ? 0 : lineAt(m_lastPrinted); }

private:
    qsizetype findMade(QStringView printed, qsizetype consumed);

    QStringView m_text;
    std::vector<qsizetype> m_starts;
    // Just past the source text printed last, and its last character that is not white space.
    qsizetype m_next = 0;
    qsizetype m_lastPrinted = -1;
};

} // namespace folionix
