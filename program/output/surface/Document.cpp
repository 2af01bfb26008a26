/*
 * Holds laid-out output: pages with their runs and shapes, interned fonts and style names,
 * pictures, and one text buffer. Text positions are absolute: m_textBase counts the characters
 * already handed off by takeText, so the positions in the next buffer carry on from where the
 * taken ones ended. takePage and releasePage empty a page but keep its size, and remember its run
 * and shape counts so that addPage can reserve for the next page. A font or style index past 65535
 * and a text position past the uint32 range throw AppError.
 */
#include "Document.h"

#include "AppError.h"

#include <algorithm>
#include <limits>

namespace folionix {

// A long listing holds millions of runs; keep them at 40 bytes.
static_assert(sizeof(TextRun) == 40);

void Document::clear()
{
    m_pages.clear();
    m_fonts.clear();
    // After clear, style index 0 is the empty name. m_takenTextSize is not reset, so the next
    // buffer still reserves the last taken size.
    m_styleNames.assign(1, QString());
    m_pictures.clear();
    m_text.clear();
    m_textSize = 0;
    m_textBase = 0;
    m_releasedRuns = 0;
    m_releasedShapes = 0;
    m_outline.clear();
    m_seq = 0;
}

Shape& Document::addShape(Page& page, Shape::Kind kind, double x1, double y1, double x2, double y2,
                          int32_t penWidth, WinColor penColor)
{
    Shape& shape = page.shapes.emplace_back();
    shape.kind = kind;
    shape.x1 = float(x1);
    shape.y1 = float(y1);
    shape.x2 = float(x2);
    shape.y2 = float(y2);
    shape.penWidth = penWidth;
    shape.penColor = penColor;
    // Shapes get their seq from nextSeq, whose counter clear resets to 0.
    shape.seq = nextSeq();
    return shape;
}

Page& Document::addPage(float width, float height, int scalePercent)
{
    // Pages of one listing hold about as many runs and shapes (script indicators) as the one before;
    // reserving that avoids the doubling copies of a few hundred thousand runs per page.
    const size_t expectedRuns = m_pages.empty() ? 0 : std::max(m_pages.back().runs.size(), m_releasedRuns);
    const size_t expectedShapes =
        m_pages.empty() ? 0 : std::max(m_pages.back().shapes.size(), m_releasedShapes);
    Page& page = m_pages.emplace_back();
    page.width = width;
    page.height = height;
    page.scalePercent = scalePercent;
    page.runs.reserve(expectedRuns);
    page.shapes.reserve(expectedShapes);
    return page;
}

uint16_t Document::internFont(const FontKey& font)
{
    // A document uses a handful of fonts; the surface caches the index of the current one.
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (sameFont(m_fonts[i], font))
            return uint16_t(i);
    }
    // The check comes before the push: at 65535 fonts one more is accepted as index 65535, and at
    // 65536 the call throws.
    if (m_fonts.size() > std::numeric_limits<uint16_t>::max())
        throw mendwick::AppError(mendwick::errnum::OutOfMemory, QStringLiteral("Too many fonts"),
                                 QStringLiteral("Document"));
    m_fonts.push_back(font);
    return uint16_t(m_fonts.size() - 1);
}

uint16_t Document::internStyle(const QString& name)
{
    // Matching is by exact name, and the same limit of 65536 styles holds as for fonts.
    for (size_t i = 0; i < m_styleNames.size(); ++i) {
        if (m_styleNames[i] == name)
            return uint16_t(i);
    }
    if (m_styleNames.size() > std::numeric_limits<uint16_t>::max())
        throw mendwick::AppError(mendwick::errnum::OutOfMemory, QStringLiteral("Too many styles"),
                                 QStringLiteral("Document"));
    m_styleNames.push_back(name);
    return uint16_t(m_styleNames.size() - 1);
}

uint32_t Document::addPicture(const QImage& image)
{
    // Pictures are not compared, so each call adds a new index.
    m_pictures.push_back(image);
    return uint32_t(m_pictures.size() - 1);
}

uint32_t Document::appendTextGrowing(QStringView text)
{
    const qsizetype size = m_textSize;
    const qsizetype n = text.size();
    const qint64 start = qint64(m_textBase) + size;
    // The absolute end must fit in uint32. For example, base 4294967000 with 200 used gives start
    // 4294967200; only 95 remain, so appending 100 throws.
    if (qint64(std::numeric_limits<uint32_t>::max()) - start < n)
        throw mendwick::AppError(mendwick::errnum::OutOfMemory, QStringLiteral("Out of memory"),
                                 QStringLiteral("Document"));
    // The buffer takes all of its capacity at once, and grows by doubling as append would.
    if (m_text.capacity() < size + n)
        m_text.reserve(std::max<qsizetype>({2 * m_text.capacity(), size + n, m_takenTextSize, 4096}));
    // The buffer is sized to its whole capacity so that appendText writes into existing
    // characters. m_textSize, not m_text.size(), is the used length.
    m_text.resize(m_text.capacity());
    return appendText(text); // now with room
}

Page Document::takePage(int index)
{
    Page& page = m_pages[size_t(index)];
    // The largest counts seen are kept, not the last ones.
    m_releasedRuns = std::max(m_releasedRuns, page.runs.size());
    m_releasedShapes = std::max(m_releasedShapes, page.shapes.size());
    Page taken = std::move(page);
    // The emptied slot keeps its size and scale, so pageLayoutOf still gives that page's paper.
    page = Page();
    page.width = taken.width;
    page.height = taken.height;
    page.scalePercent = taken.scalePercent;
    return taken;
}

void Document::releasePage(int index)
{
    takePage(index);
}

QString Document::takeText()
{
    QString text = std::move(m_text);
    // This drops the spare characters that come from sizing the buffer to its capacity.
    text.resize(m_textSize);
    m_text = QString();
    // The base moves past the taken text, so positions appended later keep rising.
    m_textBase += uint32_t(m_textSize);
    m_takenTextSize = m_textSize;
    m_textSize = 0;
    return text;
}

Page& Document::adoptPage(Page&& page)
{
    // The page is appended at the end, so its index is pages().size() - 1.
    return m_pages.emplace_back(std::move(page));
}

void Document::adoptText(QString text, uint32_t base)
{
    m_text = std::move(text);
    // The whole adopted string counts as used, and its positions start at the base the caller
    // gives.
    m_textSize = m_text.size();
    m_textBase = base;
}

} // namespace folionix
