#pragma once

#include <QImage>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace folionix {

// Windows colour value 0x00BBGGRR; 0x80000000 + n names system colour n.
using WinColor = uint32_t;

// What a recorded item belongs to: the listing itself or the page furniture around it.
enum class ItemRole : uint8_t
{
    Body = 0,
    Header = 1,
    Footer = 2,
    Border = 3,
    Furniture = 4 // drawn by a page-event handler (the watermark): not part of the listing's flow
};

struct FontKey
{
    QString family;
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontKey&) const = default;
};

// Two live strings over the same characters: the same text, whoever holds them. (Two null strings
// have no characters at all, and are the same empty text.)
inline bool sameData(const QString& a, const QString& b)
{
    return a.data_ptr().data() == b.data_ptr().data() && a.size() == b.size();
}

// target = source, without the call into Qt when they already share their characters, which is how
// the fonts and style names of the surface mostly come back.
inline void share(QString& target, const QString& source)
{
    if (sameData(target, source))
        return;
    QString copy(source);
    target.swap(copy);
}

// The same as a == b; fonts mostly share their family's string, which spares comparing the names.
inline bool sameFont(const FontKey& a, const FontKey& b)
{
    return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && (sameData(a.family, b.family) || a.family == b.family);
}

// One AddText call (never merged). Geometry in twips: x, y is the top-left of the line box.
// A line ended without any text is kept as an empty run (textLength 0, lineStart) so that the flow
// writers keep blank lines; painting and the JSON dump skip it.
struct TextRun
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    uint32_t textStart = 0; // into Document::text()
    uint32_t textLength = 0;
    uint32_t seq = 0;   // drawing order on the page, shared with shapes and pictures
    uint16_t font = 0;  // into Document::fonts()
    uint16_t style = 0; // into Document::styleNames(); 0 is "" (no named style applied)
    WinColor color = 0;
    ItemRole role = ItemRole::Body;
    bool lineStart = false; // first run after a line end, a page or a column break
    uint8_t column = 1;
};

struct Shape
{
    enum class Kind : uint8_t
    {
        Line,
        RoundedBox,
        Rectangle
    };
    Kind kind = Kind::Line;
    ItemRole role = ItemRole::Body;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float rx = 0, ry = 0;
    int32_t penWidth = 1;
    WinColor penColor = 0;
    WinColor brushColor = 0xFFFFFF;
    bool filled = false;
    uint32_t seq = 0;
};

struct PlacedPicture
{
    float x = 0, y = 0, width = 0, height = 0;
    uint32_t picture = 0; // into Document::pictures()
    uint32_t seq = 0;
    ItemRole role = ItemRole::Body;
    uint8_t column = 1;
};

// A piece of RTF the program handed to the surface for the RTF export (page headers, embedded
// pictures), kept at its place in the flow. Only the RTF writer reads it.
struct RtfInsert
{
    uint32_t textStart = 0; // into Document::text()
    uint32_t textLength = 0;
    uint32_t seq = 0;
    uint8_t column = 1;
};

struct TextBox
{
    float left = 0, top = 0, width = 0, height = 0;
    uint32_t textStart = 0;
    uint32_t textLength = 0;
    uint16_t font = 0;
    WinColor color = 0;
    bool wrap = true;
    uint32_t seq = 0;
};

struct Page
{
    float width = 0; // logical twips (after ScaleOutput)
    float height = 0;
    int scalePercent = 100;
    std::vector<TextRun> runs;
    std::vector<Shape> shapes;
    std::vector<PlacedPicture> pictures;
    std::vector<TextBox> textBoxes;
    std::vector<RtfInsert> rtfInserts;
};

// A bookmark: a title and the page it opens (an index into Document::pages()).
struct OutlineEntry
{
    QString title;
    int page = 0;
};

// The recorded document: pages of positioned items, with fonts, style names, pictures and all text
// interned once. Every output (preview, printer, PDF, text, JSON, and later RTF and HTML) reads this.
class Document
{
public:
    const std::vector<Page>& pages() const { return m_pages; }
    const std::vector<FontKey>& fonts() const { return m_fonts; }
    const std::vector<QString>& styleNames() const { return m_styleNames; }
    const std::vector<QImage>& pictures() const { return m_pictures; }
    // The text of the pages not yet released; offsets into it start at textBase().
    const QString& text() const
    {
        if (m_text.size() != m_textSize)
            m_text.resize(m_textSize);
        return m_text;
    }
    uint32_t textBase() const { return m_textBase; }
    // Where the next appended text will start.
    uint32_t textEnd() const { return m_textBase + uint32_t(m_textSize); }
    const std::vector<OutlineEntry>& outline() const { return m_outline; }
    QStringView textOf(const TextRun& run) const
    {
        return storedText().mid(run.textStart - m_textBase, run.textLength);
    }
    QStringView textOf(const TextBox& box) const
    {
        return storedText().mid(box.textStart - m_textBase, box.textLength);
    }
    QStringView textOf(const RtfInsert& insert) const
    {
        return storedText().mid(insert.textStart - m_textBase, insert.textLength);
    }

    void clear();
    Page& addPage(float width, float height, int scalePercent);
    Page& currentPage() { return m_pages.back(); }
    bool hasPages() const { return !m_pages.empty(); }
    uint16_t internFont(const FontKey& font);
    uint16_t internStyle(const QString& name);
    uint32_t addPicture(const QImage& image);
    void addOutlineEntry(const QString& title, int page) { m_outline.push_back({title, page}); }
    // Appends text to the shared buffer and returns its start.
    uint32_t appendText(QStringView text)
    {
        // Runs are a few characters each: copied in place while the buffer has room.
        const qsizetype size = m_textSize;
        const qsizetype n = text.size();
        const qint64 start = qint64(m_textBase) + size;
        if (m_text.size() - size < n || qint64(std::numeric_limits<uint32_t>::max()) - start < n)
            return appendTextGrowing(text);
        copyChars(reinterpret_cast<char16_t*>(m_text.data()) + size, text.utf16(), n);
        m_textSize = size + n;
        return uint32_t(start);
    }

    // A document written page by page (a batch export) lets go of what is written: releasePage
    // empties a finished page (its size stays, so that page numbers hold), takeText hands over the
    // text appended so far, which belongs to finished pages only. Offsets keep counting from where
    // they were. The writer's side rebuilds the pages with adoptPage and adoptText.
    void releasePage(int index);
    // The page's items, leaving it released.
    Page takePage(int index);
    QString takeText();
    Page& adoptPage(Page&& page);
    void adoptText(QString text, uint32_t base);
    uint32_t nextSeq() { return m_seq++; }
    // Adds a shape of the given kind and corners to page, next in drawing order, drawn with the pen.
    Shape& addShape(Page& page, Shape::Kind kind, double x1, double y1, double x2, double y2,
                    int32_t penWidth, WinColor penColor);

private:
    // Copies n characters (a run: mostly a few) in at most two overlapping moves of 4 or 8 bytes each,
    // longer texts with memmove.
    static void copyChars(char16_t* out, const char16_t* in, qsizetype n)
    {
        if (n >= 4) {
            if (n > 8) {
                std::memmove(out, in, size_t(n) * sizeof(char16_t));
                return;
            }
            uint64_t head;
            uint64_t tail;
            std::memcpy(&head, in, 8);
            std::memcpy(&tail, in + n - 4, 8);
            std::memcpy(out, &head, 8);
            std::memcpy(out + n - 4, &tail, 8);
        } else if (n >= 2) {
            uint32_t head;
            uint32_t tail;
            std::memcpy(&head, in, 4);
            std::memcpy(&tail, in + n - 2, 4);
            std::memcpy(out, &head, 4);
            std::memcpy(out + n - 2, &tail, 4);
        } else if (n == 1) {
            *out = *in;
        }
    }

    std::vector<Page> m_pages;
    std::vector<FontKey> m_fonts;
    std::vector<QString> m_styleNames{QString()};
    std::vector<QImage> m_pictures;
    uint32_t appendTextGrowing(QStringView text);
    QStringView storedText() const { return QStringView(m_text.constData(), m_textSize); }

    // The text, in a buffer that appendText fills without resizing it for every run: the string may be
    // longer than the text (m_textSize characters) until text() is asked for.
    mutable QString m_text;
    qsizetype m_textSize = 0;
    qsizetype m_takenTextSize = 0; // the text handed over last, for reserving the next page's
    uint32_t m_textBase = 0;
    size_t m_releasedRuns = 0;   // runs of the largest released page, for reserving a new page's
    size_t m_releasedShapes = 0; // and its shapes
    std::vector<OutlineEntry> m_outline;
    uint32_t m_seq = 0;
};

} // namespace folionix
