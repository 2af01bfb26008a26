#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace folionix {

// Writes through a temporary file that replaces path only when write succeeded: a failed or
// interrupted write never leaves a half file under the user's name.
// Every write, the flush and the commit are checked; the reason of a failure is the system's words.
bool writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error);

// Whether path is standard output ("-") or names something other than a regular file (a pipe, a
// terminal, a device). Such an output is written directly and in order: there is no file to replace,
// and a temporary file beside it could not be renamed over it.
bool writesDirectly(const QString& path);

// The same for a file written bit by bit over a while (an export written page by page): open, write
// to device(), commit. Not committed, nothing appears under path and the temporary file goes. An
// output that writesDirectly() is written as it comes; what was written before a failure stays.
class AtomicFile
{
public:
    AtomicFile();
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open(const QString& path, QString* error);
    // Valid after a successful open; every write checked (see CheckedDevice).
    QIODevice& device();
    // Flushes and puts the file in place. wrote: whether the writer itself succeeded; a writer's own
    // reason (in error) is kept when the device has none.
    bool commit(bool wrote, QString* error);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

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
