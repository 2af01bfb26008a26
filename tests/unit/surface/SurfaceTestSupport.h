#pragma once

#include "PaintPage.h"
#include "PrintSurface.h"
#include "Writers.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace surfacetest {

// A PDF export of the document to path, written as every export is (atomically).
inline bool writePdfFile(const folionix::Document& document, const QString& path, QString* error)
{
    folionix::ExportRequest request;
    request.fileName = path;
    request.format = 99;
    request.pdf.creator = QStringLiteral("Folionix");
    return folionix::writeExport(document, request, error);
}

// A device that takes capacity bytes and then fails, like a disk that fills up: the block that reaches
// the end goes in part, the next write fails with the system's reason.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 capacity) : m_capacity(capacity) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        if (m_written >= m_capacity) {
            setErrorString(qt_error_string(ENOSPC));
            return -1;
        }
        const qint64 taken = std::min(length, m_capacity - m_written);
        m_written += taken;
        return taken;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

// Files of this process grow to at most limit bytes while it lives; a write beyond fails with EFBIG
// (the signal the limit would send is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        m_set = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool holds() const { return m_set; }

private:
    rlimit m_old = {};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};

// Records the events in order; a test may attach an action to any of them.
class EventLog : public folionix::SurfaceEvents
{
public:
    QStringList events;
    std::function<void()> onNewPage;
    std::function<void()> onEndPage;
    std::function<void()> onNewColumn;
    std::function<void()> onBeforeHeader;

    void NewPage() override { record("NewPage", onNewPage); }
    void EndPage() override { record("EndPage", onEndPage); }
    void NewColumn() override { record("NewColumn", onNewColumn); }
    void BeforeHeader() override { record("BeforeHeader", onBeforeHeader); }
    void BeforeFooter() override { events << QStringLiteral("BeforeFooter"); }
    void Error() override { events << QStringLiteral("Error"); }

private:
    void record(const char* name, const std::function<void()>& action)
    {
        events << QString::fromLatin1(name);
        if (action)
            action();
    }
};

// A surface on the built-in PDF device with a monospace 8 pt font: one character is 96 twips.
inline void useListingFont(folionix::PrintSurface& surface)
{
    surface.setDevice(QStringLiteral("PDF"));
    surface.setFontName(QStringLiteral("Courier New"));
    surface.setFontSize(8);
    surface.setHeaderFontName(QStringLiteral("Courier New"));
    surface.setHeaderFontSize(8);
}

inline QByteArray jsonBytes(const folionix::Document& document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(folionix::writeJson(document, buffer));
    return buffer.data();
}

inline QJsonObject parseJson(const folionix::Document& document)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(jsonBytes(document), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return json.object();
}

inline QString plainText(const folionix::Document& document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(folionix::writeText(document, buffer));
    return QString::fromUtf8(buffer.data());
}

// Body runs of one page, for position checks.
inline std::vector<folionix::TextRun> bodyRuns(const folionix::Document& document, size_t page)
{
    std::vector<folionix::TextRun> runs;
    for (const folionix::TextRun& run : document.pages().at(page).runs) {
        if (run.role == folionix::ItemRole::Body && run.textLength > 0)
            runs.push_back(run);
    }
    return runs;
}

inline QString popplerTool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace surfacetest
