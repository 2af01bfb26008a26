#include "InputFiles.h"

#include <SourceReader.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace folionix {

namespace {

// A file found on the command line or in a folder: its name as shown and the bytes that open it.
struct Found
{
    QString path;
    QByteArray raw;
};

QString reason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The files of a folder that match, and (when recursive) of its subfolders; symbolic links to folders
// are not followed, so a link back up cannot loop. A folder that cannot be read is a problem, not a
// silence.
void walkFolder(const QByteArray& dir, const FileFilter& patterns, bool recursive, std::vector<Found>& found,
                QStringList* problems)
{
    DIR* handle = ::opendir(dir.constData());
    if (!handle) {
        if (problems)
            problems->append(
                QStringLiteral("%1: cannot read the folder: %2").arg(QFile::decodeName(dir), reason()));
        return;
    }
    std::vector<QByteArray> subfolders;
    while (const dirent* entry = ::readdir(handle)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = dir.endsWith('/') ? dir + name : dir + '/' + name;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (recursive)
                subfolders.push_back(path);
            continue;
        }
        if (S_ISLNK(st.st_mode) && (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)))
            continue; // a dangling link or a link to a folder
        if (S_ISREG(st.st_mode) && patterns.matches(QFile::decodeName(name)))
            found.push_back({QFile::decodeName(path), path});
    }
    ::closedir(handle);
    for (const QByteArray& sub : subfolders)
        walkFolder(sub, patterns, recursive, found, problems);
}

// The bytes the process was given for a command-line argument: a name that is not valid in the
// locale's encoding does not come back from its decoded form, so it is looked up among the raw
// arguments.
QByteArray rawArgument(const QString& argument)
{
    const QByteArray encoded = QFile::encodeName(argument);
    if (QFile::decodeName(encoded) == argument && !argument.contains(QChar::ReplacementCharacter))
        return encoded;
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : cmdline.readAll().split('\0'))
            if (!raw.isEmpty() && QFile::decodeName(raw) == argument)
                return raw;
    }
    return encoded;
}

// An argument as an absolute path, shown and in bytes; a valid name is cleaned as a path.
Found absolute(const QString& path, const QByteArray& raw)
{
    if (QFile::encodeName(path) == raw) {
        const QString full = QFileInfo(path).absoluteFilePath();
        return {full, QFile::encodeName(full)};
    }
    const QByteArray full = raw.startsWith('/') ? raw : QFile::encodeName(QDir::currentPath()) + '/' + raw;
    return {QFile::decodeName(full), full};
}

FileListItem itemFor(const Found& f)
{
    // The engine opens the file by its shown name; one that does not encode back is opened by its bytes.
    if (QFile::encodeName(f.path) != f.raw)
        RegisterRawFileName(f.path, f.raw);
    const QFileInfo info(f.path);
    return FileListItem{true, info.fileName(), info.absolutePath()};
}

} // namespace

std::vector<FileListItem> CollectInputFiles(const QStringList& paths, const QString& filter, bool recursive,
                                            QStringList* problems)
{
    const FileFilter patterns(filter);
    std::vector<FileListItem> items;
    for (const QString& path : paths) {
        const QByteArray raw = rawArgument(path);
        struct stat st;
        if (::stat(raw.constData(), &st) != 0) {
            if (problems)
                problems->append(errno == ENOENT || errno == ENOTDIR
                                     ? QStringLiteral("%1: no such file or folder").arg(path)
                                     : QStringLiteral("%1: %2").arg(path, reason()));
            continue;
        }
        const Found where = absolute(path, raw);
        if (!S_ISDIR(st.st_mode)) {
            items.push_back(itemFor(where));
            continue;
        }
        std::vector<Found> found;
        walkFolder(where.raw, patterns, recursive, found, problems);
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.path < b.path; });
        for (const Found& f : found)
            items.push_back(itemFor(f));
    }
    return items;
}

} // namespace folionix
