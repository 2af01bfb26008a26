#pragma once

#include <QIODevice>

namespace folionix {

// Stands between a writer and its device and makes every write all or nothing: a device that takes
// only part of a block (a disk that filled up) is asked again for the rest, and the first failure is
// kept with its reason. Every later write fails too, so a writer that ignores write results (Qt's PDF
// engine) is still caught by asking failed() at the end. A write also fails once exports have been
// abandoned (a signal in the batch exporter).
class CheckedDevice : public QIODevice
{
public:
    explicit CheckedDevice(QIODevice& target);

    bool failed() const { return m_failed; }
    // Marks the device failed with this reason unless it failed before.
    void fail(const QString& reason);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    QIODevice& m_target;
    bool m_failed = false;
};

// The reason a device gives for its last failure, in words; a file that took part of a block and said
// nothing is asked once more, which meets the system's reason ("No space left on device").
QString failureReason(QIODevice& device);

} // namespace folionix
