// A libFuzzer target for the RTF reader as a cover sheet meets it: the input is a cover sheet file's
// bytes, decoded as source files are ("auto"), its date codes filled in (a fixed date), read into an
// RTF document and rendered onto a print surface. Asserted:
//
// - The reader ends, whatever it is given (a hang is a libFuzzer timeout).
// - Span text is text: no control character but tab and line feed (the reader's own marks for \tab
//   and \line), no unpaired surrogate, no empty span.
// - Formats stay within the reader's bounds: a positive, finite size of at most 1638 points (\fs is
//   clamped to 3276 half points), alignment 0 to 3, a left indent within 22 inches either way.
// - Rendering draws no line end inside a text run (CR, LF, VT, FF, NEL, U+2028, U+2029): line ends
//   are the surface's line breaks.
// - Rendering puts the surface's font, colour and left indent back as it found them.
#include "FuzzSupport.h"

#include <CodeProcessor.h>
#include <PrintSurface.h>
#include <RtfReader.h>
#include <SourceReader.h>
#include <Writers.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>

namespace {

using folionix::fuzz::check;
using folionix::fuzz::fail;

void checkDocument(const folionix::RtfDocument& document)
{
    for (size_t p = 0; p < document.paragraphs.size(); ++p) {
        const folionix::RtfParagraph& paragraph = document.paragraphs[p];
        const QString where = QStringLiteral("paragraph %1").arg(p);
        check(paragraph.alignment >= 0 && paragraph.alignment <= 3, "an alignment out of bounds", where);
        check(std::abs(paragraph.leftIndent) <= 31680, "a left indent out of bounds", where);
        for (const folionix::RtfSpan& span : paragraph.spans) {
            const QString detail = where + QStringLiteral(": \"%1\"").arg(folionix::fuzz::visible(span.text));
            check(!span.text.isEmpty(), "an empty span", detail);
            const double size = span.format.pointSize;
            check(std::isfinite(size) && size > 0 && size <= 1638, "a font size out of bounds", detail);
            for (qsizetype i = 0; i < span.text.size(); ++i) {
                const char16_t c = span.text[i].unicode();
                check(c >= 0x20 || c == u'\t' || c == u'\n', "a control character in a span", detail);
                if (QChar::isHighSurrogate(c)) {
                    check(i + 1 < span.text.size() && QChar::isLowSurrogate(span.text[i + 1].unicode()),
                          "an unpaired surrogate in a span", detail);
                    ++i;
                } else {
                    check(!QChar::isLowSurrogate(c), "an unpaired surrogate in a span", detail);
                }
            }
        }
    }
}

struct FontState
{
    QString name;
    double size;
    bool bold, italic, underline;
    folionix::WinColor color;
    int indent;
    bool operator==(const FontState&) const = default;
};

FontState fontState(const folionix::PrintSurface& surface)
{
    return {surface.FontName(),      surface.FontSize(),  surface.FontBold(),  surface.FontItalic(),
            surface.FontUnderline(), surface.TextColor(), surface.IndentLeft()};
}

// Seeds for bench/run-fuzz: what the program's own RTF writer makes of a small styled document with a
// picture and a page break, as a cover sheet saved from a listing would be.
void writeSeeds(const QString& folder)
{
    folionix::PrintSurface surface;
    surface.StartDoc();
    surface.setFontName(QStringLiteral("Arial"));
    surface.setFontSize(16);
    surface.setFontBold(true);
    surface.AddParagraph(QStringLiteral("Listing of default.asp"));
    surface.setFontName(QStringLiteral("Courier New"));
    surface.setFontSize(10);
    surface.setFontBold(false);
    surface.setTextColor(0x0000FF);
    surface.AddText(QStringLiteral("Caf\u00E9 {braces} \\ back\u2013slash "));
    surface.setFontItalic(true);
    surface.setTextColor(0xFF0000);
    surface.AddParagraph(QStringLiteral("\u4E2D\u6587 \U0001F600"));
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    surface.DrawPicture(picture, surface.CurrentX(), surface.CurrentY());
    surface.NewPage();
    surface.AddParagraph(QStringLiteral("Second page"));
    surface.EndDoc();
    QFile file(QDir(folder).filePath(QStringLiteral("written.rtf")));
    QString error;
    if (!file.open(QIODevice::WriteOnly) || !folionix::writeRtf(surface.document(), file, &error))
        fail("the seed could not be written", file.fileName() + u' ' + error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return folionix::fuzz::writeSeedsIfAsked(writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folionix::fuzz::start();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString source = folionix::decodeSource(bytes, QStringLiteral("auto"), nullptr, nullptr);
    static const QDateTime when(QDate(2004, 2, 29), QTime(23, 59, 58));
    const QString rtf = folionix::CoverSheetText(source, when);

    const folionix::RtfDocument document = folionix::readRtf(rtf);
    checkDocument(document);

    folionix::PrintSurface surface;
    surface.StartDoc();
    surface.AddText(QStringLiteral("Cover: "));
    const FontState before = fontState(surface);
    folionix::renderRtf(surface, document);
    check(fontState(surface) == before, "rendering did not put the surface's font back");
    folionix::fuzz::checkNoLineEndDrawn(surface.document());
    return 0;
}
