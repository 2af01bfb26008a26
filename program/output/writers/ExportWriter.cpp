#include "Writers.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace folionix {

namespace {

bool pagedHtml(const ExportRequest& request)
{
    return request.format == 2 || request.format == 3 ||
           ((request.format == 0 || request.format == 1) && request.paging);
}

} // namespace

bool writeListing(const Document& document, ListingWriter& writer, QIODevice& device, QString* error)
{
    const std::vector<Page>& pages = document.pages();
    for (const Page& page : pages)
        writer.notePage(page);
    writer.begin(document, device);
    for (size_t i = 0; i < pages.size(); ++i)
        writer.writePage(int(i), pages[i]);
    return writer.finish(error);
}

bool writeExport(const Document& document, const ExportRequest& request, QString* error)
{
    if (request.fileName.isEmpty())
        return true;
    if (pagedHtml(request))
        return writePagedHtml(document, request.fileName, request.html, error);
    return writeFileAtomically(
        request.fileName,
        [&](QIODevice& device) {
            switch (request.format) {
            case 4:
                return writeRtf(document, device, error);
            case 0:
            case 1:
                return writeHtml(document, device, request.html, error);
            case 99:
                return writePdf(document, device, request.pdf, error);
            default:
                return writeText(document, device);
            }
        },
        error);
}

namespace {

// Writes the whole document once it has ended.
class WholeDocumentExport : public PageSink
{
public:
    explicit WholeDocumentExport(ExportRequest request) : m_request(std::move(request)) {}

    void pageFinished(Document&, int) override {}
    bool documentEnded(const Document& document, QString* error) override
    {
        return writeExport(document, m_request, error);
    }

private:
    ExportRequest m_request;
};

// A finished page on its way to the writer, with everything of the document it needs that the
// writer has not had yet.
struct PageJob
{
    Page page;
    QString text;
    uint32_t textBase = 0;
    std::vector<FontKey> fonts;
    std::vector<QString> styleNames;
    std::vector<QImage> pictures;
    std::vector<OutlineEntry> outline;
    bool last = false; // no page: the document has ended
};

// PDF written on a thread of its own while the engine lays out the next pages. Finished pages go
// through a short queue (the engine waits when the writer falls behind, so memory stays bounded); the
// writer keeps a document of its own with only the page in hand. With releasePages the surface's copy
// of each page is let go once handed over (a batch export: nobody shows the pages).
class StreamingPdfExport : public PageSink
{
public:
    StreamingPdfExport(ExportRequest request, bool releasePages)
        : m_request(std::move(request)), m_release(releasePages)
    {
        m_thread = std::thread([this] { write(); });
    }

    ~StreamingPdfExport() override
    {
        if (m_thread.joinable()) {
            // Not ended: the run stopped before its document did. Nothing is committed.
            {
                std::lock_guard lock(m_mutex);
                m_abandoned = true;
                m_jobs.clear();
            }
            m_changed.notify_all();
            m_thread.join();
        }
    }

    void pageFinished(Document& document, int index) override
    {
        PageJob job = collect(document);
        if (m_release) {
            job.page = document.takePage(index);
            job.text = document.takeText();
        } else {
            job.page = document.pages()[size_t(index)];
            job.text = document.text().mid(qsizetype(m_textSent - document.textBase()));
        }
        m_textSent = job.textBase + uint32_t(job.text.size());
        push(std::move(job));
    }

    bool documentEnded(const Document& document, QString* error) override
    {
        PageJob job = collect(document);
        job.last = true;
        push(std::move(job));
        m_thread.join();
        if (!m_ok && error)
            *error = m_error;
        return m_ok;
    }

private:
    // Pages cost the two sides unevenly (a page of markup is quick to lay out and slow to write, a
    // page of script the other way round): a longer queue lets each side run on through such a stretch.
    static constexpr size_t QueueLength = 64;

    PageJob collect(const Document& document)
    {
        PageJob job;
        job.textBase = m_textSent;
        const auto tail = [](const auto& all, size_t& sent) {
            std::decay_t<decltype(all)> added(all.begin() + qsizetype(sent), all.end());
            sent = all.size();
            return added;
        };
        job.fonts = tail(document.fonts(), m_fontsSent);
        job.styleNames = tail(document.styleNames(), m_stylesSent);
        job.pictures = tail(document.pictures(), m_picturesSent);
        job.outline = tail(document.outline(), m_outlineSent);
        return job;
    }

    void push(PageJob&& job)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_jobs.size() < QueueLength || m_writerDone; });
        if (m_writerDone)
            return; // the file could not be started: finish says why
        m_jobs.push_back(std::move(job));
        lock.unlock();
        m_changed.notify_all();
    }

    // False when the run was abandoned before its end.
    bool pop(PageJob& job)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_abandoned || !m_jobs.empty(); });
        if (m_abandoned)
            return false;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    void adopt(PageJob& job)
    {
        for (const FontKey& font : job.fonts)
            m_document.internFont(font);
        for (const QString& name : job.styleNames)
            m_document.internStyle(name);
        for (const QImage& picture : job.pictures)
            m_document.addPicture(picture);
        for (const OutlineEntry& entry : job.outline)
            m_document.addOutlineEntry(entry.title, entry.page);
        m_document.adoptText(std::move(job.text), job.textBase);
    }

    // The writer's thread. Nothing may escape it: a failure ends the export with its reason.
    void write()
    {
        bool ended = false;
        QString error;
        bool ok = false;
        try {
            ok = writePages(ended, error);
        } catch (const std::exception& failure) {
            error = QString::fromLocal8Bit(failure.what());
        } catch (...) {
            error = QStringLiteral("The PDF writer failed");
        }
        m_ok = ok && ended;
        m_error = error;
        {
            std::lock_guard lock(m_mutex);
            m_writerDone = true;
        }
        m_changed.notify_all();
    }

    bool writePages(bool& ended, QString& error)
    {
        return writeFileAtomically(
            m_request.fileName,
            [&](QIODevice& device) {
                PdfStream pdf(m_document, device, m_request.pdf);
                bool writing = true;
                PageJob job;
                while (pop(job)) {
                    adopt(job);
                    if (job.last) {
                        ended = true;
                        return writing && pdf.finish(&error);
                    }
                    const int index = int(m_document.pages().size());
                    m_document.adoptPage(std::move(job.page));
                    // After a failed write the pages are only taken off the queue; finish says why.
                    writing = writing && pdf.addPage(index);
                    m_document.releasePage(index);
                }
                return false;
            },
            &error);
    }

    ExportRequest m_request;
    bool m_release;
    // The engine's side: how much of the document has been handed over.
    uint32_t m_textSent = 0;
    size_t m_fontsSent = 0;
    size_t m_stylesSent = 1; // both documents start with the unnamed style
    size_t m_picturesSent = 0;
    size_t m_outlineSent = 0;
    // The writer's side.
    Document m_document;
    bool m_ok = false;
    QString m_error;
    std::thread m_thread;
    // Between the two.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PageJob> m_jobs;
    bool m_abandoned = false;
    bool m_writerDone = false;
};

// Finished pages kept on disk until the document has ended: of each page what the text and flow
// writers read (its size, runs, pictures and RTF pieces; not its shapes and text boxes) and the
// document text that came with it, in one block per page: each item as the bytes in which it differs
// from the one before, the text one byte a character when it has nothing beyond Latin-1. The file has
// no name (or loses it as soon as it is made), so that nothing of it is left behind however the
// process ends.
class PageSpill
{
public:
    PageSpill() = default;
    PageSpill(const PageSpill&) = delete;
    PageSpill& operator=(const PageSpill&) = delete;
    ~PageSpill()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // In the folder of besidePath.
    bool open(const QString& besidePath)
    {
        const QFileInfo target(besidePath);
        const QByteArray folder = QFile::encodeName(target.absolutePath());
        m_fd = ::open(folder.constData(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            // A file system without unnamed files: a named one, unnamed at once.
            QByteArray name =
                QFile::encodeName(target.absoluteDir().filePath(u'.' + target.fileName())) + ".XXXXXX";
            m_fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (m_fd >= 0)
                ::unlink(name.constData());
        }
        if (m_fd < 0)
            return fail();
        return true;
    }

    bool put(const Page& page, QStringView text, uint32_t textBase)
    {
        const bool narrow =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
        const Record record{page.width,
                            page.height,
                            page.scalePercent,
                            uint32_t(page.runs.size()),
                            uint32_t(page.pictures.size()),
                            uint32_t(page.rtfInserts.size()),
                            textBase,
                            uint32_t(text.size()),
                            narrow ? 1u : 0u};
        m_block.clear();
        append(&record, sizeof record);
        appendChanges(page.runs);
        appendChanges(page.pictures);
        appendChanges(page.rtfInserts);
        if (narrow) {
            const size_t start = m_block.size();
            m_block.resize(start + size_t(text.size()));
            unsigned char* out = m_block.data() + start;
            for (const QChar c : text)
                *out++ = static_cast<unsigned char>(c.unicode());
        } else {
            append(text.utf16(), size_t(text.size()) * sizeof(char16_t));
        }
        const uint64_t size = m_block.size();
        return write(&size, sizeof size) && write(m_block.data(), m_block.size());
    }

    // From the first page again.
    bool rewind() { return ::lseek(m_fd, 0, SEEK_SET) == 0 || fail(); }

    // The next page into page, with its text; page's lists are reused.
    bool get(Page& page, QString& text, uint32_t& textBase)
    {
        uint64_t size = 0;
        if (!read(&size, sizeof size))
            return false;
        m_block.resize(size);
        if (!read(m_block.data(), m_block.size()))
            return false;
        m_taken = 0;
        Record record;
        if (!take(&record, sizeof record) || !takeChanges(page.runs, record.runs) ||
            !takeChanges(page.pictures, record.pictures) || !takeChanges(page.rtfInserts, record.inserts))
            return false;
        page.width = record.width;
        page.height = record.height;
        page.scalePercent = record.scalePercent;
        page.shapes.clear();
        page.textBoxes.clear();
        text = QString(qsizetype(record.textLength), Qt::Uninitialized);
        textBase = record.textBase;
        if (record.narrowText == 0)
            return take(text.data(), size_t(text.size()) * sizeof(char16_t));
        if (text.size() > qsizetype(m_block.size() - m_taken))
            return damaged();
        const unsigned char* in = m_block.data() + m_taken;
        for (QChar& c : text)
            c = QChar(char16_t(*in++));
        m_taken += size_t(text.size());
        return true;
    }

    const QString& error() const { return m_error; }

private:
    struct Record
    {
        float width;
        float height;
        int32_t scalePercent;
        uint32_t runs;
        uint32_t pictures;
        uint32_t inserts;
        uint32_t textBase;
        uint32_t textLength;
        uint32_t narrowText; // the text is all below U+0100, kept one byte a character
    };

    // The page's block, built and taken apart.
    void append(const void* data, size_t length)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        m_block.insert(m_block.end(), p, p + length);
    }
    bool take(void* data, size_t length)
    {
        if (length > m_block.size() - m_taken)
            return damaged();
        if (length > 0)
            std::memcpy(data, m_block.data() + m_taken, length);
        m_taken += length;
        return true;
    }
    bool damaged()
    {
        m_error = QStringLiteral("A page kept on disk came back damaged");
        return false;
    }

    // Items as the bytes that differ from the item before: a run repeats most of its predecessor (its
    // line, height, font, style, colour, column, and the high bytes of its position, text offset and
    // drawing order), so each item is a mask of its changed bytes followed by those bytes. Nothing here
    // depends on what the items hold.
    template <typename T> void appendChanges(const std::vector<T>& items)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        constexpr size_t Size = sizeof(T);
        constexpr size_t MaskSize = (Size + 7) / 8;
        unsigned char previous[Size] = {};
        m_block.reserve(m_block.size() + items.size() * (MaskSize + Size));
        for (const T& item : items) {
            unsigned char bytes[Size];
            std::memcpy(bytes, &item, Size);
            unsigned char mask[MaskSize] = {};
            unsigned char changed[Size];
            size_t count = 0;
            for (size_t i = 0; i < Size; ++i) {
                if (bytes[i] != previous[i]) {
                    mask[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
                    changed[count++] = bytes[i];
                }
            }
            append(mask, MaskSize);
            append(changed, count);
            std::memcpy(previous, bytes, Size);
        }
    }
    template <typename T> bool takeChanges(std::vector<T>& items, uint32_t count)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        constexpr size_t Size = sizeof(T);
        constexpr size_t MaskSize = (Size + 7) / 8;
        unsigned char bytes[Size] = {};
        items.resize(count);
        const unsigned char* in = m_block.data() + m_taken;
        const unsigned char* const end = m_block.data() + m_block.size();
        for (T& item : items) {
            if (size_t(end - in) < MaskSize)
                return damaged();
            const unsigned char* mask = in;
            in += MaskSize;
            for (size_t i = 0; i < Size; ++i) {
                if (mask[i / 8] & (1u << (i % 8))) {
                    if (in == end)
                        return damaged();
                    bytes[i] = *in++;
                }
            }
            std::memcpy(&item, bytes, Size);
        }
        m_taken = size_t(in - m_block.data());
        return true;
    }

    // The system's reason for the call that failed.
    bool fail()
    {
        m_error = qt_error_string(errno);
        return false;
    }

    bool write(const void* data, size_t length)
    {
        const char* p = static_cast<const char*>(data);
        while (length > 0) {
            const ssize_t written = ::write(m_fd, p, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return fail();
            p += written;
            length -= size_t(written);
        }
        return true;
    }

    bool read(void* data, size_t length)
    {
        char* p = static_cast<char*>(data);
        while (length > 0) {
            const ssize_t got = ::read(m_fd, p, length);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail();
            if (got == 0) {
                m_error = QStringLiteral("The pages kept on disk end early");
                return false;
            }
            p += got;
            length -= size_t(got);
        }
        return true;
    }

    int m_fd = -1;
    QString m_error;
    std::vector<unsigned char> m_block;
    size_t m_taken = 0;
};

// Text, RTF or plain HTML of a run whose pages nobody keeps: the writer notes each page as it is
// finished, the page goes to the spill and out of memory, and once the document has ended the writer
// writes its beginning and then the pages as they come back, one at a time.
class SpilledListingExport : public PageSink
{
public:
    SpilledListingExport(ExportRequest request, std::unique_ptr<ListingWriter> writer)
        : m_request(std::move(request)), m_writer(std::move(writer))
    {
        m_spilling = m_spill.open(m_request.fileName);
    }

    void pageFinished(Document& document, int index) override
    {
        const Page page = document.takePage(index);
        const uint32_t textBase = document.textBase();
        const QString text = document.takeText();
        m_writer->notePage(page);
        // After a failure the pages are only let go; documentEnded says why.
        m_spilling = m_spilling && m_spill.put(page, text, textBase);
        ++m_pages;
    }

    bool documentEnded(const Document& document, QString* error) override
    {
        // Fonts, style names and pictures stay with the run's document; the pages' text comes back
        // with them.
        Document pages;
        for (const FontKey& font : document.fonts())
            pages.internFont(font);
        for (const QString& name : document.styleNames())
            pages.internStyle(name);
        for (const QImage& picture : document.pictures())
            pages.addPicture(picture);
        if (!m_spilling || !m_spill.rewind()) {
            if (error)
                *error = m_spill.error();
            return false;
        }
        return writeFileAtomically(
            m_request.fileName,
            [&](QIODevice& device) {
                m_writer->begin(pages, device);
                Page page;
                QString text;
                uint32_t textBase = 0;
                for (int index = 0; index < m_pages; ++index) {
                    if (exportsAbandoned()) {
                        if (error)
                            *error = QStringLiteral("The export was interrupted");
                        return false;
                    }
                    if (!m_spill.get(page, text, textBase)) {
                        if (error)
                            *error = m_spill.error();
                        return false;
                    }
                    pages.adoptText(std::move(text), textBase);
                    m_writer->writePage(index, page);
                }
                return m_writer->finish(error);
            },
            error);
    }

private:
    ExportRequest m_request;
    std::unique_ptr<ListingWriter> m_writer;
    PageSpill m_spill;
    bool m_spilling = false;
    int m_pages = 0;
};

} // namespace

std::unique_ptr<PageSink> openExport(const ExportRequest& request, bool releasePages)
{
    if (request.format == 99)
        return std::make_unique<StreamingPdfExport>(request, releasePages);
    if (!releasePages || pagedHtml(request) || request.fileName.isEmpty())
        return std::make_unique<WholeDocumentExport>(request);
    switch (request.format) {
    case 4:
        return std::make_unique<SpilledListingExport>(request, rtfListingWriter());
    case 0:
    case 1:
        return std::make_unique<SpilledListingExport>(request, htmlListingWriter(request.html));
    default:
        return std::make_unique<SpilledListingExport>(request, textListingWriter());
    }
}

std::unique_ptr<PageSink> openTextExport(const QString& fileName)
{
    ExportRequest request;
    request.fileName = fileName;
    request.format = 5;
    return std::make_unique<SpilledListingExport>(request, textListingWriter());
}

} // namespace folionix
