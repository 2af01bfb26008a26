/*
 * Writes export outputs so that nothing half written appears under the target's name, and lets a
 * signal handler stop every export. AtomicFile writes either through a QSaveFile, put in place
 * only on commit, or, for "-" and paths that are not regular files, straight to the output. Either
 * way the writer's bytes pass through a CheckedDevice, which keeps the first failure and its
 * reason and fails every write once abandonExports has been called. FileSet writes each file in
 * full under its own temporary name beside its target, then renames them in order on commit;
 * entries still pending are removed by discard or the destructor.
 */
#include "CheckedDevice.h"
#include "Writers.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folionix {

namespace {

// Set from a signal handler: only a lock-free store is safe there.
std::atomic<bool> g_exportsAbandoned{false};
// The build stops where this flag would need a lock, because abandonExports stores to it from a
// signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);

QString interruptedReason()
{
    return QStringLiteral("The export was interrupted");
}

bool saysWhy(const QString& reason)
{
    // Qt says "Unknown error" when it has no reason, so that text counts as no reason and callers
    // look further.
    return !reason.isEmpty() && reason != QLatin1String("Unknown error");
}

void setError(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

// Flushes and closes a file written through device; false with the reason kept in device.
bool finishFile(QFileDevice& file, CheckedDevice& device)
{
    // Flushing only when nothing failed before keeps the earlier reason, since fail ignores every
    // reason after the first.
    if (!device.failed() && !file.flush())
        device.fail(failureReason(file));
    // Checked after the flush, so an abandonment during the last writes still keeps the file from
    // being committed.
    if (!device.failed() && exportsAbandoned())
        device.fail(interruptedReason());
    return !device.failed();
}

// A new empty file beside path, named ".NAME.random", created with the permissions any new file gets
// (QTemporaryFile would make it private to the owner) or those of the file it is to replace.
QString createTemporaryFile(const QString& path, QFile& file, QString* error)
{
    const QFileInfo target(path);
    // The name's random part is 40 bits written in base 36. O_EXCL makes a name that is already
    // taken fail with EEXIST, which tries a new name, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = target.dir().filePath(
            u'.' + target.fileName() + u'.' +
            QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36));
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            setError(error, qt_error_string(errno));
            return {};
        }
        // With AutoCloseHandle the QFile owns fd only once open succeeds; otherwise the descriptor
        // is closed and the new file unlinked here.
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(QFile::encodeName(name).constData());
            setError(error, file.errorString());
            return {};
        }
        if (target.exists())
            QFile::setPermissions(name, target.permissions());
        return name;
    }
    setError(error, QStringLiteral("Cannot find a free temporary name beside %1").arg(path));
    return {};
}

} // namespace

void abandonExports() noexcept
{
    g_exportsAbandoned.store(true, std::memory_order_relaxed);
}

bool exportsAbandoned() noexcept
{
    return g_exportsAbandoned.load(std::memory_order_relaxed);
}

CheckedDevice::CheckedDevice(QIODevice& target) : m_target(target)
{
    // Unbuffered, so each write reaches writeData at once and a failure is seen at the write that
    // caused it.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void CheckedDevice::fail(const QString& reason)
{
    if (m_failed)
        return;
    m_failed = true;
    setErrorString(reason);
}

qint64 CheckedDevice::writeData(const char* data, qint64 length)
{
    if (!m_failed && exportsAbandoned())
        fail(interruptedReason());
    if (m_failed)
        return -1;
    // A device that takes part of a block is asked for the rest. Returning length or -1, never a
    // short count, keeps every write all or nothing.
    for (qint64 done = 0; done < length;) {
        const qint64 written = m_target.write(data + done, length - done);
        if (written <= 0) {
            fail(failureReason(m_target));
            return -1;
        }
        done += written;
    }
    return length;
}

QString failureReason(QIODevice& device)
{
    QString reason = device.errorString();
    if (!saysWhy(reason)) {
        // A file that said nothing is flushed once more, and the failing flush sets the system's
        // reason.
        if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush())
            reason = file->errorString();
    }
    return saysWhy(reason) ? reason : QStringLiteral("The device took only part of the data");
}

bool writesDirectly(const QString& path)
{
    if (path == QLatin1String("-"))
        return true;
    struct stat st;
    // A path that does not exist yet fails stat and so gets false, which makes open write it
    // through a QSaveFile.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

struct AtomicFile::State
{
    // Either a file put in place on commit, or an output written directly (see writesDirectly).
    std::unique_ptr<QSaveFile> replaced;
    std::unique_ptr<QFile> direct;
    std::unique_ptr<CheckedDevice> device;
    QFileDevice& file() { return replaced ? static_cast<QFileDevice&>(*replaced) : *direct; }
};

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile()
{
    // An uncommitted QSaveFile that is still open is cancelled, so nothing appears under path.
    if (m_state && m_state->replaced && m_state->replaced->isOpen())
        m_state->replaced->cancelWriting();
}

bool AtomicFile::open(const QString& path, QString* error)
{
    m_state = std::make_unique<State>();
    bool opened = false;
    if (path == QLatin1String("-")) {
        m_state->direct = std::make_unique<QFile>();
        // DontCloseHandle keeps standard output open after the QFile is gone.
        opened = m_state->direct->open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    } else if (writesDirectly(path)) {
        m_state->direct = std::make_unique<QFile>(path);
        opened = m_state->direct->open(QIODevice::WriteOnly);
    } else {
        m_state->replaced = std::make_unique<QSaveFile>(path);
        opened = m_state->replaced->open(QIODevice::WriteOnly);
    }
    if (!opened) {
        setError(error, m_state->file().errorString());
        return false;
    }
    m_state->device = std::make_unique<CheckedDevice>(m_state->file());
    return true;
}

QIODevice& AtomicFile::device()
{
    return *m_state->device;
}

bool AtomicFile::commit(bool wrote, QString* error)
{
    QFileDevice& file = m_state->file();
    CheckedDevice& device = *m_state->device;
    if (!wrote || !finishFile(file, device)) {
        // The device's reason is the real one; a writer's own words only when the device has none.
        if (device.failed())
            setError(error, device.errorString());
        else if (error && error->isEmpty())
            *error = failureReason(file);
        if (m_state->replaced)
            m_state->replaced->cancelWriting();
        return false;
    }
    // QSaveFile::commit puts the file in place; a direct output has nothing left to do.
    if (m_state->replaced && !m_state->replaced->commit()) {
        setError(error, failureReason(file));
        return false;
    }
    return true;
}

bool writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error)
{
    AtomicFile file;
    if (!file.open(path, error))
        return false;
    const bool wrote = write(file.device());
    return file.commit(wrote, error);
}

FileSet::~FileSet()
{
    discard();
}

bool FileSet::add(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error)
{
    QFile file;
    const QString temporary = createTemporaryFile(path, file, error);
    if (temporary.isEmpty())
        return false;
    // Recorded before writing, so that the temporary file of a failed write is removed by discard
    // too.
    m_pending.push_back({temporary, path});
    CheckedDevice device(file);
    const bool wrote = write(device);
    bool ok = wrote && finishFile(file, device);
    file.close();
    // Some errors show only when the file is closed, so error() is asked after close as well.
    if (ok && file.error() != QFileDevice::NoError) {
        device.fail(file.errorString());
        ok = false;
    }
    if (!ok) {
        if (device.failed())
            setError(error, device.errorString());
        else if (error && error->isEmpty())
            *error = failureReason(file);
    }
    return ok;
}

bool FileSet::commit(QString* error)
{
    // Checked before any rename, so that after an abandonment no file of the set appears.
    if (exportsAbandoned()) {
        setError(error, interruptedReason());
        discard();
        return false;
    }
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const Entry& entry = m_pending[i];
        if (std::rename(QFile::encodeName(entry.temporary).constData(),
                        QFile::encodeName(entry.target).constData()) != 0) {
            setError(error, QStringLiteral("Cannot rename %1 to %2: %3")
                                .arg(entry.temporary, entry.target, qt_error_string(errno)));
            // The entries already renamed stay at their targets. Erasing them leaves discard to
            // remove only the temporary files from i on.
            m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(i));
            discard();
            return false;
        }
    }
    m_pending.clear();
    return true;
}

void FileSet::discard()
{
    for (const Entry& entry : m_pending)
        QFile::remove(entry.temporary);
    m_pending.clear();
}

} // namespace folionix
