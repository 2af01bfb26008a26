/*
 * Builds the program's main window, with the file panes and the source panel side by side in a
 * splitter, plus the main toolbar, the menus and the status bar, and sends every button and menu
 * item to the matching command. Commands that need another window call the functions lent through
 * OutputWindows, and updateCommandStates disables any command whose function is empty. FormLoad
 * fills every control from Options in named stages under an ErrorTrace guard, then sets m_ready
 * and clears g_bStarting; until then clicks are ignored. storeSettings writes the geometry,
 * splitters and home site back and saves them. Closing waits while a run or a listing is active.
 * Stored sizes are twips, converted through toPixels and toTwips.
 */
#include "MainWindow.h"

#include "AppIcons.h"
#include "DirTree.h"
#include "FileListModel.h"
#include "FilePanes.h"
#include "SourcePanel.h"
#include "WindowRoutines.h"

#include <DataFiles.h>
#include <EngineState.h>
#include <ErrorTrace.h>
#include <IndentVBScript.h>
#include <Options.h>
#include <OptionsValidation.h>
#include <PrintSurface.h>
#include <UserMessages.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>

namespace folionix {

namespace {

// A function-local static, so the opener exists on first use; setUrlOpener replaces it, and while
// it is empty openUrl falls back to the desktop's handler.
MainWindow::UrlOpener& urlOpener()
{
    static MainWindow::UrlOpener opener;
    return opener;
}

// Empty unless setLoadStageHook set it; it is shared by every MainWindow because it is static.
MainWindow::LoadStageHook& loadStageHook()
{
    static MainWindow::LoadStageHook hook;
    return hook;
}

// The result is whether the file could be opened; ShowHelpContents shows a message when it is
// false.
bool openUrl(const QUrl& url)
{
    return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
}

// Rounds to the nearest pixel. For example, with a factor of 15, 1000 twips give 66.67 and so 67
// pixels, which toTwips turns back into 1005.
int toPixels(int twips)
{
    return int(std::lround(double(twips) / TwipsPerPixel));
}

int toTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

// Runs a function when the scope ends, also when an error leaves it.
template <typename F> struct AtExit
{
    F f;
    ~AtExit() { f(); }
};
template <typename F> AtExit(F) -> AtExit<F>;

// The window's own Ctrl keys work over a text box too: Ctrl+X is File > Exit, not Cut, and Ctrl+E
// (Export), Ctrl+P (Print) and Ctrl+R (Preview) are the commands, not the text box's own moves.
class ExitKeyFilter : public QObject
{
public:
    // The window is the parent, so the filter is deleted together with the window.
    explicit ExitKeyFilter(MainWindow* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ShortcutOverride is how a focused widget claims a key combination for itself before any
        // shortcut sees it.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            const bool command = key->key() == Qt::Key_X || key->key() == Qt::Key_E ||
                                 key->key() == Qt::Key_P || key->key() == Qt::Key_R;
            // Only plain Ctrl (no Shift or Alt) counts, and only for widgets whose top-level
            // window is this one, so dialogs keep their own Ctrl keys.
            if (command && key->modifiers() == Qt::ControlModifier && widget &&
                widget->window() == m_window) {
                // Leaving the override unaccepted makes Qt offer the key to the window's
                // shortcuts, and returning true keeps it from the widget.
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    MainWindow* m_window;
};

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(applicationIcon());
    setWindowTitle(ProgramTitle());

    m_files = new FilePanes;
    m_files->setObjectName(QStringLiteral("spltHorizontal"));
    auto* left = m_files;
    m_source = new SourcePanel;
    // The panel reads m_ready at call time through this callback, so it sees when FormLoad
    // finishes.
    m_source->setReadyCheck([this] { return m_ready; });
    m_panes = new QSplitter(Qt::Horizontal);
    m_panes->setObjectName(QStringLiteral("spltVertical"));
    // Neither pane can be dragged down to nothing, and while dragging only the handle moves; the
    // panes are resized on release.
    m_panes->setChildrenCollapsible(false);
    m_panes->setOpaqueResize(false);
    m_panes->addWidget(left);
    m_panes->addWidget(m_source);
    // When the window is resized the file panes keep their width and the source panel takes all
    // the change.
    m_panes->setStretchFactor(0, 0);
    m_panes->setStretchFactor(1, 1);
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("picOuterFrame"));
    auto* outerLayout = new QHBoxLayout(outer);
    // There is no bottom margin, so the panes reach the status bar.
    outerLayout->setContentsMargins(4, 4, 4, 0);
    outerLayout->addWidget(m_panes);
    setCentralWidget(outer);

    buildToolbar();
    buildMenus();
    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->addWidget(m_status, 1);

    // The file panes' mini toolbar sends its button keys to the same kind of string dispatcher the
    // main toolbar uses.
    connect(m_files, &FilePanes::selectionButtonClicked, this, &MainWindow::tbMiniToolbarButtonClick);
    connectFileSelection();
    // Installed on the whole application so that it sees key events for every widget; the filter
    // itself limits them to this window.
    qApp->installEventFilter(new ExitKeyFilter(this));
    // Below this the toolbars and panes would be squeezed into negative sizes.
    setMinimumSize(360, 260);
    // This runs before setOutputWindows, while every lent function is still empty, so the output
    // commands start out disabled.
    updateCommandStates();
}

MainWindow::~MainWindow() = default;

// Each button's key is both its object name and its data; mainButton looks buttons up by the data,
// and the click passes it on to tbMainButtonClick.
void MainWindow::buildToolbar()
{
    m_mainToolbar = addToolBar(tr("Main"));
    m_mainToolbar->setObjectName(QStringLiteral("tbMain"));
    m_mainToolbar->setMovable(false);
    m_mainToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_mainToolbar->setAccessibleName(tr("Main toolbar"));
    struct Button
    {
        const char* key;
        const char* caption;
        const char* theme;
        const char* fallback;
        const char* tip;
    };
    const Button buttons[] = {
        {"Export", "&Export", "document-export", "export", "Export selected files"},
        {"Print", "&Print", "document-print", "print", "Print selected files"},
        {"Preview", "Pre&view", "document-print-preview", "preview", "Preview selected files"},
        {"Help", "&Help", "help-contents", "help", "Show help"},
    };
    for (const Button& b : buttons) {
        QAction* action = m_mainToolbar->addAction(themedIcon(b.theme, b.fallback), tr(b.caption));
        action->setObjectName(QLatin1String(b.key));
        action->setData(QLatin1String(b.key));
        action->setToolTip(tr(b.tip));
        connect(action, &QAction::triggered, this,
                [this, action] { tbMainButtonClick(action->data().toString()); });
    }
}

// Each item carries an "index" property that the array handlers switch on. Separators also get
// indices (3 and 6), so the numbering has gaps, and menuItem skips separators.
void MainWindow::buildMenus()
{
    auto item = [this](QMenu* menu, int index, const QString& caption, std::function<void(int)> dispatch) {
        QAction* action = menu->addAction(caption);
        action->setProperty("index", index);
        // The dispatcher and index are copied into the slot, so each action calls its menu's
        // handler with its own number.
        connect(action, &QAction::triggered, this, [dispatch, index] { dispatch(index); });
        return action;
    };
    auto file = [this](int i) { mnuFileArrayClick(i); };
    auto output = [this](int i) { mnuOutputArrayClick(i); };
    auto help = [this](int i) { mnuHelpArrayClick(i); };

    m_fileMenu = menuBar()->addMenu(tr("&File"));
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    item(m_fileMenu, 1, tr("&Page Layout Preferences..."), file);
    item(m_fileMenu, 2, tr("&Language Preferences..."), file);
    m_fileMenu->addSeparator()->setProperty("index", 3);
    item(m_fileMenu, 4, tr("&Default Scripting Language"), file);
    m_fileMenu->addSeparator()->setProperty("index", 6);
    QAction* exit = item(m_fileMenu, 9, tr("E&xit"), file);
    // Ctrl+X and the platform's Quit key both exit, from any window of the application.
    // ExitKeyFilter keeps a text box from taking Ctrl+X as Cut.
    exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(QKeySequence::Quit)});
    exit->setShortcutContext(Qt::ApplicationShortcut);
    exit->setMenuRole(QAction::QuitRole);

    m_outputMenu = menuBar()->addMenu(tr("&Output"));
    m_outputMenu->setObjectName(QStringLiteral("mnuOutput"));
    item(m_outputMenu, 1, tr("&Export"), output)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    item(m_outputMenu, 2, tr("&Print"), output)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    item(m_outputMenu, 3, tr("P&review"), output)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));

    m_helpMenu = menuBar()->addMenu(tr("&Help"));
    m_helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    item(m_helpMenu, 1, tr("&Contents"), help)->setShortcut(QKeySequence(QKeySequence::HelpContents));
    m_helpMenu->addSeparator()->setProperty("index", 3);
    item(m_helpMenu, 9, tr("&About Folionix..."), help)->setMenuRole(QAction::AboutRole);
}

// A linear search by the action's data; an unknown key gives nullptr.
QAction* MainWindow::mainButton(const QString& key) const
{
    for (QAction* action : m_mainToolbar->actions())
        if (action->data().toString() == key)
            return action;
    return nullptr;
}

QAction* MainWindow::menuItem(const QString& menu, int index) const
{
    // Any menu name other than "File" or "Output" picks the Help menu.
    QMenu* m = menu == u"File" ? m_fileMenu : menu == u"Output" ? m_outputMenu : m_helpMenu;
    for (QAction* action : m->actions())
        if (!action->isSeparator() && action->property("index").toInt() == index)
            return action;
    // The callers in this file only ask for indices that buildMenus created, so they use the
    // result without a check.
    return nullptr;
}

void MainWindow::setOutputWindows(OutputWindows windows)
{
    m_outputs = std::move(windows);
    updateCommandStates();
}

// Print needs both the dialog and processFiles, because DoPrint shows the dialog and then hands
// the list over through PreviewObjects(false).
void MainWindow::updateCommandStates()
{
    // A command whose window this build lacks is shown, disabled, rather than failing when chosen.
    const bool canExport = bool(m_outputs.showExportDialog);
    const bool canPrint = bool(m_outputs.printDialog) && bool(m_outputs.processFiles);
    const bool canPreview = bool(m_outputs.processFiles);
    for (const auto& [key, on] :
         {std::pair{QStringLiteral("Export"), canExport}, std::pair{QStringLiteral("Print"), canPrint},
          std::pair{QStringLiteral("Preview"), canPreview}}) {
        if (QAction* main = mainButton(key))
            main->setEnabled(on);
        // The mini toolbar's button with the same key follows the same state, when it has one.
        if (QAction* mini = m_files->selectionButton(key))
            mini->setEnabled(on);
    }
    menuItem(QStringLiteral("Output"), 1)->setEnabled(canExport);
    menuItem(QStringLiteral("Output"), 2)->setEnabled(canPrint);
    menuItem(QStringLiteral("Output"), 3)->setEnabled(canPreview);
    menuItem(QStringLiteral("File"), 1)->setEnabled(bool(m_outputs.showPageLayoutPreferences));
    menuItem(QStringLiteral("File"), 2)->setEnabled(bool(m_outputs.showLanguagePreferences));
}

void MainWindow::setLoadStageHook(LoadStageHook hook)
{
    loadStageHook() = std::move(hook);
}

bool MainWindow::FormLoad()
{
    mendwick::ErrorTrace trace("frmMain", "Form_Load");
    // Each stage goes to the trace, so a report names the step that was running, and also to the
    // hook; a hook that throws makes that stage fail inside the guard.
    auto stage = [&trace](const char* text) {
        trace.Stage(text);
        if (loadStageHook())
            loadStageHook()(QLatin1String(text));
    };
    const bool loaded = mendwick::Guard(trace, [&] {
        clsOptions& options = Options();
        // The window stays disabled and not ready while the controls are filled, so their handlers
        // do not treat the stored values as user edits.
        m_ready = false;
        setEnabled(false);
        stage("Load Fonts");
        m_source->fillFontLists();
        stage("Position form");
        applyStoredGeometry();
        QCoreApplication::processEvents();
        m_files->homeDirectory()->addItem(QStringLiteral("[All Drives]"));
        // The recent sites are stored joined by '|'; empty pieces are dropped, so "a||b|" gives
        // the entries a and b.
        m_files->homeDirectory()->addItems(options.RecentHomeSites.split(u'|', Qt::SkipEmptyParts));
        m_files->fileFilter()->addItem(QStringLiteral("[All Files]"));
        m_files->fileFilter()->addItem(QStringLiteral("*.asp;*.htm;*.htm;*.css"));
        // A whole site: include files, global.asa and the script files beside the pages.
        m_files->fileFilter()->addItem(WholeSiteFilter);
        m_files->fileFilter()->setCurrentText(options.FileFilter);
        // The cursor goes back to 0 so a long entry shows its beginning.
        m_files->fileFilter()->lineEdit()->setCursorPosition(0);
        m_source->showWordWrapSetting();
        stage("Initialise Indenting component");
        IndentVBScript().Initialise();
        stage("Show form");
        if (options.MainWindowMaximized)
            showMaximized();
        else
            show();
        // This runs after show, once the frame geometry is known, because keepOnScreen measures
        // the frame.
        keepOnScreen();
        stage("Resize form");
        // The layout is activated first so that the panes have their real widths before
        // setVerticalSplitterTwips divides m_panes->width().
        if (QLayout* frame = layout())
            frame->activate();
        setVerticalSplitterTwips(options.VerticalSplitterPosition);
        m_files->setSplitterTwips(options.HorizontalSplitterPosition);
        setEnabled(true);
        m_source->showFormatSettings();
        g_aDefaultLanguage = {options.ServerSideScriptingLanguage, options.ClientSideScriptingLanguage};
        m_files->searchSubdirectories()->setChecked(options.ShowFilesInSubFolders);
        repaint();
        m_files->homeDirectory()->setCurrentText(options.CurrentHomeSite);
        m_files->homeDirectory()->lineEdit()->setCursorPosition(0);
        // From here the controls' handlers act; the home directory text was set just before this.
        m_ready = true;
        m_source->applyBackgroundColor();
        m_source->ApplySourceTextFormat();
        // Clearing this lets toolbar clicks and the caption update on activation begin.
        g_bStarting = false;
        stage("Initialise Home directory");
        // Records the folder the tree is rooted at.
        m_appliedHome = m_files->homeDirectory()->currentText();
        if (auto* showHidden = findChild<QAction*>(QStringLiteral("mnuShowHiddenFolders")))
            showHidden->setChecked(options.ShowHiddenFolders);
        m_files->dirTree()->setShowHiddenFolders(options.ShowHiddenFolders);
        m_files->dirTree()->GoDirectory(m_appliedHome);
        stage("Set focus to home directory");
        m_files->dirTree()->setFocus();
        // Lists the selected node's folder, just as a click on it would.
        if (QTreeWidgetItem* node = m_files->dirTree()->SelectedNode())
            dirTreeClick(DirTree::nodeKey(node));
        stage("Show caption");
        ShowCaption(this);
    });
    // When a stage failed, the window is enabled again and g_bStarting cleared, or the toolbar
    // would keep ignoring clicks; m_ready keeps whatever value it had when the stage failed.
    if (!loaded) {
        // After the report the window must stay usable: enabled and taking clicks.
        setEnabled(true);
        g_bStarting = false;
    }
    return loaded;
}

// A stored width or height of 0 or less is replaced by 75% of the available width or 90% of the
// available height; on a free area of 1920x1040 that gives 1440x936. Without a primary screen,
// 1024x768 is assumed. The position is applied as stored.
void MainWindow::applyStoredGeometry()
{
    const clsOptions& options = Options();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    int width = toPixels(options.MainWindowWidth);
    int height = toPixels(options.MainWindowHeight);
    if (width <= 0)
        width = int(available.width() * 0.75);
    if (height <= 0)
        height = int(available.height() * 0.9);
    resize(width, height);
    move(toPixels(options.MainWindowLeft), toPixels(options.MainWindowTop));
}

void MainWindow::keepOnScreen()
{
    // A stored place on a screen that is gone (or of a minimised window) would open the window
    // where nobody sees it: it comes back into the screen's free area, as large as fits.
    const QRect frame = frameGeometry();
    // The window counts as visible when at least 100x50 pixels of its frame lie within some
    // screen's free area.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersected(frame).width() >= 100 &&
            screen->availableGeometry().intersected(frame).height() >= 50)
            return;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect available = primary->availableGeometry();
    resize(std::min(width(), available.width()), std::min(height(), available.height()));
    move(available.topLeft());
}

int MainWindow::verticalSplitterTwips() const
{
    const QList<int> parts = m_panes->sizes();
    return parts.isEmpty() ? 0 : toTwips(parts.front());
}

// The handle's width is left out of the total, and the second pane gets whatever remains, never
// below 0. For example, a 1000-pixel splitter with a 5-pixel handle has 995 to share; a position
// of 300 gives the sizes 300 and 695.
void MainWindow::setVerticalSplitterTwips(int twips)
{
    const int total = m_panes->width() - m_panes->handleWidth();
    const int position = toPixels(clampSplitterTwips(twips, toTwips(total)));
    m_panes->setSizes({position, std::max(0, total - position)});
}

void MainWindow::ShowStatus(const QString& text)
{
    m_status->setText(text);
}

QString MainWindow::statusText() const
{
    return m_status->text();
}

std::vector<FileListItem> MainWindow::fileListItems() const
{
    return m_fileModel->items();
}

// The toolbar is disabled while a command runs, so a second click cannot start another. The
// QPointer skips re-enabling a toolbar that was destroyed meanwhile, and AtExit re-enables it even
// when an error leaves the scope.
void MainWindow::tbMainButtonClick(const QString& key)
{
    if (g_bStarting)
        return;
    mendwick::ErrorTrace trace("frmMain", "tbMain_ButtonClick");
    QPointer<QToolBar> toolbar = m_mainToolbar;
    toolbar->setEnabled(false);
    AtExit enableAgain{[toolbar] {
        if (toolbar)
            toolbar->setEnabled(true);
    }};
    mendwick::Guard(trace, [&] {
        // Keys are compared case-insensitively, and an unknown key does nothing.
        if (key.compare(u"Export", Qt::CaseInsensitive) == 0)
            ShowExportDialog();
        else if (key.compare(u"Print", Qt::CaseInsensitive) == 0)
            DoPrint();
        else if (key.compare(u"Preview", Qt::CaseInsensitive) == 0)
            PreviewObjects(true);
        else if (key.compare(u"Help", Qt::CaseInsensitive) == 0)
            ShowHelpContents();
    });
}

void MainWindow::tbMiniToolbarButtonClick(const QString& key)
{
    // Ignored until FormLoad has set m_ready.
    if (!m_ready)
        return;
    mendwick::ErrorTrace trace("frmMain", "tbMiniToolbar_ButtonClick");
    mendwick::Guard(trace, [&] {
        if (key.compare(u"SelectAll", Qt::CaseInsensitive) == 0) {
            CheckAllFiles();
        } else if (key.compare(u"DeselectAll", Qt::CaseInsensitive) == 0) {
            UncheckAllFiles();
        } else if (key.compare(u"Export", Qt::CaseInsensitive) == 0) {
            ShowExportDialog();
        } else if (key.compare(u"Print", Qt::CaseInsensitive) == 0) {
            DoPrint();
        } else if (key.compare(u"Preview", Qt::CaseInsensitive) == 0) {
            PreviewObjects(true);
        }
    });
}

void MainWindow::mnuFileArrayClick(int index)
{
    mendwick::ErrorTrace trace("frmMain", "mnuFileArray_Click");
    mendwick::Guard(trace, [&] {
        // The cases match the indices buildMenus gave; separators and any other index do nothing.
        switch (index) {
        case 1:
            if (m_outputs.showPageLayoutPreferences)
                m_outputs.showPageLayoutPreferences();
            break;
        case 2:
            if (m_outputs.showLanguagePreferences)
                m_outputs.showLanguagePreferences();
            break;
        case 4:
            showDefaultLanguageDialog();
            break;
        case 9:
            // Goes through closeEvent, which can refuse or delay the close.
            close();
            break;
        default:
            break;
        }
    });
}

void MainWindow::mnuOutputArrayClick(int index)
{
    mendwick::ErrorTrace trace("frmMain", "mnuOutputArray_Click");
    mendwick::Guard(trace, [&] {
        switch (index) {
        case 1:
            ShowExportDialog();
            break;
        case 2:
            DoPrint();
            break;
        case 3:
            PreviewObjects(true);
            break;
        default:
            break;
        }
    });
}

void MainWindow::mnuHelpArrayClick(int index)
{
    mendwick::ErrorTrace trace("frmMain", "mnuHelpArray_Click");
    mendwick::Guard(trace, [&] {
        if (index == 1)
            ShowHelpContents();
        else if (index == 9)
            showAboutBox();
    });
}

void MainWindow::ShowExportDialog()
{
    if (m_outputs.showExportDialog)
        m_outputs.showExportDialog();
}

void MainWindow::DoPrint()
{
    mendwick::ErrorTrace trace("frmMain", "DoPrint");
    mendwick::Guard(trace, [&] {
        // Printing uses the surface runs draw on, so it is not affected by a surface that a
        // preference dialog made current.
        PrintSurface* runSurface = m_outputs.runSurface ? m_outputs.runSurface() : g_vsPrinter;
        if (!m_outputs.printDialog || !runSurface)
            return;
        clsOptions& options = Options();
        PrintSurface& surface = *runSurface;
        // The stored device is tried first; if that raises AppError the default device (empty
        // name) is tried, and if that fails too the dialog still opens. The error state is cleared
        // afterwards so that no error is left pending.
        try {
            surface.setDevice(options.Device);
        } catch (const mendwick::AppError&) {
            try {
                surface.setDevice(QString());
            } catch (const mendwick::AppError&) {
            }
        }
        mendwick::Err().Clear();
        // A cancelled dialog leaves the options and the surface's modes untouched.
        if (!m_outputs.printDialog())
            return;
        // The device chosen in the dialog is kept for the next run.
        options.Device = surface.Device();
        surface.setExportMode(false);
        surface.setProgressText(QStringLiteral("Now Printing Page %d"));
        surface.setPreviewMode(false);
        PreviewObjects(false);
    });
}

void MainWindow::PreviewObjects(bool preview)
{
    // Each call made during a listing queues one deferred run, which later sees the finished list.
    if (m_listing) {
        // The list is still being filled: the command runs on the whole list once it is.
        m_afterListing.push_back([this, preview] { PreviewObjects(preview); });
        return;
    }
    mendwick::ErrorTrace trace("basMain", "PreviewObjects");
    // The window stays disabled for the whole run, and AtExit enables it again even when an error
    // leaves the scope.
    setEnabled(false);
    AtExit enableAgain{[this] { setEnabled(true); }};
    mendwick::Guard(trace, [&] {
        const std::vector<FileListItem> items = fileListItems();
        const bool ticked =
            std::any_of(items.begin(), items.end(), [](const FileListItem& i) { return i.Checked; });
        // At least one ticked item is required, but the whole list, ticked and unticked, is handed
        // over.
        if (!ticked) {
            ShowMessage(QStringLiteral("No files have been checked for processing"), MessageIcon::Warning);
            return;
        }
        if (m_outputs.processFiles)
            m_outputs.processFiles(items, preview);
    });
}

QString MainWindow::helpFile()
{
    return dataFileForReading(QStringLiteral("help/index.html"));
}

void MainWindow::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void MainWindow::ShowHelpContents()
{
    mendwick::ErrorTrace trace("frmMain", "ShowHelpContents");
    mendwick::Guard(trace, [&] {
        const QString manual = helpFile();
        // An empty path means the manual was not found.
        if (manual.isEmpty()) {
            ShowMessage(
                QStringLiteral("The user manual could not be found. It is installed with the program as "
                               "help/index.html in the program's data folder; reinstalling the program "
                               "restores it."),
                MessageIcon::Information);
            return;
        }
        if (!openUrl(QUrl::fromLocalFile(manual)))
            ShowMessage(QStringLiteral("No program to show the user manual was found. It is the file ") +
                            manual + QStringLiteral(", which any web browser shows."),
                        MessageIcon::Information);
    });
}

void MainWindow::FormUnload()
{
    // m_unloaded makes the settings be stored only once, whichever path calls this first.
    if (m_unloaded)
        return;
    m_unloaded = true;
    storeSettings();
}

void MainWindow::storeSettings()
{
    clsOptions& options = Options();
    // Each step runs even when one before it failed; nothing here is reported.
    try {
        // While the window is maximised, minimised or full screen, normalGeometry gives the size
        // it restores to, and that is the size stored.
        const bool aside = isMaximized() || isMinimized() || isFullScreen();
        const QRect normal = aside ? normalGeometry() : geometry();
        // geometry() is the client area; adding the frame offset stores the frame's top-left
        // corner, which move() in applyStoredGeometry positions. With a 30-pixel title bar, a
        // client top of 130 is stored as 100.
        const QPoint frameOffset = frameGeometry().topLeft() - geometry().topLeft();
        // Where the window system does not tell a window its place, the stored place is kept.
        if (QGuiApplication::platformName() != u"wayland") {
            options.MainWindowLeft = toTwips(normal.left() + frameOffset.x());
            options.MainWindowTop = toTwips(normal.top() + frameOffset.y());
        }
        // Empty sizes are skipped, so the stored size stays.
        if (normal.width() > 0 && normal.height() > 0) {
            options.MainWindowWidth = toTwips(normal.width());
            options.MainWindowHeight = toTwips(normal.height());
        }
        // Only the maximised state is kept; a minimised window reopens in its normal state.
        options.MainWindowMaximized = (windowState() & Qt::WindowMaximized) != 0;
    } catch (...) {
    }
    try {
        options.VerticalSplitterPosition = verticalSplitterTwips();
        options.HorizontalSplitterPosition = m_files->splitterTwips();
    } catch (...) {
    }
    try {
        options.CurrentHomeSite = m_files->homeDirectory()->currentText();
    } catch (...) {
    }
    try {
        SaveOptions();
    } catch (...) {
    }
    // Errors raised by the steps above are cleared so that none is reported later.
    mendwick::Err().Clear();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A run still uses the windows and the settings: closing waits until it has ended or been
    // cancelled.
    if (g_bProcessing) {
        event->ignore();
        return;
    }
    // A listing still fills the list from inside its event handling: it is cancelled, and the
    // window closes once it has unwound.
    if (m_listing) {
        event->ignore();
        m_cancelSearch = true;
        m_afterListing.push_back([this] { close(); });
        return;
    }
    FormUnload();
    event->accept();
    // The application quits here, so the program ends even if other top-level windows are still
    // open.
    QCoreApplication::quit();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The caption is refreshed each time the window becomes active, except during start-up.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !g_bStarting)
        ShowCaption(this);
}

} // namespace folionix
