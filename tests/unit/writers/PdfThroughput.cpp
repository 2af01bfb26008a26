// pdf_throughput [MEGABYTES] [SOURCE]: lays out a listing of about MEGABYTES (default 1) made of
// SOURCE repeated (default data/Folionix.asp) once through the engine, then writes its document as
// PDF with Qt's writer and with ours, three times each, and prints the best time of each as megabytes
// of source per second with the file sizes. A measurement, not a test: ctest never runs it.
#include <CodeProcessor.h>
#include <EngineHost.h>
#include <FontSetup.h>
#include <Options.h>
#include <PageFurniture.h>
#include <PaintPage.h>
#include <PrintSurface.h>
#include <Writers.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace folionix;

namespace {

// A minimal engine host: the engine draws into its PrintSurface, new pages are prepared by the
// PageFurniture attached as the surface's events, and message boxes are dropped.
class Host : public EngineHost
{
public:
    Host() { surface.setEvents(&furniture); }
    // Members are destroyed in reverse order, so the furniture goes before the surface; detaching
    // it first keeps the surface from holding it after it is gone.
    ~Host() override { surface.setEvents(nullptr); }
    PrintSurface& previewSurface() override { return surface; }
    void prepareNewPage() override { furniture.PrepareNewPage(); }
    void messageBox(const QString&) override {}
    PrintSurface surface;
    PageFurniture furniture;
};

// The document painted into Qt's PDF engine at its default compression: what the program wrote
// before it had a PDF writer of its own, kept here as the yardstick.
bool writeWithQt(const Document& document, QIODevice& device)
{
    QPdfWriter writer(&device);
    // At 1440 dots per inch, one device unit is one twip, the unit of the page sizes that are
    // divided by 20 below to give points.
    writer.setResolution(1440);
    QPainter painter;
    for (size_t i = 0; i < document.pages().size(); ++i) {
        const Page& page = document.pages()[i];
        // A scale of zero or less counts as 100%. For example, 12240 x 15840 twips at 100 gives
        // 612 x 792 points.
        const double scale = page.scalePercent > 0 ? page.scalePercent / 100.0 : 1.0;
        const QSizeF size(page.width * scale / 20, page.height * scale / 20);
        // A landscape size is passed transposed together with the Landscape orientation: 792 x 612
        // becomes a 612 x 792 page turned sideways.
        const bool landscape = size.width() > size.height();
        writer.setPageLayout(QPageLayout(QPageSize(landscape ? size.transposed() : size, QPageSize::Point),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF()));
        // The first page starts the painter on the writer, and each later page calls newPage.
        if (i == 0 ? !painter.begin(&writer) : !writer.newPage())
            return false;
        paintPage(painter, document, int(i));
    }
    // With no pages, the painter never started and the result is true.
    return !painter.isActive() || painter.end();
}

struct Timing
{
    // This starts far above any real time so the first run's time replaces it through min.
    double seconds = 1e30;
    qint64 bytes = 0;
};

// The write runs three times, each into the file freshly opened for writing, and the shortest time
// is kept. On an open or write failure, the timing gathered so far is returned.
Timing best(const QString& path, const std::function<bool(QIODevice&, QString*)>& write)
{
    Timing timing;
    for (int i = 0; i < 3; ++i) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return timing;
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!write(file, &error)) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(error));
            return timing;
        }
        file.close();
        // The timed span includes close, so flushing to disk counts.
        timing.seconds = std::min(timing.seconds, timer.nsecsElapsed() / 1e9);
        timing.bytes = QFileInfo(path).size();
    }
    return timing;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application is created so it runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerFontSubstitutions();
    Options().ViewExportedFile = false;
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
    const QString sourcePath =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(FOLIONIX_SAMPLE_SOURCE);
    QFile sample(sourcePath);
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(sourcePath));
        return 1;
    }
    const QByteArray piece = sample.readAll();
    QByteArray source;
    // Whole copies are appended until the size reaches the target: a 40 KB source aimed at 1 MB
    // takes 26 copies (1040 KB).
    while (source.size() < qsizetype(megabytes * 1024 * 1024))
        source += piece;
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("listing.asp"));
    {
        QFile out(input);
        if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size())
            return 1;
    }

    Host host;
    QElapsedTimer engine;
    engine.start();
    const QFileInfo info(input);
    // The host is set only around the run, so the engine reaches the surface only during
    // ProcessFiles.
    CodeProcessor().setHost(&host);
    CodeProcessor().ProcessFiles({FileListItem{true, info.fileName(), info.absolutePath()}}, true);
    CodeProcessor().setHost(nullptr);
    const double engineSeconds = engine.nsecsElapsed() / 1e9;
    const Document& document = host.surface.document();
    const double sourceMB = source.size() / (1024.0 * 1024.0);
    std::printf("source %.2f MB, %zu pages, engine %.2f s\n", sourceMB, document.pages().size(),
                engineSeconds);

    const Timing qt = best(dir.filePath(QStringLiteral("qt.pdf")),
                           [&](QIODevice& device, QString*) { return writeWithQt(document, device); });
    PdfDocumentInfo pdfInfo;
    pdfInfo.title = info.fileName();
    pdfInfo.creator = QStringLiteral("Folionix");
    const Timing ours =
        best(dir.filePath(QStringLiteral("ours.pdf")),
             [&](QIODevice& device, QString* error) { return writePdf(document, device, pdfInfo, error); });
    std::printf("Qt writer:  %.3f s, %.2f MB of source/s, file %lld bytes\n", qt.seconds,
                sourceMB / qt.seconds, static_cast<long long>(qt.bytes));
    std::printf("our writer: %.3f s, %.2f MB of source/s, file %lld bytes\n", ours.seconds,
                sourceMB / ours.seconds, static_cast<long long>(ours.bytes));
    // A value above 1 means the writer here beat Qt's.
    std::printf("speed-up %.1fx\n", qt.seconds / ours.seconds);
    // An optional third argument keeps both files past the temporary directory. Old copies are
    // removed first because QFile::copy does not overwrite an existing file.
    if (argc > 3) {
        QFile::remove(QString::fromLocal8Bit(argv[3]));
        QFile::remove(QString::fromLocal8Bit(argv[3]) + QStringLiteral(".qt.pdf"));
        QFile::copy(dir.filePath(QStringLiteral("ours.pdf")), QString::fromLocal8Bit(argv[3]));
        QFile::copy(dir.filePath(QStringLiteral("qt.pdf")),
                    QString::fromLocal8Bit(argv[3]) + QStringLiteral(".qt.pdf"));
    }
    return 0;
}
