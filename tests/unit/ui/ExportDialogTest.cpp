/*
 * Checks the export dialog against a temporary export folder. The fixture saves the global options
 * and the executable name, then restores both in TearDown. It replaces the message box and the
 * file dialog with lambdas that record what they receive. Each test builds the dialog through
 * makeDialog, which loads the stored options into the controls and shows it. The test then clicks
 * controls and compares the file name box, the stored options and the global export file name,
 * while a counter bumped by the dialog's callback shows whether Export started a run.
 */
#include "ExportDialog.h"
#include "CommonDialogs.h"

#include <EngineState.h>
#include <ErrorTrace.h>
#include <Options.h>
#include <UserMessages.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace folionix {
namespace {

// The dialog over a temporary export folder; messages, started exports and file dialogs recorded.
class ExportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A copy of the whole options object, written back in TearDown so no test passes its
        // settings on to the next.
        saved = Options();
        savedName = mendwick::App().EXEName;
        // Fixed so that every default file name the tests expect is built from the same base name.
        mendwick::App().EXEName = QStringLiteral("Folionix");
        Options().ExportPath = dir.path();
        // The starting format; the first test expects this option checked and an .rtf default
        // name.
        Options().ExportFormat = 4;
        Options().ViewExportedFile = false;
        // The export file name is global and is cleared so each test can check that only Export
        // sets it.
        g_sExportFile.clear();
        setMessageHandler([this](const QString& text, MessageIcon) { messages << text; });
        // The runner gets the prepared QFileDialog instead of it being shown. It records the
        // accept mode and answers with the test's path, or with no choice while answer is empty,
        // which the dialog takes as a cancel.
        clsOpenSave::setDialogRunner([this](QFileDialog& dialog) -> std::optional<FileDialogChoice> {
            dialogModes << dialog.acceptMode();
            if (answer.isEmpty())
                return std::nullopt;
            return FileDialogChoice{answer, dialog.selectedNameFilter()};
        });
        makeDialog();
    }
    void TearDown() override
    {
        // The dialog goes first, before the hooks it may call are removed and the globals
        // restored.
        dialog.reset();
        clsOpenSave::setDialogRunner({});
        setMessageHandler({});
        g_sExportFile.clear();
        // Reset because one test sets it to stand for a run in progress.
        g_bProcessing = false;
        mendwick::App().EXEName = savedName;
        Options() = saved;
    }

    void makeDialog()
    {
        // Replacing the unique_ptr destroys any earlier dialog, so a test can call this again
        // after changing the stored options.
        dialog = std::make_unique<ExportDialog>([this] { ++started; });
        dialog->setProgramFolder(dir.path());
        // load fills the controls from Options(); show is what the isVisible checks depend on.
        dialog->load();
        dialog->show();
    }
    // Clicks the radio button for a format number, so the dialog's own click handling runs.
    void choose(int32_t format) { dialog->formatOption(format)->click(); }

    QTemporaryDir dir;
    clsOptions saved;
    QString savedName;
    std::unique_ptr<ExportDialog> dialog;
    QStringList messages;
    // Path the file dialog runner returns; while empty the runner reports a cancel.
    QString answer;
    QList<QFileDialog::AcceptMode> dialogModes;
    int started = 0;
};

TEST_F(ExportDialogTest, LoadShowsTheDefaultNameAndNamesNoExportFileYet)
{
    EXPECT_EQ(dialog->fileNameBox()->text(), dir.filePath(QStringLiteral("Folionix.rtf")));
    EXPECT_TRUE(dialog->formatOption(4)->isChecked());
    EXPECT_TRUE(g_sExportFile.isEmpty()); // only Export names the run's file
    EXPECT_FALSE(dialog->openExportedFileBox()->isChecked());
    // Formats 4, 99, 1 and 3 are offered, while 0 and 2 exist only as stored values and stay
    // hidden.
    for (const int32_t format : {4, 99, 1, 3})
        EXPECT_TRUE(dialog->formatOption(format)->isVisible()) << format;
    for (const int32_t format : {0, 2})
        EXPECT_FALSE(dialog->formatOption(format)->isVisible()) << format;
}

// Every stored format shows as a checked visible option: the hidden ones (0 is the default of a first
// start) through their visible twins, which export the same; an unknown number as RTF.
TEST_F(ExportDialogTest, AStoredFormatIsShownByAVisibleOption)
{
    // Each case stores a number, rebuilds the dialog and expects the option, the selected format
    // and the extension. For example, stored 2 shows option 3 with an .html name, and the unknown
    // 7 falls back to 4 with .rtf.
    const struct
    {
        int32_t stored;
        int32_t shown;
        const char* name;
    } cases[] = {{0, 1, "Folionix.html"}, {1, 1, "Folionix.html"}, {2, 3, "Folionix.html"},
                 {3, 3, "Folionix.html"}, {4, 4, "Folionix.rtf"},  {99, 99, "Folionix.pdf"},
                 {7, 4, "Folionix.rtf"}};
    for (const auto& c : cases) {
        Options().ExportFormat = c.stored;
        makeDialog();
        EXPECT_TRUE(dialog->formatOption(c.shown)->isChecked()) << c.stored;
        EXPECT_TRUE(dialog->formatOption(c.shown)->isVisible()) << c.stored;
        EXPECT_EQ(dialog->GetSelectedFormat(), c.shown) << c.stored;
        EXPECT_EQ(dialog->fileNameBox()->text(), dir.filePath(QString::fromLatin1(c.name))) << c.stored;
    }
}

TEST_F(ExportDialogTest, FormatsSetTheDefaultNameAndReplaceATypedOne)
{
    const struct
    {
        int32_t format;
        const char* name;
    } cases[] = {{99, "Folionix.pdf"}, {1, "Folionix.html"}, {3, "Folionix.html"}, {4, "Folionix.rtf"}};
    for (const auto& c : cases) {
        // A typed path in another folder with another extension is replaced as a whole by the
        // export folder plus the format's default name.
        dialog->fileNameBox()->setText(QStringLiteral("/somewhere/else/typed.txt"));
        choose(c.format);
        EXPECT_EQ(dialog->fileNameBox()->text(), dir.filePath(QString::fromLatin1(c.name))) << c.format;
        // Choosing a format stores it at once, before any export.
        EXPECT_EQ(Options().ExportFormat, c.format);
        EXPECT_EQ(dialog->GetSelectedFormat(), c.format);
        EXPECT_TRUE(g_sExportFile.isEmpty());
    }
}

TEST_F(ExportDialogTest, ExportTakesTheFormatsExtensionAndRemembersTheFolder)
{
    // The target folder has to exist, so the test creates it inside the temporary directory.
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString typed = dir.filePath(QStringLiteral("out/report.txt"));
    dialog->fileNameBox()->setText(typed);
    dialog->exportButton()->click();
    // The typed .txt extension gives way to the selected format's .rtf.
    EXPECT_EQ(g_sExportFile, dir.filePath(QStringLiteral("out/report.rtf")));
    // The exported file's folder becomes the stored export folder, which the bare name below
    // relies on.
    EXPECT_EQ(Options().ExportPath, dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(dialog->isVisible());

    // A bare name goes to the export folder.
    makeDialog();
    // With format 99, the spaces around the name are trimmed and .pdf is appended. The file lands
    // in the out folder stored by the first export.
    choose(99);
    dialog->fileNameBox()->setText(QStringLiteral("  listing  "));
    dialog->exportButton()->click();
    EXPECT_EQ(g_sExportFile, dir.filePath(QStringLiteral("out/listing.pdf")));
}

TEST_F(ExportDialogTest, AnEmptyNameIsRefusedWithTheMessage)
{
    // A name of only spaces counts as empty once trimmed.
    dialog->fileNameBox()->setText(QStringLiteral("   "));
    dialog->exportButton()->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please specify a valid export filename")});
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(g_sExportFile.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ExportDialogTest, CancelAndTheTitleBarCloseLeaveNoExportFileBehind)
{
    // A name set outside the dialog is cleared by Cancel as well.
    g_sExportFile = QStringLiteral("/tmp/left-over.rtf"); // from anywhere: not for the next run
    dialog->cancelButton()->click();
    EXPECT_TRUE(g_sExportFile.isEmpty());
    EXPECT_EQ(started, 0);

    makeDialog();
    g_sExportFile = QStringLiteral("/tmp/left-over.rtf");
    // close() returning true shows that the title-bar close is accepted, and it clears the name
    // just as Cancel does.
    EXPECT_TRUE(dialog->close());
    EXPECT_TRUE(g_sExportFile.isEmpty());
    EXPECT_EQ(started, 0);
}

TEST_F(ExportDialogTest, TheFileButtonOpensASaveDialogAndACancelChangesNothing)
{
    const QString before = dialog->fileNameBox()->text();
    // answer is still empty here, so the runner returns no choice.
    dialog->browseButton()->click(); // cancelled
    ASSERT_EQ(dialogModes.size(), 1);
    EXPECT_EQ(dialogModes[0], QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->fileNameBox()->text(), before);

    answer = dir.filePath(QStringLiteral("chosen/new.rtf"));
    dialog->browseButton()->click();
    EXPECT_EQ(dialog->fileNameBox()->text(), answer);
    // Picking a file also moves the stored export folder to that file's folder.
    EXPECT_EQ(Options().ExportPath, dir.filePath(QStringLiteral("chosen")));
    EXPECT_TRUE(g_sExportFile.isEmpty()); // chosen, not yet exported
}

TEST_F(ExportDialogTest, OpenExportedFileIsStoredWhenClickedNotWhenShown)
{
    dialog->openExportedFileBox()->click();
    EXPECT_TRUE(Options().ViewExportedFile);
    // Set directly so the rebuilt dialog starts checked and the next click has to store false.
    Options().ViewExportedFile = true;
    makeDialog(); // loading shows the stored value without storing anything
    EXPECT_TRUE(dialog->openExportedFileBox()->isChecked());
    dialog->openExportedFileBox()->click();
    EXPECT_FALSE(Options().ViewExportedFile);
}

TEST_F(ExportDialogTest, NoExportStartsWhileARunGoesOn)
{
    // While a run is flagged, Export does nothing: no start, no file name, and the dialog stays
    // open.
    g_bProcessing = true;
    dialog->exportButton()->click();
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(g_sExportFile.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST(ExportFolder, TheProgramsFolderOnlyWhenItCanBeWritten)
{
    QTemporaryDir writable;
    // A writable program folder comes back with native separators.
    EXPECT_EQ(defaultExportFolder(writable.path()), QDir::toNativeSeparators(writable.path()));
    const QString fallback = defaultExportFolder(QStringLiteral("/nonexistent/program/folder"));
    EXPECT_FALSE(fallback.isEmpty());
    EXPECT_NE(fallback, QStringLiteral("/nonexistent/program/folder"));
    // An empty program folder gets the same fallback as one that cannot be written.
    EXPECT_EQ(defaultExportFolder(QString()), fallback);
}

TEST_F(ExportDialogTest, AStoredBlankFolderIsNoFolder)
{
    // A path of a single space counts as no stored folder, so loading falls back to the program
    // folder and stores it.
    Options().ExportPath = QStringLiteral(" ");
    makeDialog(); // the program's folder here, which can be written
    EXPECT_EQ(dialog->fileNameBox()->text(), dir.filePath(QStringLiteral("Folionix.rtf")));
    EXPECT_EQ(Options().ExportPath, dir.path());
}

} // namespace
} // namespace folionix
