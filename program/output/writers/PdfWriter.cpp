#include "Writers.h"

#include "PageItems.h"
#include "PdfFile.h"
#include "PdfFonts.h"
#include "TextMetrics.h"
#include "WinColor.h"

#include <QDateTime>
#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>

namespace folionix {

namespace {

// std::llround (halves away from zero) without the library call, for the two positions of every run.
// Taking the whole part off is exact below 2^52, so the halves are decided exactly as there.
long long roundToWhole(double value)
{
    if (!(std::abs(value) < 4.0e15))
        return std::llround(value);
    long long whole = static_cast<long long>(value); // towards zero
    const double rest = value - double(whole);
    if (rest >= 0.5)
        ++whole;
    else if (rest <= -0.5)
        --whole;
    return whole;
}

// The control points of a quarter ellipse drawn as one cubic curve lie this far along the tangents.
constexpr double Kappa = 0.5522847498;

// The operator that sets a Windows colour for filling (or stroking): a grey as one level, which keeps
// the many grey line numbers of a listing short.
QByteArray colorOperator(WinColor color, bool stroke)
{
    const QColor qcolor = toQColor(color);
    QByteArray out;
    if (qcolor.red() == qcolor.green() && qcolor.green() == qcolor.blue()) {
        appendPdfNumber(out, qcolor.red() / 255.0, 3);
        out += stroke ? " G\n" : " g\n";
        return out;
    }
    appendPdfNumber(out, qcolor.red() / 255.0, 3);
    out += ' ';
    appendPdfNumber(out, qcolor.green() / 255.0, 3);
    out += ' ';
    appendPdfNumber(out, qcolor.blue() / 255.0, 3);
    out += stroke ? " RG\n" : " rg\n";
    return out;
}

// A box with corners rounded by quarter ellipses of radii rx, ry (clamped to half the sides, as the
// painter does), from (0, 0) to (width, height), closed.
void appendRoundedBoxPath(QByteArray& out, double width, double height, double rx, double ry)
{
    rx = std::min(std::abs(rx), width / 2);
    ry = std::min(std::abs(ry), height / 2);
    const double kx = rx * Kappa;
    const double ky = ry * Kappa;
    auto point = [&](double x, double y) {
        appendPdfNumber(out, x, 2);
        out += ' ';
        appendPdfNumber(out, y, 2);
        out += ' ';
    };
    point(rx, height);
    out += "m ";
    point(width - rx, height);
    out += "l ";
    point(width - rx + kx, height);
    point(width, height - ry + ky);
    point(width, height - ry);
    out += "c ";
    point(width, ry);
    out += "l ";
    point(width, ry - ky);
    point(width - rx + kx, 0);
    point(width - rx, 0);
    out += "c ";
    point(rx, 0);
    out += "l ";
    point(rx - kx, 0);
    point(0, ry - ky);
    point(0, ry);
    out += "c ";
    point(0, height - ry);
    out += "l ";
    point(0, height - ry + ky);
    point(rx - kx, height);
    point(rx, height);
    out += "c h ";
}

// The pictures of the document as image objects and the rounded boxes as forms, each written the
// first time a page shows it and then only named.
class PdfXObjects
{
public:
    explicit PdfXObjects(const Document& document) : m_document(document) {}

    // The form that draws this box (pen, brush and all) with its bottom-left corner at the origin, as
    // a name object ("/Bx0").
    const QByteArray& roundedBox(const Shape& shape, PdfObjects& objects)
    {
        // Boxes that draw alike share their form.
        const BoxKey key{std::abs(shape.x2 - shape.x1),
                         std::abs(shape.y2 - shape.y1),
                         shape.rx,
                         shape.ry,
                         shape.penWidth,
                         shape.penColor,
                         shape.filled ? shape.brushColor : 0,
                         shape.filled};
        const auto known = m_boxes.find(key);
        if (known != m_boxes.end())
            return known->second;
        const double width = std::abs(shape.x2 - shape.x1) / 20.0;
        const double height = std::abs(shape.y2 - shape.y1) / 20.0;
        const double pen = std::max(0, shape.penWidth) / 20.0;
        QByteArray content = "2 j ";
        appendPdfNumber(content, pen, 3);
        content += " w " + colorOperator(shape.penColor, true);
        if (shape.filled)
            content += colorOperator(shape.brushColor, false);
        appendRoundedBoxPath(content, width, height, shape.rx / 20.0, shape.ry / 20.0);
        content += shape.filled ? "B\n" : "S\n";
        const auto it = m_forms.find(content);
        if (it != m_forms.end())
            return m_boxes.emplace(key, pdfName(it->second.first)).first->second;
        const double margin = pen + 1;
        const int object = objects.reserve();
        objects.writeStream(object,
                            " /Type /XObject /Subtype /Form /BBox [" + pdfNumber(-margin, 2) + " " +
                                pdfNumber(-margin, 2) + " " + pdfNumber(width + margin, 2) + " " +
                                pdfNumber(height + margin, 2) + "] /Resources << >>",
                            content);
        const QByteArray name = "Bx" + QByteArray::number(qsizetype(m_forms.size()));
        m_forms.emplace(content, std::make_pair(name, object));
        return m_boxes.emplace(key, pdfName(name)).first->second;
    }

    // The resource name of the picture, its object written now if it was not before; empty for a
    // picture with nothing to show.
    QByteArray use(uint32_t picture, PdfObjects& objects)
    {
        const auto it = m_objects.find(picture);
        if (it != m_objects.end())
            return it->second.first;
        const QImage& source = m_document.pictures()[picture];
        if (source.isNull() || source.width() <= 0 || source.height() <= 0)
            return {};
        const bool alpha = source.hasAlphaChannel();
        const QImage rgb = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        const int width = rgb.width();
        const int height = rgb.height();
        QByteArray colour;
        QByteArray mask;
        colour.reserve(qsizetype(width) * height * 3);
        if (alpha)
            mask.reserve(qsizetype(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const char*>(rgb.constScanLine(y));
            if (!alpha) {
                colour.append(line, qsizetype(width) * 3);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                // Premultiplied sources were converted to straight colour above; the mask holds alpha.
                colour.append(line + x * 4, 3);
                mask.append(line[x * 4 + 3]);
            }
        }
        const QByteArray size =
            " /Width " + QByteArray::number(width) + " /Height " + QByteArray::number(height);
        int maskObject = 0;
        if (alpha) {
            maskObject = objects.reserve();
            objects.writeStream(maskObject,
                                " /Type /XObject /Subtype /Image" + size +
                                    " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                mask);
        }
        const int image = objects.reserve();
        QByteArray dictionary =
            " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
        if (maskObject)
            dictionary += " /SMask " + QByteArray::number(maskObject) + " 0 R";
        objects.writeStream(image, dictionary, colour);
        const QByteArray name = "Im" + QByteArray::number(picture);
        m_objects.emplace(picture, std::make_pair(name, image));
        return name;
    }

    QByteArray resources() const
    {
        QByteArray out;
        for (const auto& [picture, entry] : m_objects)
            out += pdfName(entry.first) + " " + QByteArray::number(entry.second) + " 0 R ";
        for (const auto& [content, entry] : m_forms)
            out += pdfName(entry.first) + " " + QByteArray::number(entry.second) + " 0 R ";
        return out;
    }

private:
    const Document& m_document;
    std::map<uint32_t, std::pair<QByteArray, int>> m_objects;
    std::map<QByteArray, std::pair<QByteArray, int>> m_forms; // by content
    using BoxKey = std::tuple<float, float, float, float, int32_t, WinColor, WinColor, bool>;
    std::map<BoxKey, QByteArray> m_boxes; // their forms' names as name objects
};

// Per document font: what the content streams need beyond the glyphs.
struct FontFacts
{
    double size = 8;       // points
    double ascent = 0;     // twips
    double lineHeight = 0; // twips
    bool underline = false;
};

// The bytes of a content stream as they are made. Every operator and number of a page is appended
// one by one, so an append is kept to a bounds check and a copy. One buffer serves every page of a
// file: its room is made once, and bytes are never set before they are written.
class ContentBuffer
{
public:
    void clear() { m_size = 0; }
    qsizetype size() const { return m_size; }
    // Room for count more bytes after the end: write them there and set the end with setEnd.
    char* room(qsizetype count)
    {
        if (m_capacity - m_size < count)
            grow(count);
        return m_data.get() + m_size;
    }
    void setEnd(const char* end) { m_size = end - m_data.get(); }
    void chop(qsizetype count) { m_size -= count; }
    void append(const char* bytes, qsizetype count)
    {
        std::memcpy(room(count), bytes, size_t(count));
        m_size += count;
    }
    ContentBuffer& operator+=(char c)
    {
        *room(1) = c;
        ++m_size;
        return *this;
    }
    ContentBuffer& operator+=(const char* text)
    {
        append(text, qsizetype(std::strlen(text)));
        return *this;
    }
    ContentBuffer& operator+=(const QByteArray& bytes)
    {
        append(bytes.constData(), bytes.size());
        return *this;
    }
    // value as appendPdfNumber writes it, followed by suffix unless that is 0.
    void number(double value, int decimals, char suffix)
    {
        char buffer[PdfNumberRoom + 1];
        char* const end = buffer + PdfNumberRoom;
        const char* start = pdfNumberDigits(end, value, decimals);
        *end = suffix;
        append(start, end - start + (suffix ? 1 : 0));
    }
    QByteArrayView view() const { return QByteArrayView(m_data.get(), m_size); }

private:
    void grow(qsizetype count)
    {
        const qsizetype capacity = std::max({m_size + count, m_capacity * 2, qsizetype(64 * 1024)});
        auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
        if (m_size > 0)
            std::memcpy(data.get(), m_data.get(), size_t(m_size));
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// The content stream of one page, made straight from the page's items in drawing order. Coordinates
// are points with the origin at the bottom left: twips / 20, y counted up from the page's bottom.
class PageContent
{
public:
    PageContent(const Document& document, const Page& page, PdfFonts& fonts, PdfXObjects& xobjects,
                PdfObjects& objects, std::vector<FontFacts>& facts, ContentBuffer& out)
        : m_document(document), m_page(page), m_fonts(fonts), m_xobjects(xobjects), m_objects(objects),
          m_facts(facts), m_out(out)
    {}

    // The page's content, in out until its next use.
    QByteArrayView make()
    {
        m_out.clear();
        // Shapes are painted with flat caps and the painter's bevelled joins (the PDF default mitres).
        m_out += "2 j\n";
        const double scale = m_page.scalePercent > 0 ? m_page.scalePercent / 100.0 : 1.0;
        if (scale != 1.0) {
            m_out.number(scale, 4, 0);
            m_out += " 0 0 ";
            m_out.number(scale, 4, 0);
            m_out += " 0 0 cm\n";
        }
        PageItemCursor cursor(m_page);
        for (auto kind = cursor.next(); kind != PageItemCursor::Kind::End; kind = cursor.next()) {
            switch (kind) {
            case PageItemCursor::Kind::Run:
                writeRun(m_page.runs[cursor.runIndex()]);
                break;
            case PageItemCursor::Kind::Shape:
                endText();
                writeShape(cursor.shape());
                break;
            case PageItemCursor::Kind::Picture:
                endText();
                writePicture(cursor.picture());
                break;
            case PageItemCursor::Kind::TextBox:
                writeTextBox(cursor.textBox());
                break;
            case PageItemCursor::Kind::End:
                break;
            }
            cursor.skip(kind);
        }
        endText();
        return m_out.view();
    }

private:
    double px(double twipsX) const { return twipsX / 20.0; }
    double py(double twipsY) const { return (m_page.height - twipsY) / 20.0; }

    const FontFacts& factsOf(uint16_t font)
    {
        FontFacts& facts = m_facts[font];
        if (facts.lineHeight == 0) {
            const FontKey& key = m_document.fonts()[font];
            const FontMetrics metrics(key);
            facts.size = key.pointSize > 0 ? key.pointSize : 8;
            facts.ascent = metrics.ascent();
            facts.lineHeight = std::max(1.0, metrics.lineHeight());
            facts.underline = key.underline;
        }
        return facts;
    }

    void number(double value, int decimals = 2) { m_out.number(value, decimals, ' '); }

    // The colour operators of a page: a listing changes colour with nearly every token, among a few.
    const QByteArray& colorOperatorFor(WinColor color, bool stroke)
    {
        for (const ColorOperator& known : m_colorOperators) {
            if (known.color == color && known.stroke == stroke)
                return known.bytes;
        }
        return m_colorOperators.emplace_back(ColorOperator{color, stroke, colorOperator(color, stroke)})
            .bytes;
    }

    void beginText()
    {
        if (m_inText)
            return;
        m_out += "BT\n";
        m_inText = true;
        m_lineX = 0;
        m_lineY = 0;
        m_skew = 0;
        m_penX = -1e9;
    }

    void endText()
    {
        if (!m_inText)
            return;
        m_out += "ET\n";
        m_inText = false;
        // Underlines are rectangles, which cannot be drawn between BT and ET.
        for (const auto& line : m_underlines) {
            setFill(line.color);
            number(line.x);
            number(line.y);
            number(line.width);
            number(line.height, 3);
            m_out += "re f\n";
        }
        m_underlines.clear();
    }

    void setFill(WinColor color)
    {
        if (m_fill == color)
            return;
        m_out += colorOperatorFor(color, false);
        m_fill = color;
    }

    void setLineWidth(double width)
    {
        if (width == m_lineWidth)
            return;
        number(width, 3);
        m_out += "w\n";
        m_lineWidth = width;
    }

    void setStroke(WinColor color)
    {
        if (m_stroke == color)
            return;
        m_out += colorOperatorFor(color, true);
        m_stroke = color;
    }

    // Draws text in font with its top-left at (x, y) twips; returns its advance in twips.
    double writeText(uint16_t font, QStringView text, double x, double y, WinColor color)
    {
        const FontFacts& facts = factsOf(font);
        const std::span<const PdfGlyph> glyphs = m_fonts.map(font, text);
        if (glyphs.empty())
            return 0;
        beginText();
        setFill(color);
        const double baseline = y + facts.ascent;
        double advance = 0; // twips
        for (size_t i = 0; i < glyphs.size();) {
            const uint16_t face = glyphs[i].face;
            if (face != m_face || facts.size != m_size) {
                m_out += '/';
                m_out += m_fonts.resourceName(face);
                m_out += ' ';
                number(facts.size);
                m_out += "Tf\n";
                m_face = face;
                m_size = facts.size;
            }
            // Italic text in a face without a slant is slanted by the text matrix, as the screen
            // draws it.
            if (font != m_slantFont || face != m_slantFace) {
                m_slantFont = font;
                m_slantFace = face;
                m_slantedOver = m_fonts.slantedOver(font, face);
            }
            const double skew = m_slantedOver ? ObliqueSkew : 0;
            // Positions in hundredths of a point, so relative moves add up exactly. Text that goes on
            // where the previous glyphs ended (the next token of a line) needs no move: the widths
            // put it within a twip of where the layout has it.
            const long long tx = roundToWhole(px(x + advance) * 100);
            const long long ty = roundToWhole(py(baseline) * 100);
            const bool moved = ty != m_lineY || std::abs(px(x + advance) - m_penX) > 0.05;
            if (skew != m_skew || (moved && skew != 0)) {
                // A slanted matrix would slant relative moves too: slanted text is placed absolutely.
                m_out += "1 0 ";
                number(skew, 4);
                m_out += "1 ";
                number(tx / 100.0);
                number(ty / 100.0);
                m_out += "Tm ";
                m_skew = skew;
                m_lineX = tx;
                m_lineY = ty;
                m_penX = tx / 100.0;
            } else if (moved) {
                number((tx - m_lineX) / 100.0);
                number((ty - m_lineY) / 100.0);
                m_out += "Td ";
                m_lineX = tx;
                m_lineY = ty;
                m_penX = tx / 100.0;
            }
            // The glyph ids as a literal string of two bytes each: half the size of hex, and the
            // stream is mostly glyphs. Only ( ) \ and CR need escaping (a bare CR would read as LF).
            const double segmentStart = advance;
            size_t end = i;
            while (end < glyphs.size() && glyphs[end].face == face)
                ++end;
            // Glyphs that follow the last string with nothing in between (the same font, colour and
            // line) join it: one string for the tokens of a line in one colour.
            const bool joins = m_out.size() == m_stringEnd && m_stringEnd > 0;
            if (joins)
                m_out.chop(5); // ") Tj\n"
            // At most four bytes a glyph (both escaped), the parentheses and the operator.
            char* out = m_out.room(qsizetype(end - i) * 4 + 8);
            if (!joins)
                *out++ = '(';
            for (size_t k = i; k < end; ++k) {
                const uint16_t g = glyphs[k].glyph;
                out = appendGlyphBytes(out, g);
                advance += m_fonts.advance(face, g) * facts.size / 1000.0 * 20.0;
            }
            for (const char c : {')', ' ', 'T', 'j', '\n'})
                *out++ = c;
            m_out.setEnd(out);
            m_stringEnd = m_out.size();
            i = end;
            m_penX += (advance - segmentStart) / 20.0; // the PDF's own pen: where the widths took it
        }
        if (facts.underline) {
            const uint16_t face = glyphs.front().face;
            const double thickness = std::max(0.05, m_fonts.underlineThickness(face) * facts.size / 1000.0);
            const double top =
                py(baseline) + m_fonts.underlinePosition(face) * facts.size / 1000.0 + thickness / 2;
            m_underlines.push_back({px(x), top - thickness, advance / 20.0, thickness, color});
        }
        return advance;
    }

    // Appends a glyph id's two bytes to a literal string being made in out.
    static char* appendGlyphBytes(char* out, uint16_t glyph)
    {
        // Most glyph ids have no byte to escape: both bytes at once, then the rare ones one by one.
        const auto high = static_cast<unsigned char>(glyph >> 8);
        const auto low = static_cast<unsigned char>(glyph & 0xFF);
        if (!EscapedBytes[high] && !EscapedBytes[low]) {
            out[0] = char(high);
            out[1] = char(low);
            return out + 2;
        }
        for (const unsigned char c : {high, low}) {
            if (c == '\r' || c == '\n') {
                *out++ = '\\';
                *out++ = c == '\r' ? 'r' : 'n';
            } else if (EscapedBytes[c]) {
                *out++ = '\\';
                *out++ = char(c);
            } else {
                *out++ = char(c);
            }
        }
        return out;
    }

    // The bytes a literal string escapes: parentheses and backslash, and the line ends (a bare CR
    // reads as LF, and not every reader keeps a bare LF that follows another).
    static constexpr std::array<bool, 256> EscapedBytes = [] {
        std::array<bool, 256> escaped{};
        for (const unsigned char c : {'(', ')', '\\', '\r', '\n'})
            escaped[c] = true;
        return escaped;
    }();

    void writeRun(const TextRun& run)
    {
        if (run.textLength == 0)
            return; // a blank line: nothing to draw
        writeText(run.font, m_document.textOf(run), run.x, run.y, run.color);
    }

    // The box's text wrapped at blanks to its width (a word wider than the box stays whole), line
    // breaks kept, each line drawn from the box's left.
    void writeTextBox(const TextBox& box)
    {
        const FontFacts& facts = factsOf(box.font);
        const QStringView text = m_document.textOf(box);
        double y = box.top;
        auto widthOf = [&](QStringView part) {
            double width = 0;
            for (const PdfGlyph& glyph : m_fonts.map(box.font, part))
                width += m_fonts.advance(glyph.face, glyph.glyph) * facts.size / 1000.0 * 20.0;
            return width;
        };
        qsizetype start = 0;
        while (start <= text.size()) {
            qsizetype end = start;
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            QStringView line = text.mid(start, end - start);
            while (box.wrap && !line.isEmpty()) {
                if (widthOf(line) <= box.width + 0.5)
                    break;
                // The longest head of the line that ends before a blank and fits.
                qsizetype cut = -1;
                for (qsizetype i = line.size() - 1; i > 0; --i) {
                    if (line[i] == u' ' && widthOf(line.left(i)) <= box.width + 0.5) {
                        cut = i;
                        break;
                    }
                }
                if (cut < 0) {
                    cut = line.indexOf(u' ');
                    if (cut < 0)
                        break;
                }
                writeText(box.font, line.left(cut), box.left, y, box.color);
                y += facts.lineHeight;
                line = line.mid(cut);
                while (!line.isEmpty() && line.front() == u' ')
                    line = line.mid(1);
            }
            if (!line.isEmpty())
                writeText(box.font, line, box.left, y, box.color);
            y += facts.lineHeight;
            if (end >= text.size())
                break;
            start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
        }
    }

    void writeShape(const Shape& shape)
    {
        if (shape.kind != Shape::Kind::RoundedBox) { // a box's form sets its own pen and brush
            setStroke(shape.penColor);
            setLineWidth(std::max(0, shape.penWidth) / 20.0);
            if (shape.filled)
                setFill(shape.brushColor);
        }
        const double left = px(std::min(shape.x1, shape.x2));
        const double right = px(std::max(shape.x1, shape.x2));
        const double top = py(std::min(shape.y1, shape.y2));
        const double bottom = py(std::max(shape.y1, shape.y2));
        const char* paint = shape.filled ? "B\n" : "S\n";
        switch (shape.kind) {
        case Shape::Kind::Line:
            number(px(shape.x1));
            number(py(shape.y1));
            m_out += "m ";
            number(px(shape.x2));
            number(py(shape.y2));
            m_out += "l S\n";
            break;
        case Shape::Kind::Rectangle:
            number(left);
            number(bottom);
            number(right - left);
            number(top - bottom);
            m_out += "re ";
            m_out += paint;
            break;
        case Shape::Kind::RoundedBox: {
            // Listings repeat the same box (around every script delimiter): each shape is drawn once
            // as a form and placed where it goes.
            const QByteArray& name = m_xobjects.roundedBox(shape, m_objects);
            m_out += "q 1 0 0 1 ";
            number(left);
            number(bottom);
            m_out += "cm ";
            m_out += name;
            m_out += " Do Q\n";
            break;
        }
        }
    }

    void writePicture(const PlacedPicture& picture)
    {
        const QByteArray name = m_xobjects.use(picture.picture, m_objects);
        if (name.isEmpty())
            return;
        m_out += "q ";
        number(picture.width / 20.0);
        m_out += "0 0 ";
        number(picture.height / 20.0);
        number(px(picture.x));
        number(py(picture.y + picture.height));
        m_out += "cm ";
        m_out += pdfName(name);
        m_out += " Do Q\n";
    }

    struct Underline
    {
        double x, y, width, height;
        WinColor color;
    };

    struct ColorOperator
    {
        WinColor color;
        bool stroke;
        QByteArray bytes;
    };

    const Document& m_document;
    const Page& m_page;
    PdfFonts& m_fonts;
    PdfXObjects& m_xobjects;
    PdfObjects& m_objects;
    std::vector<FontFacts>& m_facts;
    ContentBuffer& m_out;
    std::vector<ColorOperator> m_colorOperators;
    std::vector<Underline> m_underlines;
    bool m_inText = false;
    long long m_lineX = 0;
    long long m_lineY = 0;
    double m_penX = -1e9;       // where the text drawn last ended, points
    qsizetype m_stringEnd = -1; // where the last glyph string's ") Tj\n" ends in m_out
    int m_face = -1;
    double m_size = 0;
    // Whether the last font and face asked about draw slanted.
    int m_slantFont = -1;
    int m_slantFace = -1;
    bool m_slantedOver = false;
    // The graphics state starts black with a 1 point line.
    std::optional<WinColor> m_fill = WinColor(0);
    std::optional<WinColor> m_stroke = WinColor(0);
    double m_lineWidth = 1;
    double m_skew = 0; // of the text matrix: slant drawn over an upright face
    // The slant the screen's font engine gives an upright face.
    static constexpr double ObliqueSkew = 0.2126;
};

QByteArray dateString()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return "(D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
}

} // namespace

struct PdfStream::State
{
    State(const Document& document, QIODevice& device, const PdfDocumentInfo& info)
        : document(document), info(info), objects(device), fonts(document), xobjects(document)
    {}

    struct PageRef
    {
        int object;
        double height; // points
    };

    const Document& document;
    PdfDocumentInfo info;
    PdfObjects objects;
    PdfFonts fonts;
    PdfXObjects xobjects;
    std::vector<FontFacts> facts;
    ContentBuffer contentBuffer;
    std::vector<PageRef> pages;
    int pagesObject = 0;
    int resourcesObject = 0;
    bool started = false;
    QString error;

    void writePage(const Page& page)
    {
        if (facts.size() < document.fonts().size())
            facts.resize(document.fonts().size());
        const double scale = page.scalePercent > 0 ? page.scalePercent / 100.0 : 1.0;
        const double width = page.width * scale / 20.0;
        const double height = page.height * scale / 20.0;
        const QByteArrayView content =
            PageContent(document, page, fonts, xobjects, objects, facts, contentBuffer).make();
        const int contentObject = objects.reserve();
        objects.writeStream(contentObject, "", content);
        const int pageObject = objects.reserve();
        objects.writeObject(pageObject, "<< /Type /Page /Parent " + QByteArray::number(pagesObject) +
                                            " 0 R /MediaBox [0 0 " + pdfNumber(width, 2) + " " +
                                            pdfNumber(height, 2) + "] /Resources " +
                                            QByteArray::number(resourcesObject) + " 0 R /Contents " +
                                            QByteArray::number(contentObject) + " 0 R >>");
        pages.push_back({pageObject, height});
    }

    void writeOutline(int& outlineObject)
    {
        // Entries that name a written page, in the order given.
        std::vector<const OutlineEntry*> entries;
        for (const OutlineEntry& entry : document.outline())
            if (entry.page >= 0 && size_t(entry.page) < pages.size() && !document.pages().empty())
                entries.push_back(&entry);
        if (entries.empty())
            return;
        outlineObject = objects.reserve();
        std::vector<int> items;
        for (size_t i = 0; i < entries.size(); ++i)
            items.push_back(objects.reserve());
        objects.writeObject(outlineObject, "<< /Type /Outlines /First " + QByteArray::number(items.front()) +
                                               " 0 R /Last " + QByteArray::number(items.back()) +
                                               " 0 R /Count " + QByteArray::number(qsizetype(items.size())) +
                                               " >>");
        for (size_t i = 0; i < entries.size(); ++i) {
            const PageRef& page = pages[size_t(entries[i]->page)];
            QByteArray item = "<< /Title " + pdfTextString(entries[i]->title) + " /Parent " +
                              QByteArray::number(outlineObject) + " 0 R";
            if (i > 0)
                item += " /Prev " + QByteArray::number(items[i - 1]) + " 0 R";
            if (i + 1 < items.size())
                item += " /Next " + QByteArray::number(items[i + 1]) + " 0 R";
            item += " /Dest [" + QByteArray::number(page.object) + " 0 R /XYZ 0 " +
                    pdfNumber(page.height, 2) + " null] >>";
            objects.writeObject(items[i], item);
        }
    }
};

PdfStream::PdfStream(const Document& document, QIODevice& device, const PdfDocumentInfo& info)
    : m_state(std::make_unique<State>(document, device, info))
{
    if (!device.isOpen() && !device.open(QIODevice::WriteOnly)) {
        m_state->error = device.errorString();
        return;
    }
    m_state->objects.begin();
    m_state->pagesObject = m_state->objects.reserve();
    m_state->resourcesObject = m_state->objects.reserve();
    m_state->started = true;
}

PdfStream::~PdfStream() = default;

bool PdfStream::addPage(int index)
{
    State& s = *m_state;
    if (!s.started || s.objects.failed())
        return false; // a full disk or an interruption: the rest would go nowhere
    s.writePage(s.document.pages()[size_t(index)]);
    return !s.objects.failed();
}

bool PdfStream::finish(QString* error)
{
    State& s = *m_state;
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!s.started)
        return fail(s.error);
    if (s.pages.empty()) {
        Page letter;
        letter.width = 12240;
        letter.height = 15840;
        s.writePage(letter); // a file needs a page; an empty document shows as one blank Letter page
    }
    QByteArray kids;
    for (const State::PageRef& page : s.pages)
        kids += QByteArray::number(page.object) + " 0 R ";
    s.objects.writeObject(s.pagesObject, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                             QByteArray::number(qsizetype(s.pages.size())) + " >>");

    s.fonts.reserveObjects(s.objects);
    QByteArray fontEntries;
    for (size_t face = 0; face < s.fonts.faceCount(); ++face)
        fontEntries += pdfName(s.fonts.resourceName(uint16_t(face))) + " " +
                       QByteArray::number(s.fonts.objectNumber(uint16_t(face))) + " 0 R ";
    s.objects.writeObject(s.resourcesObject, "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " +
                                                 fontEntries + ">> /XObject << " + s.xobjects.resources() +
                                                 ">> >>");
    QString fontError;
    if (!s.fonts.writeFonts(s.objects, &fontError))
        return fail(fontError);

    int outlineObject = 0;
    s.writeOutline(outlineObject);
    const int infoObject = s.objects.reserve();
    s.objects.writeObject(infoObject, "<< /Title " + pdfTextString(s.info.title) + " /Creator " +
                                          pdfTextString(s.info.creator) +
                                          " /Producer (Folionix) /CreationDate " + dateString() + " >>");
    const int catalog = s.objects.reserve();
    QByteArray root = "<< /Type /Catalog /Pages " + QByteArray::number(s.pagesObject) + " 0 R";
    if (outlineObject)
        root += " /Outlines " + QByteArray::number(outlineObject) + " 0 R /PageMode /UseOutlines";
    root += " >>";
    s.objects.writeObject(catalog, root);
    if (s.objects.finish(catalog, infoObject))
        return true;
    return fail(s.objects.errorString());
}

bool writePdf(const Document& document, QIODevice& device, const PdfDocumentInfo& info, QString* error)
{
    PdfStream pdf(document, device, info);
    for (size_t i = 0; i < document.pages().size(); ++i)
        if (!pdf.addPage(int(i)))
            break;
    return pdf.finish(error);
}

} // namespace folionix
