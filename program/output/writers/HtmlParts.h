#pragma once

// The pieces the plain and the paged HTML export share: escaping, the style classes of the listing's
// fonts and colours, pictures as data addresses, the page head and the flow of a page as HTML.
#include "FlowLayout.h"
#include "OutputBuffer.h"
#include "TextMetrics.h"
#include "WinColor.h"
#include "Writers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace folionix::html {

// Characters that never reach the page as themselves: the markup characters and the C0 controls.
constexpr bool needsEscape(char16_t c)
{
    return c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'';
}

// Text (or an attribute value) with every markup character escaped. Controls become their visible
// control pictures (U+0000 -> U+2400, U+0001..U+001F -> U+2401..U+241F), unpaired surrogates U+FFFD.
inline void appendEscaped(OutputBuffer& out, QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80 || !needsEscape(c))
            continue;
        if (i > start)
            out.appendUtf8(text.mid(start, i - start));
        start = i + 1;
        switch (c) {
        case u'&':
            out.appendLiteral("&amp;");
            break;
        case u'<':
            out.appendLiteral("&lt;");
            break;
        case u'>':
            out.appendLiteral("&gt;");
            break;
        case u'"':
            out.appendLiteral("&quot;");
            break;
        case u'\'':
            out.appendLiteral("&#39;");
            break;
        default: { // U+2400 + c in UTF-8
            const char picture[3] = {char(0xE2), char(0x90), char(0x80 | c)};
            out.append(picture, 3);
        }
        }
    }
    if (start < n)
        out.appendUtf8(text.mid(start));
}

inline void appendNumber(OutputBuffer& out, qint64 value)
{
    const QByteArray digits = QByteArray::number(value);
    out.append(digits.constData(), digits.size());
}

inline void appendLatin1(OutputBuffer& out, const QByteArray& bytes)
{
    out.append(bytes.constData(), bytes.size());
}

// A family name as a quoted CSS string; anything that could end the string or the style element is
// written as a CSS escape.
inline QString cssString(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'"' || u == u'\\' || u == u'<' || u == u'>' || u == u'&')
            quoted += u'\\' + QString::number(u, 16) + u' ';
        else
            quoted += c;
    }
    return quoted + u'"';
}

// A style name as a CSS class name: letters, digits, '_' and '-' only, never starting like a number.
inline QString sanitisedClassName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                             (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        result += allowed ? c : QChar(u'_');
    }
    // A name of nothing but replaced characters says nothing: the run gets a generic class.
    if (result.count(u'_') == result.size())
        return QString();
    if (result[0].isDigit() || result[0] == u'-')
        result.prepend(u'_');
    return result;
}

inline bool nameHas(const QString& lowerName, std::initializer_list<const char*> hints)
{
    for (const char* hint : hints)
        if (lowerName.contains(QLatin1String(hint)))
            return true;
    return false;
}

// The generic family a browser falls back to when the font is not installed: monospace for fixed
// pitch (by the installed face, or by the name when there is none), serif or sans-serif by the name.
inline QString genericFamily(const FontKey& key)
{
    const QString name = key.family.toLower();
    if (nameHas(name, {"courier", "mono", "consol", "fixed", "terminal", "typewriter"}) ||
        QFontInfo(toQFont(key)).fixedPitch())
        return QStringLiteral("monospace");
    if (!name.contains(QLatin1String("sans")) &&
        nameHas(name,
                {"serif", "times", "roman", "georgia", "garamond", "palatino", "book", "century", "cambria"}))
        return QStringLiteral("serif");
    return QStringLiteral("sans-serif");
}

// The CSS classes of the document's text: one per (style name, font, colour), named after the style
// with a numeric suffix when the same style appears in another font or colour; runs without a style
// get "s1", "s2", ... The classes are met page by page (note), then named once the document's style
// names and fonts are all known (settle); a class is numbered by where its first run is in the listing.
class StyleClasses
{
public:
    StyleClasses() = default;
    // All of a document at once.
    explicit StyleClasses(const Document& document)
    {
        for (const Page& page : document.pages())
            note(page);
        settle(document);
    }

    void note(const Page& page)
    {
        m_grid.add(page);
        for (const TextRun& run : page.runs)
            if (run.role == ItemRole::Body && run.textLength > 0) {
                add(run);
                if (run.font >= m_fontsUsed.size())
                    m_fontsUsed.resize(size_t(run.font) + 1);
                m_fontsUsed[run.font] = true;
            }
    }

    // The document whose pages were noted, or one with the same fonts and style names.
    void settle(const Document& document)
    {
        m_document = &document;
        const ListingGrid grid = m_grid.grid(document.fonts());
        m_cellWidth = grid.cellWidth;
        const int gridFont = grid.font;
        bool otherFonts = false;
        for (size_t font = 0; font < m_fontsUsed.size(); ++font)
            otherFonts = otherFonts || (m_fontsUsed[font] && int(font) != gridFont);
        // The blanks before a run in another font are set in the grid's, as wide as the page's gap.
        if (gridFont >= 0 && otherFonts) {
            TextRun blank;
            blank.font = uint16_t(gridFont);
            m_blankClass = add(blank);
            m_gridFont = gridFont;
        }
        for (Class& c : m_classes)
            c.name = nameFor(c.style);
    }

    // The listing grid's cell (see listingGrid), known once settled.
    double cellWidth() const { return m_cellWidth; }

    int of(const TextRun& run)
    {
        const int index = add(run);
        Class& c = m_classes[size_t(index)];
        if (c.name.isEmpty())
            c.name = nameFor(c.style); // a run that was not noted
        return index;
    }

    size_t size() const { return m_classes.size(); }
    const QByteArray& name(int index) const { return m_classes[size_t(index)].name; }
    // The class for the blanks before a run in a font other than the grid's; -1 when there is none.
    int blankClassBefore(const TextRun& run) const { return run.font != m_gridFont ? m_blankClass : -1; }

    // The rule of one class: font family with a generic fallback, size, weight, slant, underline and
    // colour.
    QString rule(int index)
    {
        const Class& c = m_classes[size_t(index)];
        const FontKey& font = m_document->fonts()[c.font];
        QString rule = u'.' + QString::fromLatin1(c.name) + QStringLiteral("{font-family:");
        if (!font.family.trimmed().isEmpty())
            rule += cssString(font.family) + u',';
        rule += generic(c.font);
        if (std::isfinite(font.pointSize) && font.pointSize > 0)
            rule += QStringLiteral(";font-size:") + QString::number(font.pointSize, 'g', 6) +
                    QStringLiteral("pt");
        if (font.bold)
            rule += QStringLiteral(";font-weight:bold");
        if (font.italic)
            rule += QStringLiteral(";font-style:italic");
        if (font.underline)
            rule += QStringLiteral(";text-decoration:underline");
        rule += QStringLiteral(";color:") + colorName(c.color) + QStringLiteral("}\n");
        return rule;
    }

private:
    struct Class
    {
        QByteArray name;
        uint16_t style;
        uint16_t font;
        WinColor color;
    };

    int add(const TextRun& run)
    {
        const quint64 key = (quint64(run.style) << 48) | (quint64(run.font) << 32) | run.color;
        if (key == m_lastKey)
            return m_lastClass;
        auto found = m_byKey.constFind(key);
        int index;
        if (found != m_byKey.cend()) {
            index = *found;
        } else {
            index = int(m_classes.size());
            m_classes.push_back({QByteArray(), run.style, run.font, run.color});
            m_byKey.insert(key, index);
        }
        m_lastKey = key;
        m_lastClass = index;
        return index;
    }

    QByteArray nameFor(uint16_t style)
    {
        const std::vector<QString>& names = m_document->styleNames();
        const QString base = style < names.size() ? sanitisedClassName(names[style]) : QString();
        QString name = base;
        if (base.isEmpty() || m_used.contains(name)) {
            // The next free number of this base: each base keeps counting, so a name is found at once.
            const QString stem = base.isEmpty() ? QStringLiteral("s") : base;
            int& next = m_nextSuffix[stem];
            if (next == 0)
                next = base.isEmpty() ? 1 : 2;
            do
                name = stem + QString::number(next++);
            while (m_used.contains(name));
        }
        m_used.insert(name);
        return name.toLatin1();
    }

    const QString& generic(uint16_t font)
    {
        if (m_generic.size() < m_document->fonts().size())
            m_generic.resize(m_document->fonts().size());
        QString& generic = m_generic[font];
        if (generic.isEmpty())
            generic = genericFamily(m_document->fonts()[font]);
        return generic;
    }

    const Document* m_document = nullptr;
    ListingGridCount m_grid;
    std::vector<bool> m_fontsUsed; // by the listing's text
    double m_cellWidth = 1;
    std::vector<Class> m_classes;
    QHash<quint64, int> m_byKey;
    QSet<QString> m_used;
    QHash<QString, int> m_nextSuffix;
    std::vector<QString> m_generic;
    quint64 m_lastKey = ~quint64(0);
    int m_lastClass = -1;
    int m_blankClass = -1;
    int m_gridFont = -1;
};

// The pictures as base64 PNG, encoded once however often they are placed.
class PictureData
{
public:
    explicit PictureData(const Document& document) : m_encoded(document.pictures().size()) {}

    const QByteArray& of(const PlacedPicture& placed, const QImage& image)
    {
        std::optional<QByteArray>& data = m_encoded[placed.picture];
        if (!data) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            data = (!image.isNull() && image.save(&buffer, "PNG")) ? png.toBase64() : QByteArray();
        }
        return *data;
    }

private:
    std::vector<std::optional<QByteArray>> m_encoded;
};

inline void writeHead(OutputBuffer& out, const QString& title, StyleClasses& classes,
                      const std::vector<bool>* used)
{
    out.appendLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                      "style-src 'unsafe-inline'; img-src data:\">\n"
                      "<meta name=\"generator\" content=\"Folionix\">\n<title>");
    appendEscaped(out, title);
    out.appendLiteral("</title>\n<style>\n"
                      "body{margin:8px;background:#FFFFFF;color:#000000}\n"
                      ".page+.page{break-before:page}\n"
                      ".sep{margin:1.5em 0 0.5em;padding-top:2px;border-top:1px solid #808080;color:#808080;"
                      "font:9pt sans-serif}\n"
                      ".cols{display:flex;align-items:flex-start}\n"
                      ".cols>pre+pre{margin-left:1.5em;padding-left:1.5em;border-left:1px solid #C0C0C0}\n"
                      "pre{margin:0;white-space:pre;font-family:monospace}\n"
                      "pre img{display:block}\n"
                      "@media print{.sep{display:none}}\n");
    for (size_t i = 0; i < classes.size(); ++i)
        if (!used || (*used)[i])
            out.appendUtf8(classes.rule(int(i)));
    out.appendLiteral("</style>\n</head>\n<body>\n");
}

// The listing's flow as HTML: a page is a block of columns side by side, each column one
// preformatted block with a line per flow line. A picture is a band of its own between lines.
class HtmlFlow : public FlowVisitor
{
public:
    HtmlFlow(StyleClasses& classes, PictureData& pictures, bool separators)
        : m_classes(classes), m_pictures(pictures), m_separators(separators)
    {}

    void setOutput(OutputBuffer* out) { m_out = out; }

    void beginPage(int index, const Page&) override
    {
        m_out->appendLiteral("<div class=\"page\">");
        if (m_separators && index > 0) {
            m_out->appendLiteral("<div class=\"sep\">Page ");
            appendNumber(*m_out, index + 1);
            m_out->appendLiteral("</div>");
        }
        m_out->appendLiteral("<div class=\"cols\">");
    }

    void endPage(int, const Page&) override { m_out->appendLiteral("</div></div>\n"); }

    void beginColumn(int) override
    {
        m_out->appendLiteral("<pre>");
        m_openClass = -1;
        m_pendingBreaks = 0;
        m_columnEmpty = true;
    }

    void endColumn(int) override
    {
        closeSpan();
        writePendingBreaks();
        m_out->appendLiteral("</pre>");
    }

    // Line ends wait for the next item: they stay inside a span the next line continues, and go after
    // its end tag otherwise.
    void lineBreak() override { ++m_pendingBreaks; }

    void text(const TextRun& run, QStringView text, int leadingSpaces) override
    {
        const int blankClass = m_classes.blankClassBefore(run);
        if (leadingSpaces > 0 && blankClass >= 0) {
            openSpan(blankClass);
            writeBlanks(leadingSpaces);
            leadingSpaces = 0;
        }
        openSpan(m_classes.of(run));
        writeBlanks(leadingSpaces);
        appendEscaped(*m_out, text);
    }

    void picture(const PlacedPicture& placed, const QImage& image) override
    {
        const QByteArray& data = m_pictures.of(placed, image);
        if (data.isEmpty())
            return;
        // The flow ends the line before a picture; the picture is a block, so what follows it starts a
        // line of its own.
        closeSpan();
        writePendingBreaks();
        m_out->appendLiteral("<img alt=\"\"");
        appendSize(" width=\"", placed.width);
        appendSize(" height=\"", placed.height);
        m_out->appendLiteral(" src=\"data:image/png;base64,");
        appendLatin1(*m_out, data);
        m_out->appendLiteral("\">");
    }

private:
    void openSpan(int cls)
    {
        if (cls != m_openClass) {
            closeSpan();
            writePendingBreaks();
            m_out->appendLiteral("<span class=\"");
            appendLatin1(*m_out, m_classes.name(cls));
            m_out->appendLiteral("\">");
            m_openClass = cls;
        }
        writePendingBreaks();
    }

    void writeBlanks(int count)
    {
        for (int i = 0; i < count; ++i)
            m_out->append(' ');
    }

    void writePendingBreaks()
    {
        // The parser drops a line end right after <pre>: a column that starts with a blank line needs
        // one more.
        if (m_pendingBreaks > 0 && m_columnEmpty)
            m_out->append('\n');
        m_columnEmpty = false;
        for (; m_pendingBreaks > 0; --m_pendingBreaks)
            m_out->append('\n');
    }

    void closeSpan()
    {
        if (m_openClass >= 0)
            m_out->appendLiteral("</span>");
        m_openClass = -1;
    }

    // Twips to CSS pixels (15 twips each).
    template <qsizetype N> void appendSize(const char (&attribute)[N], float twips)
    {
        if (!std::isfinite(twips) || twips <= 0)
            return;
        m_out->appendLiteral(attribute);
        appendNumber(*m_out, std::max<qint64>(1, std::llround(std::min(double(twips), 1e9) / 15.0)));
        m_out->append('"');
    }

    StyleClasses& m_classes;
    PictureData& m_pictures;
    bool m_separators;
    OutputBuffer* m_out = nullptr;
    int m_openClass = -1;
    qsizetype m_pendingBreaks = 0;
    bool m_columnEmpty = true;
};
} // namespace folionix::html
