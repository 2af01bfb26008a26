#pragma once

#include <QRegularExpression>
#include <QString>
#include <vector>

namespace folionix {

// A file filter such as "*.asp;*.htm;*.css": wildcard patterns separated by ";", matched against
// file names the way the servers the pages come from match them:
// - without regard to letter case ("*.asp" finds DEFAULT.ASP);
// - "*.*" is every file, also names without a dot;
// - a pattern whose extension is three plain characters also takes longer extensions that begin
//   with them ("*.htm" finds page.html), as those servers' short names do;
// - an empty filter and "[All Files]" (any case, blanks around) take every file.
// A name matching several patterns is one match.
class FileFilter
{
public:
    explicit FileFilter(const QString& filter);

    bool matches(const QString& fileName) const;
    // True when the filter takes every file.
    bool takesEverything() const { return m_everything; }

private:
    std::vector<QRegularExpression> m_patterns;
    bool m_everything = false;
};

// Whether a file name matches a filter; see FileFilter.
bool MatchesFileFilter(const QString& fileName, const QString& filter);

} // namespace folionix
