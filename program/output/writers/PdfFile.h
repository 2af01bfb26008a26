#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class QIODevice;

namespace folionix {

class CheckedDevice;

// Number formatting for content streams and dictionaries: at most `decimals` places, no exponent, no
// trailing zeros ("12", "12.5", "-0.05"), appended to out.
void appendPdfNumber(QByteArray& out, double value, int decimals = 3);
// The same characters made backwards into the PdfNumberRoom characters before end; returns their start.
constexpr int PdfNumberRoom = 32;
char* pdfNumberDigits(char* end, double value, int decimals);
QByteArray pdfNumber(double value, int decimals = 3);

// A name object with its slash; bytes outside the printable range and delimiters as #xx.
QByteArray pdfName(QByteArrayView name);

// A text string: ASCII as a literal string with ( ) \ escaped and control bytes as octal escapes;
// anything beyond ASCII as big-endian UTF-16 with its byte order mark, in hex.
QByteArray pdfTextString(QStringView text);

// The file being written, object by object onto a device: each object goes out as soon as it is
// finished (pages as they come), so memory holds one object at a time, not the whole file. Offsets are
// counted here; finish() writes the cross-reference table and the trailer. After the first failed
// write everything else fails too and errorString() tells why.
class PdfObjects
{
public:
    explicit PdfObjects(QIODevice& device);
    ~PdfObjects();
    PdfObjects(const PdfObjects&) = delete;
    PdfObjects& operator=(const PdfObjects&) = delete;

    // The header with its binary comment line (so that transfers treat the file as binary).
    bool begin();
    // A number for an object written later (objects that others point to before they are known).
    int reserve();
    // Writes object number with the given body ("<< ... >>", "[ ... ]", a number).
    bool writeObject(int number, QByteArrayView body);
    // Writes a stream object: dictionary entries (without << >> and /Length) and the data, compressed
    // at a fast level when compress is set (unless that would not make it smaller).
    bool writeStream(int number, QByteArrayView dictionary, QByteArrayView data, bool compress = true);
    // Cross-reference table and trailer; root and info are object numbers (info 0: none). Flushes.
    bool finish(int root, int info);

    bool failed() const;
    QString errorString() const;
    // Bytes written so far (also those still buffered).
    qint64 size() const { return m_offset; }

private:
    void put(QByteArrayView bytes);
    bool flushBuffer();
    bool startObject(int number);

    std::unique_ptr<CheckedDevice> m_device;
    QByteArray m_buffer;
    QByteArray m_compressed;
    std::vector<qint64> m_offsets{0}; // by object number; 0 is the free list head, -1 not yet written
    qint64 m_offset = 0;
    void* m_compressor = nullptr;
    QString m_error;
};

} // namespace folionix
