/*
 * Turns numbers, names and text into PDF syntax, and streams a PDF file out object by object
 * through a buffer. PdfObjects keeps a table of byte offsets indexed by object number. reserve()
 * adds an unwritten slot, writeObject() and writeStream() fill that slot with the running offset
 * as the object starts, and finish() refuses to close the file while any slot is still unwritten,
 * then builds the cross-reference table from those offsets. Every write goes through put(), which
 * counts bytes before they reach the device, so offsets stay right while data waits in the buffer.
 * The first error makes every later call report failure, whether it comes from the device or from
 * a misused object number.
 */
#include "PdfFile.h"

#include "CheckedDevice.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <libdeflate.h>

namespace folionix {

namespace {

// Buffered bytes go to the device in blocks of about this size.
constexpr qsizetype FlushSize = 256 * 1024;
// Fast is what matters for listings: level 1 is several times quicker than the default and the files
// grow by a few percent only.
constexpr int CompressionLevel = 1;

constexpr char HexDigits[] = "0123456789ABCDEF";

// True for bytes a name may hold as they are: printable ASCII other than the PDF delimiters and
// the # used for escapes. Blanks, control bytes and bytes above 126 are escaped by pdfName.
bool isNameRegular(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F)
        return false;
    switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
    case '#':
        return false;
    default:
        return true;
    }
}

} // namespace

// Uses the largest buffer pdfNumberDigits can fill. The digits end at the buffer's end, so start
// to end is the whole number.
void appendPdfNumber(QByteArray& out, double value, int decimals)
{
    char buffer[PdfNumberRoom];
    char* const end = buffer + PdfNumberRoom;
    const char* start = pdfNumberDigits(end, value, decimals);
    out.append(start, end - start);
}

// Worked example: -0.05 with 3 decimals scales to -50, rounds to 50 and splits into integer 0 and
// fraction 50. The trailing zero is dropped (fraction 5, two places), which gives "05", then
// ".05", "0.05" and finally "-0.05".
char* pdfNumberDigits(char* const end, double value, int decimals)
{
    // Content streams are mostly numbers: this runs for every coordinate, so digits are made by hand
    // into a small buffer, backwards, two at a time, and appended once.
    static constexpr double Scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Decimals outside the scale table are clamped, and NaN or infinity prints as 0.
    decimals = std::clamp(decimals, 0, 6);
    double scaled = std::isfinite(value) ? value * Scales[decimals] : 0;
    const bool negative = scaled < 0;
    // Beyond this nothing on a page is meaningful; the bound keeps the conversion defined.
    const double magnitude = std::min(negative ? -scaled : scaled, 9.0e15);
    // Adding 0.5 before truncating rounds halves away from zero for both signs, because the sign
    // was taken off first: 12.5 at 0 decimals gives 13 and -12.5 gives -13.
    const auto whole = static_cast<unsigned long long>(magnitude + 0.5);
    // The whole part and the fraction's digits (constant divisors: no division instruction).
    unsigned long long integer = whole;
    unsigned fraction = 0;
    switch (decimals) {
    case 1:
        integer = whole / 10;
        fraction = unsigned(whole % 10);
        break;
    case 2:
        integer = whole / 100;
        fraction = unsigned(whole % 100);
        break;
    case 3:
        integer = whole / 1000;
        fraction = unsigned(whole % 1000);
        break;
    case 4:
        integer = whole / 10000;
        fraction = unsigned(whole % 10000);
        break;
    case 5:
        integer = whole / 100000;
        fraction = unsigned(whole % 100000);
        break;
    case 6:
        integer = whole / 1000000;
        fraction = unsigned(whole % 1000000);
        break;
    default:
        break;
    }
    char* p = end;
    // A zero fraction writes no decimal point at all, so 12.000 prints as "12".
    if (fraction != 0) {
        // Fraction digits without trailing zeros, the leading ones kept.
        int places = decimals;
        // This loop ends because fraction is non-zero here.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        for (int i = 0; i < places; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    // Two digits per step come from the pair table: 1234 writes "34", then the remaining 12 goes
    // through the branch below.
    while (integer >= 100) {
        const auto pair = unsigned(integer % 100);
        integer /= 100;
        p -= 2;
        p[0] = Pairs[2 * pair];
        p[1] = Pairs[2 * pair + 1];
    }
    if (integer >= 10) {
        p -= 2;
        p[0] = Pairs[2 * integer];
        p[1] = Pairs[2 * integer + 1];
    } else {
        *--p = char('0' + integer);
    }
    // A negative value that rounds to zero, such as -0.0004 at 3 places, prints as "0" rather than
    // "-0".
    if (negative && !(p[0] == '0' && p + 1 == end))
        *--p = '-';
    return p;
}

QByteArray pdfNumber(double value, int decimals)
{
    QByteArray out;
    appendPdfNumber(out, value, decimals);
    return out;
}

// Example: "A B" becomes "/A#20B"; an empty name gives just the slash.
QByteArray pdfName(QByteArrayView name)
{
    QByteArray out("/");
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (isNameRegular(c)) {
            out += char(c);
        } else {
            out += '#';
            out += HexDigits[c >> 4];
            out += HexDigits[c & 15];
        }
    }
    return out;
}

QByteArray pdfTextString(QStringView text)
{
    // Any character at or above 0x80 switches the whole string to the UTF-16 form.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    QByteArray out;
    if (ascii) {
        out += '(';
        for (QChar qc : text) {
            const char c = char(qc.unicode());
            if (c == '(' || c == ')' || c == '\\') {
                out += '\\';
                out += c;
            } else if (c < 0x20 || c == 0x7F) {
                char octal[5];
                // Three-digit octal form: a newline (0x0A) becomes \012.
                std::snprintf(octal, sizeof octal, "\\%03o", unsigned(static_cast<unsigned char>(c)));
                out += octal;
            } else {
                out += c;
            }
        }
        out += ')';
        return out;
    }
    out += "<FEFF";
    // Surrogate pairs need no special handling: each UTF-16 unit is written as four hex digits, so
    // é gives <FEFF00E9>.
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        out += HexDigits[(u >> 12) & 15];
        out += HexDigits[(u >> 8) & 15];
        out += HexDigits[(u >> 4) & 15];
        out += HexDigits[u & 15];
    }
    out += '>';
    return out;
}

PdfObjects::PdfObjects(QIODevice& device) : m_device(std::make_unique<CheckedDevice>(device))
{
    // Reserving room beyond the flush threshold means appends made before a flush usually fit
    // without the buffer regrowing.
    m_buffer.reserve(FlushSize + 64 * 1024);
}

PdfObjects::~PdfObjects()
{
    if (m_compressor)
        libdeflate_free_compressor(static_cast<libdeflate_compressor*>(m_compressor));
}

bool PdfObjects::begin()
{
    // The second line's bytes above 127 mark the file as binary.
    put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    return !failed();
}

int PdfObjects::reserve()
{
    // Slot 0 already exists for the free-list head, so the first call returns 1. The value -1
    // marks a slot still waiting for its object.
    m_offsets.push_back(-1);
    return int(m_offsets.size() - 1);
}

void PdfObjects::put(QByteArrayView bytes)
{
    m_buffer.append(bytes.data(), bytes.size());
    // The offset counts bytes as soon as they are buffered, so it equals the file position the
    // next byte will have once written.
    m_offset += bytes.size();
    if (m_buffer.size() >= FlushSize)
        flushBuffer();
}

bool PdfObjects::flushBuffer()
{
    if (m_buffer.isEmpty())
        return !failed();
    // After a device failure, the buffered bytes are dropped instead of written, which keeps the
    // buffer from growing. The failure itself is reported through failed().
    if (!m_device->failed())
        m_device->write(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return !failed();
}

bool PdfObjects::startObject(int number)
{
    // Rejects 0 (the free entry), numbers never reserved and numbers already written. Only the
    // first such error message is kept.
    if (number <= 0 || size_t(number) >= m_offsets.size() || m_offsets[size_t(number)] >= 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("PDF object %1 is unknown or written twice").arg(number);
        return false;
    }
    m_offsets[size_t(number)] = m_offset;
    QByteArray head = QByteArray::number(number);
    head += " 0 obj\n";
    put(head);
    return true;
}

bool PdfObjects::writeObject(int number, QByteArrayView body)
{
    if (failed() || !startObject(number))
        return false;
    put(body);
    put("\nendobj\n");
    return !failed();
}

bool PdfObjects::writeStream(int number, QByteArrayView dictionary, QByteArrayView data, bool compress)
{
    if (failed() || !startObject(number))
        return false;
    QByteArrayView body = data;
    bool deflated = false;
    // Streams of 64 bytes or fewer stay uncompressed. The compressor is made on first use and
    // reused for the rest of the file.
    if (compress && data.size() > 64) {
        if (!m_compressor)
            m_compressor = libdeflate_alloc_compressor(CompressionLevel);
        auto* compressor = static_cast<libdeflate_compressor*>(m_compressor);
        if (compressor) {
            const size_t bound = libdeflate_zlib_compress_bound(compressor, size_t(data.size()));
            // The scratch buffer only grows, so one large stream sizes it for all later ones.
            if (m_compressed.size() < qsizetype(bound))
                m_compressed.resize(qsizetype(bound));
            const size_t made = libdeflate_zlib_compress(compressor, data.data(), size_t(data.size()),
                                                         m_compressed.data(), bound);
            // A zero result means the output did not fit. Either that case or no size gain keeps
            // the raw data and leaves out /Filter.
            if (made > 0 && qsizetype(made) < data.size()) {
                body = QByteArrayView(m_compressed.constData(), qsizetype(made));
                deflated = true;
            }
        }
    }
    QByteArray head("<<");
    head += dictionary;
    if (deflated)
        head += " /Filter /FlateDecode";
    head += " /Length ";
    head += QByteArray::number(body.size());
    head += ">>\nstream\n";
    put(head);
    put(body);
    put("\nendstream\nendobj\n");
    return !failed();
}

bool PdfObjects::finish(int root, int info)
{
    if (failed())
        return false;
    // Every reserved number must have been written, or the table would point at nothing.
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] < 0) {
            m_error = QStringLiteral("PDF object %1 was reserved but never written").arg(i);
            return false;
        }
    }
    const qint64 xref = m_offset;
    // The single subsection starts at object 0 and covers every number, so /Size equals the number
    // of slots.
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n";
    table += "0000000000 65535 f \n";
    char entry[24];
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        // Each entry is exactly 20 bytes (ten-digit offset, generation, n, space and newline).
        // Only those 20 are appended, not the terminating null.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(m_offsets[i]));
        table.append(entry, 20);
    }
    table += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size()));
    table += " /Root " + QByteArray::number(root) + " 0 R";
    if (info > 0)
        table += " /Info " + QByteArray::number(info) + " 0 R";
    table += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    put(table);
    // Whatever stayed below the flush threshold, the trailer included, reaches the device only
    // through this flush, and its result is the final success.
    return flushBuffer();
}

bool PdfObjects::failed() const
{
    return !m_error.isEmpty() || m_device->failed();
}

QString PdfObjects::errorString() const
{
    // A device error takes precedence over one recorded here.
    if (m_device->failed())
        return m_device->errorString();
    return m_error;
}

} // namespace folionix
