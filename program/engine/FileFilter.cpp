/*
 * Turns a ";"-separated wildcard filter into case-insensitive regular expressions once, so that
 * matches only runs them against a name; MatchesFileFilter builds a throwaway filter for a single
 * check.
 */
#include "FileFilter.h"

#include <algorithm>

namespace folionix {

namespace {

// True when the text after the last dot is exactly three characters with no wildcard or bracket:
// "*.htm" yes, "*.html" and "*.h?m" no.
bool isPlainExtension(const QString& glob)
{
    const qsizetype dot = glob.lastIndexOf(u'.');
    if (dot < 0 || glob.size() - dot - 1 != 3)
        return false;
    for (qsizetype i = dot + 1; i < glob.size(); ++i)
        if (glob[i] == u'*' || glob[i] == u'?' || glob[i] == u'[')
            return false;
    return true;
}

} // namespace

FileFilter::FileFilter(const QString& filter)
{
    const QString trimmed = filter.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(u"[All Files]", Qt::CaseInsensitive) == 0) {
        m_everything = true;
        return;
    }
    for (const QString& part : trimmed.split(u';', Qt::SkipEmptyParts)) {
        const QString glob = part.trimmed();
        if (glob.isEmpty())
            continue;
        // A "*.*" or "*" part anywhere wins over the others and drops any patterns already built.
        if (glob == u"*.*" || glob == u"*") {
            m_everything = true;
            m_patterns.clear();
            return;
        }
        QString pattern = QRegularExpression::wildcardToRegularExpression(
            glob, QRegularExpression::UnanchoredWildcardConversion);
        // The rest of a longer extension: no further dot, so "a.htm.bak" stays out.
        if (isPlainExtension(glob))
            pattern += QStringLiteral("[^.]*");
        // The anchors make the pattern cover the whole name, so "*.htm" takes page.html but not
        // page.htm.bak.
        QRegularExpression re(u'^' + pattern + u'$', QRegularExpression::CaseInsensitiveOption);
        re.optimize();
        m_patterns.push_back(std::move(re));
    }
    // A filter of only separators and blanks, such as ";;", builds no pattern and so takes every
    // file.
    m_everything = m_patterns.empty();
}

bool FileFilter::matches(const QString& fileName) const
{
    return m_everything ||
           std::any_of(m_patterns.begin(), m_patterns.end(),
                       [&](const QRegularExpression& re) { return re.match(fileName).hasMatch(); });
}

bool MatchesFileFilter(const QString& fileName, const QString& filter)
{
    // Compiles the whole filter on every call; a FileFilter kept by the caller avoids that when
    // checking many names.
    return FileFilter(filter).matches(fileName);
}

} // namespace folionix
