#include "StartUp.h"

#include "AppIcons.h"
#include "DesktopDialogs.h"
#include "ExportDialog.h"
#include "FolionixVersion.h"
#include "GuiRunHost.h"
#include "LanguagePreferences.h"
#include "MainWindow.h"
#include "PageLayoutPreferences.h"
#include "SplashWindow.h"

#include <CodeProcessor.h>
#include <DataFiles.h>
#include <EngineState.h>
#include <ErrorTrace.h>
#include <FontSetup.h>
#include <Options.h>
#include <OptionsValidation.h>
#include <PrintSurface.h>
#include <SettingsStore.h>
#include <TagFiles.h>
#include <TagFilesXml.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace folionix {

namespace {

QPointer<MainWindow>& theMainWindow()
{
    static QPointer<MainWindow> window;
    return window;
}

// The surface runs draw on and the preview window shows; it lives as long as the program.
PrintSurface& startSurface()
{
    static PrintSurface surface;
    return surface;
}

// The engine's surroundings for the main window's runs; they go with the main window.
std::unique_ptr<GuiRunHost>& runHost()
{
    static std::unique_ptr<GuiRunHost> host;
    return host;
}

// The output commands of the main window: the export dialog, preview and export runs.
void connectOutputWindows(MainWindow* window)
{
    runHost() = std::make_unique<GuiRunHost>(startSurface());
    QObject::connect(window, &QObject::destroyed, [] { runHost().reset(); });
    OutputWindows outputs;
    outputs.processFiles = [](const std::vector<FileListItem>& items, bool preview) {
        if (EngineBusy() || !runHost())
            return; // one run at a time
        clsCodeProcessor& engine = CodeProcessor();
        engine.setHost(runHost().get());
        engine.ProcessFiles(items, preview);
        engine.setHost(nullptr);
        // Samples asked for during the run are drawn now.
        PreferenceDialog::engineIdle();
    };
    outputs.runSurface = [] { return &startSurface(); };
    QPointer<MainWindow> owner(window);
    outputs.printDialog = [owner] { return runHost() && runHost()->choosePrinter(owner, false); };
    outputs.showExportDialog = [owner] {
        if (!owner)
            return;
        // Modeless, in front of the main window.
        auto* dialog = new ExportDialog(
            [owner] {
                if (owner)
                    owner->PreviewObjects(true);
            },
            owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->load();
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    };
    // The preference dialogs: made when first opened, then hidden and shown again; they go with
    // the main window.
    outputs.showPageLayoutPreferences = [owner] {
        static QPointer<PageLayoutPreferences> dialog;
        if (!dialog && owner)
            dialog = new PageLayoutPreferences(owner);
        if (dialog)
            dialog->showDialog();
    };
    outputs.showLanguagePreferences = [owner] {
        static QPointer<LanguagePreferences> dialog;
        if (!dialog && owner)
            dialog = new LanguagePreferences(owner);
        if (dialog)
            dialog->showDialog();
    };
    window->setOutputWindows(std::move(outputs));
}

} // namespace

bool isFirstStart()
{
    return !QFileInfo::exists(storeFile(Hive::User)) && !QFileInfo::exists(storeFile(Hive::Machine));
}

MainWindow* mainWindow()
{
    return theMainWindow().data();
}

void ShowStatus(const QString& text)
{
    if (MainWindow* window = mainWindow())
        window->ShowStatus(text);
}

QIcon GetMainWindowIcon()
{
    if (MainWindow* window = mainWindow())
        return window->windowIcon();
    return applicationIcon();
}

MainWindow* SubMain(int splashMilliseconds)
{
    mendwick::ErrorTrace trace("basMain", "Sub Main");
    mendwick::AppInfo& app = mendwick::App();
    app.EXEName = QStringLiteral("Folionix");
    app.Major = VersionMajor;
    app.Minor = VersionMinor;
    app.Revision = VersionRevision;
    // The XML documents are ordinary objects here: creating them cannot fail.

    QPointer<SplashWindow> splash;
    QPointer<MainWindow> window;
    mendwick::Guard(trace, [&] {
        g_bStarting = true;
        splash = new SplashWindow;
        splash->setAttribute(Qt::WA_DeleteOnClose);
        splash->show();
        QCoreApplication::processEvents();

        const bool firstStart = isFirstStart();
        registerFontSubstitutions();
        LoadOptions(&startSurface());
        if (!g_vsPrinter)
            g_vsPrinter = &startSurface();
        if (firstStart) {
            // A newcomer starts in the folder of the sample page, with a file to tick at once.
            const QString sample = dataFileForReading(QStringLiteral("Folionix.asp"));
            if (!sample.isEmpty())
                Options().CurrentHomeSite = QFileInfo(sample).absolutePath();
        }
        g_bSamplePreview = false;

        trace.Stage("Loading HTML Tag Profiles");
        LoadTagPreferences(dataFileForReading(CurrentTagProfilesFile));
        trace.Stage("Loading Keywords");
        pugi::xml_document keywords;
        loadXmlFile(keywords, dataFileForReading(CurrentKeywordsFile));
        trace.Stage("Loading VBScript keywords into dictionary");
        LoadLanguageKeywords(keywords, QStringLiteral("VBScript"), VBScriptKeywords());
        trace.Stage("Loading JScript keywords into dictionary");
        LoadLanguageKeywords(keywords, QStringLiteral("JScript"), JScriptKeywords());
        trace.Stage("Loading HTML keywords into dictionary");
        LoadLanguageKeywords(keywords, QStringLiteral("HTML"), HTMLKeywords());

        // Busy until the splash closes: the pointer says so over the loading windows.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        window = new MainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        theMainWindow() = window;
        installDesktopDialogs(window);
        connectOutputWindows(window);
        window->FormLoad();
        // The splash window stays in front of the main window for the rest of its time.
        if (splash)
            splash->raise();
    });

    // The splash stays up a while over the loaded window, then the pointer is the normal one again.
    QTimer::singleShot(splashMilliseconds, qApp, [splash] {
        if (splash)
            splash->close();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    });
    if (!window || !window->isVisible()) {
        // Without a main window on screen the splash would be all there is, with no way to end the
        // program: after the report, start-up ends and so does the program.
        if (splash)
            splash->close();
        if (window)
            delete window.data();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        g_bStarting = false;
        return nullptr;
    }
    return window.data();
}

} // namespace folionix
