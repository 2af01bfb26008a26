#include "FileLister.h"

#include <SourceReader.h>

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace folionix {

namespace {

constexpr qint64 YieldMilliseconds = 30;

struct Entry
{
    QByteArray raw;
    QString name;
};

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The decoded name, and the bytes registered where decoding does not give them back, so that the
// file opens by its bytes later.
Entry entryFor(const char* raw, const QString& folder)
{
    Entry e{QByteArray(raw), QFile::decodeName(raw)};
    if (QFile::encodeName(e.name) != e.raw)
        RegisterRawFileName(joined(folder, e.name), QFile::encodeName(folder) + '/' + e.raw);
    return e;
}

} // namespace

QString listedFolder(const QString& folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

FileLister::FileLister(const FileFilter& filter, bool subfolders, Callbacks callbacks, bool hiddenFolders)
    : m_filter(filter), m_subfolders(subfolders), m_hiddenFolders(hiddenFolders),
      m_callbacks(std::move(callbacks))
{}

void FileLister::yieldIfDue()
{
    if (m_sinceYield.isValid() && m_sinceYield.elapsed() < YieldMilliseconds)
        return;
    if (m_callbacks.yield)
        m_callbacks.yield();
    m_sinceYield.restart();
}

void FileLister::run(const QString& folder)
{
    m_sinceYield.invalidate();
    QSet<QByteArray> visited;
    // Depth first with a stack of its own: deep trees cannot exhaust the call stack.
    std::vector<QString> pending{listedFolder(folder)};
    while (!pending.empty()) {
        const QString current = pending.back();
        pending.pop_back();
        if (m_callbacks.status)
            m_callbacks.status(QStringLiteral("Processing folder ' ") + current + u'\'');
        if (m_callbacks.cancelled && m_callbacks.cancelled())
            return;
        if (char* real = ::realpath(QFile::encodeName(current).constData(), nullptr)) {
            const QByteArray canonical(real);
            std::free(real);
            if (visited.contains(canonical))
                continue;
            visited.insert(canonical);
        }
        std::vector<QString> subfolders;
        listFolder(current, subfolders);
        if (m_callbacks.cancelled && m_callbacks.cancelled())
            return;
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(*it);
    }
}

void FileLister::listFolder(const QString& folder, std::vector<QString>& subfolders)
{
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return; // a folder that cannot be opened is passed over without a message
    std::vector<Entry> files;
    std::vector<Entry> folders;
    const int fd = ::dirfd(dir);
    while (dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        unsigned char type = d->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, d->d_name, &st, 0) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            Entry e = entryFor(d->d_name, folder);
            if (m_filter.matches(e.name))
                files.push_back(std::move(e));
        } else if (type == DT_DIR && m_subfolders && (m_hiddenFolders || d->d_name[0] != '.')) {
            folders.push_back(entryFor(d->d_name, folder));
        }
    }
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);

    // The window's events are handled once per folder, before its files: a Cancel clicked now stops
    // the walk after the first file of this folder.
    if (m_callbacks.yield)
        m_callbacks.yield();
    m_sinceYield.restart();

    std::vector<FileListModel::Row> rows;
    rows.reserve(files.size());
    bool stop = false;
    for (const Entry& e : files) {
        FileListModel::Row row{e.name, folder, {}, false};
        struct stat st;
        if (::fstatat(fd, e.raw.constData(), &st, 0) == 0)
            row.modified =
                QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000);
        rows.push_back(std::move(row));
        if (m_callbacks.cancelled && m_callbacks.cancelled()) {
            stop = true;
            break;
        }
        if ((rows.size() & 255) == 0 && m_sinceYield.elapsed() >= YieldMilliseconds) {
            // A very large folder hands over what it has, so the list grows while the user waits.
            if (m_callbacks.found)
                m_callbacks.found(std::move(rows));
            rows.clear();
            yieldIfDue();
        }
    }
    ::closedir(dir);
    if (m_callbacks.found && !rows.empty())
        m_callbacks.found(std::move(rows));
    if (stop)
        return;
    for (const Entry& e : folders)
        subfolders.push_back(joined(folder, e.name));
}

} // namespace folionix
