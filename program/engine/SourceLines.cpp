#include "SourceLines.h"

#include <QChar>
#include <algorithm>
#include <cstdint>

namespace folionix {

namespace {

qsizetype firstVisible(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isSpace())
            return i;
    return -1;
}

qsizetype lastVisible(QStringView text)
{
    for (qsizetype i = text.size(); i > 0; --i)
        if (!text.at(i - 1).isSpace())
            return i - 1;
    return -1;
}

// The same character, but for its letter case: the output prints element and attribute names and
// keywords in a case of its own.
bool sameBarCase(QChar a, QChar b)
{
    if (a == b)
        return true;
    const char16_t x = a.unicode();
    const char16_t y = b.unicode();
    if (x < 128 && y < 128) {
        const char16_t lower = x | 0x20;
        return lower == (y | 0x20) && lower >= u'a' && lower <= u'z';
    }
    return a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

void SourceLines::reset(QStringView text)
{
    m_text = text;
    m_starts.clear();
    m_next = 0;
    m_lastPrinted = -1;
    if (text.isEmpty())
        return;
    m_starts.push_back(0);
    const char16_t* const chars = text.utf16();
    const qsizetype size = text.size();
    // A CR that ends the text begins no line of its own.
    for (qsizetype i = 0; i + 1 < size; ++i)
        if (chars[i] == u'\r')
            m_starts.push_back(i + 1);
}

int32_t SourceLines::lineAt(qsizetype offset) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return std::max<int32_t>(1, int32_t(after - m_starts.begin()));
}

qsizetype SourceLines::offsetOf(QStringView view) const
{
    if (m_text.isEmpty() || view.isEmpty())
        return -1;
    // Compared as addresses: a view of any other text lies wholly outside the indexed one.
    const auto base = reinterpret_cast<std::uintptr_t>(m_text.data());
    const auto at = reinterpret_cast<std::uintptr_t>(view.data());
    if (at < base)
        return -1;
    const auto offset = qsizetype((at - base) / sizeof(QChar));
    return offset + view.size() <= m_text.size() ? offset : -1;
}

qsizetype SourceLines::follow(QStringView printed, qsizetype consumed)
{
    const qsizetype first = firstVisible(printed);
    const qsizetype offset = offsetOf(printed);
    if (offset >= 0) {
        m_next = offset + printed.size();
        if (first < 0)
            return -1;
        m_lastPrinted = offset + lastVisible(printed);
        return offset + first;
    }
    return first < 0 ? -1 : findMade(printed.mid(first), consumed);
}

qsizetype SourceLines::findMade(QStringView printed, qsizetype consumed)
{
    const qsizetype end = std::clamp(consumed, m_next, m_text.size());
    const QChar lead = printed.front();
    for (qsizetype p = m_next; p < end; ++p) {
        if (!sameBarCase(m_text.at(p), lead))
            continue;
        // As much of the text as stands there is passed over, so that the next text made is looked
        // for after it. White space on either side does not count: the output leaves out line ends and
        // blanks inside a tag ("</td" CR ">" prints as "</TD>") and adds blanks of its own.
        qsizetype last = p;
        for (qsizetype i = 1;; ++i) {
            while (i < printed.size() && printed.at(i).isSpace())
                ++i;
            if (i >= printed.size())
                break;
            qsizetype q = last + 1;
            while (q < end && m_text.at(q).isSpace())
                ++q;
            if (q >= end || !sameBarCase(m_text.at(q), printed.at(i)))
                break;
            last = q;
        }
        m_next = last + 1;
        m_lastPrinted = last;
        return p;
    }
    // Not in the file as printed (a letter whose capital is two letters): the next character that
    // is not white space stands for it.
    qsizetype p = m_next;
    while (p < end && m_text.at(p).isSpace())
        ++p;
    return p;
}

} // namespace folionix
