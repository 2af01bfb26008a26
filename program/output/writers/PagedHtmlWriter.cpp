#include "HtmlParts.h"

namespace folionix {

using namespace html;

namespace {

// The pieces of a paged export's file name: "/out/site.html" -> "/out/", "site", ".html".
struct PagedName
{
    QString folder;
    QString base;
    QString extension;
};

PagedName splitPagedName(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    PagedName pieces;
    pieces.folder = fileName.left(slash + 1);
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    pieces.base = dot > 0 ? name.left(dot) : name;
    pieces.extension = dot > 0 ? name.mid(dot) : QString();
    return pieces;
}

// The navigation bars name a symbol font most systems lack; inside its font elements the arrows are
// written as the Unicode arrows and the face becomes one that has them.
bool isSymbolFace(QStringView value)
{
    return value.trimmed().compare(u"Wingdings", Qt::CaseInsensitive) == 0;
}

QString withUnicodeArrows(const QString& bar)
{
    const QString face = QStringLiteral("face=\"DejaVu Sans, Segoe UI Symbol, sans-serif\"");
    QString result;
    result.reserve(bar.size() + 64);
    std::vector<bool> symbolFont; // per open font element: does its text use the symbol font
    const qsizetype n = bar.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = bar[i];
        if (c != u'<') {
            const bool symbol = !symbolFont.empty() && symbolFont.back();
            if (symbol && c == QChar(0x00E7))
                result += QChar(0x21E6);
            else if (symbol && c == QChar(0x00E8))
                result += QChar(0x21E8);
            else
                result += c;
            ++i;
            continue;
        }
        // A tag: up to the '>' that is not inside a quoted value.
        qsizetype end = i + 1;
        QChar quote;
        while (end < n && (bar[end] != u'>' || !quote.isNull())) {
            if (!quote.isNull()) {
                if (bar[end] == quote)
                    quote = QChar();
            } else if (bar[end] == u'"' || bar[end] == u'\'') {
                quote = bar[end];
            }
            ++end;
        }
        const qsizetype tagEnd = std::min(end + 1, n);
        const QStringView tag = QStringView(bar).mid(i, tagEnd - i);
        const bool closing = tag.size() > 1 && tag[1] == u'/';
        const QStringView name = tag.mid(closing ? 2 : 1);
        const bool isFont = name.startsWith(u"font", Qt::CaseInsensitive) &&
                            (name.size() == 4 || name[4].isSpace() || name[4] == u'>' || name[4] == u'/');
        if (!isFont) {
            result += tag;
        } else if (closing) {
            if (!symbolFont.empty())
                symbolFont.pop_back();
            result += tag;
        } else {
            // Attributes: name, optionally '=' and a quoted or bare value.
            bool symbol = !symbolFont.empty() && symbolFont.back();
            bool symbolFace = false;
            qsizetype faceStart = -1, faceEnd = -1;
            qsizetype k = 5;
            while (k < tag.size()) {
                while (k < tag.size() && (tag[k].isSpace() || tag[k] == u'/'))
                    ++k;
                const qsizetype attrStart = k;
                while (k < tag.size() && !tag[k].isSpace() && tag[k] != u'=' && tag[k] != u'>')
                    ++k;
                const QStringView attrName = tag.mid(attrStart, k - attrStart);
                if (attrName.isEmpty())
                    break;
                while (k < tag.size() && tag[k].isSpace())
                    ++k;
                QStringView value;
                if (k < tag.size() && tag[k] == u'=') {
                    ++k;
                    while (k < tag.size() && tag[k].isSpace())
                        ++k;
                    if (k < tag.size() && (tag[k] == u'"' || tag[k] == u'\'')) {
                        const QChar q = tag[k];
                        const qsizetype valueStart = ++k;
                        while (k < tag.size() && tag[k] != q)
                            ++k;
                        value = tag.mid(valueStart, k - valueStart);
                        if (k < tag.size())
                            ++k;
                    } else {
                        const qsizetype valueStart = k;
                        while (k < tag.size() && !tag[k].isSpace() && tag[k] != u'>')
                            ++k;
                        value = tag.mid(valueStart, k - valueStart);
                    }
                }
                if (attrName.compare(u"face", Qt::CaseInsensitive) == 0) {
                    symbolFace = isSymbolFace(value);
                    symbol = symbolFace;
                    faceStart = attrStart;
                    faceEnd = k;
                }
            }
            if (symbolFace) {
                result += tag.left(faceStart);
                result += face;
                result += tag.mid(faceEnd);
            } else {
                result += tag;
            }
            symbolFont.push_back(symbol);
        }
        i = tagEnd;
    }
    return result;
}

// The bar of one page: "%s" in order takes the first, previous, next and last page's link attributes,
// "%d" the page number, then the page count.
QString filledBar(const QString& bar, const QString (&links)[4], int page, int pageCount)
{
    QString result;
    result.reserve(bar.size() + 128);
    int linkCount = 0;
    int numbers = 0;
    const qsizetype n = bar.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bar[i] == u'%' && i + 1 < n && bar[i + 1] == u's') {
            if (linkCount < 4)
                result += links[linkCount];
            ++linkCount;
            ++i;
        } else if (bar[i] == u'%' && i + 1 < n && bar[i + 1] == u'd') {
            if (numbers < 2)
                result += QString::number(numbers == 0 ? page : pageCount);
            ++numbers;
            ++i;
        } else {
            result += bar[i];
        }
    }
    return result;
}

QString escapedAttribute(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&':
            result += QStringLiteral("&amp;");
            break;
        case u'"':
            result += QStringLiteral("&quot;");
            break;
        case u'\'':
            result += QStringLiteral("&#39;");
            break;
        case u'<':
            result += QStringLiteral("&lt;");
            break;
        case u'>':
            result += QStringLiteral("&gt;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

// ` href="site3.html"`: the page file's name only, relative to the page that links to it.
QString pageLink(const QString& fileName, int page)
{
    const QString name = pagedHtmlFileName(fileName, page).section(u'/', -1);
    const QByteArray encoded = QUrl::toPercentEncoding(name, "!$&'()*+,;=@");
    return QStringLiteral(" href=\"") + escapedAttribute(QString::fromLatin1(encoded)) + u'"';
}

// The paged export: the flow is walked once; each page is gathered in memory and then written to its
// own file with the bars around it. The files take their names only when every page has been written,
// so that a full disk or an interruption never leaves part of a set that looks whole.
class PagedHtml
{
public:
    PagedHtml(const Document& document, const QString& fileName, const HtmlExportOptions& options,
              QString* error)
        : m_document(document), m_fileName(fileName), m_options(options), m_error(error), m_classes(document),
          m_pictures(document), m_flow(*this)
    {
        m_bars[0] = withUnicodeArrows(options.navigationBar[0]);
        m_bars[1] = withUnicodeArrows(options.navigationBar[1]);
        m_pageCount = std::max<int>(1, int(document.pages().size()));
    }

    bool write()
    {
        if (m_document.pages().empty()) {
            // Nothing was printed: one empty page, so that the first page's link still leads somewhere.
            startPage(0);
            m_body->appendLiteral("<div class=\"page\"><div class=\"cols\"></div></div>\n");
            finishPage(0);
        } else {
            walkFlow(m_document, m_flow);
        }
        if (!m_ok || !m_files.commit(m_error))
            return false;
        removePagedHtmlFiles(m_fileName, m_pageCount + 1);
        return true;
    }

private:
    class Flow : public HtmlFlow
    {
    public:
        explicit Flow(PagedHtml& owner) : HtmlFlow(owner.m_classes, owner.m_pictures, false), m_owner(owner)
        {}

        void beginPage(int index, const Page& page) override
        {
            m_owner.startPage(index);
            HtmlFlow::beginPage(index, page);
        }

        void endPage(int index, const Page& page) override
        {
            HtmlFlow::endPage(index, page);
            m_owner.finishPage(index);
        }

    private:
        PagedHtml& m_owner;
    };

    void startPage(int index)
    {
        m_body.reset();
        m_bodyDevice.reset();
        m_bodyBytes.clear();
        m_bodyDevice = std::make_unique<QBuffer>(&m_bodyBytes);
        m_bodyDevice->open(QIODevice::WriteOnly);
        m_body = std::make_unique<OutputBuffer>(*m_bodyDevice);
        m_flow.setOutput(m_body.get());

        // The classes this page's text uses: its style sheet holds only those.
        m_used.assign(m_classes.size(), false);
        if (size_t(index) < m_document.pages().size())
            for (const TextRun& run : m_document.pages()[size_t(index)].runs)
                if (run.role == ItemRole::Body && run.textLength > 0) {
                    m_used[size_t(m_classes.of(run))] = true;
                    if (const int blanks = m_classes.blankClassBefore(run); blanks >= 0)
                        m_used[size_t(blanks)] = true;
                }
    }

    void finishPage(int index)
    {
        m_body->finish();
        if (!m_ok)
            return; // an earlier page failed: the export has failed, the walk only runs out
        const int page = index + 1;
        QString links[4];
        if (page > 1) {
            links[0] = pageLink(m_fileName, 1);
            links[1] = pageLink(m_fileName, page - 1);
        }
        if (page < m_pageCount) {
            links[2] = pageLink(m_fileName, page + 1);
            links[3] = pageLink(m_fileName, m_pageCount);
        }
        m_ok = m_files.add(
            pagedHtmlFileName(m_fileName, page),
            [&](QIODevice& device) {
                OutputBuffer out(device);
                writeHead(out, m_options.title, m_classes, &m_used);
                out.appendUtf8(filledBar(m_bars[0], links, page, m_pageCount));
                out.append(m_bodyBytes.constData(), m_bodyBytes.size());
                out.appendUtf8(filledBar(m_bars[1], links, page, m_pageCount));
                out.appendLiteral("</body>\n</html>\n");
                return out.finish();
            },
            m_error);
    }

    const Document& m_document;
    QString m_fileName;
    const HtmlExportOptions& m_options;
    QString* m_error;
    StyleClasses m_classes;
    PictureData m_pictures;
    Flow m_flow;
    QString m_bars[2];
    int m_pageCount = 1;
    bool m_ok = true;
    std::vector<bool> m_used;
    QByteArray m_bodyBytes;
    std::unique_ptr<QBuffer> m_bodyDevice;
    std::unique_ptr<OutputBuffer> m_body;
    // The pages written so far, under temporary names until the last one is done.
    FileSet m_files;
};

} // namespace

bool writePagedHtml(const Document& document, const QString& fileName, const HtmlExportOptions& options,
                    QString* error)
{
    return PagedHtml(document, fileName, options, error).write();
}

QString pagedHtmlFileName(const QString& fileName, int page)
{
    const PagedName pieces = splitPagedName(fileName);
    return pieces.folder + pieces.base + QString::number(page) + pieces.extension;
}

void removePagedHtmlFiles(const QString& fileName, int fromPage)
{
    const PagedName pieces = splitPagedName(fileName);
    const QDir folder(pieces.folder.isEmpty() ? QStringLiteral(".") : pieces.folder);
    const qsizetype fixed = pieces.base.size() + pieces.extension.size();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.size() <= fixed || !name.startsWith(pieces.base) || !name.endsWith(pieces.extension))
            continue;
        const QStringView digits = QStringView(name).mid(pieces.base.size(), name.size() - fixed);
        // Page numbers are written without leading zeros: "site01.html" is not one of ours.
        bool allDigits = digits[0] != u'0';
        for (const QChar c : digits)
            allDigits = allDigits && c >= u'0' && c <= u'9';
        if (!allDigits)
            continue;
        // More digits than an int holds is a page number beyond any start.
        if (digits.size() <= 9 && digits.toInt() < fromPage)
            continue;
        QFile::remove(folder.filePath(name));
    }
}

} // namespace folionix
