/*
 * The drawing surface that turns calls for text, shapes, pictures and text boxes into pages of a
 * Document, with all its state held in Impl. Text goes through addText. There, font metrics, the
 * document's font index and the style index are cached per applied style, per saved font and per
 * directly set font, and a line that no longer fits is moved whole to the next column or page by
 * breakBeforeRun. A document starts on the first drawing call (ensureDocument). documentState is 0
 * before a document, 1 while a page is open and 2 after EndDoc. finishPage raises the end-of-page
 * events, records the header, footer and border, then hands the page to the sink. Set-up changes
 * go through publish, so the published copies always match the geometry and the current column.
 */
#include "PrintSurface.h"

#include "AppError.h"
#include "DeviceSetup.h"
#include "EventDispatch.h"
#include "FontSetup.h"
#include "PageFrame.h"
#include "PageGeometry.h"
#include "PaperSizes.h"
#include "RtfReader.h"
#include "StyleTable.h"
#include "TextFlow.h"
#include "TextFormat.h"
#include "TextMetrics.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>

namespace folionix {

namespace {

// The code setDuplex leaves in errorCode, which ErrorCode reports, when a duplex value is refused.
constexpr int DuplexNotSupported = 7;

// Kept out of line so that hasName's inlined fast path stays small; reached only when the first
// character does not settle the answer.
[[gnu::noinline]] bool hasNonSpace(const QString& name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return !c.isSpace(); });
}

// Whether name has anything but white space: what name.trimmed() would keep, without the copy. A font
// name as the program sets it (checked again for every line) starts with a printable ASCII character.
inline bool hasName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const char16_t first = name.front().unicode();
    // Example: "Arial" is decided by its 'A'. " Arial" starts with a blank, so the whole name is
    // scanned.
    return (first > u' ' && first < 0x7F) || hasNonSpace(name);
}

// Everything the surface stores for the preview and the export formats but does not act on itself.
struct StoredProperties
{
    bool previewMode = false;
    int previewPage = 1;
    int paperBin = 7; // automatic feed
    int printQuality = -4;
    int duplex = 1;
    int paragraphAlignment = 0;
    WinColor backColor = 0xFFFFFF;
    WinColor emptyColor = 0x80000000u | 12; // application workspace
    double zoom = 100;
    double zoomMin = 10;
    double zoomMax = 400;
    double zoomStep = 10;
    int zoomMode = 0;
    QString exportFile;
    int exportFormat = 0;
    bool exportMode = false;
    int htmlPaging = 0;
    int exportOptions = 0;
    // One entry per index; setting an index again replaces its entry, and an unset index reads as
    // a null QString.
    QHash<int, QString> htmlNavigationBar;
    QString rtfHeader;
    QString progressText;
    QString progressCaption;
};

} // namespace

struct PrintSurface::Impl
{
    // styles is given controlName after that member is initialised, because controlName is
    // declared first. The callback receives this Impl, so each style the engine applies ends in
    // styleApplied.
    Impl(QString name, Published& published)
        : controlName(std::move(name)),
          styles(
              format, [](void* impl) { static_cast<Impl*>(impl)->styleApplied(); }, this, controlName),
          frame(document, metrics), published(published)
    {}

    QString controlName;
    EventDispatch events;
    DeviceSetup device;
    PageGeometry geometry;
    TextMetrics metrics;
    TextFormat format;
    StyleTable styles;
    TextFlow flow;
    // Where the line being written begins among the current page's runs and shapes.
    std::size_t lineFirstRun = 0;
    std::size_t lineFirstShape = 0;
    HeaderFooterFormat headerFooter;
    Document document;
    PageFrame frame;
    FramePen pen;
    WinColor brushColor = 0xFFFFFF;
    StoredProperties stored;
    // Not owned. While null, finished pages stay only in the document.
    PageSink* sink = nullptr;
    // 0 before the first document, 1 while a page is open, 2 after EndDoc.
    int documentState = 0;
    int errorCode = 0;
    Published& published;

    // Caches of the hot AddText path, dropped whenever the font, the style or the document changes.
    const FontMetrics* currentMetrics = nullptr;
    int documentFont = -1;
    int documentStyle = -1;
    // Keyed by QImage::cacheKey, and cleared with every new document, because the stored indices
    // point into that document's pictures.
    QHash<qint64, uint32_t> pictureIndex;

    // Thrown with the control's name, for any value the surface refuses.
    [[noreturn]] void invalidValue() const
    {
        throw mendwick::AppError(mendwick::errnum::InvalidPropertyValue,
                                 QStringLiteral("Invalid property value"), controlName);
    }
    void require(bool ok) const
    {
        if (!ok)
            invalidValue();
    }

    // Drops every cached answer, so the next run resolves them again through resolveMetrics,
    // resolveFontIndex and styleIndex.
    void fontChanged()
    {
        currentMetrics = nullptr;
        documentFont = -1;
        documentStyle = -1;
        styleSlot = nullptr;
    }

    // What a style resolves to, kept per style entry: the engine applies a style for every token.
    struct StyleResolved
    {
        const FontMetrics* metrics = nullptr;
        int documentFont = -1;
        int documentStyle = -1;
        unsigned documentGeneration = 0;
    };
    // One entry per style, indexed by the style last applied. It is rebuilt empty whenever the
    // styles' generation changes.
    std::vector<StyleResolved> styleResolved;
    // Starts at ~0u, so the first styleApplied always builds the table.
    unsigned styleResolvedGeneration = ~0u;
    // Raised by startDoc. Cached font and style indices count only while their recorded generation
    // equals this one, because each document interns its own fonts and styles.
    unsigned documentGeneration = 0;
    StyleResolved* styleSlot = nullptr; // the applied style's entry, while the format is unchanged

    void styleApplied()
    {
        if (styleResolvedGeneration != styles.generation()) {
            styleResolved.assign(styles.size(), StyleResolved{});
            styleResolvedGeneration = styles.generation();
        }
        // A style index beyond the table has no slot: the caches are simply dropped.
        if (styles.lastApplied() >= styleResolved.size()) {
            fontChanged();
            return;
        }
        // All the caches at once, from the entry: what it has not resolved yet is resolved on use.
        StyleResolved& slot = styleResolved[styles.lastApplied()];
        // Metrics depend only on the font and are always taken. The document indices are taken
        // only if they were interned in this document.
        const bool inDocument = slot.documentGeneration == documentGeneration;
        styleSlot = &slot;
        currentMetrics = slot.metrics;
        documentFont = inDocument ? slot.documentFont : -1;
        documentStyle = inDocument ? slot.documentStyle : -1;
    }
    // Writes the current answers back into the applied style's slot, so the next time the same
    // style is applied nothing has to be searched.
    void remember()
    {
        if (!styleSlot)
            return;
        styleSlot->metrics = currentMetrics;
        styleSlot->documentFont = documentFont;
        styleSlot->documentStyle = documentStyle;
        styleSlot->documentGeneration = documentGeneration;
    }
    // What the caches held when the font was last saved: a font saved and restored around a few
    // characters in another one (the script indicator of every line) finds them again.
    struct SavedCaches
    {
        TextFormat format;
        const FontMetrics* metrics = nullptr;
        int documentFont = -1;
        int documentStyle = -1;
        StyleResolved* styleSlot = nullptr;
        const QString* appliedName = nullptr; // the format's, valid while the styles' generation holds
        unsigned documentGeneration = ~0u;
        unsigned stylesGeneration = ~0u;
    } saved;
    // Taken at SaveFont: the format's font, colour and style name, together with every cache and
    // the generations they belong to.
    void rememberSaved()
    {
        share(saved.format.font.family, format.font.family);
        saved.format.font.pointSize = format.font.pointSize;
        saved.format.font.bold = format.font.bold;
        saved.format.font.italic = format.font.italic;
        saved.format.font.underline = format.font.underline;
        saved.format.color = format.color;
        share(saved.format.styleName, format.style());
        saved.appliedName = format.appliedName;
        saved.metrics = currentMetrics;
        saved.documentFont = documentFont;
        saved.documentStyle = documentStyle;
        saved.styleSlot = styleSlot;
        saved.documentGeneration = documentGeneration;
        saved.stylesGeneration = styles.generation();
    }
    void recallSaved()
    {
        // The saved caches are used only when nothing they depend on has moved: the same document,
        // the same styles, the same font, colour and style name. Otherwise they stay dropped and
        // are resolved on use.
        if (saved.documentGeneration != documentGeneration || saved.stylesGeneration != styles.generation() ||
            styleResolvedGeneration != styles.generation() || !sameFont(format.font, saved.format.font) ||
            format.color != saved.format.color ||
            !(sameData(format.style(), saved.format.styleName) || format.style() == saved.format.styleName))
            return;
        currentMetrics = saved.metrics;
        documentFont = saved.documentFont;
        documentStyle = saved.documentStyle;
        styleSlot = saved.styleSlot;
    }

    // Setting a font property directly leaves the style, so styleIndex then gives the document's
    // first style entry, 0.
    void directFontChange()
    {
        format.styleName.clear();
        format.appliedName = nullptr;
        fontChanged();
    }
    // Fonts set directly for a character or two (the script indicator's letter, the continuation mark)
    // come back line after line: what the last few resolved to is kept here.
    struct DirectFont
    {
        bool used = false;
        FontKey font;
        const FontMetrics* metrics = nullptr;
        int documentFont = -1;
        unsigned documentGeneration = ~0u;
    };
    // Four entries, filled in turn: a fifth distinct font overwrites the oldest entry.
    std::array<DirectFont, 4> directFonts;
    size_t nextDirectFont = 0;
    DirectFont* lastDirectFont = nullptr; // the one found last: mostly the one asked for next
    DirectFont* findDirectFont()
    {
        // Tried before the search; a font set again right after itself costs one comparison.
        if (lastDirectFont && sameFont(lastDirectFont->font, format.font))
            return lastDirectFont;
        for (DirectFont& entry : directFonts) {
            if (entry.used && sameFont(entry.font, format.font))
                return lastDirectFont = &entry;
        }
        return nullptr;
    }
    DirectFont& directFont()
    {
        if (DirectFont* entry = findDirectFont())
            return *entry;
        DirectFont& entry = directFonts[nextDirectFont++ % directFonts.size()];
        // A fresh entry has no metrics and a generation of ~0u, so both the metrics and the font
        // index are resolved on first use.
        entry = DirectFont{true, format.font};
        lastDirectFont = &entry;
        return entry;
    }

    // Asked for by every run: the cached answer inline, the search out of line.
    const FontMetrics& fontMetrics()
    {
        if (!currentMetrics) [[unlikely]]
            resolveMetrics();
        return *currentMetrics;
    }
    uint16_t fontIndex()
    {
        if (documentFont < 0) [[unlikely]]
            resolveFontIndex();
        return uint16_t(documentFont);
    }
    // A run needs both the metrics and the font index: whichever is resolved first also takes the
    // other from the same entry when it is known there, so that the entry is searched for once.
    [[gnu::noinline]] void resolveMetrics()
    {
        DirectFont& direct = directFont();
        // Measured once per entry, however often the same font comes back.
        if (!direct.metrics)
            direct.metrics = &metrics.forFont(format.font);
        currentMetrics = direct.metrics;
        // The font index comes along only when the entry's index was interned in this document.
        if (documentFont < 0 && direct.documentGeneration == documentGeneration)
            documentFont = direct.documentFont;
        remember();
    }
    [[gnu::noinline]] void resolveFontIndex()
    {
        DirectFont& direct = directFont();
        // Interned once per entry and document; a new document makes every entry intern again.
        if (direct.documentGeneration != documentGeneration) {
            direct.documentFont = document.internFont(format.font);
            direct.documentGeneration = documentGeneration;
        }
        documentFont = direct.documentFont;
        if (!currentMetrics && direct.metrics)
            currentMetrics = direct.metrics;
        remember();
    }
    uint16_t styleIndex()
    {
        if (documentStyle < 0) {
            // Text in a font set directly has no style name: the document's first entry, always there.
            const QString& name = format.style();
            // Example: after setFontBold, style() is empty and the run gets style 0 without
            // interning anything.
            documentStyle = name.isEmpty() ? 0 : document.internStyle(name);
            remember();
        }
        return uint16_t(documentStyle);
    }

    TextArea textArea() const { return geometry.textArea(); }
    // Copies what the set-up and the current column give to where the inline accessors read it: after
    // every change of the set-up and every start of a page or column.
    void publish()
    {
        // Clamped: after setColumns lowers the count from 3 to 2 while the flow is in column 3,
        // the bounds published are those of column 2.
        const int column = std::min(flow.column(), geometry.columns());
        const TextArea area = textArea();
        published.columnLeft = area.columnLeft(column);
        published.columnRight = area.columnRight(column);
        published.textBottom = area.bottom;
        published.pageHeight = geometry.pageHeight();
        published.marginBottom = geometry.marginBottom();
        published.columns = geometry.columns();
    }
    // A set-up change through set, which returns whether the value was taken.
    template <typename Set> void changeGeometry(Set set)
    {
        // A refused value throws before publish, so the published copies keep the set-up they
        // matched.
        require(set());
        publish();
    }
    double columnLeft() const { return published.columnLeft; }
    double columnRight() const { return published.columnRight; }
    double textBottom() const { return published.textBottom; }

    void ensureDocument()
    {
        // Any drawing call made before StartDoc starts a document here.
        if (documentState == 0)
            startDoc();
    }

    void startDoc()
    {
        document.clear();
        // Raising the generation makes every cached index from the previous document stale, in
        // style slots and direct-font entries alike.
        ++documentGeneration;
        fontChanged();
        pictureIndex.clear();
        documentState = 1;
        // The scope is open while NewPage handlers draw, and addText does not look for breaks
        // while events.breaking() holds, so a handler cannot set off another break.
        EventDispatch::BreakScope scope(events);
        beginPage();
    }

    void beginPage()
    {
        // The page keeps the size and scale in force now; later set-up changes only reach the
        // pages that come after it.
        document.addPage(float(geometry.pageWidth()), float(geometry.pageHeight()), geometry.scalePercent());
        flow.startColumn(1, textArea().columnLeft(1), geometry.marginTop());
        publish();
        // Raised after publish, so a handler already sees the new page's column bounds.
        events.raise(SurfaceEvent::NewPage);
    }

    void finishPage()
    {
        events.raise(SurfaceEvent::EndPage);
        events.raise(SurfaceEvent::BeforeHeader);
        events.raise(SurfaceEvent::BeforeFooter);
        // The page number is the page count, counted from 1. The events come first, so their
        // handlers can still change this page's header, footer and border before the frame is
        // recorded.
        frame.record(document.currentPage(), int(document.pages().size()), geometry, headerFooter, pen);
        if (sink)
            sink->pageFinished(document, int(document.pages().size()) - 1);
    }

    void newPage()
    {
        // A page asked for while events.breaking() holds (from inside a handler) is ignored.
        if (events.breaking())
            return;
        if (documentState == 0) {
            startDoc();
            return;
        }
        EventDispatch::BreakScope scope(events);
        // In state 2 the last page was already finished by EndDoc and is not finished again.
        if (documentState == 1)
            finishPage();
        documentState = 1; // a page after EndDoc reopens the document
        beginPage();
    }

    void newColumn()
    {
        if (events.breaking())
            return;
        ensureDocument();
        // The last column is full: the text continues on a new page, in column 1.
        if (flow.column() >= geometry.columns()) {
            newPage();
            return;
        }
        EventDispatch::BreakScope scope(events);
        const int next = flow.column() + 1;
        flow.startColumn(next, textArea().columnLeft(next), geometry.marginTop());
        publish();
        events.raise(SurfaceEvent::NewColumn);
    }

    // The font of the last TextWidth(text, advance): an advance measured in another font is not taken.
    const FontMetrics* advanceMetrics = nullptr;

    // advance: the text's advance as measured in advanceMetrics' font, or negative.
    void addText(QStringView text, double advance = -1)
    {
        // Empty text does nothing, and does not even start a document.
        if (text.isEmpty())
            return;
        ensureDocument();
        const double lineHeight = fontMetrics().lineHeight();
        // The break is decided with the current font's line height before the run is placed, so
        // the run lands on the new column or page.
        if (!events.breaking() && flow.needsBreak(lineHeight, textBottom()))
            breakBeforeRun();
        // A handler may have changed the font during the break.
        const FontMetrics& metrics = fontMetrics();
        const float x = float(flow.x());
        const float y = float(flow.y());
        // Example: text measured in one font, then the font changed before AddText, is measured
        // again instead of taking the stale advance.
        const float width =
            float(advance >= 0 && &metrics == advanceMetrics ? advance : metrics.advanceSum(text));
        const float height = float(metrics.lineHeight());
        const uint32_t textStart = document.appendText(text);
        const uint32_t seq = document.nextSeq();
        const uint16_t font = fontIndex();
        const uint16_t style = styleIndex();
        // Built where it stays, as the page's next run.
        Page& page = document.currentPage();
        TextRun& run = page.runs.emplace_back();
        run.x = x;
        run.y = y;
        run.width = width;
        run.height = height;
        run.textStart = textStart;
        run.textLength = uint32_t(text.size());
        run.seq = seq;
        run.font = font;
        run.style = style;
        run.color = format.color;
        run.column = uint8_t(flow.column());
        // placeRun reports whether this run opens a line. Only then are the line's first run and
        // shape moved, which breakBeforeRun later cuts from.
        run.lineStart = flow.placeRun(width, height);
        if (run.lineStart) {
            lineFirstRun = page.runs.size() - 1;
            // Shapes added after the line's first run count as part of the line and move with it.
            lineFirstShape = page.shapes.size();
        }
    }

    // The line being written no longer fits the column: it moves on to the next column or page as a
    // whole, in its place in the line, so a line is never split between two columns (the gutter on
    // one, a taller run on the next). What was drawn on it (the script indicator's box) goes along.
    void breakBeforeRun()
    {
        // The position within the column, kept so the text continues at the same offset in the new
        // column.
        const double offset = flow.x() - columnLeft();
        // Nothing on the line yet: only the position moves, unless a handler of the new column has
        // already started a line there.
        if (!flow.lineHasRun()) {
            newColumn();
            if (!flow.lineHasRun())
                flow.setX(columnLeft() + offset);
            return;
        }
        Page& from = document.currentPage();
        std::vector<TextRun> runs(from.runs.begin() + qsizetype(lineFirstRun), from.runs.end());
        // The line is cut off the old page before newColumn runs, so the finished page is handed
        // on without it.
        from.runs.resize(lineFirstRun);
        std::vector<Shape> shapes(from.shapes.begin() + qsizetype(lineFirstShape), from.shapes.end());
        from.shapes.resize(lineFirstShape);
        // The line's text goes along too when the line moves to a new page: the finished page's text
        // may be handed to an export's writer and released as the page ends.
        QString lineText;
        for (const TextRun& run : runs)
            lineText += document.textOf(run);
        const size_t pagesBefore = document.pages().size();
        const double oldLeft = columnLeft();
        const double oldTop = flow.y();
        const double lineHeight = flow.lineHeight();
        newColumn();
        // On the same page the text buffer still holds the characters; only a new page needs them
        // appended again. The runs get consecutive starts in their original order.
        if (document.pages().size() != pagesBefore) {
            uint32_t start = document.appendText(lineText);
            for (TextRun& run : runs) {
                run.textStart = start;
                start += run.textLength;
            }
        }
        // Example: moving from a column at 1440 to one at 6300 gives dx 4860; dy is the new line
        // top minus the old one.
        const float dx = float(columnLeft() - oldLeft);
        const float dy = float(flow.y() - oldTop);
        // Drawn again after what the new page already holds (its watermark), in the order drawn.
        Page& to = document.currentPage();
        lineFirstRun = to.runs.size();
        lineFirstShape = to.shapes.size();
        std::size_t r = 0;
        std::size_t k = 0;
        // Runs and shapes are merged by their old sequence numbers, so the drawing order survives,
        // and each item gets a new number after what the new page already holds.
        while (r < runs.size() || k < shapes.size()) {
            if (k >= shapes.size() || (r < runs.size() && runs[r].seq < shapes[k].seq)) {
                TextRun run = runs[r++];
                run.x += dx;
                run.y += dy;
                run.column = uint8_t(flow.column());
                run.seq = document.nextSeq();
                to.runs.push_back(run);
            } else {
                Shape shape = shapes[k++];
                shape.x1 += dx;
                shape.x2 += dx;
                shape.y1 += dy;
                shape.y2 += dy;
                shape.seq = document.nextSeq();
                to.shapes.push_back(shape);
            }
        }
        // The line keeps the height it had, so a taller run already on it still sets its spacing.
        flow.resumeLine(columnLeft() + offset, lineHeight);
    }

    void endLine()
    {
        ensureDocument();
        // Taken before endLine, which starts the next line.
        const bool blank = !flow.lineHasRun();
        const double x = flow.x();
        const double y = flow.y();
        // The current font's line height is used both to advance the flow and as the blank line's
        // height.
        const double height = fontMetrics().lineHeight();
        // Blank lines that fall below the text area vanish with the break the next text causes.
        if (flow.endLine(height, columnLeft() + flow.indentLeft()) && blank && y + height <= textBottom())
            recordBlankLine(x, y, height);
    }

    // A run with no characters and no width keeps the blank line's place for the export formats.
    // The painter skips runs of length 0.
    void recordBlankLine(double x, double y, double height)
    {
        TextRun run;
        run.x = float(x);
        run.y = float(y);
        run.height = float(height);
        // Starts at the buffer's end with length 0, so it refers to no characters.
        run.textStart = document.textEnd();
        run.seq = document.nextSeq();
        run.font = fontIndex();
        run.style = styleIndex();
        run.color = format.color;
        run.column = uint8_t(flow.column());
        run.lineStart = true;
        document.currentPage().runs.push_back(run);
    }

    Shape& addShape(Shape::Kind kind, double x1, double y1, double x2, double y2)
    {
        ensureDocument();
        // Every shape takes the current pen. The brush colour is set on all shapes, but only the
        // shapes marked filled use it.
        Shape& shape = document.addShape(document.currentPage(), kind, x1, y1, x2, y2, pen.width, pen.color);
        shape.brushColor = brushColor;
        return shape;
    }

    uint32_t pictureFor(const QImage& image)
    {
        // The same picture drawn on every page (a watermark, a logo) is stored once.
        const auto it = pictureIndex.constFind(image.cacheKey());
        // Only the same image data shares a cache key; an equal picture loaded twice is stored
        // twice.
        if (it != pictureIndex.constEnd())
            return *it;
        const uint32_t index = document.addPicture(image);
        pictureIndex.insert(image.cacheKey(), index);
        return index;
    }
};

// m_flow, m_document and m_styles point into the Impl just made, for the members that read them
// directly.
PrintSurface::PrintSurface(QString controlName)
    : d(std::make_unique<Impl>(std::move(controlName), m_published)), m_flow(&d->flow),
      m_document(&d->document), m_styles(&d->styles)
{
    // The published copies hold the default set-up even before any set-up change.
    d->publish();
    // Measuring before the substitutions exist would cache the wrong faces; registering is idempotent.
    registerFontSubstitutions();
}

PrintSurface::~PrintSurface() = default;

const QString& PrintSurface::controlName() const
{
    return d->controlName;
}

void PrintSurface::setEvents(SurfaceEvents* events)
{
    d->events.setHandler(events);
}

void PrintSurface::setPageSink(PageSink* sink)
{
    d->sink = sink;
}

// Document

void PrintSurface::StartDoc()
{
    if (d->events.breaking())
        return;
    // Starts a fresh document every time, dropping one already open, unless events.breaking()
    // holds.
    d->startDoc();
}

void PrintSurface::EndDoc()
{
    // Acts only on an open document, so a second EndDoc, or one before any document, does nothing.
    if (d->documentState != 1 || d->events.breaking())
        return;
    {
        EventDispatch::BreakScope scope(d->events);
        d->finishPage();
        d->documentState = 2;
    }
}

void PrintSurface::NewPage()
{
    d->newPage();
}

void PrintSurface::NewColumn()
{
    d->newColumn();
}

int PrintSurface::DocumentState() const
{
    return d->documentState;
}

bool PrintSurface::PreviewMode() const
{
    return d->stored.previewMode;
}

void PrintSurface::setPreviewMode(bool on)
{
    d->stored.previewMode = on;
}

void PrintSurface::AddBookmark(const QString& title)
{
    // The entry points at the last page, or at page 0 when there is none; it does not start a
    // document.
    d->document.addOutlineEntry(title, std::max(0, int(d->document.pages().size()) - 1));
}

// Counters

int PrintSurface::PageCount() const
{
    return int(d->document.pages().size());
}

void PrintSurface::setLineOnPage(int line)
{
    d->flow.setLineOnPage(line);
}

int PrintSurface::PreviewPage() const
{
    return d->stored.previewPage;
}

void PrintSurface::setPreviewPage(int page)
{
    d->stored.previewPage = page;
}

// Set-up

QString PrintSurface::Device() const
{
    return d->device.current();
}

void PrintSurface::setDevice(const QString& name)
{
    d->require(d->device.select(name));
}

int PrintSurface::DeviceCount() const
{
    return int(d->device.names().size());
}

QString PrintSurface::DeviceName(int index) const
{
    const QStringList names = d->device.names();
    // Indices from 0 up to one less than the device count; anything else throws.
    d->require(index >= 0 && index < names.size());
    return names[index];
}

int PrintSurface::PaperSize() const
{
    return d->geometry.paperCode();
}

void PrintSurface::setPaperSize(int code)
{
    d->require(IsPaperSizeSupported(code));
    // A known size sets its width and height. A supported code without size information only
    // changes the code, and the page size stays.
    if (const PaperSizeInfo* info = paperSizeInfo(code))
        d->geometry.setPaper(code, info->widthTwips, info->heightTwips);
    else
        d->geometry.setPaperCode(code);
    d->publish();
}

bool PrintSurface::IsPaperSizeSupported(int code) const
{
    const DeviceCapabilities& caps = d->device.capabilities();
    if (code == CustomPaperCode)
        return caps.customPaper;
    // The code is range-checked first, so the capabilities table is indexed only inside
    // FirstPaperCode..LastPaperCode.
    return code >= FirstPaperCode && code <= LastPaperCode && caps.papers[size_t(code)];
}

int PrintSurface::PaperBin() const
{
    return d->stored.paperBin;
}

void PrintSurface::setPaperBin(int code)
{
    d->stored.paperBin = code;
}

bool PrintSurface::IsPaperBinSupported(int code) const
{
    return code >= 0 && code < int(d->device.capabilities().bins.size()) &&
           d->device.capabilities().bins[size_t(code)];
}

int PrintSurface::PageOrientation() const
{
    return d->geometry.orientation();
}

void PrintSurface::setPageOrientation(int orientation)
{
    d->changeGeometry([&] { return d->geometry.setOrientation(orientation); });
}

int PrintSurface::Duplex() const
{
    return d->stored.duplex;
}

void PrintSurface::setDuplex(int duplex)
{
    const DeviceCapabilities& caps = d->device.capabilities();
    // Values outside 1..3 are refused before the capabilities table is read. A refusal keeps the
    // previous duplex value.
    if (duplex < 1 || duplex > 3 || !caps.duplex[size_t(duplex)]) {
        // Reported, not thrown: a printer without duplex still prints the job one-sided.
        d->errorCode = DuplexNotSupported;
        d->events.raise(SurfaceEvent::Error);
        return;
    }
    // A value taken clears an error left by an earlier refusal.
    d->errorCode = 0;
    d->stored.duplex = duplex;
}

int PrintSurface::PrintQuality() const
{
    return d->stored.printQuality;
}

void PrintSurface::setPrintQuality(int quality)
{
    d->stored.printQuality = quality;
}

void PrintSurface::setColumns(int columns)
{
    d->changeGeometry([&] { return d->geometry.setColumns(columns); });
}

int PrintSurface::ColumnSpacing() const
{
    return d->geometry.columnSpacing();
}

void PrintSurface::setColumnSpacing(int twips)
{
    d->changeGeometry([&] { return d->geometry.setColumnSpacing(twips); });
}

int PrintSurface::MarginLeft() const
{
    return d->geometry.marginLeft();
}

void PrintSurface::setMarginLeft(int twips)
{
    d->changeGeometry([&] { return d->geometry.setMarginLeft(twips); });
}

int PrintSurface::MarginTop() const
{
    return d->geometry.marginTop();
}

void PrintSurface::setMarginTop(int twips)
{
    d->changeGeometry([&] { return d->geometry.setMarginTop(twips); });
}

int PrintSurface::MarginRight() const
{
    return d->geometry.marginRight();
}

void PrintSurface::setMarginRight(int twips)
{
    d->changeGeometry([&] { return d->geometry.setMarginRight(twips); });
}

void PrintSurface::setMarginBottom(int twips)
{
    d->changeGeometry([&] { return d->geometry.setMarginBottom(twips); });
}

int PrintSurface::ScaleOutput() const
{
    return d->geometry.scalePercent();
}

void PrintSurface::setScaleOutput(int percent)
{
    // Taken without a check; the pages begun after this carry the new scale.
    d->geometry.setScalePercent(percent);
    d->publish();
}

int PrintSurface::LineSpacing() const
{
    return d->flow.lineSpacing();
}

void PrintSurface::setLineSpacing(int percent)
{
    d->require(d->flow.setLineSpacing(percent));
}

int PrintSurface::PageBorder() const
{
    return d->geometry.pageBorder();
}

void PrintSurface::setPageBorder(int style)
{
    // The border is read when a page finishes, so the style in force then applies to that page,
    // including the page now open.
    d->require(d->geometry.setPageBorder(style));
}

int PrintSurface::IndentLeft() const
{
    return d->flow.indentLeft();
}

void PrintSurface::setIndentLeft(int twips)
{
    d->flow.setIndentLeft(twips);
}

int PrintSurface::SpaceAfter() const
{
    return d->flow.spaceAfter();
}

void PrintSurface::setSpaceAfter(int twips)
{
    d->flow.setSpaceAfter(twips);
}

WinColor PrintSurface::BackColor() const
{
    return d->stored.backColor;
}

void PrintSurface::setBackColor(WinColor color)
{
    d->stored.backColor = color;
}

WinColor PrintSurface::EmptyColor() const
{
    return d->stored.emptyColor;
}

void PrintSurface::setEmptyColor(WinColor color)
{
    d->stored.emptyColor = color;
}

int PrintSurface::PageWidth() const
{
    return d->geometry.pageWidth();
}

// Position and measuring

void PrintSurface::setCurrentX(double x)
{
    // Moves the position directly; no break is looked for until text is added.
    d->flow.setX(x);
}

void PrintSurface::setCurrentY(double y)
{
    d->flow.setY(y);
}

double PrintSurface::TextAreaTop() const
{
    return d->textArea().top;
}

double PrintSurface::TextAreaBottom() const
{
    return d->textArea().bottom;
}

double PrintSurface::TextWidth(QStringView text) const
{
    return d->fontMetrics().width(text);
}

double PrintSurface::TextWidth(QStringView text, double& advance) const
{
    bool printableAscii = false;
    return TextWidth(text, advance, printableAscii);
}

double PrintSurface::TextWidth(QStringView text, double& advance, bool& printableAscii) const
{
    const FontMetrics& metrics = d->fontMetrics();
    // Remembered so that the advance returned here can be passed to AddText. d points to Impl, so
    // this const method can still change it.
    d->advanceMetrics = &metrics;
    return metrics.width(text, advance, printableAscii);
}

double PrintSurface::TextHeight(const QString& text) const
{
    // Example: three lines at a 240 line height give 720.
    return d->fontMetrics().lineHeight() * FontMetrics::lineCount(text);
}

void PrintSurface::setMeasureLineText(const QString& /*text*/)
{
    // One line is as tall as the font's line, whatever it holds.
    d->published.measuredHeight = d->fontMetrics().lineHeight();
}

void PrintSurface::setMeasureParagraphText(const QString& text)
{
    // Measured against the current column's published bounds, at the current font.
    const double width = d->columnRight() - d->columnLeft();
    d->published.measuredHeight =
        d->fontMetrics().lineHeight() * d->fontMetrics().wrappedLineCount(text, width);
}

// Text

void PrintSurface::AddParagraph(const QString& text)
{
    // Empty text adds no run, and endLine then records a blank line.
    d->addText(text);
    d->endLine();
}

void PrintSurface::AddText(QStringView text)
{
    d->addText(text);
}

void PrintSurface::AddText(QStringView text, double advance)
{
    d->addText(text, advance);
}

void PrintSurface::DrawTextBox(const QString& text, double left, double top, double width, double height,
                               bool wrap)
{
    d->ensureDocument();
    TextBox box;
    box.left = float(left);
    box.top = float(top);
    box.width = float(width);
    box.height = float(height);
    box.textStart = d->document.appendText(text);
    box.textLength = uint32_t(text.size());
    // The box does not move the flow, and no break is looked for; it is placed exactly where
    // asked.
    box.font = d->fontIndex();
    box.color = d->format.color;
    box.wrap = wrap;
    box.seq = d->document.nextSeq();
    d->document.currentPage().textBoxes.push_back(box);
}

int PrintSurface::ParagraphAlignment() const
{
    return d->stored.paragraphAlignment;
}

void PrintSurface::setParagraphAlignment(int alignment)
{
    d->stored.paragraphAlignment = alignment;
}

QString PrintSurface::FontName() const
{
    return d->format.font.family;
}

void PrintSurface::setFontName(const QString& name)
{
    d->require(hasName(name));
    share(d->format.font.family, name);
    d->directFontChange();
}

double PrintSurface::FontSize() const
{
    return d->format.font.pointSize;
}

void PrintSurface::setFontSize(double points)
{
    d->require(points > 0 && std::isfinite(points));
    d->format.font.pointSize = points;
    d->directFontChange();
}

bool PrintSurface::FontBold() const
{
    return d->format.font.bold;
}

void PrintSurface::setFontBold(bool on)
{
    d->format.font.bold = on;
    d->directFontChange();
}

bool PrintSurface::FontItalic() const
{
    return d->format.font.italic;
}

void PrintSurface::setFontItalic(bool on)
{
    d->format.font.italic = on;
    d->directFontChange();
}

bool PrintSurface::FontUnderline() const
{
    return d->format.font.underline;
}

void PrintSurface::setFontUnderline(bool on)
{
    d->format.font.underline = on;
    d->directFontChange();
}

WinColor PrintSurface::TextColor() const
{
    return d->format.color;
}

void PrintSurface::setTextColor(WinColor color)
{
    d->format.color = color;
    // A colour set directly also leaves the applied style, like the font properties.
    d->directFontChange();
}

PrintSurface::FontState PrintSurface::SaveFont() const
{
    const TextFormat& f = d->format;
    // Records the current caches, so that RestoreFont of this state can take them back.
    d->rememberSaved();
    return FontState{f.font.family,    f.font.pointSize, f.font.bold, f.font.italic,
                     f.font.underline, f.color,          f.style()};
}

void PrintSurface::RestoreFont(const FontState& state)
{
    d->require(hasName(state.name) && state.size > 0 && std::isfinite(state.size));
    // Mostly the format still shares the saved strings' characters (a few characters in another font
    // and back): assigning them again would only count references up and down.
    FontKey& font = d->format.font;
    share(font.family, state.name);
    font.pointSize = state.size;
    font.bold = state.bold;
    font.italic = state.italic;
    font.underline = state.underline;
    d->format.color = state.color;
    // The style name saved is mostly still the applied entry's: read from there again.
    const Impl::SavedCaches& saved = d->saved;
    // The saved pointer is reused only while the styles are unchanged and the name still shares
    // its characters; otherwise the name is stored on its own.
    if (saved.appliedName && saved.stylesGeneration == d->styles.generation() &&
        sameData(*saved.appliedName, state.style)) {
        d->format.appliedName = saved.appliedName;
    } else {
        share(d->format.styleName, state.style);
        d->format.appliedName = nullptr;
    }
    // The caches are first dropped, then taken back from the saved ones when recallSaved finds
    // nothing changed.
    d->fontChanged();
    d->recallSaved();
}

// Drawing

int PrintSurface::PenWidth() const
{
    return d->pen.width;
}

void PrintSurface::setPenWidth(int twips)
{
    // Zero is taken; negative widths throw.
    d->require(twips >= 0);
    d->pen.width = twips;
}

WinColor PrintSurface::PenColor() const
{
    return d->pen.color;
}

void PrintSurface::setPenColor(WinColor color)
{
    d->pen.color = color;
}

WinColor PrintSurface::BrushColor() const
{
    return d->brushColor;
}

void PrintSurface::setBrushColor(WinColor color)
{
    d->brushColor = color;
}

void PrintSurface::AddRtfText(const QString& rtf)
{
    // The parsed RTF is drawn back through this surface's own calls.
    renderRtf(*this, readRtf(rtf));
}

void PrintSurface::DrawLine(double x1, double y1, double x2, double y2)
{
    d->addShape(Shape::Kind::Line, x1, y1, x2, y2);
}

void PrintSurface::DrawRoundedBox(double x1, double y1, double x2, double y2, double rx, double ry)
{
    Shape& shape = d->addShape(Shape::Kind::RoundedBox, x1, y1, x2, y2);
    shape.rx = float(rx);
    shape.ry = float(ry);
    // Filled with the brush colour; lines and other shapes from addShape are not.
    shape.filled = true;
}

QSizeF PictureTwips(const QImage& picture)
{
    // Dots per metre times 0.0254 gives dots per inch, with 96 when the image has no resolution.
    // Example: a 300-pixel-wide image at 96 dpi is 4500 twips wide.
    const double dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
    return QSizeF(picture.width() * 1440.0 / dpiX, picture.height() * 1440.0 / dpiY);
}

void PrintSurface::DrawPicture(const QImage& picture, double x, double y, double width, double height)
{
    d->ensureDocument();
    // Without a size of its own the picture keeps its physical size.
    const QSizeF natural = PictureTwips(picture);
    PlacedPicture placed;
    placed.x = float(x);
    placed.y = float(y);
    placed.width = float(width >= 0 ? width : natural.width());
    placed.height = float(height >= 0 ? height : natural.height());
    placed.picture = d->pictureFor(picture);
    placed.seq = d->document.nextSeq();
    // A picture drawn while events.breaking() holds (from an event handler) is furniture, not
    // body.
    placed.role = d->events.breaking() ? ItemRole::Furniture : ItemRole::Body;
    // Clamped to 1..255, so the column always fits the byte.
    placed.column = uint8_t(std::clamp(d->flow.column(), 1, 255));
    d->document.currentPage().pictures.push_back(placed);
}

void PrintSurface::DrawPicture(const QImage& picture, double x, double y, double width, double height,
                               int mode)
{
    // Modes outside 0..2 and null pictures take the plain placement, where a negative size means
    // the picture's own size.
    if (mode < 0 || mode > 2 || picture.isNull()) {
        DrawPicture(picture, x, y, width, height);
        return;
    }
    // In a band of the given width: the picture at its own size (shrunk to fit the band, keeping its
    // proportions), aligned left, centred or right.
    const QSizeF natural = PictureTwips(picture);
    double w = natural.width();
    double h = height >= 0 ? height : natural.height();
    if (natural.height() > 0)
        w *= h / natural.height();
    // Example: a picture of 1440 by 720 in a band 1000 wide shrinks to 1000 by 500. In a band 2000
    // wide it stays 1440 wide, and mode 1 puts it at x + 280.
    if (width >= 0 && w > width && w > 0) {
        h *= width / w;
        w = width;
    }
    // Without a band width, the band is exactly the picture, so every mode places it at x.
    const double band = width >= 0 ? width : w;
    const double left = mode == 0 ? x : mode == 1 ? x + (band - w) / 2 : x + band - w;
    DrawPicture(picture, left, y, w, h);
}

// Header and footer

QString PrintSurface::HeaderText() const
{
    return d->headerFooter.header;
}

void PrintSurface::setHeaderText(const QString& text)
{
    d->headerFooter.header = text;
}

QString PrintSurface::FooterText() const
{
    return d->headerFooter.footer;
}

void PrintSurface::setFooterText(const QString& text)
{
    d->headerFooter.footer = text;
}

QString PrintSurface::HeaderFontName() const
{
    return d->headerFooter.font.family;
}

void PrintSurface::setHeaderFontName(const QString& name)
{
    d->require(hasName(name));
    d->headerFooter.font.family = name;
}

double PrintSurface::HeaderFontSize() const
{
    return d->headerFooter.font.pointSize;
}

void PrintSurface::setHeaderFontSize(double points)
{
    d->require(points > 0 && std::isfinite(points));
    d->headerFooter.font.pointSize = points;
}

bool PrintSurface::HeaderFontBold() const
{
    return d->headerFooter.font.bold;
}

void PrintSurface::setHeaderFontBold(bool on)
{
    d->headerFooter.font.bold = on;
}

bool PrintSurface::HeaderFontItalic() const
{
    return d->headerFooter.font.italic;
}

void PrintSurface::setHeaderFontItalic(bool on)
{
    d->headerFooter.font.italic = on;
}

bool PrintSurface::HeaderFontUnderline() const
{
    return d->headerFooter.font.underline;
}

void PrintSurface::setHeaderFontUnderline(bool on)
{
    d->headerFooter.font.underline = on;
}

WinColor PrintSurface::HeaderColor() const
{
    return d->headerFooter.color;
}

void PrintSurface::setHeaderColor(WinColor color)
{
    d->headerFooter.color = color;
}

bool PrintSurface::HeaderFlag() const
{
    return d->headerFooter.flag;
}

void PrintSurface::setHeaderFlag(bool on)
{
    d->headerFooter.flag = on;
}

// Preview

double PrintSurface::Zoom() const
{
    return d->stored.zoom;
}

void PrintSurface::setZoom(double percent)
{
    d->stored.zoom = percent;
}

double PrintSurface::ZoomMin() const
{
    return d->stored.zoomMin;
}

void PrintSurface::setZoomMin(double percent)
{
    d->stored.zoomMin = percent;
}

double PrintSurface::ZoomMax() const
{
    return d->stored.zoomMax;
}

void PrintSurface::setZoomMax(double percent)
{
    d->stored.zoomMax = percent;
}

double PrintSurface::ZoomStep() const
{
    return d->stored.zoomStep;
}

void PrintSurface::setZoomStep(double percent)
{
    d->stored.zoomStep = percent;
}

int PrintSurface::ZoomMode() const
{
    return d->stored.zoomMode;
}

void PrintSurface::setZoomMode(int mode)
{
    d->stored.zoomMode = mode;
}

// Export properties

QString PrintSurface::ExportFile() const
{
    return d->stored.exportFile;
}

void PrintSurface::setExportFile(const QString& file)
{
    d->stored.exportFile = file;
}

int PrintSurface::ExportFormat() const
{
    return d->stored.exportFormat;
}

void PrintSurface::setExportFormat(int format)
{
    d->stored.exportFormat = format;
}

bool PrintSurface::ExportMode() const
{
    return d->stored.exportMode;
}

void PrintSurface::setExportMode(bool on)
{
    d->stored.exportMode = on;
}

int PrintSurface::HtmlPaging() const
{
    return d->stored.htmlPaging;
}

void PrintSurface::setHtmlPaging(int paging)
{
    d->stored.htmlPaging = paging;
}

int PrintSurface::ExportOptions() const
{
    return d->stored.exportOptions;
}

void PrintSurface::setExportOptions(int options)
{
    d->stored.exportOptions = options;
}

QString PrintSurface::HtmlNavigationBar(int index) const
{
    return d->stored.htmlNavigationBar.value(index);
}

void PrintSurface::setHtmlNavigationBar(int index, const QString& html)
{
    d->stored.htmlNavigationBar.insert(index, html);
}

QString PrintSurface::RtfHeader() const
{
    return d->stored.rtfHeader;
}

void PrintSurface::setRtfHeader(const QString& rtf)
{
    d->stored.rtfHeader = rtf;
    // The RTF export takes the text at this point of the flow.
    if (d->documentState != 1 || rtf.isEmpty())
        return;
    RtfInsert insert;
    insert.textLength = uint32_t(rtf.size());
    insert.textStart = d->document.appendText(rtf);
    insert.seq = d->document.nextSeq();
    insert.column = uint8_t(std::clamp(d->flow.column(), 1, 255));
    // Kept apart from runs and shapes, but numbered in the same sequence, so an export can place
    // it in order.
    d->document.currentPage().rtfInserts.push_back(insert);
}

QString PrintSurface::ProgressText() const
{
    return d->stored.progressText;
}

void PrintSurface::setProgressText(const QString& text)
{
    d->stored.progressText = text;
}

QString PrintSurface::ProgressCaption() const
{
    return d->stored.progressCaption;
}

void PrintSurface::setProgressCaption(const QString& text)
{
    d->stored.progressCaption = text;
}

int PrintSurface::ErrorCode() const
{
    return d->errorCode;
}

} // namespace folionix
