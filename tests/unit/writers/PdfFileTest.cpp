/*
 * Checks the low-level PDF helpers and the object writer. pdfNumber, pdfName and pdfTextString are
 * compared with fixed results, and numbers are also swept and read back as doubles. PdfObjects is
 * driven through begin, reserve, writeObject or writeStream, and finish. The file it writes is
 * checked for its header, its end marker, a compressed stream and cross-reference offsets that
 * each land on their object, then by qpdf when it is installed. An object that is reserved but
 * never written, and a device that fails, must both leave the writer failed with a reason.
 */
#include "PdfFile.h"
#include "SurfaceTestSupport.h"
#include "WritersTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using folionix::PdfObjects;

TEST(PdfNumbers, ShortestFormWithoutExponent)
{
    EXPECT_EQ(folionix::pdfNumber(12), "12");
    EXPECT_EQ(folionix::pdfNumber(12.5), "12.5");
    EXPECT_EQ(folionix::pdfNumber(-0.05), "-0.05");
    // With the default places, 0.0004 rounds away to "0", while 0.05 keeps its two places.
    EXPECT_EQ(folionix::pdfNumber(0.0004), "0");
    EXPECT_EQ(folionix::pdfNumber(1e-7), "0");
    EXPECT_EQ(folionix::pdfNumber(1234567.25, 2), "1234567.25");
    // 2.999 at two places rounds to 3.00, and the trailing zeros and the point are dropped,
    // leaving "3".
    EXPECT_EQ(folionix::pdfNumber(2.999, 2), "3");
    EXPECT_EQ(folionix::pdfNumber(-3.14159, 4), "-3.1416");
}

// Over a sweep of magnitudes, signs and places: the number read back is the value rounded to the
// places asked for, written without exponent, trailing zeros, a bare point or a negative zero (up
// to the bound of 9e15 units of the last place, beyond anything on a page).
TEST(PdfNumbers, ReadBackAsTheValueRoundedToItsPlaces)
{
    std::vector<double> values = {0,       0.004, 0.005, 0.05,   0.5,      0.95,   0.995,   1.05,
                                  1.005,   9.999, 10.01, 99.995, 100.5,    612,    792.25,  1234.5678,
                                  65535.5, 1.0e6, 4.2e9, 1.0e12, 123456.7, 0.0001, 0.00049, 7.0e-7};
    // Values along a page and beyond, with every kind of fraction.
    for (int i = 0; i < 2000; ++i)
        values.push_back(i * 0.37 + (i % 7) * 0.001 + (i % 3) * 0.0123456);
    for (const double magnitude : std::vector<double>(values)) {
        // Each magnitude is tried with both signs, so zero also comes as -0.0, which must still
        // print "0".
        for (const double value : {magnitude, -magnitude}) {
            for (int decimals = 0; decimals <= 6; ++decimals) {
                // Cases where the value reaches 9e15 units of its last place are skipped: 4.2e9 at
                // 6 places is 4.2e15 and is kept, but 1e12 at 4 places is 1e16 and is skipped.
                if (std::abs(value) * std::pow(10.0, decimals) >= 9.0e15)
                    continue;
                const QByteArray text = folionix::pdfNumber(value, decimals);
                SCOPED_TRACE(QByteArray::number(value, 'g', 17).toStdString() + " at " +
                             std::to_string(decimals) + " places: " + text.toStdString());
                ASSERT_FALSE(text.isEmpty());
                EXPECT_FALSE(text.contains('e') || text.contains('E'));
                EXPECT_NE(text, "-0");
                const qsizetype point = text.indexOf('.');
                if (point >= 0) {
                    // At most the asked places follow the point: "12.5" has its point at index 2
                    // and size 4, which leaves one digit.
                    EXPECT_LE(text.size() - point - 1, decimals);
                    EXPECT_NE(text.back(), '0');
                    EXPECT_NE(text.back(), '.');
                }
                bool ok = false;
                const double back = text.toDouble(&ok);
                ASSERT_TRUE(ok);
                const double unit = std::pow(10.0, -decimals);
                // The tolerance is half a unit of the last place, plus a relative 1e-12 for large
                // values. For example, 1.005 is stored just below 1.005 and prints as "1", and |1
                // - 1.005| is within 0.005 plus that slack.
                EXPECT_LE(std::abs(back - value), unit / 2 + std::abs(value) * 1e-12);
            }
        }
    }
}

TEST(PdfNames, DelimitersBlanksAndHighBytesAreEscaped)
{
    EXPECT_EQ(folionix::pdfName("Font"), "/Font");
    EXPECT_EQ(folionix::pdfName("A B"), "/A#20B");
    // Each delimiter becomes # and two uppercase hex digits ('/' 2F, '(' 28, ')' 29), and # itself
    // becomes #23 so it cannot be read as an escape.
    EXPECT_EQ(folionix::pdfName("a/b(c)#"), "/a#2Fb#28c#29#23");
    // A byte above the ASCII range is escaped as its hex value.
    EXPECT_EQ(folionix::pdfName("\xE9"), "/#E9");
}

TEST(PdfStrings, AsciiIsEscapedAndOtherTextIsUtf16)
{
    EXPECT_EQ(folionix::pdfTextString(u"a(b)\\c"), "(a\\(b\\)\\\\c)");
    // A control character is written as a three-digit octal escape: tab is \011.
    EXPECT_EQ(folionix::pdfTextString(u"tab\there"), "(tab\\011here)");
    // Text with any non-ASCII character becomes a hex string of UTF-16 big-endian after the FEFF
    // mark: é is 00E9 and 中 is 4E2D.
    EXPECT_EQ(folionix::pdfTextString(QString::fromUtf8("é中")), "<FEFF00E94E2D>");
}

namespace {

// Numbers are handed out from 1 in reserve order, which the fixed references "1 0 R" and "3 0 R"
// rely on, and objects are written in any order after they are reserved.
QByteArray smallFile(PdfObjects& objects)
{
    objects.begin();
    const int pages = objects.reserve();
    const int page = objects.reserve();
    const int content = objects.reserve();
    // The content repeats 20 times so the stream is long and repetitive, which the first test
    // expects to come out compressed.
    objects.writeStream(content, "", QByteArray("0 0 1 rg 10 10 100 100 re f\n").repeated(20));
    objects.writeObject(page, "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 200 200] /Contents 3 0 R >>");
    objects.writeObject(pages, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>");
    const int catalog = objects.reserve();
    objects.writeObject(catalog, "<< /Type /Catalog /Pages 1 0 R >>");
    objects.finish(catalog, 0);
    return {};
}

} // namespace

TEST(PdfObjects, WritesAFileTheCheckerAccepts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("small.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    {
        // The writer lives in its own scope so it is gone before the file is closed and read back.
        PdfObjects objects(file);
        smallFile(objects);
        EXPECT_FALSE(objects.failed()) << objects.errorString().toStdString();
    }
    file.close();
    QFile read(path);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray bytes = read.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
    EXPECT_TRUE(bytes.endsWith("%%EOF\n"));
    EXPECT_TRUE(bytes.contains("/Filter /FlateDecode")); // the repeated stream shrinks
    // Every offset in the table points at its object.
    const qsizetype xref = bytes.lastIndexOf("\nxref\n") + 1;
    ASSERT_GT(xref, 1);
    const QList<QByteArray> lines = bytes.mid(xref).split('\n');
    for (int object = 1; object <= 4; ++object) {
        const qsizetype offset = lines[2 + object].left(10).toLongLong();
        EXPECT_TRUE(bytes.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n")) << object;
    }
    const QString qpdf = writerstest::tool("qpdf");
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const auto check = writerstest::runTool(qpdf, {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

TEST(PdfObjects, AnObjectReservedButNeverWrittenFailsTheFile)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfObjects objects(buffer);
    objects.begin();
    // This object is referenced by the catalog but never written.
    const int missing = objects.reserve();
    const int catalog = objects.reserve();
    objects.writeObject(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(missing) + " 0 R >>");
    EXPECT_FALSE(objects.finish(catalog, 0));
    EXPECT_FALSE(objects.errorString().isEmpty());
    // Writing the catalog a second time is refused as well.
    EXPECT_FALSE(objects.writeObject(catalog, "null")); // not twice either
}

TEST(PdfObjects, AFullDeviceFailsWithTheSystemsReason)
{
    surfacetest::FailingDevice device(100);
    device.open(QIODevice::WriteOnly);
    PdfObjects objects(device);
    smallFile(objects);
    EXPECT_TRUE(objects.failed());
    EXPECT_FALSE(objects.errorString().isEmpty());
}
