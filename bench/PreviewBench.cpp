// folionix-preview-bench [MEGABYTES [SCREENSHOT-FOLDER]]: the preview of a long listing (default 15 MB of
// generated source, about 5,000 pages) as the desktop program runs it. Prints how long the run took until its
// first page was on screen, the longest stretch the run went without handling the window's events
// (what Cancel waits for at most), and, over the finished document, the time to turn a page and to
// change the zoom until the pages are painted (median and worst of 50). With a folder, the screen is
// saved there during the run in three zoom modes. Not run by ctest.
#include "CorpusGenerator.h"

#include <CodeProcessor.h>
#include <FontSetup.h>
#include <GuiRunHost.h>
#include <Options.h>
#include <PageView.h>
#include <PreviewWindow.h>
#include <PrintSurface.h>
#include <TagFiles.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace folionix;

namespace {

// The GUI host, watching the run: when the first page reached the screen, and the gaps between
// the run's yields to the window.
class WatchingHost : public GuiRunHost
{
public:
    using GuiRunHost::GuiRunHost;

    void processEvents() override
    {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && now - last > longestGap) {
            longestGap = now - last;
            longestGapAt = last;
        }
        last = now;
        GuiRunHost::processEvents();
        if (firstPage < 0 && previewSurface().PageCount() > 0 && previewWindow().pageView()->pageCount() > 0)
            firstPage = clock.nsecsElapsed();
        shoot();
    }

    // With a folder to save them in: the screen during the run, in Whole Page, Two Pages and
    // Thumbnails, each a few pages after the one before.
    void shoot()
    {
        static const int Modes[] = {3, 2, 1};
        if (screenshots.isEmpty() || shots >= 3 || previewSurface().PageCount() < 4 + shots * 40)
            return;
        PreviewWindow& window = previewWindow();
        window.zoomModeList()->setCurrentIndex(Modes[shots]);
        emit window.zoomModeList()->activated(Modes[shots]);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(
                QStringLiteral("%1/preview-mode%2.png").arg(screenshots).arg(Modes[shots]));
        ++shots;
    }

    QString screenshots;
    int shots = 0;

    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longestGap = 0;
    qint64 longestGapAt = 0;
    qint64 firstPage = -1;
};

struct Spread
{
    double median;
    double worst;
};

template <class F> Spread measure(int times, F&& step)
{
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerFontSubstitutions();
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 15.0;
    const QString screenshots = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.asp"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bench::generateAspCorpus(qint64(megabytes * 1024 * 1024), 7)) < 0)
            return 1;
    }
    Options().Zoom = 100;
    Options().ZoomMode = 0;
    Options().ViewExportedFile = false;
    LoadLanguageFiles();

    PrintSurface surface;
    WatchingHost host(surface);
    host.screenshots = screenshots;
    host.previewWindow().resize(1280, 800);
    const QFileInfo info(path);
    host.clock.start();
    CodeProcessor().setHost(&host);
    CodeProcessor().ProcessFiles({FileListItem{true, info.fileName(), info.absolutePath()}}, true);
    CodeProcessor().setHost(nullptr);
    const double runSeconds = host.clock.nsecsElapsed() / 1e9;
    const int pages = surface.PageCount();
    std::printf("run: %.1f MB, %d pages in %.2f s; first page on screen after %.0f ms; longest stretch "
                "without handling events %.1f ms (from %.0f ms into the run)\n",
                megabytes, pages, runSeconds, host.firstPage / 1e6, host.longestGap / 1e6,
                host.longestGapAt / 1e6);

    PreviewWindow& window = host.previewWindow();
    window.show();
    PageView* view = window.pageView();
    QApplication::processEvents();
    const Spread turn = measure(50, [&](int i) {
        view->showPage(1 + (i * 97) % pages);
        view->viewport()->repaint();
    });
    const int zooms[] = {50, 75, 100, 150, 200, 400};
    const Spread zoom = measure(50, [&](int i) {
        view->setZoom(zooms[i % 6]);
        view->viewport()->repaint();
    });
    Spread modes{0, 0};
    for (int mode = 0; mode < 6; ++mode) {
        const Spread one = measure(9, [&](int i) {
            view->setZoomMode(i % 2 ? mode : (mode + 1) % 6);
            view->viewport()->repaint();
        });
        std::printf("  zoom mode %d: median %.1f ms, worst %.1f ms\n", mode, one.median, one.worst);
        modes.median = std::max(modes.median, one.median);
        modes.worst = std::max(modes.worst, one.worst);
    }
    std::printf("turn a page: median %.1f ms, worst %.1f ms\n", turn.median, turn.worst);
    std::printf("change the zoom: median %.1f ms, worst %.1f ms\n", zoom.median, zoom.worst);
    std::printf("change the zoom mode: slowest median %.1f ms, worst %.1f ms\n", modes.median, modes.worst);
    return 0;
}
