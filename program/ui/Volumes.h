#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace folionix {

// What kind of medium a volume is on; it chooses the volume's picture in the folder tree.
enum class VolumeType
{
    Removable = 1,
    Fixed = 2,
    Optical = 3
};

// A mounted volume the user may want to browse.
struct Volume
{
    QString mountPoint; // as mounted, without a trailing "/" except for "/" itself
    QString label;      // the volume's name, or its device where it has none; may be empty
    VolumeType type = VolumeType::Fixed;
};

// The machine's volumes that hold files: "/" first, then every other real file system in mount order.
// Kernel and container plumbing (proc, sysfs, tmpfs, cgroup, overlay, squashfs images of packages …)
// is left out because nobody keeps web pages there.
QList<Volume> mountedVolumes();

// Replaces what mountedVolumes() returns, so that tests see a machine of their own making; an empty
// source restores the real list.
using VolumeSource = std::function<QList<Volume>()>;
void setVolumeSource(VolumeSource source);

// Whether a mount of that file system type holds user files. Unknown types are kept: a file system
// we have not heard of is more likely a disk than kernel plumbing.
bool isUserFileSystem(const QByteArray& fileSystemType);

// The kind of medium of a mount: optical for /dev/sr* and disc file systems; removable for a device
// the kernel calls removable that is mounted where desktops mount such media; fixed otherwise.
VolumeType volumeTypeOf(const QString& device, const QByteArray& fileSystemType, const QString& mountPoint,
                        bool removableDevice);

// Whether the kernel reports the block device (or the disk a partition belongs to) as removable.
bool isRemovableDevice(const QString& device);

} // namespace folionix
