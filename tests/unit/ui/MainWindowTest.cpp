/*
 * Tests the main window with its settings kept in a temporary folder and its app version fixed at
 * 1.4. The output windows are replaced by recorders that append one line per command to commands,
 * so no dialog opens and no file is run. Messages and opened addresses are captured in lists. The
 * globals g_bStarting, g_bProcessing and g_vsPrinter are set before the window is built and
 * cleared after it is destroyed, and the tests use them to put the window into the starting,
 * processing or ready state. A derived fixture makes a chosen load stage raise an error, to check
 * what a failed start leaves behind.
 */
#include "MainWindow.h"
#include "FileListModel.h"
#include "FilePanes.h"
#include "SourcePanel.h"
#include "StartUp.h"

#include <EngineState.h>
#include <ErrorTrace.h>
#include <Options.h>
#include <PrintSurface.h>
#include <SettingsStore.h>
#include <UserMessages.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

namespace folionix {
namespace {

// A main window over settings of its own in a temporary folder; messages and opened addresses are
// recorded instead of shown.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Machine and user settings both go under the temporary folder, so the tests never read or
        // write real settings; TearDown puts the real folders back.
        setStoreFolders(tmp.filePath(QStringLiteral("machine")), tmp.filePath(QStringLiteral("user")));
        // Defaults are applied before the window is made, so each test starts from the same
        // options.
        Options().ApplyDefaults(QSize(19200, 14400));
        // The version set here appears in the caption that CaptionMenusAndShortcuts checks.
        mendwick::App().Major = 1;
        mendwick::App().Minor = 4;
        setMessageHandler([this](const QString& text, MessageIcon icon) { messages.append({text, icon}); });
        MainWindow::setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        // Both flags start false, so toolbar clicks act and closing is allowed unless a test says
        // otherwise.
        g_bStarting = false;
        g_bProcessing = false;
        // The fixture's surface becomes current before the window is built.
        g_vsPrinter = &surface;
        window = std::make_unique<MainWindow>();
        window->setOutputWindows(recordingOutputs());
    }

    void TearDown() override
    {
        // The window is destroyed before g_vsPrinter is cleared, because the pointer refers to
        // this fixture's surface.
        window.reset();
        g_vsPrinter = nullptr;
        g_bProcessing = false;
        setMessageHandler({});
        MainWindow::setUrlOpener({});
        resetStoreFolders();
    }

    OutputWindows recordingOutputs()
    {
        OutputWindows outputs;
        // Each recorder appends a fixed text; for example, a preview of two rows records "preview
        // 2 items".
        outputs.showExportDialog = [this] { commands.append(QStringLiteral("export dialog")); };
        outputs.printDialog = [this] {
            commands.append(QStringLiteral("print dialog"));
            // printAnswer is the dialog's result, so setting it to false acts as a cancel.
            return printAnswer;
        };
        outputs.processFiles = [this](const std::vector<FileListItem>& items, bool preview) {
            commands.append(
                QStringLiteral("%1 %2 items").arg(preview ? "preview" : "print").arg(items.size()));
        };
        return outputs;
    }

    // Rows of the file list as a listing leaves them: name, folder, tick.
    void listFiles(const std::vector<std::pair<QString, bool>>& files)
    {
        // Every row lies in the temporary folder and carries the current time as its date.
        std::vector<FileListModel::Row> rows;
        for (const auto& [name, ticked] : files)
            rows.push_back({name, tmp.path(), QDateTime::currentDateTime(), ticked});
        window->fileModel()->append(std::move(rows));
    }

    QTemporaryDir tmp;
    PrintSurface surface;
    std::unique_ptr<MainWindow> window;
    QList<std::pair<QString, MessageIcon>> messages;
    QList<QUrl> opened;
    QStringList commands;
    bool printAnswer = true;
};

TEST_F(MainWindowTest, ToolbarClicksWhileStartingAndSelectionClicksBeforeReadyDoNothing)
{
    listFiles({{QStringLiteral("a.asp"), true}});
    g_bStarting = true;
    // While g_bStarting is set, main toolbar clicks record no command.
    window->tbMainButtonClick(QStringLiteral("Preview"));
    window->tbMainButtonClick(QStringLiteral("Export"));
    EXPECT_TRUE(commands.isEmpty());
    // This click comes before FormLoad, so the selection toolbar ignores it and the tick stays.
    window->tbMiniToolbarButtonClick(QStringLiteral("DeselectAll"));
    EXPECT_TRUE(window->fileListItems().front().Checked)
        << "the selection toolbar waits for the window to be ready";

    g_bStarting = false;
    // With starting cleared, Preview works even without FormLoad, and the single ticked row gives
    // "preview 1 items".
    window->tbMainButtonClick(QStringLiteral("Preview"));
    EXPECT_EQ(commands, QStringList{QStringLiteral("preview 1 items")});
    EXPECT_TRUE(window->mainToolbar()->isEnabled()) << "the toolbar is enabled again after its command";
}

TEST_F(MainWindowTest, ButtonKeysMatchWithoutRegardToCase)
{
    ASSERT_TRUE(window->FormLoad());
    // One row is ticked and one is not; the preview command is still expected to get both rows,
    // hence "preview 2 items".
    listFiles({{QStringLiteral("a.asp"), true}, {QStringLiteral("b.asp"), false}});
    struct Case
    {
        const char* key;
        QString command;
    };
    // Each key is given in more than one casing and must give the same command.
    const Case cases[] = {
        {"export", QStringLiteral("export dialog")},    {"EXPORT", QStringLiteral("export dialog")},
        {"preview", QStringLiteral("preview 2 items")}, {"PrEvIeW", QStringLiteral("preview 2 items")},
        {"print", QStringLiteral("print dialog")},
    };
    for (const Case& c : cases) {
        commands.clear();
        window->tbMainButtonClick(QLatin1String(c.key));
        ASSERT_FALSE(commands.isEmpty()) << c.key;
        EXPECT_EQ(commands.front(), c.command) << c.key;
        commands.clear();
        // The mini toolbar must send the same keys to the same commands as the main toolbar.
        window->tbMiniToolbarButtonClick(QLatin1String(c.key));
        ASSERT_FALSE(commands.isEmpty()) << c.key;
        EXPECT_EQ(commands.front(), c.command) << c.key;
    }
    // A lower-case selectall ticks every row, and an upper-case DESELECTALL then clears them all.
    window->tbMiniToolbarButtonClick(QStringLiteral("selectall"));
    for (const FileListItem& item : window->fileListItems())
        EXPECT_TRUE(item.Checked);
    window->tbMiniToolbarButtonClick(QStringLiteral("DESELECTALL"));
    for (const FileListItem& item : window->fileListItems())
        EXPECT_FALSE(item.Checked);
}

TEST_F(MainWindowTest, PreviewWithoutATickedFileWarnsAndStartsNothing)
{
    ASSERT_TRUE(window->FormLoad());
    listFiles({{QStringLiteral("a.asp"), false}});
    // Output item 3 is Preview, as the caption test shows.
    window->mnuOutputArrayClick(3);
    EXPECT_TRUE(commands.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, QStringLiteral("No files have been checked for processing"));
    EXPECT_EQ(messages[0].second, MessageIcon::Warning);
    // The window is enabled again after the warning.
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowTest, PrintAsksThePrinterFirstAndStoresTheChosenDevice)
{
    ASSERT_TRUE(window->FormLoad());
    listFiles({{QStringLiteral("a.asp"), true}});
    // The stored device is a name that no printer has.
    Options().Device = QStringLiteral("No such printer anywhere");
    printAnswer = false;
    // When the dialog is cancelled, only the dialog is recorded and the stored device is left as
    // it was.
    window->DoPrint();
    EXPECT_EQ(commands, QStringList{QStringLiteral("print dialog")}) << "cancelled: nothing printed";
    EXPECT_EQ(Options().Device, QStringLiteral("No such printer anywhere"));

    commands.clear();
    printAnswer = true;
    // Output item 2 is Print; this time the dialog accepts, so one ticked row is printed.
    window->mnuOutputArrayClick(2);
    EXPECT_EQ(commands, (QStringList{QStringLiteral("print dialog"), QStringLiteral("print 1 items")}));
    // The stored options take the device that the surface fell back to.
    EXPECT_EQ(Options().Device, surface.Device())
        << "the surface refused the stored printer and took the default";
    EXPECT_FALSE(surface.PreviewMode());
    EXPECT_FALSE(surface.ExportMode());
    EXPECT_EQ(surface.ProgressText(), QStringLiteral("Now Printing Page %d"));
}

TEST_F(MainWindowTest, PrintSetsUpTheRunsSurfaceNotAPreferenceDialogsSample)
{
    ASSERT_TRUE(window->FormLoad());
    listFiles({{QStringLiteral("a.asp"), true}});
    // runSurface gives the surface that runs draw on, while g_vsPrinter points at a sample in
    // preview mode; DoPrint must set up the run surface and leave the sample alone.
    PrintSurface run; // the surface runs draw on
    OutputWindows outputs = recordingOutputs();
    outputs.runSurface = [&run] { return &run; };
    window->setOutputWindows(outputs);
    PrintSurface sample(QStringLiteral("Vp")); // a preference dialog's sample made itself current
    g_vsPrinter = &sample;
    sample.setPreviewMode(true);
    printAnswer = true;
    window->DoPrint();
    EXPECT_EQ(commands, (QStringList{QStringLiteral("print dialog"), QStringLiteral("print 1 items")}));
    EXPECT_FALSE(run.PreviewMode());
    EXPECT_EQ(run.ProgressText(), QStringLiteral("Now Printing Page %d"));
    EXPECT_TRUE(sample.PreviewMode()); // untouched
    EXPECT_TRUE(sample.ProgressText().isEmpty());
}

TEST_F(MainWindowTest, SplittersStayWithinTheirLimits)
{
    // The lower limit is 100 and the upper limit is the container minus 160: 40 becomes 100, and
    // 11900 becomes 12000 - 160 = 11840.
    EXPECT_EQ(clampSplitterTwips(40, 12000), 100);
    EXPECT_EQ(clampSplitterTwips(100, 12000), 100);
    EXPECT_EQ(clampSplitterTwips(11900, 12000), 11840);
    EXPECT_EQ(clampSplitterTwips(5000, 12000), 5000);
    // When the container is 200, the upper limit 200 - 160 = 40 falls below the lower limit, and
    // the upper limit wins.
    EXPECT_EQ(clampSplitterTwips(500, 200), 40) << "a container too small for both limits";

    // Both stored positions are out of range, one below and one far above.
    Options().VerticalSplitterPosition = 40;
    Options().HorizontalSplitterPosition = 1000000;
    // The window size is stored in twips, so 800 by 600 pixels is multiplied by TwipsPerPixel.
    Options().MainWindowWidth = 800 * TwipsPerPixel;
    Options().MainWindowHeight = 600 * TwipsPerPixel;
    ASSERT_TRUE(window->FormLoad());
    // The limits hold, and no part is made smaller than its controls need (which is more here).
    auto* left = window->filePanes();
    EXPECT_GE(window->verticalSplitterTwips(), 100);
    // The left pane is as wide as the larger of its controls' minimum hint and the 100-twip limit
    // turned into pixels plus one.
    EXPECT_EQ(left->width(), std::max(left->minimumSizeHint().width(), 100 / TwipsPerPixel + 1));
    // The room the horizontal splitter has is the pane height less the handle, in twips; the
    // splitter must stay at least 160 twips short of it.
    const int leftTwips = (left->height() - left->handleWidth()) * TwipsPerPixel;
    EXPECT_LE(left->splitterTwips(), leftTwips - 160);
    QWidget* bottom = left->widget(1);
    EXPECT_EQ(bottom->height(), bottom->minimumSizeHint().height());

    // Within the room the controls leave, a stored place is taken as it is.
    window->setVerticalSplitterTwips(5000);
    // Converting between twips and whole pixels loses up to one pixel, hence the tolerance of
    // TwipsPerPixel.
    EXPECT_NEAR(window->verticalSplitterTwips(), 5000, TwipsPerPixel);
}

TEST_F(MainWindowTest, AVerySmallWindowGivesNoNegativeSizes)
{
    ASSERT_TRUE(window->FormLoad());
    // The window may refuse to get this small, so its width is checked only to be at least 30.
    window->resize(30, 20);
    QApplication::processEvents();
    EXPECT_GE(window->width(), 30);
    // The parts the window lays out itself (a toolbar places its own buttons).
    for (const char* name : {"picOuterFrame", "spltVertical", "spltHorizontal", "picTopLeft", "picBottomLeft",
                             "picFileFilter", "picFileSelectionButtons", "picRight", "DirTree", "lvwFiles",
                             "rtfSource", "tbSource", "tbMiniToolbar", "tbMain", "sbStatusBar"}) {
        auto* part = window->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(part, nullptr) << name;
        EXPECT_GE(part->width(), 0) << name;
        EXPECT_GE(part->height(), 0) << name;
    }
    for (int size : window->findChild<QSplitter*>(QStringLiteral("spltVertical"))->sizes())
        EXPECT_GE(size, 0);
}

TEST_F(MainWindowTest, FontListsKeepWhatIsStoredAndLoadingWritesNothing)
{
    struct Case
    {
        QString storedName;
        int storedSize;
        QString shownName; // empty: the second entry of the list
        QString shownSize;
    };
    // An unknown font falls back to the second entry of the name list with no size shown; a known
    // font and size are shown as stored.
    const Case cases[] = {
        {QStringLiteral("No Such Font Family Anywhere"), 13, QString(), QString()},
        {QStringLiteral("Courier New"), 10, QStringLiteral("Courier New"), QStringLiteral("10")},
        {QStringLiteral("Lucida Console"), 9, QStringLiteral("Lucida Console"), QStringLiteral("9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedName.toStdString());
        Options().SourceFontName = c.storedName;
        Options().SourceFontSize = c.storedSize;
        // The stored font is read when the window loads, so each case needs a window of its own.
        auto fresh = std::make_unique<MainWindow>();
        ASSERT_TRUE(fresh->FormLoad());
        QComboBox* names = fresh->sourcePanel()->fontNameList();
        QComboBox* sizes = fresh->sourcePanel()->fontSizeList();
        if (c.shownName.isEmpty())
            EXPECT_EQ(names->currentIndex(), 1);
        else
            EXPECT_EQ(names->currentText(), c.shownName);
        EXPECT_EQ(sizes->currentText(), c.shownSize);
        // The fallback shown for an unknown font must not be written back to the options.
        EXPECT_EQ(Options().SourceFontName, c.storedName) << "showing the settings stores nothing";
        EXPECT_EQ(Options().SourceFontSize, c.storedSize);
        fresh->FormUnload();
    }
}

TEST_F(MainWindowTest, ControlKeyXClosesAndSavesEvenFromATextBox)
{
    ASSERT_TRUE(window->FormLoad());
    // Focus comes through events, so the window is activated and the test waits until the filter
    // really has focus.
    window->activateWindow();
    QLineEdit* filter = window->filePanes()->fileFilter()->lineEdit();
    filter->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([filter] { return filter->hasFocus(); }));
    filter->setText(QStringLiteral("*.inc"));
    // The text is selected, so a Ctrl+X that reached the line edit would cut it and the text check
    // below would fail.
    filter->selectAll();
    // The home box is expected to be stored as CurrentHomeSite when the window closes.
    window->filePanes()->homeDirectory()->setCurrentText(tmp.path());
    QTest::keyClick(filter, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(filter->text(), QStringLiteral("*.inc"))
        << "the key closed the window instead of cutting the text";
    EXPECT_EQ(Options().CurrentHomeSite, tmp.path());
    // The settings file may be written to either hive.
    EXPECT_TRUE(QFileInfo::exists(storeFile(Hive::User)) || QFileInfo::exists(storeFile(Hive::Machine)));
}

TEST_F(MainWindowTest, ClosingWhileMinimisedOrMaximisedStoresTheNormalGeometry)
{
    ASSERT_TRUE(window->FormLoad());
    window->showNormal();
    // The normal geometry is recorded before any state change.
    window->setGeometry(120, 90, 700, 500);
    QApplication::processEvents();
    const QRect normal = window->geometry();
    for (auto state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        window->setWindowState(state);
        QApplication::processEvents();
        // Storing while minimised or maximised must save the normal size, and only the maximised
        // state sets MainWindowMaximized.
        window->storeSettings();
        EXPECT_EQ(Options().MainWindowWidth, normal.width() * TwipsPerPixel);
        EXPECT_EQ(Options().MainWindowHeight, normal.height() * TwipsPerPixel);
        EXPECT_EQ(Options().MainWindowMaximized, state == Qt::WindowMaximized);
        window->setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
    }
}

TEST_F(MainWindowTest, AWindowStoredOffScreenComesBackIntoView)
{
    // The stored position lies far outside any screen.
    Options().MainWindowLeft = -400000;
    Options().MainWindowTop = 300000;
    ASSERT_TRUE(window->FormLoad());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On loading, the window is moved so that its frame overlaps the primary screen's available
    // area.
    EXPECT_TRUE(screen.intersects(window->frameGeometry()));
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileARunIsInProgress)
{
    ASSERT_TRUE(window->FormLoad());
    // While a run is in progress, close is refused and the window stays shown; once the flag is
    // cleared, the same close succeeds.
    g_bProcessing = true;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    g_bProcessing = false;
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, CaptionMenusAndShortcuts)
{
    ASSERT_TRUE(window->FormLoad());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Folionix 1.4"));
    struct Case
    {
        const char* menu;
        int index;
        const char* caption;
        QKeySequence shortcut;
    };
    // Each case names a menu, a 1-based item index, its caption and its shortcut; an empty
    // sequence means the item has no shortcut.
    const Case cases[] = {
        {"File", 1, "&Page Layout Preferences...", {}},
        {"File", 2, "&Language Preferences...", {}},
        {"File", 4, "&Default Scripting Language", {}},
        {"File", 9, "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"Output", 1, "&Export", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"Output", 2, "&Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Output", 3, "P&review", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"Help", 1, "&Contents", QKeySequence(QKeySequence::HelpContents)},
        {"Help", 9, "&About Folionix...", {}},
    };
    for (const Case& c : cases) {
        QAction* item = window->menuItem(QLatin1String(c.menu), c.index);
        ASSERT_NE(item, nullptr) << c.menu << ' ' << c.index;
        EXPECT_EQ(item->text(), QLatin1String(c.caption));
        EXPECT_EQ(item->shortcut(), c.shortcut) << c.caption;
    }
    // Exit also answers to the platform's standard Quit key.
    EXPECT_TRUE(
        window->menuItem(QStringLiteral("File"), 9)->shortcuts().contains(QKeySequence(QKeySequence::Quit)));
    // Index 5 of File has no item, and clicking it must neither fail nor show a message.
    EXPECT_EQ(window->menuItem(QStringLiteral("File"), 5), nullptr);
    window->mnuFileArrayClick(5); // an index without an item does nothing
    window->mnuHelpArrayClick(2);
    EXPECT_TRUE(messages.isEmpty());

    const char* keys[][2] = {{"Export", "Export selected files"},
                             {"Print", "Print selected files"},
                             {"Preview", "Preview selected files"},
                             {"Help", "Show help"}};
    for (const auto& [key, tip] : keys) {
        ASSERT_NE(window->mainButton(QLatin1String(key)), nullptr);
        EXPECT_EQ(window->mainButton(QLatin1String(key))->toolTip(), QLatin1String(tip));
    }
}

TEST_F(MainWindowTest, HelpOpensTheManualOrSaysWhereItShouldBe)
{
    window->ShowHelpContents();
    // Which branch runs depends on whether the manual is present on the machine running the tests.
    if (MainWindow::helpFile().isEmpty()) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].first.contains(QStringLiteral("manual could not be found")));
    } else {
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(MainWindow::helpFile()));
    }
}

TEST_F(MainWindowTest, SourcePanelStylesToggleAndStoreOnceReady)
{
    SourcePanel* panel = window->sourcePanel();
    panel->tbSourceButtonClick(QStringLiteral("Bold"));
    EXPECT_FALSE(Options().SourceFontBold) << "not ready: nothing stored";
    ASSERT_TRUE(window->FormLoad());
    panel->tbSourceButtonClick(QStringLiteral("bold"));
    EXPECT_TRUE(Options().SourceFontBold);
    EXPECT_TRUE(panel->styleButton(QStringLiteral("Bold"))->isChecked());
    EXPECT_TRUE(panel->sourceText()->font().bold());
    panel->tbSourceButtonClick(QStringLiteral("BOLD"));
    EXPECT_FALSE(Options().SourceFontBold);
    EXPECT_FALSE(panel->styleButton(QStringLiteral("Bold"))->isChecked());
    panel->tbSourceButtonClick(QStringLiteral("WordWrap"));
    EXPECT_EQ(panel->sourceText()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

} // namespace
} // namespace folionix

namespace folionix {
namespace {

// A stage of the loading that fails, and what the program is left with afterwards.
class FailingStartTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Only the title of each error report is kept, so tests can count the reports.
        mendwick::setReportSink([this](const QString& title, const QString&) { reports.append(title); });
    }
    void TearDown() override
    {
        // Any window still visible after a failed start is closed here, so it cannot affect later
        // tests.
        MainWindow::setLoadStageHook({});
        mendwick::resetReportSink();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != window.get())
                top->close();
        MainWindowTest::TearDown();
    }
    // The load calls the hook with each stage's name, and the matching stage raises error 5.
    static void failAt(const QString& failing)
    {
        MainWindow::setLoadStageHook([failing](const QString& stage) {
            if (stage == failing)
                mendwick::Err().Raise(5, QStringLiteral("test"), QStringLiteral("The stage failed"));
        });
    }
    QStringList reports;
};

TEST_F(FailingStartTest, AFailedLoadIsReportedAndLeavesAWindowThatTakesInput)
{
    failAt(QStringLiteral("Resize form"));
    // g_bStarting is set before the load; a failed load must clear it again.
    g_bStarting = true;
    EXPECT_FALSE(window->FormLoad());
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(g_bStarting) << "the toolbar would ignore every click";
}

TEST_F(FailingStartTest, AStartThatFailsBeforeTheWindowIsShownEndsWithoutWindows)
{
    failAt(QStringLiteral("Position form"));
    // When a stage fails before the window is shown, SubMain returns null, one report is made, no
    // other top-level window stays visible and no override cursor is left.
    EXPECT_EQ(SubMain(0), nullptr);
    EXPECT_EQ(reports.size(), 1);
    // Events are processed first so that pending closes take effect before visibility is checked.
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top != window.get()) << top->objectName().toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace folionix

namespace folionix {
namespace {

// Alt+letter of a label or button would win over the menu with the same letter (Alt+H typed into
// the home box instead of opening Help).
TEST_F(MainWindowTest, NoControlTakesTheMenusAltKeys)
{
    // Returns the lower-cased character after the first single "&", skips a doubled "&&", which is
    // a literal ampersand, and ignores a trailing "&"; for example "Save && E&xit" gives 'x'. Text
    // without a mnemonic gives an empty QChar, and that value is not among the three menu letters.
    auto mnemonic = [](const QString& text) -> QChar {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == u'&' && text[i + 1] == u'&') {
                ++i;
                continue;
            }
            if (text[i] == u'&')
                return text[i + 1].toLower();
        }
        return {};
    };
    QSet<QChar> menus;
    for (QAction* menu : window->menuBar()->actions())
        menus.insert(mnemonic(menu->text()));
    // The menu bar has exactly three mnemonics: File, Output and Help.
    EXPECT_EQ(menus, (QSet<QChar>{u'f', u'o', u'h'}));
    for (QLabel* label : window->findChildren<QLabel*>())
        EXPECT_FALSE(menus.contains(mnemonic(label->text()))) << label->text().toStdString();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        EXPECT_FALSE(menus.contains(mnemonic(button->text()))) << button->text().toStdString();
}

} // namespace
} // namespace folionix
