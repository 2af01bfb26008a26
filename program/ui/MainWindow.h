#pragma once

#include <CodeProcessor.h>

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace folionix {

class FileListModel;
class FilePanes;
class SourcePanel;

// What the windows made elsewhere lend the main window. A command whose window is not there is
// shown disabled.
struct OutputWindows
{
    // The export dialog, modeless.
    std::function<void()> showExportDialog;
    // The print dialog for the next print run: false when the user cancelled.
    std::function<bool()> printDialog;
    // The surface runs draw on (the current surface, g_vsPrinter, when not given): printing takes
    // its device from there, whatever surface a preference dialog's sample made current.
    std::function<PrintSurface*()> runSurface;
    // Hands the file list's items to the engine for a print (false) or preview (true) run.
    std::function<void(const std::vector<FileListItem>& items, bool preview)> processFiles;
    std::function<void()> showPageLayoutPreferences;
    std::function<void()> showLanguagePreferences;
};

// The file filter's entry that lists every file of a classic ASP site holding code.
inline const QString WholeSiteFilter = QStringLiteral("*.asp;*.asa;*.inc;*.htm;*.css;*.js;*.vbs");

// The program's main window: the file selection panes on the left, the source preview on the right,
// the main toolbar, the menus and the status bar. Closing it saves the settings and ends the program.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Loads the window as the start-up routine does: shows the stored settings in every control,
    // shows the window and lists the home directory. True when nothing failed.
    bool FormLoad();
    // True once every control shows the stored settings.
    bool isReady() const { return m_ready; }

    void setOutputWindows(OutputWindows windows);

    // The commands.
    void ShowExportDialog();
    void DoPrint();
    void ShowHelpContents();
    void PreviewObjects(bool preview);
    void tbMainButtonClick(const QString& key);
    void tbMiniToolbarButtonClick(const QString& key);
    void mnuFileArrayClick(int index);
    void mnuOutputArrayClick(int index);
    void mnuHelpArrayClick(int index);

    // The listing driver: the file list shows the files of folderKey (a folder tree node's key; ""
    // for none), and of its subfolders when asked. A request while a listing runs cancels that one
    // and follows it.
    void dirTreeClick(const QString& folderKey);
    bool isListing() const { return m_listing; }
    // The folder of the last listing request; Apply and "Search Subdirectories" list it again.
    QString currentFolder() const { return m_currentFolder; }
    // Set by the cancel-search window: the running listing stops at its next look.
    void setCancelSearch(bool cancel) { m_cancelSearch = cancel; }
    // Tick or untick every file without showing any of them.
    void CheckAllFiles();
    void UncheckAllFiles();
    // The home directory box: "[All Drives]" or an existing folder re-roots the tree; anything else
    // is refused with a message and changes nothing.
    void homeDirectoryLostFocus();
    // The folder browser of the "..." button.
    void browseHomeDirectory();
    // The tree's "Show Hidden Folders": stored, and the tree and the list follow at once.
    void showHiddenFolders(bool show);
    // Apply, or Enter in the filter box: the current folder is listed again with the filter typed.
    void applyFilter();
    FileListModel* fileModel() const { return m_fileModel; }
    // What a drop from the file manager does: the first folder becomes the home directory and is
    // listed; files join the list ticked (a file listed already is ticked).
    void dropPaths(const QStringList& paths);

    // The first panel of the status bar.
    void ShowStatus(const QString& text);
    QString statusText() const;

    // Every item of the file list, in list order, with its tick.
    std::vector<FileListItem> fileListItems() const;

    // The vertical bar's place, in twips from the left of the panes; the horizontal bar's is kept by
    // the left pane.
    int verticalSplitterTwips() const;
    void setVerticalSplitterTwips(int twips);

    // The window's geometry and state, the splitters and the home directory into the settings, then
    // all settings saved; also when the desktop session ends.
    void storeSettings();
    // The closing steps: storeSettings, once. Closing the window runs it.
    void FormUnload();

    FilePanes* filePanes() const { return m_files; }
    SourcePanel* sourcePanel() const { return m_source; }
    QToolBar* mainToolbar() const { return m_mainToolbar; }
    // The main toolbar's button with this key ("Export", "Print", "Preview", "Help").
    QAction* mainButton(const QString& key) const;
    QAction* menuItem(const QString& menu, int index) const;

    // Called with each stage of the loading as it begins; tests make a stage fail from here.
    using LoadStageHook = std::function<void(const QString& stage)>;
    static void setLoadStageHook(LoadStageHook hook);

    // Where the manual is opened from; tests and portable installs change it.
    static QString helpFile();
    // Opens a local file or address with the desktop's program; tests replace it.
    using UrlOpener = std::function<bool(const QUrl& url)>;
    static void setUrlOpener(UrlOpener opener);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void applyStoredGeometry();
    void keepOnScreen();
    void updateCommandStates();
    void showDefaultLanguageDialog();
    void showAboutBox();
    // File selection (MainWindowFiles.cpp).
    void connectFileSelection();
    void listFolder(const QString& folder);
    void showFileOfRow(int row);
    void fitFileColumns();
    bool eventFilter(QObject* watched, QEvent* event) override;

    FilePanes* m_files = nullptr;
    SourcePanel* m_source = nullptr;
    QSplitter* m_panes = nullptr;
    QToolBar* m_mainToolbar = nullptr;
    QLabel* m_status = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_outputMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QPointer<QWidget> m_defaultLanguageDialog;
    OutputWindows m_outputs;
    FileListModel* m_fileModel = nullptr;
    QString m_currentFolder;
    QString m_appliedHome;
    QString m_pendingListing;
    bool m_hasPendingListing = false;
    bool m_cancelSearch = false;
    bool m_listing = false;
    std::vector<std::function<void()>> m_afterListing;
    bool m_ready = false;
    bool m_unloaded = false;
    bool m_geometryPending = false;
    int m_pendingVerticalTwips = 0;
    int m_pendingHorizontalTwips = 0;
};

// True from the start of start-up until the main window has nearly finished loading; the main
// toolbar ignores clicks meanwhile.
inline bool g_bStarting = false;

} // namespace folionix
