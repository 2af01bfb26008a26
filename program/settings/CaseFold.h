#pragma once

#include <QStringView>

namespace folionix {

// Case-insensitive tests with the same answers as QStringView's compare and startsWith with
// Qt::CaseInsensitive, for the keywords and delimiters the engine tests every token against. Source
// code is nearly all ASCII, which is folded inline; where a character outside ASCII differs, Qt compares
// the whole (a sign outside ASCII may fold onto an ASCII letter, as the Kelvin sign onto k, and a
// surrogate pair folds as one).
namespace casefold {

inline char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
}

// a and b are of one length.
inline bool sameLengthEqual(QStringView a, QStringView b)
{
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = x[i];
        const char16_t q = y[i];
        if (p == q)
            continue;
        if ((p | q) >= 128)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (foldAscii(p) != foldAscii(q))
            return false;
    }
    return true;
}

} // namespace casefold

// a.compare(b, Qt::CaseInsensitive) == 0
inline bool equalsIgnoringCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && casefold::sameLengthEqual(a, b);
}

// text.startsWith(prefix, Qt::CaseInsensitive), a null text included (it starts only with a null prefix).
inline bool startsWithIgnoringCase(QStringView text, QStringView prefix)
{
    if (text.isNull())
        return prefix.isNull();
    if (text.isEmpty())
        return prefix.isEmpty();
    return prefix.size() <= text.size() && casefold::sameLengthEqual(text.first(prefix.size()), prefix);
}

} // namespace folionix
