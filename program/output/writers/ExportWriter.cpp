#include "Writers.h"

#include <QIODevice>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace folionix {

bool writeExport(const Document& document, const ExportRequest& request, QString* error)
{
    if (request.fileName.isEmpty())
        return true;
    const bool paged = request.format == 2 || request.format == 3 ||
                       ((request.format == 0 || request.format == 1) && request.paging);
    if (paged)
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

} // namespace

std::unique_ptr<PageSink> openExport(const ExportRequest& request, bool releasePages)
{
    if (request.format == 99)
        return std::make_unique<StreamingPdfExport>(request, releasePages);
    return std::make_unique<WholeDocumentExport>(request);
}

} // namespace folionix
