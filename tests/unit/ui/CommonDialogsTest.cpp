/*
 * Tests the file open/save wrapper clsOpenSave, the folder browser and the CancelSearchWindow
 * without ever running a dialog modally. answer() installs a runner that receives the fully
 * configured QFileDialog, records how it looks into the fixture's seen through look(), and then
 * returns either a chosen path with the selected name filter or nullopt for a cancel. The tests
 * then read back what clsOpenSave reports. TearDown clears both runners so that no lambda
 * capturing a fixture or a loop local survives into a later test. The CancelSearchWindow tests
 * show a real owner window and drive the window with QTest input or a spontaneous close event.
 */
#include "CommonDialogs.h"
#include "CancelSearchWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace folionix {
namespace {

// Four label|pattern pairs in bar-separated form. The fourth pairs a lower-case label with an
// upper-case pattern, which the name-filter test uses to show that both cases are listed.
const QString ExportFilter = QStringLiteral(
    "All Files (*.*)|*.*|RTF File(*.rtf)|*.rtf|Html File(*.html)|*.html|PDF File(*.pdf)|*.PDF");

// What a dialog was set up with, read through the runner before it "runs".
struct SeenDialog
{
    // Counts runner calls: each call passes the previous count plus one, and the tests expect
    // exactly one per Show call.
    int runs = 0;
    QString title;
    QWidget* parent = nullptr;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool confirmsOverwrite = false;
    bool dirsOnly = false;
    QString defaultSuffix;
    QString directory;
    QStringList nameFilters;
    QString selectedNameFilter;
};

// Reads the dialog as the user would meet it: shown (without a loop of its own, so nothing waits), so
// that its controls carry the preselection.
SeenDialog look(QFileDialog& dialog, int runs)
{
    dialog.show();
    SeenDialog seen;
    seen.runs = runs;
    seen.title = dialog.windowTitle();
    seen.parent = dialog.parentWidget();
    seen.acceptMode = dialog.acceptMode();
    seen.fileMode = dialog.fileMode();
    // Stored as the inverse of DontConfirmOverwrite, so true means Qt asks before replacing an
    // existing file.
    seen.confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
    seen.dirsOnly = dialog.testOption(QFileDialog::ShowDirsOnly);
    seen.defaultSuffix = dialog.defaultSuffix();
    // Taken as an absolute path so it compares directly with QDir::homePath() and
    // QTemporaryDir::path().
    seen.directory = dialog.directory().absolutePath();
    seen.nameFilters = dialog.nameFilters();
    seen.selectedNameFilter = dialog.selectedNameFilter();
    return seen;
}

class CommonDialogsTest : public ::testing::Test
{
protected:
    // Resets both runners to empty functions because the installed lambdas capture this fixture or
    // test locals by reference.
    void TearDown() override
    {
        clsOpenSave::setDialogRunner({});
        setFolderBrowserRunner({});
    }

    // The dialog answers with path under the name filter at filterIndex (from 1; 0 keeps the
    // preselected one), or cancels when path is empty.
    void answer(const QString& path, int filterIndex = 0)
    {
        // Clears seen so that runs counts from zero for this answer.
        seen = {};
        clsOpenSave::setDialogRunner(
            [this, path, filterIndex](QFileDialog& dialog) -> std::optional<FileDialogChoice> {
                // Recorded before the cancel check, so a cancelled dialog still shows what it was
                // set up with.
                seen = look(dialog, seen.runs + 1);
                if (path.isEmpty())
                    return std::nullopt;
                // filterIndex counts from 1: for example, 4 selects nameFilters().at(3), the PDF
                // entry.
                if (filterIndex > 0)
                    dialog.selectNameFilter(dialog.nameFilters().at(filterIndex - 1));
                // Returns the filter's text, not its index, so clsOpenSave has to map the text
                // back to a FilterIndex.
                return FileDialogChoice{path, dialog.selectedNameFilter()};
            });
    }

    SeenDialog seen;
};

TEST_F(CommonDialogsTest, ACancelChangesNothingInEitherDialog)
{
    // The same setup is checked once through ShowOpen and once through ShowSave.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        answer({});
        clsOpenSave dialog;
        // Even with the cancel error on, the test expects a plain false return and every property
        // below left exactly as it was set.
        dialog.setCancelError(true);
        dialog.setFilter(ExportFilter);
        dialog.setFilename(QStringLiteral("/srv/out/report.pdf"));
        dialog.setFileTitle(QStringLiteral("report.pdf"));
        dialog.setFilterIndex(4);
        dialog.setInitDir(QStringLiteral("/srv/out"));
        dialog.setFileExt(15);
        EXPECT_FALSE(save ? dialog.ShowSave() : dialog.ShowOpen());
        EXPECT_EQ(seen.runs, 1);
        EXPECT_EQ(dialog.Filename(), QStringLiteral("/srv/out/report.pdf"));
        EXPECT_EQ(dialog.FileTitle(), QStringLiteral("report.pdf"));
        EXPECT_EQ(dialog.FilterIndex(), 4);
        EXPECT_EQ(dialog.InitDir(), QStringLiteral("/srv/out"));
        EXPECT_EQ(dialog.FileExt(), 15);
    }
}

TEST_F(CommonDialogsTest, FilterReadsBackWithBarsAndNoSeparatorsAtTheEnd)
{
    // A default-constructed clsOpenSave already holds one all-files pair.
    EXPECT_EQ(clsOpenSave().Filter(), QStringLiteral("All Files (*.*)|*.*")) << "the initial filter";
    // Trailing bars, single or doubled, are dropped on read-back; semicolon-joined patterns stay
    // untouched; empty stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"All Files (*.*)|*.*|", "All Files (*.*)|*.*"},
        {"Text (*.txt)|*.txt||", "Text (*.txt)|*.txt"},
        {"Pages|*.asp;*.htm", "Pages|*.asp;*.htm"},
        {"", ""},
    };
    for (const auto& [written, read] : cases) {
        clsOpenSave dialog;
        dialog.setFilter(QString::fromUtf8(written));
        EXPECT_EQ(dialog.Filter(), QString::fromUtf8(read)) << written;
    }
}

TEST_F(CommonDialogsTest, NameFiltersNamePatternsInBothCasesAndListEveryFileForStarDotStar)
{
    clsOpenSave dialog;
    // The appended bar adds an empty final pair, which must not produce a fifth name filter.
    dialog.setFilter(ExportFilter + u'|');
    // Each label is kept and followed by a parenthesised pattern list. *.* becomes *, and each
    // pattern appears as written, then in lower and upper case, without duplicates: "*.PDF" gives
    // "*.PDF *.pdf".
    EXPECT_EQ(dialog.nameFilters(), (QStringList{
                                        QStringLiteral("All Files (*.*) (*)"),
                                        QStringLiteral("RTF File(*.rtf) (*.rtf *.RTF)"),
                                        QStringLiteral("Html File(*.html) (*.html *.HTML)"),
                                        QStringLiteral("PDF File(*.pdf) (*.PDF *.pdf)"),
                                    }));
    // Patterns split on semicolons are trimmed, so " *.Jif" yields "*.Jif *.jif *.JIF" after the
    // as-written "*.jpg *.JPG".
    dialog.setFilter(QStringLiteral("JPREG - JFIF Compliant (*.jpg;*.jif;*.jpeg)|*.jpg; *.Jif;*.jpeg"));
    EXPECT_EQ(
        dialog.nameFilters(),
        QStringList{QStringLiteral(
            "JPREG - JFIF Compliant (*.jpg;*.jif;*.jpeg) (*.jpg *.JPG *.Jif *.jif *.JIF *.jpeg *.JPEG)")});
}

TEST_F(CommonDialogsTest, FilterIndexPreselectsAPairAndReportsTheOneChosen)
{
    struct Case
    {
        // given is the FilterIndex set before showing; chosen and result are the user's pick and
        // the FilterIndex read afterwards, all counted from 1.
        int given;
        int chosen; // 0: the user leaves the preselected pair
        const char* preselected;
        int result;
    };
    // Given 9 exceeds the four pairs and given 0 is below them, so both preselect the first pair;
    // left untouched, 9 reads back as 1.
    const Case cases[] = {
        {3, 4, "Html File(*.html)", 4}, {3, 0, "Html File(*.html)", 3}, {2, 1, "RTF File(*.rtf)", 1},
        {9, 0, "All Files (*.*)", 1},   {0, 2, "All Files (*.*)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.given << " chosen " << c.chosen);
        answer(QStringLiteral("/srv/out/report.pdf"), c.chosen);
        clsOpenSave dialog;
        dialog.setFilter(ExportFilter);
        // An arbitrary flags value, only checked to come back unchanged.
        dialog.setFlags(4);
        dialog.setFilterIndex(c.given);
        ASSERT_TRUE(dialog.ShowOpen());
        EXPECT_TRUE(seen.selectedNameFilter.startsWith(QLatin1String(c.preselected)))
            << seen.selectedNameFilter.toStdString();
        EXPECT_EQ(dialog.FilterIndex(), c.result);
        EXPECT_EQ(dialog.flags(), 4) << "passed through";
    }
}

TEST_F(CommonDialogsTest, AConfirmGivesPathNameExtensionAndFolder)
{
    struct Case
    {
        const char* path;
        const char* title;
        int ext;
        const char* folder;
    };
    // ext is the 1-based position of the last dot in the whole path, or 0 when the name has no
    // dot, starts with one or ends with one. "/srv/out/report.pdf" has 9 + 6 characters before its
    // dot, giving 16. In "site.v2/page.final.asp" only the file name's last dot counts: 17 + 10
    // gives 28. Spaces stay in the title.
    const Case cases[] = {
        {"/srv/out/report.pdf", "report.pdf", 16, "/srv/out"},
        {"/srv/out/site.v2/page.final.asp", "page.final.asp", 28, "/srv/out/site.v2"},
        {"/srv/out/Makefile", "Makefile", 0, "/srv/out"},
        {"/srv/out/.profile", ".profile", 0, "/srv/out"},
        {"/srv/out/dotted.", "dotted.", 0, "/srv/out"},
        {"/srv/out/ blank .txt ", " blank .txt ", 17, "/srv/out"},
        {"/report.rtf", "report.rtf", 8, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        answer(QString::fromUtf8(c.path));
        clsOpenSave dialog;
        ASSERT_TRUE(dialog.ShowSave());
        EXPECT_EQ(dialog.Filename(), QString::fromUtf8(c.path));
        EXPECT_EQ(dialog.FileTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.FileExt(), c.ext);
        if (c.ext > 0) {
            EXPECT_EQ(dialog.Filename().at(c.ext - 1), u'.') << "the dot is at FileExt, counted from 1";
        }
        EXPECT_EQ(dialog.InitDir(), QString::fromUtf8(c.folder));
    }
}

TEST_F(CommonDialogsTest, APathLongerThanMaxFileSizeFailsLikeACancel)
{
    // With max 16 the path is one character too long; 17 is accepted, so the limit is inclusive;
    // 260 is the default.
    const QString fits = QStringLiteral("/srv/out/abcd.txt"); // 17 characters
    for (const int max : {16, 17, 260}) {
        SCOPED_TRACE(max);
        answer(fits);
        clsOpenSave dialog;
        dialog.setMaxFileSize(max);
        dialog.setFilename(QStringLiteral("old.txt"));
        const bool chosen = dialog.ShowOpen();
        EXPECT_EQ(chosen, max >= fits.size());
        EXPECT_EQ(dialog.Filename(), chosen ? fits : QStringLiteral("old.txt"));
        // On rejection the title stays empty because only Filename was set beforehand.
        EXPECT_EQ(dialog.FileTitle(), chosen ? QStringLiteral("abcd.txt") : QString());
    }
    EXPECT_EQ(clsOpenSave().MaxFileSize(), 260);
}

TEST_F(CommonDialogsTest, OpenAsksForAnExistingFileAndSaveForAnyFileBeforeOverwriting)
{
    QWidget owner;
    const QString home = QDir::homePath();
    {
        answer(QStringLiteral("/srv/out/a.rtf"));
        clsOpenSave dialog;
        // Until set, InitDir is the home folder in native separators.
        EXPECT_EQ(dialog.InitDir(), QDir::toNativeSeparators(home)) << "the home folder, until set";
        // The widget given through setHwnd becomes the dialog's parent.
        dialog.setHwnd(&owner);
        dialog.setDefaultExt(QStringLiteral("rtf"));
        ASSERT_TRUE(dialog.ShowOpen());
        EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
        EXPECT_EQ(seen.fileMode, QFileDialog::ExistingFile);
        EXPECT_EQ(seen.title, QStringLiteral("Open"));
        EXPECT_EQ(seen.parent, &owner);
        EXPECT_EQ(seen.defaultSuffix, QStringLiteral("rtf"));
        EXPECT_EQ(seen.directory, home);
    }
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        answer(folder.filePath(QStringLiteral("b.pdf")));
        clsOpenSave dialog;
        dialog.setDialogTitle(QStringLiteral("Export to"));
        dialog.setInitDir(folder.path());
        // The leading dot is stripped, so ".pdf" becomes the suffix "pdf".
        dialog.setDefaultExt(QStringLiteral(".pdf"));
        ASSERT_TRUE(dialog.ShowSave());
        EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
        EXPECT_EQ(seen.fileMode, QFileDialog::AnyFile);
        EXPECT_TRUE(seen.confirmsOverwrite);
        EXPECT_EQ(seen.title, QStringLiteral("Export to"));
        // No owner was set for this dialog, so it has no parent.
        EXPECT_EQ(seen.parent, nullptr);
        EXPECT_EQ(seen.defaultSuffix, QStringLiteral("pdf"));
        EXPECT_EQ(seen.directory, folder.path());
        EXPECT_EQ(dialog.Filename(), folder.filePath(QStringLiteral("b.pdf")));
    }
    answer({});
    EXPECT_FALSE(clsOpenSave().ShowSave());
    // With no title set, saving uses "Save As", just as opening uses "Open".
    EXPECT_EQ(seen.title, QStringLiteral("Save As"));
}

TEST_F(CommonDialogsTest, BrowseForFolderGivesTheChosenFolderOrNothing)
{
    QWidget owner;
    // One pass cancels (empty optional) and one pass chooses a folder.
    for (const std::optional<QString>& answered :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("/srv/site"))}) {
        SeenDialog folder;
        // The lambda captures loop locals by reference. It is replaced on the next pass and
        // cleared in TearDown before it could run again.
        setFolderBrowserRunner([&](QFileDialog& dialog) {
            folder = look(dialog, folder.runs + 1);
            return answered;
        });
        EXPECT_EQ(BrowseForFolder(&owner, QStringLiteral("Select Home Directory Path")),
                  answered.value_or(QString()));
        EXPECT_EQ(folder.runs, 1);
        EXPECT_EQ(folder.title, QStringLiteral("Select Home Directory Path"));
        EXPECT_EQ(folder.parent, &owner);
        EXPECT_EQ(folder.fileMode, QFileDialog::Directory);
        EXPECT_TRUE(folder.dirsOnly);
    }
}

// The window shown while folders are searched.
class CancelSearchWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed owner geometry gives the centring check below a known centre.
        owner.setGeometry(200, 150, 600, 400);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    QWidget owner;
};

TEST_F(CancelSearchWindowTest, TheButtonEscapeEnterAndTheWindowManagerCancelOnceEach)
{
    using Action = std::function<void(CancelSearchWindow&)>;
    // Each case holds a name, an action and the expected number of cancelRequested signals. User
    // actions cancel once; a close or hide by the program cancels nothing.
    const std::tuple<const char*, Action, int> cases[] = {
        {"click", [](CancelSearchWindow& w) { QTest::mouseClick(w.cancelButton(), Qt::LeftButton); }, 1},
        {"space", [](CancelSearchWindow& w) { QTest::keyClick(w.cancelButton(), Qt::Key_Space); }, 1},
        {"escape", [](CancelSearchWindow& w) { QTest::keyClick(w.cancelButton(), Qt::Key_Escape); }, 1},
        {"enter", [](CancelSearchWindow& w) { QTest::keyClick(&w, Qt::Key_Return); }, 1},
        {"window manager",
         [](CancelSearchWindow& w) {
             // As the window system delivers it: sendEvent would mark it as sent by the program.
             QCloseEvent close;
             QSpontaneKeyEvent::setSpontaneous(&close);
             QCoreApplication::instance()->notify(&w, &close);
         },
         1},
        {"closed by the program", [](CancelSearchWindow& w) { w.close(); }, 0},
        {"hidden by the program", [](CancelSearchWindow& w) { w.hide(); }, 0},
    };
    for (const auto& [name, act, expected] : cases) {
        SCOPED_TRACE(name);
        // A fresh window and spy per case, so the count and wasCancelled start clean.
        CancelSearchWindow window(&owner);
        QSignalSpy cancelled(&window, &CancelSearchWindow::cancelRequested);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        act(window);
        EXPECT_EQ(cancelled.count(), expected);
        // wasCancelled must agree with whether the signal fired.
        EXPECT_EQ(window.wasCancelled(), expected > 0);
    }
}

TEST_F(CancelSearchWindowTest, ABorderlessChildOfItsOwnerFilledByTheDefaultButton)
{
    CancelSearchWindow window(&owner);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton* button = window.findChild<QPushButton*>(QStringLiteral("cmdCancelSearch"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, window.cancelButton());
    EXPECT_EQ(window.objectName(), QStringLiteral("frmCancelSearch"));
    EXPECT_EQ(window.parentWidget(), &owner);
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isModal());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowHandle()->transientParent(), owner.windowHandle())
        << "no task-bar entry of its own";
    EXPECT_EQ(button->text(), QStringLiteral("Cancel Search"));
    EXPECT_FALSE(button->accessibleName().isEmpty());
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(button->cursor().shape(), Qt::BusyCursor);
    // The window is at least 131 by 50 pixels and at least as wide as the button wants to be.
    EXPECT_GE(window.width(), 131);
    EXPECT_GE(window.height(), 50);
    EXPECT_GE(window.width(), button->sizeHint().width());
    EXPECT_EQ(button->geometry(), window.rect()) << "the button fills the window";
    // A tolerance of 2 pixels in Manhattan length allows for rounding when the sizes are odd.
    const QPoint offset = window.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << "centred on its owner";
}

} // namespace
} // namespace folionix
