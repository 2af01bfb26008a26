#include "Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace folionix {

namespace {

VolumeSource& volumeSource()
{
    static VolumeSource source;
    return source;
}

// Mount points keep no trailing "/", as mount(8) prints them, so labels look the same everywhere.
QString trimmedMountPoint(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString volumeLabel(const QStorageInfo& storage)
{
    const QString name = storage.name();
    return name.isEmpty() ? QString::fromLocal8Bit(storage.device()) : name;
}

Volume volumeOf(const QStorageInfo& storage)
{
    const QString device = QString::fromLocal8Bit(storage.device());
    const QString mountPoint = trimmedMountPoint(storage.rootPath());
    return {mountPoint, volumeLabel(storage),
            volumeTypeOf(device, storage.fileSystemType(), mountPoint, isRemovableDevice(device))};
}

QList<Volume> realVolumes()
{
    QList<Volume> volumes;
    // "/" is always there, whatever it is mounted from: in a container it is an overlay, which is
    // otherwise left out.
    volumes << volumeOf(QStorageInfo::root());
    volumes.first().mountPoint = QStringLiteral("/");
    QSet<QString> seen{QStringLiteral("/")};
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !isUserFileSystem(storage.fileSystemType()))
            continue;
        const QString mountPoint = trimmedMountPoint(storage.rootPath());
        // Package images mounted read-only, and single files bound into containers (/etc/hosts), are
        // no places to browse; a mount over another one is listed once.
        if (mountPoint.startsWith(QLatin1String("/snap/")) || !QFileInfo(mountPoint).isDir() ||
            seen.contains(mountPoint))
            continue;
        seen.insert(mountPoint);
        volumes << volumeOf(storage);
    }
    return volumes;
}

bool underAnyOf(const QString& path, std::initializer_list<QLatin1String> folders)
{
    for (QLatin1String folder : folders) {
        if (path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == u'/'))
            return true;
    }
    return false;
}

} // namespace

QList<Volume> mountedVolumes()
{
    if (const VolumeSource& source = volumeSource())
        return source();
    return realVolumes();
}

void setVolumeSource(VolumeSource source)
{
    volumeSource() = std::move(source);
}

bool isUserFileSystem(const QByteArray& fileSystemType)
{
    static const QSet<QByteArray> plumbing = {
        "proc",       "sysfs",         "tmpfs",      "devtmpfs",  "devpts",    "cgroup",      "cgroup2",
        "squashfs",   "overlay",       "securityfs", "pstore",    "bpf",       "tracefs",     "debugfs",
        "configfs",   "fusectl",       "mqueue",     "hugetlbfs", "autofs",    "binfmt_misc", "nsfs",
        "ramfs",      "efivarfs",      "rpc_pipefs", "nfsd",      "selinuxfs", "rootfs",      "fuse.portal",
        "fuse.lxcfs", "fuse.snapfuse", "none"};
    return !fileSystemType.isEmpty() && !plumbing.contains(fileSystemType.toLower());
}

VolumeType volumeTypeOf(const QString& device, const QByteArray& fileSystemType, const QString& mountPoint,
                        bool removableDevice)
{
    const QByteArray type = fileSystemType.toLower();
    if (device.startsWith(QLatin1String("/dev/sr")) || type == "iso9660" || type == "udf")
        return VolumeType::Optical;
    // Only where desktops and users mount media: a removable disk mounted as /home stays a fixed part
    // of this machine.
    if (removableDevice &&
        underAnyOf(mountPoint, {QLatin1String("/media"), QLatin1String("/run/media"), QLatin1String("/mnt")}))
        return VolumeType::Removable;
    return VolumeType::Fixed;
}

bool isRemovableDevice(const QString& device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // /dev/disk/by-label/… and /dev/mapper/… are links to the real node.
    const QString node = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(node.isEmpty() ? device : node).fileName();
    if (name.isEmpty())
        return false;
    QString block = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (block.isEmpty())
        return false;
    // A partition has no "removable" of its own; the disk it is on, one folder up, has.
    if (QFile::exists(block + QStringLiteral("/partition")))
        block = QFileInfo(block).path();
    QFile removable(block + QStringLiteral("/removable"));
    if (!removable.open(QIODevice::ReadOnly))
        return false;
    return removable.readAll().trimmed() == "1";
}

} // namespace folionix
