/*
 * Writes a document as JSON, either all at once from a finished document or page by page as pages
 * complete. JsonOut emits tokens straight into an OutputBuffer and tracks only whether a comma is
 * due. DocumentJson lays out the structure: an object with a "pages" array, where each page holds
 * an "items" array of text runs, shapes, pictures and text boxes. JsonExport connects that to a
 * page sink writing an atomic file. The calls must run as begin, writePage for each page, then
 * end, since begin and end open and close the outer object and array.
 */
#include "OutputBuffer.h"
#include "PageItems.h"
#include "WinColor.h"
#include "Writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace folionix {

namespace {

// Body, and any value outside the listed ones, falls through to "body".
const char16_t* roleName(ItemRole role)
{
    switch (role) {
    case ItemRole::Header:
        return u"header";
    case ItemRole::Footer:
        return u"footer";
    case ItemRole::Border:
        return u"border";
    case ItemRole::Furniture:
        return u"furniture";
    case ItemRole::Body:
        break;
    }
    return u"body";
}

// Rectangle is written as "box"; RoundedBox and any unlisted value fall through to "roundedbox".
const char16_t* shapeKind(Shape::Kind kind)
{
    switch (kind) {
    case Shape::Kind::Line:
        return u"line";
    case Shape::Kind::Rectangle:
        return u"box";
    case Shape::Kind::RoundedBox:
        break;
    }
    return u"roundedbox";
}

// Writes JSON by hand: a document of a few million runs must not become a tree in memory first.
class JsonOut
{
public:
    explicit JsonOut(QIODevice& device) : m_out(device) {}

    template <qsizetype N> void raw(const char (&text)[N]) { m_out.appendLiteral(text); }

    // Keys are literals, so their lengths are known at compile time.
    template <qsizetype N> void key(const char (&name)[N])
    {
        // m_needComma is set once a key is written and stays set through its value, so the
        // following key gets its separating comma. beginObject and beginArray clear it, so the
        // first member of each container gets none.
        if (m_needComma)
            m_out.append(',');
        m_out.append('"');
        m_out.appendLiteral(name);
        raw("\":");
        m_needComma = true;
    }

    void beginObject()
    {
        if (m_needComma)
            m_out.append(',');
        m_out.append('{');
        m_needComma = false;
    }
    void endObject()
    {
        m_out.append('}');
        m_needComma = true;
    }
    template <qsizetype N> void beginArray(const char (&name)[N])
    {
        key(name);
        m_out.append('[');
        m_needComma = false;
    }
    void endArray()
    {
        m_out.append(']');
        m_needComma = true;
    }

    // Whole numbers as integers, others with at most two decimals.
    template <qsizetype N> void number(const char (&name)[N], double value)
    {
        key(name);
        char digits[64];
        // 2.504 rounds to 2.5, which is not whole, so the fixed branch gives "2.50" and the trim
        // below leaves "2.5"; 3.004 rounds to 3 and takes the integer branch, giving "3".
        const double rounded = std::round(value * 100) / 100;
        std::to_chars_result result;
        // NaN and infinities are not valid JSON numbers, so they are written as 0.
        if (!std::isfinite(value))
            result = std::to_chars(digits, digits + sizeof digits, 0);
        else if (rounded == std::trunc(rounded))
            result = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(rounded));
        else
            result = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 2);
        char* end = result.ptr;
        // Zeros are trimmed only after a decimal point, so integers such as "100" keep theirs.
        if (std::find(digits, end, '.') != end) {
            while (end[-1] == '0')
                --end;
        }
        m_out.append(digits, end - digits);
    }

    template <qsizetype N> void boolean(const char (&name)[N], bool value)
    {
        key(name);
        if (value)
            raw("true");
        else
            raw("false");
    }

    template <qsizetype N> void string(const char (&name)[N], QStringView text)
    {
        key(name);
        m_out.append('"');
        qsizetype plainStart = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            // A high surrogate followed by a low one is a valid pair and is stepped over as two
            // units. Any other surrogate counts as lone and is escaped, since UTF-8 cannot carry
            // it.
            const bool lone = QChar::isSurrogate(c) && !(QChar::isHighSurrogate(c) && i + 1 < n &&
                                                         QChar::isLowSurrogate(text[i + 1].unicode()));
            if (c >= 0x20 && c != u'"' && c != u'\\' && !lone) {
                if (QChar::isHighSurrogate(c))
                    ++i;
                continue;
            }
            // Plain text is copied one span at a time rather than character by character: for a"b
            // the span "a" is copied, the quote is escaped, and the next span starts just after
            // it.
            m_out.appendUtf8(text.sliced(plainStart, i - plainStart));
            escape(c);
            plainStart = i + 1;
        }
        // The tail after the last escaped unit, or the whole text when nothing needed escaping.
        m_out.appendUtf8(text.sliced(plainStart));
        m_out.append('"');
    }

    template <qsizetype N> void color(const char (&name)[N], WinColor value)
    {
        string(name, colorName(value));
    }

    bool finish() { return m_out.finish(); }

private:
    void escape(char16_t c)
    {
        switch (c) {
        case u'"':
            raw("\\\"");
            return;
        case u'\\':
            raw("\\\\");
            return;
        case u'\n':
            raw("\\n");
            return;
        case u'\r':
            raw("\\r");
            return;
        case u'\t':
            raw("\\t");
            return;
        default:
            break;
        }
        // Other control characters, and surrogates without their partner, as \uXXXX.
        static const char hex[] = "0123456789abcdef";
        const char code[6] = {
            '\\', 'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF], hex[c & 0xF]};
        m_out.append(code, 6);
    }

    OutputBuffer m_out;
    bool m_needComma = false;
};

// The dump, page by page: begin, a page at a time, end.
class DocumentJson
{
public:
    explicit DocumentJson(QIODevice& device) : m_json(device) {}

    void begin()
    {
        m_json.beginObject();
        m_json.beginArray("pages");
    }

    void writePage(const Document& document, const Page& page)
    {
        // The document is kept so the item writers can look up fonts, style names and text; it
        // must outlive the writePage call.
        m_document = &document;
        m_json.beginObject();
        m_json.number("width", page.width);
        m_json.number("height", page.height);
        m_json.number("scale", page.scalePercent);
        m_json.beginArray("items");
        PageItemCursor cursor(page);
        for (auto kind = cursor.next(); kind != PageItemCursor::Kind::End; kind = cursor.next()) {
            switch (kind) {
            case PageItemCursor::Kind::Run:
                // Blank-line markers are not runs anybody added.
                if (page.runs[cursor.runIndex()].textLength > 0)
                    writeRun(page.runs[cursor.runIndex()]);
                break;
            case PageItemCursor::Kind::Shape:
                writeShape(cursor.shape());
                break;
            case PageItemCursor::Kind::Picture:
                writePicture(cursor.picture());
                break;
            case PageItemCursor::Kind::TextBox:
                writeTextBox(cursor.textBox());
                break;
            case PageItemCursor::Kind::End:
                break;
            }
            // Every item, whether written or skipped, goes back to the cursor through skip before
            // next is asked for the following one.
            cursor.skip(kind);
        }
        m_json.endArray();
        m_json.endObject();
    }

    // Closes the pages array and outer object opened in begin and ends with a newline. It returns
    // false if any device write failed along the way.
    bool end()
    {
        m_json.endArray();
        m_json.endObject();
        m_json.raw("\n");
        return m_json.finish();
    }

private:
    void writeFont(uint16_t index, WinColor color)
    {
        // index must be a valid position in the document's font table; the colour is written
        // alongside the font fields.
        const FontKey& font = m_document->fonts()[index];
        m_json.string("font", font.family);
        m_json.number("size", font.pointSize);
        m_json.boolean("bold", font.bold);
        m_json.boolean("italic", font.italic);
        m_json.boolean("underline", font.underline);
        m_json.color("color", color);
    }

    void writeRun(const TextRun& run)
    {
        m_json.beginObject();
        m_json.string("kind", u"text");
        m_json.number("x", run.x);
        m_json.number("y", run.y);
        m_json.number("width", run.width);
        m_json.number("height", run.height);
        m_json.string("text", m_document->textOf(run));
        // run.style indexes the document's style names.
        m_json.string("style", m_document->styleNames()[run.style]);
        writeFont(run.font, run.color);
        m_json.string("role", roleName(run.role));
        m_json.endObject();
    }

    void writeShape(const Shape& shape)
    {
        m_json.beginObject();
        m_json.string("kind", shapeKind(shape.kind));
        m_json.number("x1", shape.x1);
        m_json.number("y1", shape.y1);
        m_json.number("x2", shape.x2);
        m_json.number("y2", shape.y2);
        // Only rounded boxes have corner radii, so other shapes leave out rx and ry.
        if (shape.kind == Shape::Kind::RoundedBox) {
            m_json.number("rx", shape.rx);
            m_json.number("ry", shape.ry);
        }
        m_json.color("pen", shape.penColor);
        m_json.number("penWidth", shape.penWidth);
        // An unfilled shape gets a brush of null rather than a colour, so the output tells no fill
        // apart from a filled shape.
        if (shape.filled) {
            m_json.color("brush", shape.brushColor);
        } else {
            m_json.key("brush");
            m_json.raw("null");
        }
        m_json.string("role", roleName(shape.role));
        m_json.endObject();
    }

    void writePicture(const PlacedPicture& picture)
    {
        m_json.beginObject();
        m_json.string("kind", u"picture");
        m_json.number("x", picture.x);
        m_json.number("y", picture.y);
        m_json.number("width", picture.width);
        m_json.number("height", picture.height);
        m_json.number("picture", picture.picture);
        m_json.endObject();
    }

    void writeTextBox(const TextBox& box)
    {
        m_json.beginObject();
        m_json.string("kind", u"textbox");
        m_json.number("x", box.left);
        m_json.number("y", box.top);
        m_json.number("width", box.width);
        m_json.number("height", box.height);
        m_json.string("text", m_document->textOf(box));
        writeFont(box.font, box.color);
        m_json.boolean("wrap", box.wrap);
        m_json.endObject();
    }

    const Document* m_document = nullptr;
    JsonOut m_json;
};

// The dump written as the pages are finished, each let go once written when releasePages is set.
class JsonExport : public PageSink
{
public:
    JsonExport(const QString& fileName, bool releasePages) : m_release(releasePages)
    {
        // If the file cannot be opened, m_json stays null and the error is kept: pages are then
        // ignored, and documentEnded reports that error.
        if (!m_file.open(fileName, &m_error))
            return;
        m_json = std::make_unique<DocumentJson>(m_file.device());
        m_json->begin();
    }

    void pageFinished(Document& document, int index) override
    {
        if (!m_json)
            return;
        m_json->writePage(document, document.pages()[size_t(index)]);
        // The page is written before it is released, and the document's text is taken too, so
        // written pages need not stay in memory.
        if (m_release) {
            document.releasePage(index);
            document.takeText();
        }
    }

    bool documentEnded(const Document&, QString* error) override
    {
        if (!m_json) {
            if (error)
                *error = m_error;
            return false;
        }
        // end's result tells commit whether to keep the file. The writer, which refers to the
        // file's device, is dropped before the file is committed.
        const bool wrote = m_json->end();
        m_json.reset();
        return m_file.commit(wrote, error);
    }

private:
    bool m_release;
    AtomicFile m_file;
    QString m_error;
    std::unique_ptr<DocumentJson> m_json;
};

} // namespace

// Produces the same dump as the streamed export, but from a document whose pages are all still
// held, with no pages released.
bool writeJson(const Document& document, QIODevice& device)
{
    DocumentJson json(device);
    json.begin();
    for (const Page& page : document.pages())
        json.writePage(document, page);
    return json.end();
}

std::unique_ptr<PageSink> openJsonExport(const QString& fileName, bool releasePages)
{
    return std::make_unique<JsonExport>(fileName, releasePages);
}

} // namespace folionix
