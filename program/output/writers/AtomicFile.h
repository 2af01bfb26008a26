#pragma once

#include <QString>
#include <functional>
#include <vector>

class QIODevice;

namespace folionix {

// Writes through a temporary file that replaces path only when write succeeded: a failed or
// interrupted write never leaves a half file under the user's name.
// Every write, the flush and the commit are checked; the reason of a failure is the system's words.
bool writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error);

// Files that appear together or not at all: each is written in full under a temporary name beside its
// target, and commit() renames them all into place. Files not committed are removed when the set goes.
class FileSet
{
public:
    FileSet() = default;
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;
    ~FileSet();

    bool add(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error);
    bool commit(QString* error);
    void discard();

private:
    struct Entry
    {
        QString temporary;
        QString target;
    };
    std::vector<Entry> m_pending;
};

// Abandons every export of this process from now on: writers stop at their next page or buffer and
// nothing more is committed (the batch exporter on a signal). Async-signal-safe.
void abandonExports() noexcept;
bool exportsAbandoned() noexcept;

} // namespace folionix
