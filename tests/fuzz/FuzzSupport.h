#pragma once

// What the fuzz targets share: a headless application in a world of its own (offscreen platform,
// configuration, data and cache folders in a temporary directory, no print server), the program's own error
// reports and messages kept from the terminal, and the report of a broken property, which aborts so that
// libFuzzer keeps the input.

#include <Document.h>
#include <ErrorTrace.h>
#include <UserMessages.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace folionix::fuzz {

// What the program told the user and reported through its tracer during one input.
struct Said
{
    QStringList messages;
    QStringList reports;
    void clear()
    {
        messages.clear();
        reports.clear();
    }
    bool nothing() const { return messages.isEmpty() && reports.isEmpty(); }
};

inline Said& said()
{
    static Said s;
    return s;
}

// The temporary directory every target works in; removed when the process ends.
inline const QTemporaryDir& world()
{
    static QTemporaryDir dir;
    return dir;
}

inline QString worldPath(const QString& name)
{
    return QDir(world().path()).filePath(name);
}

// Called at the top of every input: the first call sets the world up.
inline void start()
{
    static const bool started = [] {
        if (!world().isValid()) {
            std::fprintf(stderr, "fuzz: no temporary directory\n");
            std::abort();
        }
        for (const char* folder : {"config", "config-dirs", "data", "cache", "runtime"})
            QDir().mkpath(worldPath(QString::fromLatin1(folder)));
        QFile::setPermissions(worldPath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(worldPath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(worldPath(QStringLiteral("config-dirs"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(worldPath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(worldPath(QStringLiteral("cache"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(worldPath(QStringLiteral("runtime"))));
        // No print server of the machine's is asked: a socket that is not there answers at once.
        qputenv("CUPS_SERVER", QFile::encodeName(worldPath(QStringLiteral("runtime/no-print-server"))));
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        mendwick::setReportSink([](const QString&, const QString& report) { said().reports << report; });
        setMessageHandler([](const QString& text, MessageIcon) { said().messages << text; });
        return true;
    }();
    (void)started;
    said().clear();
}

// A property does not hold: say which and what with, then abort so the input is kept.
[[noreturn]] inline void fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n%s\n", what, qUtf8Printable(detail));
    if (!said().nothing())
        std::fprintf(stderr, "messages: %s\nreports: %s\n", qUtf8Printable(said().messages.join(u'|')),
                     qUtf8Printable(said().reports.join(u'|')));
    std::abort();
}

inline void check(bool holds, const char* what, const QString& detail = QString())
{
    if (!holds)
        fail(what, detail);
}

// Characters that end a line in some convention: CR, LF, VT, FF, NEL, LINE SEPARATOR and
// PARAGRAPH SEPARATOR. A line of the listing ends by a new line of the surface, never by one of these
// inside a run, which a printer or a PDF viewer would show as a box or act on.
inline bool isLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// Text with its control and line-end characters made visible, for a report.
inline QString visible(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || isLineEnd(c.unicode()))
            out += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// No text run of any page holds a line-end character.
inline void checkNoLineEndDrawn(const Document& document)
{
    for (size_t p = 0; p < document.pages().size(); ++p) {
        const std::vector<TextRun>& runs = document.pages()[p].runs;
        for (size_t r = 0; r < runs.size(); ++r) {
            const QStringView text = document.textOf(runs[r]);
            for (const QChar c : text) {
                if (isLineEnd(c.unicode()))
                    fail("a text run holds a line end", QStringLiteral("page %1, run %2 (role %3): \"%4\"")
                                                            .arg(p + 1)
                                                            .arg(r)
                                                            .arg(int(runs[r].role))
                                                            .arg(visible(text)));
            }
        }
    }
}

// Where a seed writer asked for by bench/run-fuzz puts its files, or empty.
inline QString seedFolder()
{
    return qEnvironmentVariable("FOLIONIX_FUZZ_WRITE_SEEDS");
}

// A target's LLVMFuzzerInitialize: when bench/run-fuzz asks for seeds, writeSeeds writes them into the
// folder named and the process ends there.
inline int writeSeedsIfAsked(void (*writeSeeds)(const QString& folder))
{
    if (const QString folder = seedFolder(); !folder.isEmpty()) {
        start();
        writeSeeds(folder);
        // Without the exit handlers: the leak check would count the font caches of the libraries.
        std::_Exit(0);
    }
    return 0;
}

} // namespace folionix::fuzz
