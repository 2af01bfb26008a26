#pragma once

#include <CaseFold.h>
#include <QString>
#include <QStringView>

namespace folionix {

// Case-insensitive string tests used throughout the program (basStringFunctions).
// An empty prefix, suffix or search text counts as found.
inline bool StartsWith(QStringView text, QStringView prefix)
{
    return startsWithIgnoringCase(text, prefix);
}
bool EndsWith(QStringView text, QStringView suffix);
bool Contains(QStringView text, QStringView find);
// The text before / after the first occurrence of find; "" when find does not occur.
QString BeforeFirst(QStringView text, QStringView find);
QString AfterFirst(QStringView text, QStringView find);

} // namespace folionix
