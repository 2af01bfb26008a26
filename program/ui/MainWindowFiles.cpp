// The main window's file selection: the home directory box, the folder tree's clicks, the listing of
// the file list, its sorting and ticks, and the source panel following the list.
#include "CancelSearchWindow.h"
#include "CommonDialogs.h"
#include "DirTree.h"
#include "FileListModel.h"
#include "FileLister.h"
#include "FilePanes.h"
#include "MainWindow.h"
#include "SourcePanel.h"

#include <ErrorTrace.h>
#include <Options.h>
#include <UserMessages.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace folionix {

namespace {

const QString AllDrives = QStringLiteral("[All Drives]");
constexpr int RecentHomeFolders = 10;

bool isAllDrives(const QString& text)
{
    return text.trimmed().compare(AllDrives, Qt::CaseInsensitive) == 0;
}

// The busy pointer for as long as a scope runs, also when it is left by an error.
struct BusyPointer
{
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// The home box's list: "[All Drives]" first, then the folders used last, newest first.
void rememberHomeFolder(QComboBox* box, const QString& folder)
{
    if (isAllDrives(folder) || folder.isEmpty())
        return;
    const QString text = box->currentText();
    for (int i = box->count() - 1; i >= 1; --i)
        if (box->itemText(i) == folder)
            box->removeItem(i);
    box->insertItem(1, folder);
    while (box->count() > RecentHomeFolders + 1)
        box->removeItem(box->count() - 1);
    box->setCurrentText(text);
    QStringList recent;
    for (int i = 1; i < box->count(); ++i)
        recent << box->itemText(i);
    Options().RecentHomeSites = recent.join(u'|');
}

} // namespace

void MainWindow::connectFileSelection()
{
    m_fileModel = new FileListModel(this);
    QTreeView* list = m_files->fileList();
    list->setModel(m_fileModel);
    list->setSortingEnabled(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(FileListModel::NameColumn, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    header->setResizeContentsPrecision(1000);
    // A header click sorts ascending by that column, every time: the order is the print order.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        m_fileModel->sort(column);
        header->setSortIndicator(column, Qt::AscendingOrder);
    });
    connect(list, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { showFileOfRow(index.row()); });
    connect(list, &QTreeView::activated, this,
            [this](const QModelIndex& index) { showFileOfRow(index.row()); });
    // F5 lists the folder again, as file managers do.
    auto* again = new QAction(tr("List Again"), this);
    again->setShortcut(QKeySequence::Refresh);
    again->setShortcutContext(Qt::WindowShortcut);
    connect(again, &QAction::triggered, this, [this] { dirTreeClick(m_currentFolder); });
    addAction(again);
    connect(m_fileModel, &FileListModel::itemChecked, this, &MainWindow::showFileOfRow);
    // Moving through the list with the keys shows the file once the user pauses.
    auto* follow = new QTimer(this);
    follow->setSingleShot(true);
    follow->setInterval(250);
    connect(follow, &QTimer::timeout, this, [this, list] {
        if (list->currentIndex().isValid())
            showFileOfRow(list->currentIndex().row());
    });
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [follow](const QModelIndex& current) {
                if (current.isValid() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
                    follow->start();
            });

    connect(m_files->dirTree(), &DirTree::Click, this,
            [this](QTreeWidgetItem* node) { dirTreeClick(DirTree::nodeKey(node)); });
    connect(m_files->applyButton(), &QPushButton::clicked, this, &MainWindow::applyFilter);
    connect(m_files->fileFilter()->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::applyFilter);
    connect(m_files->searchSubdirectories(), &QCheckBox::toggled, this, [this](bool on) {
        if (!m_ready)
            return;
        Options().ShowFilesInSubFolders = on;
        dirTreeClick(m_currentFolder);
    });
    // The tree's context menu: whether folders whose names begin with "." are shown, in the tree and
    // in the search of subfolders alike.
    DirTree* tree = m_files->dirTree();
    auto* showHidden = new QAction(tr("Show &Hidden Folders"), tree);
    showHidden->setObjectName(QStringLiteral("mnuShowHiddenFolders"));
    showHidden->setCheckable(true);
    tree->addAction(showHidden);
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(showHidden, &QAction::toggled, this, [this](bool on) { showHiddenFolders(on); });
    QComboBox* home = m_files->homeDirectory();
    connect(home, &QComboBox::activated, this, [this] { homeDirectoryLostFocus(); });
    connect(home->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::homeDirectoryLostFocus);
    home->lineEdit()->installEventFilter(this);
    connect(m_files->browseButton(), &QPushButton::clicked, this, &MainWindow::browseHomeDirectory);

    // Folders and files dropped from the file manager: a folder becomes the home directory, files
    // join the list ticked.
    for (QWidget* target : {static_cast<QWidget*>(list->viewport()), m_files->dirTree()->viewport(),
                            static_cast<QWidget*>(home->lineEdit())}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

namespace {

QStringList droppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

void MainWindow::dropPaths(const QStringList& paths)
{
    std::vector<FileListModel::Row> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            QComboBox* box = m_files->homeDirectory();
            box->setCurrentText(path);
            m_appliedHome.clear();
            homeDirectoryLostFocus();
            if (QTreeWidgetItem* node = m_files->dirTree()->SelectedNode())
                dirTreeClick(DirTree::nodeKey(node));
            return;
        }
        if (info.isFile())
            files.push_back({info.fileName(), listedFolder(info.absolutePath()), info.lastModified(), true});
    }
    if (files.empty())
        return;
    // A file already in the list is ticked rather than listed twice.
    std::vector<FileListModel::Row> added;
    for (FileListModel::Row& file : files) {
        bool known = false;
        for (int row = 0; row < m_fileModel->rowCount() && !known; ++row) {
            const FileListModel::Row& r = m_fileModel->row(row);
            if (r.name == file.name && r.folder == file.folder) {
                m_fileModel->setData(m_fileModel->index(row, 0), Qt::Checked, Qt::CheckStateRole);
                known = true;
            }
        }
        if (!known)
            added.push_back(std::move(file));
    }
    m_fileModel->append(std::move(added));
    m_fileModel->sort(m_fileModel->sortColumn());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!droppedPaths(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = droppedPaths(drop->mimeData());
        if (!paths.isEmpty()) {
            drop->acceptProposedAction();
            dropPaths(paths);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && watched == m_files->homeDirectory()->lineEdit()) {
        // Leaving for the box's own list or for another program is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this] { homeDirectoryLostFocus(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dirTreeClick(const QString& folderKey)
{
    if (m_listing) {
        // One listing at a time: the running one stops, and this one follows it.
        m_cancelSearch = true;
        m_pendingListing = folderKey;
        m_hasPendingListing = true;
        return;
    }
    mendwick::ErrorTrace trace("frmMain", "dirTree_Click");
    BusyPointer busy;
    m_listing = true;
    m_currentFolder = folderKey;
    QTreeView* list = m_files->fileList();
    try {
        m_fileModel->clear();
        QCoreApplication::processEvents();
        m_cancelSearch = m_hasPendingListing;
        list->setUpdatesEnabled(false);
        QPointer<CancelSearchWindow> cancel = new CancelSearchWindow(this);
        connect(cancel, &CancelSearchWindow::cancelRequested, this, [this] { m_cancelSearch = true; });
        cancel->show();
        if (!folderKey.isEmpty() && QFileInfo(folderKey).isDir())
            listFolder(folderKey);
        list->setUpdatesEnabled(true);
        ShowStatus(QString());
        delete cancel.data();
        m_fileModel->sort(FileListModel::NameColumn);
        list->header()->setSortIndicator(FileListModel::NameColumn, Qt::AscendingOrder);
        fitFileColumns();
    } catch (...) {
        // From here on each step stands on its own: the list ends shown and the search window gone.
        list->setUpdatesEnabled(true);
        mendwick::Err().Clear();
    }
    m_listing = false;
    if (m_hasPendingListing) {
        m_hasPendingListing = false;
        const QString next = m_pendingListing;
        QTimer::singleShot(0, this, [this, next] { dirTreeClick(next); });
        return;
    }
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_afterListing);
    for (const auto& command : waiting)
        QTimer::singleShot(0, this, command);
}

void MainWindow::listFolder(const QString& folder)
{
    const FileFilter filter(m_files->fileFilter()->currentText());
    FileLister::Callbacks callbacks;
    callbacks.status = [this](const QString& text) { ShowStatus(text); };
    callbacks.yield = [] { QCoreApplication::processEvents(); };
    // The list is hidden while it fills: the rows go in at once at the end, which spares the view
    // thousands of small insertions (a site of 100,000 files would take seconds longer).
    std::vector<FileListModel::Row> found;
    callbacks.found = [&found](std::vector<FileListModel::Row> rows) {
        if (found.empty())
            found = std::move(rows);
        else
            found.insert(found.end(), std::make_move_iterator(rows.begin()),
                         std::make_move_iterator(rows.end()));
    };
    callbacks.cancelled = [this] { return m_cancelSearch; };
    FileLister(filter, Options().ShowFilesInSubFolders, std::move(callbacks), Options().ShowHiddenFolders)
        .run(folder);
    m_fileModel->append(std::move(found));
}

void MainWindow::fitFileColumns()
{
    QHeaderView* header = m_files->fileList()->header();
    header->resizeSections(QHeaderView::ResizeToContents);
    // The last column takes the rest of the width.
    header->setStretchLastSection(true);
}

void MainWindow::showFileOfRow(int row)
{
    if (row < 0 || row >= m_fileModel->rowCount())
        return;
    const FileListModel::Row& file = m_fileModel->row(row);
    m_source->ShowFile(file.folder, file.name);
}

void MainWindow::CheckAllFiles()
{
    m_fileModel->setAllChecked(true);
}

void MainWindow::UncheckAllFiles()
{
    m_fileModel->setAllChecked(false);
}

void MainWindow::applyFilter()
{
    dirTreeClick(m_currentFolder);
    Options().FileFilter = m_files->fileFilter()->currentText();
}

void MainWindow::homeDirectoryLostFocus()
{
    QComboBox* box = m_files->homeDirectory();
    QString text = box->currentText();
    // Enter and then leaving the box would otherwise rebuild the tree under the user's next click.
    if (m_ready && text == m_appliedHome)
        return;
    mendwick::ErrorTrace trace("frmMain", "txtHomeDirectory_LostFocus");
    mendwick::Guard(trace, [&] {
        if (m_ready) {
            if (isAllDrives(text)) {
                trace.Stage("DirTree.GoDirectory ", text);
            } else {
                trace.Stage("Check if folder '", text, " ' exists");
                if (!QFileInfo(text).isDir()) {
                    ShowMessage(u'\'' + text + QStringLiteral("' is not a valid folder"),
                                MessageIcon::Warning);
                    return;
                }
                trace.Stage("Build Path '", text, "/'");
                while (text.size() > 1 && text.endsWith(u'/'))
                    text.chop(1);
                if (!text.endsWith(u'/'))
                    text += u'/';
                box->setCurrentText(text);
                trace.Stage("DirTree.GoDirectory ", text);
            }
            m_files->dirTree()->GoDirectory(text);
            rememberHomeFolder(box, text);
            m_appliedHome = text;
        }
        Options().CurrentHomeSite = text;
        m_fileModel->clear();
        // The new root is shown selected: its files are listed, as after Browse, so that a selected
        // folder never stands beside an empty list that only looks like "no files here".
        if (m_ready && !isAllDrives(text)) {
            if (QTreeWidgetItem* node = m_files->dirTree()->SelectedNode())
                dirTreeClick(DirTree::nodeKey(node));
        }
    });
}

void MainWindow::showHiddenFolders(bool show)
{
    mendwick::ErrorTrace trace("frmMain", "mnuShowHiddenFolders_Click");
    mendwick::Guard(trace, [&] {
        Options().ShowHiddenFolders = show;
        DirTree* tree = m_files->dirTree();
        if (tree->showHiddenFolders() == show || !m_ready) {
            tree->setShowHiddenFolders(show);
            return;
        }
        tree->setShowHiddenFolders(show);
        // The tree is built again from its root, and the folder listed before is listed again: a
        // hidden one the tree no longer shows gives way to the root.
        const QString listed = m_currentFolder;
        tree->GoDirectory(m_appliedHome);
        const QString below = isAllDrives(m_appliedHome) ? listed : u'/' + listed.mid(m_appliedHome.size());
        const bool stillShown = show || !below.contains(QLatin1String("/."));
        QTreeWidgetItem* root = tree->SelectedNode();
        if (stillShown && !listed.isEmpty())
            dirTreeClick(listed);
        else if (root)
            dirTreeClick(DirTree::nodeKey(root));
    });
}

void MainWindow::browseHomeDirectory()
{
    mendwick::ErrorTrace trace("frmMain", "cmdBrowseHomeSiteDirectory_Click");
    mendwick::Guard(trace, [&] {
        const QString path = BrowseForFolder(this, QStringLiteral("Select Home Directory Path")).trimmed();
        if (path.isEmpty())
            return;
        QComboBox* box = m_files->homeDirectory();
        box->setCurrentText(path);
        m_fileModel->clear();
        m_files->dirTree()->GoDirectory(path);
        rememberHomeFolder(box, path);
        m_appliedHome = path;
        if (QTreeWidgetItem* node = m_files->dirTree()->SelectedNode())
            dirTreeClick(DirTree::nodeKey(node));
    });
}

} // namespace folionix
