/*
 * Tests the file listing at three levels. First, FileLister walks a folder tree through a
 * FileFilter and hands rows to callbacks. Second, FileListModel sorts those rows. Third, the main
 * window wires its folder tree, filter box, home box and list together. The lister tests walk a
 * small fixed tree and record rows in arrival order. The window tests keep stores and a site under
 * a temporary folder, record messages and processing commands through hooks, and load a
 * MainWindow; several of them act at the first Cancel Search pause, found by polling for a
 * CancelSearchWindow child.
 */
#include "CancelSearchWindow.h"
#include "CommonDialogs.h"
#include "DirTree.h"
#include "FileListModel.h"
#include "FileLister.h"
#include "FilePanes.h"
#include "MainWindow.h"
#include "SourcePanel.h"

#include <EngineState.h>

#include <Options.h>
#include <PrintSurface.h>
#include <QAction>
#include <SettingsStore.h>
#include <UserMessages.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace folionix {
namespace {

// Creates parent folders as needed and writes one line so the file is not empty. A valid time sets
// both access and modification time through utime, to the second.
void makeFile(const QString& path, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("<% x %>\n");
    f.close();
    if (modified.isValid()) {
        utimbuf times{modified.toSecsSinceEpoch(), modified.toSecsSinceEpoch()};
        ::utime(QFile::encodeName(path).constData(), &times);
    }
}

QStringList names(const FileListModel& model)
{
    QStringList list;
    // Names only, in the model's current row order.
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.row(row).name;
    return list;
}

// The order a walk hands its rows over in, before any sorting: "folder/name" relative to the root.
QStringList walk(const QString& root, const QString& filter, bool subfolders,
                 std::function<bool()> cancelled = {}, bool hiddenFolders = false)
{
    QStringList found;
    const FileFilter matcher(filter);
    FileLister::Callbacks callbacks;
    // Rows may come in several batches; each row becomes a root-relative path so the nesting order
    // can be compared.
    callbacks.found = [&](std::vector<FileListModel::Row> rows) {
        for (const FileListModel::Row& r : rows)
            found << QDir(root).relativeFilePath(r.folder + u'/' + r.name);
    };
    callbacks.cancelled = std::move(cancelled);
    // run returns only after the walk, so found is complete when it is returned.
    FileLister(matcher, subfolders, std::move(callbacks), hiddenFolders).run(root);
    return found;
}

class FileListerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        // The tree mixes letter case, a dot-file, a file with no extension, nested folders and a
        // dot-folder (.git) holding a matching file.
        for (const char* file :
             {"b.asp", "A.ASP", "readme", ".hidden.asp", "style.css", "page.html", "one/x.asp",
              "one/deep/y.asp", "one/deep/z.css", "two/w.asp", "two/.git/hooks.asp"})
            makeFile(root + u'/' + QLatin1String(file));
    }
    QTemporaryDir tmp;
    QString root;
};

TEST_F(FileListerTest, FiltersEveryFormTheBoxTakes)
{
    struct Case
    {
        const char* filter;
        QStringList expected;
    };
    // Root-level files only, since subfolders are off; the dot-file is listed like any other file.
    const QStringList everything = {".hidden.asp", "A.ASP", "b.asp", "page.html", "readme", "style.css"};
    // Blank text, whitespace, the bracketed all-files entry with spaces, and *.* all take every
    // file, readme included. Matching ignores case, semicolons separate patterns, a repeated
    // pattern adds nothing, and *.htm also takes page.html.
    const Case cases[] = {
        {"", everything},
        {"   ", everything},
        {" [all files] ", everything},
        {"*.*", everything},
        {"*.asp", {".hidden.asp", "A.ASP", "b.asp"}},
        {"*.ASP;*.css", {".hidden.asp", "A.ASP", "b.asp", "style.css"}},
        {"*.asp;*.htm;*.htm;*.css", {".hidden.asp", "A.ASP", "b.asp", "page.html", "style.css"}},
        {"*.inc", {}},
    };
    for (const Case& c : cases) {
        QStringList got = walk(root, QLatin1String(c.filter), false);
        EXPECT_EQ(got, c.expected) << '"' << c.filter << '"';
    }
}

TEST_F(FileListerTest, SubfoldersComeDepthFirstAfterTheFolderItself)
{
    // Each folder's own files come first, then each subfolder in full before the next, so
    // one/deep/y.asp comes before two/w.asp.
    EXPECT_EQ(walk(root, QStringLiteral("*.asp"), true),
              (QStringList{".hidden.asp", "A.ASP", "b.asp", "one/x.asp", "one/deep/y.asp", "two/w.asp"}))
        << "a folder whose name begins with \".\" is not searched, as the tree does not show it";
    EXPECT_EQ(walk(root, QStringLiteral("*.asp"), true, {}, true),
              (QStringList{".hidden.asp", "A.ASP", "b.asp", "one/x.asp", "one/deep/y.asp", "two/w.asp",
                           "two/.git/hooks.asp"}))
        << "with hidden folders shown, it is";
    EXPECT_EQ(walk(root + u'/', QStringLiteral("*.css"), true), (QStringList{"style.css", "one/deep/z.css"}))
        << "a trailing separator on the folder changes nothing";
}

TEST_F(FileListerTest, ALinkBackUpIsWalkedOnce)
{
    // one/up points back at the root and two-again is a second name for two; each real folder's
    // files may still appear only once.
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/one/up").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(root + "/two").constData(),
                        QFile::encodeName(root + "/two-again").constData()),
              0);
    const QStringList got = walk(root, QStringLiteral("*.asp"), true);
    EXPECT_EQ(got.count(QStringLiteral("A.ASP")), 1);
    // Either name may be the one walked; the check only asks for a single hit.
    EXPECT_EQ(got.count(QStringLiteral("two/w.asp")) + got.count(QStringLiteral("two-again/w.asp")), 1);
}

TEST_F(FileListerTest, ACancelStopsAfterOneMoreFileAndBeforeAnyFurtherFolder)
{
    // Cancel seen at the first folder's pause: its first file is still added, nothing after it.
    int yields = 0;
    QStringList found;
    const FileFilter matcher(QStringLiteral("*.asp"));
    FileLister::Callbacks callbacks;
    callbacks.yield = [&] { ++yields; };
    callbacks.found = [&](std::vector<FileListModel::Row> rows) {
        for (const auto& r : rows)
            found << r.name;
    };
    // Pauses drive the cancel: not cancelled through the root's pause, cancelled from the pause at
    // the next folder on.
    callbacks.cancelled = [&] { return yields >= 2; };
    FileLister(matcher, true, callbacks).run(root);
    // The second folder's pause comes after the root's three files: its first file, then stop.
    EXPECT_EQ(found, (QStringList{".hidden.asp", "A.ASP", "b.asp", "x.asp"}));
}

TEST_F(FileListerTest, AnUnreadableFolderIsPassedOver)
{
    // root is not stopped by mode 0, so the folder would still be read.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    // Mode 0 makes one/ unreadable; it is set back right after the walk so QTemporaryDir can
    // remove it.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/one").constData(), 0), 0);
    const QStringList got = walk(root, QStringLiteral("*.asp"), true);
    ::chmod(QFile::encodeName(root + "/one").constData(), 0755);
    EXPECT_FALSE(got.contains(QStringLiteral("one/x.asp")));
    EXPECT_TRUE(got.contains(QStringLiteral("two/w.asp")));
}

TEST(FileListModelTest, SortsByNameByTimeAndByFolderAlwaysAscending)
{
    FileListModel model;
    const QDateTime feb(QDate(2026, 2, 1), QTime(9, 0));
    const QDateTime dec(QDate(2026, 12, 1), QTime(9, 0));
    // Each row gives a name, a folder, a time and a tick; c.asp has no time and A.asp is the only
    // ticked row.
    model.append({{QStringLiteral("b.asp"), QStringLiteral("/z"), dec, false},
                  {QStringLiteral("A.asp"), QStringLiteral("/y"), feb, true},
                  {QStringLiteral("c.asp"), QStringLiteral("/x"), {}, false},
                  {QStringLiteral("a.asp"), QStringLiteral("/w"), dec, false}});
    model.sort(FileListModel::NameColumn);
    // Names compare without case, so a.asp and A.asp tie and are split by folder, /w before /y.
    EXPECT_EQ(names(model), (QStringList{"a.asp", "A.asp", "b.asp", "c.asp"})) << "equal names by folder";
    model.sort(FileListModel::ModifiedColumn, Qt::DescendingOrder);
    EXPECT_EQ(names(model), (QStringList{"c.asp", "A.asp", "a.asp", "b.asp"}))
        << "by time (February before December), an unknown time first, never descending";
    model.sort(FileListModel::ModifiedColumn);
    EXPECT_EQ(names(model), (QStringList{"c.asp", "A.asp", "a.asp", "b.asp"}))
        << "a second click: the same order";
    model.sort(FileListModel::PathColumn);
    // By folder: /w, /x, /y, /z.
    EXPECT_EQ(names(model), (QStringList{"a.asp", "c.asp", "A.asp", "b.asp"}));
    EXPECT_TRUE(model.items()[2].Checked) << "ticks travel with their rows";
    // After the folder sort, row 1 is c.asp, the row with no time.
    EXPECT_EQ(model.data(model.index(1, FileListModel::PathColumn)).toString(), QString())
        << "no details, no folder shown";
    EXPECT_EQ(model.data(model.index(1, 0), FileListModel::FolderRole).toString(), QStringLiteral("/x"))
        << "the folder is kept all the same";
}

// The file list in the main window, over a temporary site.
class FileSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Settings the window writes, such as the remembered home folder, go to folders inside the
        // temporary directory.
        setStoreFolders(tmp.filePath(QStringLiteral("machine")), tmp.filePath(QStringLiteral("user")));
        Options().ApplyDefaults(QSize(19200, 14400));
        site = tmp.filePath(QStringLiteral("site"));
        for (const char* file :
             {"default.asp", "about.asp", "inc/top.asp", "inc/deep/nav.asp", "css/site.css"})
            makeFile(site + u'/' + QLatin1String(file));
        Options().CurrentHomeSite = site;
        setMessageHandler([this](const QString& text, MessageIcon) { messages << text; });
        // A global pointer the window reads; it points at the fixture's surface for the test and
        // is set back to null in TearDown.
        g_vsPrinter = &surface;
        window = std::make_unique<MainWindow>();
        OutputWindows outputs;
        // Each processing request is recorded with its item count, so a test can see whether a
        // preview reached it.
        outputs.processFiles = [this](const std::vector<FileListItem>& items, bool) {
            commands << QStringLiteral("run %1").arg(items.size());
        };
        window->setOutputWindows(outputs);
        // FormLoad lists the home site at once, as the first test expects.
        ASSERT_TRUE(window->FormLoad());
    }
    void TearDown() override
    {
        window.reset();
        g_vsPrinter = nullptr;
        setMessageHandler({});
        resetStoreFolders();
    }

    // Runs action once the listing shows its Cancel Search window (the first folder's pause).
    void atFirstPause(std::function<void()> action)
    {
        // Parented to the window, the timer goes with it even if the action never fires. A zero
        // interval fires on each pass of the event loop; since the tests call this just before a
        // listing call that returns only when done, the polls run inside that listing's pauses.
        auto* poll = new QTimer(window.get());
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, [this, poll, action] {
            if (window->findChild<CancelSearchWindow*>()) {
                poll->stop();
                // deleteLater, because the timer is still inside its own timeout slot.
                poll->deleteLater();
                action();
            }
        });
        poll->start();
    }

    QTemporaryDir tmp;
    QString site;
    PrintSurface surface;
    std::unique_ptr<MainWindow> window;
    QStringList messages;
    QStringList commands;
};

TEST_F(FileSelectionTest, TheHomeFolderIsListedAtStartAndSubfoldersFollowTheBox)
{
    EXPECT_EQ(names(*window->fileModel()), (QStringList{"about.asp", "default.asp"}));
    // Ticking the box stores the option and lists again at once, now with subfolders.
    window->filePanes()->searchSubdirectories()->setChecked(true);
    EXPECT_TRUE(Options().ShowFilesInSubFolders);
    EXPECT_EQ(names(*window->fileModel()),
              (QStringList{"about.asp", "default.asp", "nav.asp", "site.css", "top.asp"}));
    // A file added after listing appears only once F5 lists again; the window must be active for
    // the key to reach it.
    makeFile(site + QStringLiteral("/inc/later.asp"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_TRUE(names(*window->fileModel()).contains(QStringLiteral("later.asp")))
        << "F5 lists the folder again";
    // Matching ignores case here too, and applyFilter stores the text as typed.
    window->filePanes()->fileFilter()->setCurrentText(QStringLiteral("*.CSS"));
    window->applyFilter();
    EXPECT_EQ(names(*window->fileModel()), QStringList{"site.css"});
    EXPECT_EQ(Options().FileFilter, QStringLiteral("*.CSS"));
}

// The filter's list offers a whole site as its last entry; chosen from the list, it lists include
// files, global.asa and script files too. The default text stays what it was.
TEST_F(FileSelectionTest, TheWholeSiteEntryListsIncludesAndScriptFiles)
{
    for (const char* file : {"global.asa", "header.inc", "menu.js", "util.vbs", "notes.txt"})
        makeFile(site + u'/' + QLatin1String(file));
    QComboBox* filter = window->filePanes()->fileFilter();
    EXPECT_EQ(filter->currentText(), QStringLiteral("*.asp;*.htm;*.htm;*.css"));
    // Three entries, the whole-site one last.
    ASSERT_EQ(filter->count(), 3);
    EXPECT_EQ(filter->itemText(2), QStringLiteral("*.asp;*.asa;*.inc;*.htm;*.css;*.js;*.vbs"));
    filter->setCurrentIndex(2);
    window->applyFilter();
    // notes.txt is the one new file left out.
    EXPECT_EQ(names(*window->fileModel()),
              (QStringList{"about.asp", "default.asp", "global.asa", "header.inc", "menu.js", "util.vbs"}));
    EXPECT_EQ(Options().FileFilter, filter->itemText(2));
}

// The tree's context menu shows hidden folders, in the tree and in the search of subfolders alike;
// the choice is stored, and a folder it hides again gives way to the root.
TEST_F(FileSelectionTest, ShowHiddenFoldersRulesTheTreeAndTheSearchAlike)
{
    makeFile(site + QStringLiteral("/.svn/entries.asp"));
    DirTree* tree = window->filePanes()->dirTree();
    // Found by object name among the tree's children; with ActionsContextMenu, the tree's actions
    // make up its context menu.
    auto* action = tree->findChild<QAction*>(QStringLiteral("mnuShowHiddenFolders"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(tree->actions().contains(action)) << "offered in the tree's context menu";
    EXPECT_EQ(tree->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_FALSE(action->isChecked());
    const auto folderNames = [tree] {
        QStringList names;
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
            names << tree->topLevelItem(0)->child(i)->text(0);
        return names;
    };
    EXPECT_FALSE(folderNames().contains(QStringLiteral(".svn")));
    window->filePanes()->searchSubdirectories()->setChecked(true);
    // Ticking subfolders lists again, and the dot-folder's file stays out while hidden folders are
    // off.
    EXPECT_FALSE(names(*window->fileModel()).contains(QStringLiteral("entries.asp")));

    action->trigger();
    EXPECT_TRUE(Options().ShowHiddenFolders);
    EXPECT_TRUE(folderNames().contains(QStringLiteral(".svn")));
    // The listing after the toggle may still be running, so the test waits for it to end.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isListing(); }));
    EXPECT_TRUE(names(*window->fileModel()).contains(QStringLiteral("entries.asp")));

    // Listing the hidden folder itself and then hiding it again has to move the list back to the
    // site root.
    window->dirTreeClick(site + QStringLiteral("/.svn/"));
    EXPECT_EQ(names(*window->fileModel()), QStringList{"entries.asp"});
    action->trigger();
    EXPECT_FALSE(Options().ShowHiddenFolders);
    EXPECT_FALSE(folderNames().contains(QStringLiteral(".svn")));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isListing(); }));
    EXPECT_EQ(QDir::cleanPath(window->currentFolder()), site)
        << "the hidden folder listed gives way to the root";
    EXPECT_FALSE(names(*window->fileModel()).contains(QStringLiteral("entries.asp")));
}

TEST_F(FileSelectionTest, ACancelledListingKeepsWhatItFound)
{
    // The box is cleared but the option set directly, so the click below starts the only listing
    // and it still searches subfolders.
    window->filePanes()->searchSubdirectories()->setChecked(false);
    Options().ShowFilesInSubFolders = true;
    // At the first pause, the Cancel Search window's button is pressed.
    atFirstPause([this] { window->findChild<CancelSearchWindow*>()->findChild<QPushButton*>()->click(); });
    window->dirTreeClick(site + u'/');
    EXPECT_EQ(names(*window->fileModel()), QStringList{"about.asp"})
        << "one more file, then no further folder";
    EXPECT_FALSE(window->isListing());
    EXPECT_EQ(window->findChild<CancelSearchWindow*>(), nullptr);
    // The list's updates must be enabled again after the cancel.
    EXPECT_TRUE(window->filePanes()->fileList()->updatesEnabled());
}

TEST_F(FileSelectionTest, ASecondFolderClickedWhileListingReplacesTheFirstAndCommandsWait)
{
    Options().ShowFilesInSubFolders = true;
    atFirstPause([this] {
        // Clicking inc/ during the pause replaces the running listing, and the preview asked for
        // meanwhile must not run on the half-built list.
        window->dirTreeClick(site + QStringLiteral("/inc/"));
        window->PreviewObjects(true);
        EXPECT_TRUE(commands.isEmpty()) << "the command waits for the list";
    });
    window->dirTreeClick(site + u'/');
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !window->isListing() && names(*window->fileModel()).size() == 2; }));
    EXPECT_EQ(names(*window->fileModel()), (QStringList{"nav.asp", "top.asp"}));
    EXPECT_EQ(window->currentFolder(), site + QStringLiteral("/inc/"));
    EXPECT_TRUE(QTest::qWaitFor([this] {
        // No file is ticked, so the preview that ran at the end gives this message rather than a
        // run command.
        return messages.contains(QStringLiteral("No files have been checked for processing"));
    })) << "the waiting preview ran on the finished list";
}

TEST_F(FileSelectionTest, TheHomeBoxChecksTheFolderAndEndsItWithOneSeparator)
{
    QComboBox* home = window->filePanes()->homeDirectory();
    const QString before = Options().CurrentHomeSite;
    // A missing folder is refused with a message, leaving the stored home and the list as they
    // were.
    home->setCurrentText(site + QStringLiteral("/no such folder"));
    window->homeDirectoryLostFocus();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], u'\'' + site + QStringLiteral("/no such folder' is not a valid folder"));
    EXPECT_EQ(Options().CurrentHomeSite, before);
    EXPECT_EQ(names(*window->fileModel()).size(), 2) << "the list stays";

    // A doubled trailing separator is cut to one, then the folder is stored, listed and made the
    // tree's root.
    home->setCurrentText(site + QStringLiteral("/inc//"));
    window->homeDirectoryLostFocus();
    EXPECT_EQ(home->currentText(), site + QStringLiteral("/inc/"));
    EXPECT_EQ(Options().CurrentHomeSite, site + QStringLiteral("/inc/"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isListing(); }));
    EXPECT_EQ(names(*window->fileModel()), QStringList{"top.asp"})
        << "the new root is listed, as after Browse";
    EXPECT_EQ(window->currentFolder(), site + QStringLiteral("/inc/"));
    ASSERT_NE(window->filePanes()->dirTree()->SelectedNode(), nullptr);
    EXPECT_EQ(DirTree::nodeKey(window->filePanes()->dirTree()->topLevelItem(0)),
              site + QStringLiteral("/inc/"));
    EXPECT_EQ(home->itemText(0), QStringLiteral("[All Drives]"));
    EXPECT_EQ(home->itemText(1), site + QStringLiteral("/inc/")) << "remembered first after [All Drives]";

    // The next start offers it again.
    MainWindow next;
    ASSERT_TRUE(next.FormLoad());
    EXPECT_EQ(next.filePanes()->homeDirectory()->itemText(0), QStringLiteral("[All Drives]"));
    EXPECT_EQ(next.filePanes()->homeDirectory()->itemText(1), site + QStringLiteral("/inc/"));
    next.FormUnload();
}

TEST_F(FileSelectionTest, TickingAllChangesNoPanelWhileATickShowsTheFile)
{
    // Ticking every file leaves the source panel's file name empty.
    window->CheckAllFiles();
    for (const FileListItem& item : window->fileListItems())
        EXPECT_TRUE(item.Checked);
    EXPECT_TRUE(window->sourcePanel()->fileNameLabel()->text().isEmpty());
    FileListModel* model = window->fileModel();
    // A tick change on a single row shows that row's file in the source panel; here row 1,
    // default.asp, is unticked.
    model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(window->sourcePanel()->fileNameLabel()->text().endsWith(QStringLiteral("default.asp")));
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(window->sourcePanel()->fileNameLabel()->text().endsWith(QStringLiteral("about.asp")));
}

} // namespace
} // namespace folionix

namespace folionix {
namespace {

TEST_F(FileSelectionTest, DroppedFilesJoinTickedAndADroppedFolderBecomesHome)
{
    const QString extra = tmp.filePath(QStringLiteral("elsewhere/extra.asp"));
    makeFile(extra);
    // One file from outside the site and one already listed: both end up ticked, the outside one
    // joins the list, and about.asp stays unticked.
    window->dropPaths({extra, site + QStringLiteral("/default.asp")});
    EXPECT_EQ(names(*window->fileModel()), (QStringList{"about.asp", "default.asp", "extra.asp"}));
    for (const FileListItem& item : window->fileListItems())
        EXPECT_EQ(item.Checked, item.Text != QStringLiteral("about.asp")) << item.Text.toStdString();

    // A dropped folder without a trailing separator becomes the home with one added.
    window->dropPaths({site + QStringLiteral("/inc")});
    EXPECT_EQ(window->filePanes()->homeDirectory()->currentText(), site + QStringLiteral("/inc/"));
    EXPECT_EQ(Options().CurrentHomeSite, site + QStringLiteral("/inc/"));
    EXPECT_EQ(names(*window->fileModel()), QStringList{"top.asp"}) << "the new home is listed";
}

} // namespace
} // namespace folionix

namespace folionix {
namespace {

TEST_F(FileSelectionTest, TheFolderBrowserReRootsTheTreeAndACancelChangesNothing)
{
    QString title;
    std::optional<QString> answer;
    // The folder browser is handed to this runner instead of being shown; answer starts empty,
    // which means a cancel.
    setFolderBrowserRunner([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        return answer;
    });
    QComboBox* home = window->filePanes()->homeDirectory();
    const QString before = home->currentText();
    window->browseHomeDirectory();
    EXPECT_EQ(title, QStringLiteral("Select Home Directory Path"));
    EXPECT_EQ(home->currentText(), before);
    EXPECT_EQ(names(*window->fileModel()).size(), 2) << "a cancelled browser changes nothing";

    answer = site + QStringLiteral("/inc");
    window->browseHomeDirectory();
    // Cleared at once so no later code in the test reaches this runner.
    setFolderBrowserRunner({});
    EXPECT_EQ(home->currentText(), site + QStringLiteral("/inc"))
        << "as the browser gives it, no separator added";
    EXPECT_EQ(DirTree::nodeKey(window->filePanes()->dirTree()->topLevelItem(0)),
              site + QStringLiteral("/inc"));
    EXPECT_EQ(names(*window->fileModel()), QStringList{"top.asp"}) << "the new root is listed";
}

} // namespace
} // namespace folionix

namespace folionix {
namespace {

TEST_F(FileSelectionTest, ClosingDuringAListingCancelsItAndClosesAfterIt)
{
    Options().ShowFilesInSubFolders = true;
    bool refused = false;
    // close() at the first pause is refused; the window closes once the cancelled listing has
    // ended.
    atFirstPause([this, &refused] { refused = !window->close(); });
    window->dirTreeClick(site + u'/');
    EXPECT_TRUE(refused) << "the window stays while the listing unwinds";
    EXPECT_EQ(names(*window->fileModel()), QStringList{"about.asp"}) << "the listing was cancelled";
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); })) << "and the window closed after it";
}

} // namespace
} // namespace folionix
