/*
 * Case-insensitive suffix and substring tests, and the text before or after the first
 * case-insensitive match of a search string.
 */
#include "StringFunctions.h"

namespace folionix {

bool EndsWith(QStringView text, QStringView suffix)
{
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

bool Contains(QStringView text, QStringView find)
{
    // An empty search text counts as found.
    return find.isEmpty() || text.contains(find, Qt::CaseInsensitive);
}

QString BeforeFirst(QStringView text, QStringView find)
{
    const qsizetype at = text.indexOf(find, 0, Qt::CaseInsensitive);
    // A miss and a match at position 0 both give "".
    return at < 0 ? QString() : text.left(at).toString();
}

QString AfterFirst(QStringView text, QStringView find)
{
    const qsizetype at = text.indexOf(find, 0, Qt::CaseInsensitive);
    // Skips past the match, so find itself is left out.
    return at < 0 ? QString() : text.mid(at + find.size()).toString();
}

} // namespace folionix
