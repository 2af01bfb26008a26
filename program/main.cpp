// folionix: the desktop program. Start-up shows the splash window, loads the settings and opens the
// main window; closing the main window saves the settings and ends the program.
#include "AppIcons.h"
#include "FolionixVersion.h"
#include "MainWindow.h"
#include "StartUp.h"

#include <EngineState.h>
#include <HeapSetup.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Qt says that XDG_RUNTIME_DIR is unset on every start outside a desktop session; nothing is wrong
// then, so that one line is dropped.
QtMessageHandler g_nextMessageHandler = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_nextMessageHandler(type, context, message);
}

// A termination request reaches the event loop through this pair, so that the settings are saved
// by the ordinary closing steps rather than inside a signal handler.
int g_signalPipe[2] = {-1, -1};

void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void catchTermination(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        folionix::MainWindow* window = folionix::mainWindow();
        if (folionix::g_bProcessing) {
            // The run ends at its next pause; the window closes once it has.
            folionix::g_bCancelled = true;
            QTimer* retry = new QTimer(qApp);
            QObject::connect(retry, &QTimer::timeout, qApp, [retry] {
                if (folionix::g_bProcessing)
                    return;
                retry->deleteLater();
                if (folionix::MainWindow* w = folionix::mainWindow())
                    w->close();
                else
                    QCoreApplication::quit();
            });
            retry->start(50);
            return;
        }
        if (window)
            window->close();
        else
            QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous = {};
        sigaction(signal, nullptr, &previous);
        // A signal ignored when the program started (nohup) stays ignored.
        if (previous.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

int environmentMilliseconds(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    folionix::useHugePagesForTheHeap(argc, argv);
    QElapsedTimer sinceStart;
    sinceStart.start();
    g_nextMessageHandler = qInstallMessageHandler(filterMessages);

    // --help and --version are answered before anything needs a display; everything else on the
    // command line is left alone.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--version" || arg == "-v") {
            std::printf("folionix %d.%d.%d\n", folionix::VersionMajor, folionix::VersionMinor,
                        folionix::VersionRevision);
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::printf("Usage: folionix\n\n"
                        "Prints, previews and exports the source code of web pages: choose a folder, tick\n"
                        "the files and use Output > Print, Preview or Export. The program takes no file\n"
                        "arguments; for work from a terminal or a script use folionix-export --help.\n\n"
                        "Options:\n"
                        "  -h, --help     Show this help and quit.\n"
                        "  -v, --version  Show the version and quit.\n");
            return 0;
        }
    }
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "folionix: there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY "
                     "are unset).\nfolionix-export prints and exports without one; see folionix-export "
                     "--help.\n");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("folionix"));
    // No display name: the toolkit would add it to every window's caption ("Folionix 0.1 — Folionix").
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(folionix::VersionMajor)
                                            .arg(folionix::VersionMinor)
                                            .arg(folionix::VersionRevision));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvane.Folionix"));
    QApplication::setWindowIcon(folionix::applicationIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    catchTermination(app);

    // The splash window's time can be shortened for measurements and tests.
    const int splash = environmentMilliseconds("FOLIONIX_SPLASH_MILLISECONDS", folionix::SplashMilliseconds);
    folionix::MainWindow* window = folionix::SubMain(splash);
    if (!window)
        return 1;
    // Settings are saved when the desktop session ends, as when the window closes.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window,
                     [window] { window->storeSettings(); });
    if (qEnvironmentVariableIsSet("FOLIONIX_REPORT_START")) {
        std::fprintf(stderr, "folionix: main window shown after %lld ms\n", qint64(sinceStart.elapsed()));
        if (qEnvironmentVariableIntValue("FOLIONIX_REPORT_START") == 2)
            QTimer::singleShot(0, window, [window] { window->close(); });
    }
    return app.exec();
}
