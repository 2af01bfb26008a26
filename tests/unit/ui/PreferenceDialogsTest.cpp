/*
 * Tests the page layout and language preference dialogs by driving their Qt widgets by object name
 * and checking what ends up in the global Options, the tag profile store and the dialog's own
 * sample surface. The fixture resets engine state and saves Options and the executable name. It
 * points the machine and user store folders at a temporary directory, loads the shipped tag
 * profiles, and routes messages, yes/no questions, reports and file dialogs into its own members
 * so each test can script and inspect them. Dialogs are built through openLayout or openLanguage,
 * which show them and flush the deferred preview so the sample exists before any assertion.
 * TearDown destroys the dialogs first, then removes every hook and restores the saved options and
 * state.
 */
#include "CommonDialogs.h"
#include "LanguagePreferences.h"
#include "PageLayoutPreferences.h"
#include "PageView.h"
#include "WindowRoutines.h"

#include "../engine/EngineFixture.h"

#include <CurrentSurface.h>
#include <DataFiles.h>
#include <DeviceSetup.h>
#include <EngineState.h>
#include <ErrorTrace.h>
#include <FontSetup.h>
#include <Options.h>
#include <SettingsStore.h>
#include <TagFiles.h>
#include <UserMessages.h>
#include <Writers.h>

#include <QAction>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace folionix {
namespace {

// Finds a child widget of type T by object name. A missing widget is recorded as a non-fatal
// failure tagged with the name, and the null pointer is still returned to the caller.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The dialogs over settings and stores of a temporary folder, the shipped tag profiles and sample;
// messages, questions and file dialogs answered by the test.
class PreferenceDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here stops SetUp, so no test runs without its temporary folder.
        ASSERT_TRUE(dir.isValid());
        ResetEngineState();
        // The copy is taken after the reset and written back in TearDown, so whatever a test sets
        // in Options does not reach the next test.
        saved = Options();
        // The same size is passed when DefaultsResetsAllTwelveFontsOnlyOnYes builds its expected
        // defaults, so both sides start from identical fonts.
        Options().ApplyDefaults(QSize(28800, 16200));
        // Several tests depend on this device: it accepts every paper size and offers no duplex.
        Options().Device = QStringLiteral("PDF");
        savedName = mendwick::App().EXEName;
        // The window titles checked below begin with this name.
        mendwick::App().EXEName = QStringLiteral("Folionix");
        // Anything the dialogs store is written under the temporary directory, in separate machine
        // and user subfolders.
        setStoreFolders(dir.filePath(QStringLiteral("machine")), dir.filePath(QStringLiteral("user")));
        // Loaded from the data folders in effect at this point; the HTML tab tests read and
        // rewrite these profiles.
        LoadTagPreferences(dataFileForReading(CurrentTagProfilesFile));
        // Each message text is collected and the icon is ignored. ResettingTagPreferences counts
        // these to check that exactly one message was shown.
        setMessageHandler([this](const QString& text, MessageIcon) { messages << text; });
        // The answer is read from answerYes at the moment each question is asked, so a test can
        // flip it between two clicks.
        setQuestionHandler([this](const QString& question) {
            questions << question;
            return answerYes;
        });
        // Any report lands in reports; tests that expect a clean run assert that it is empty and
        // print it otherwise.
        mendwick::setReportSink([this](const QString&, const QString& report) { reports << report; });
        // Every file dialog only increments the counter and returns no choice.
        // ACancelledFileDialog installs its own runner later in that test.
        clsOpenSave::setDialogRunner([this](QFileDialog&) -> std::optional<FileDialogChoice> {
            ++fileDialogs;
            return std::nullopt; // the user cancels
        });
    }
    void TearDown() override
    {
        // The dialogs are destroyed first, while the hooks and options they may use on destruction
        // are still in place.
        layout.reset();
        language.reset();
        // Empty functions uninstall each hook, so later code falls back to its default handling.
        clsOpenSave::setDialogRunner({});
        DeviceSetup::setStandInPrinters({});
        mendwick::resetReportSink();
        setQuestionHandler({});
        setMessageHandler({});
        resetStoreFolders();
        resetDataFolders();
        mendwick::App().EXEName = savedName;
        // The saved options are written back before the final reset, mirroring the order used in
        // SetUp.
        Options() = saved;
        ResetEngineState();
    }

    PageLayoutPreferences& openLayout()
    {
        // Assigning a new dialog destroys any earlier one. A test that calls this twice therefore
        // gets a fresh dialog that reads Options anew.
        layout = std::make_unique<PageLayoutPreferences>();
        layout->showDialog();
        // The preview is otherwise deferred. Flushing here draws the sample now, so counts and
        // texts are ready to assert.
        layout->flushPreview();
        return *layout;
    }
    LanguagePreferences& openLanguage()
    {
        // Same pattern as openLayout, for the language dialog.
        language = std::make_unique<LanguagePreferences>();
        language->showDialog();
        language->flushPreview();
        return *language;
    }
    // Everything on the sample page's pages as one text.
    static QString sampleText(PreferenceDialog& dialog) { return dialog.sampleSurface().document().text(); }

    // Holds the store folders and the files that tests write; it is removed when the fixture is
    // destroyed.
    QTemporaryDir dir;
    clsOptions saved;
    QString savedName;
    std::unique_ptr<PageLayoutPreferences> layout;
    std::unique_ptr<LanguagePreferences> language;
    QStringList messages, questions, reports;
    // Answer given to every question; true unless a test sets it otherwise.
    bool answerYes = true;
    // Number of file dialogs the default runner was asked to show.
    int fileDialogs = 0;
};

TEST_F(PreferenceDialogsTest, OpeningThePageLayoutDialogChangesNoSettingAndDrawsTheSample)
{
    // A stored A4 and a bin the printer does not offer stay as they are; the lists show them.
    Options().PaperSize = 9;
    // Paper size 9, bin 12, border 4 and two columns are values the lists must show without
    // rewriting them.
    Options().PaperBin = 12;
    Options().PageBorder = 4;
    Options().Columns = 2;
    Options().PrintQuality = -7; // no option of its own: "High" is shown, -7 stays
    PageLayoutPreferences& dialog = openLayout();

    auto* paper = child<QComboBox>(&dialog, "cmbPaperSizes");
    EXPECT_EQ(paper->currentData().toInt(), 9);
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4 210 x 297 mm"));
    auto* bins = child<QComboBox>(&dialog, "cmbPaperBins");
    // Because the stored bin is not offered, the bin list has no current item, shows its
    // placeholder instead, and is disabled.
    EXPECT_EQ(bins->currentIndex(), -1);
    EXPECT_EQ(bins->placeholderText(), QStringLiteral("(None)"));
    EXPECT_FALSE(bins->isEnabled());
    EXPECT_EQ(child<QComboBox>(&dialog, "cmbBorders")->currentText(), QStringLiteral("Box Around"));
    EXPECT_EQ(child<QSpinBox>(&dialog, "txtcolumns")->value(), 2);
    // The quality value has no matching button, so this one is checked while the option keeps its
    // own value.
    EXPECT_TRUE(child<QRadioButton>(&dialog, "optPrintQuality4")->isChecked());
    EXPECT_EQ(dialog.deviceList()->currentText(), QStringLiteral("PDF"));

    // None of these settings was written back by opening the dialog.
    EXPECT_EQ(Options().PaperSize, 9);
    EXPECT_EQ(Options().PaperBin, 12);
    EXPECT_EQ(Options().PageBorder, 4);
    EXPECT_EQ(Options().Columns, 2);
    EXPECT_EQ(Options().PrintQuality, -7);
    // The sample is the shipped page, on the dialog's own surface; the current surface is left alone.
    EXPECT_GT(dialog.samplesDrawn(), 0);
    EXPECT_GT(dialog.sampleSurface().PageCount(), 0);
    EXPECT_TRUE(sampleText(dialog).contains(QStringLiteral("Option Explicit")));
    // The sample view is reached by this object name, which is used as it stands.
    EXPECT_EQ(dialog.sampleView()->objectName(), QStringLiteral("Vp"));
    EXPECT_EQ(g_vsPrinter, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Folionix - Page Layout Preferences"));
    // Joining the reports into the failure message shows what went wrong if any were produced.
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST(PaperNames, WindowsCodesHaveTheirNamesAndTheReservedOnesNone)
{
    // Each code is paired with its expected name. Codes 48, 49, 69 and 0 expect an empty name, and
    // 256 expects "Custom".
    const std::pair<int, const char*> cases[] = {
        {1, "Letter 8 1/2 x 11 in"},
        {9, "A4 210 x 297 mm"},
        {22, "Envelope #12 4 \\276 x 11"},
        {29, "Envelope C3  324 x 458 mm"},
        {47, "Envelope Invite 220 x 220 mm"},
        {48, ""},
        {49, ""},
        {50, "Letter Extra 9 \\275 x 12 in"},
        {68, "A3 Extra Transverse 322 x 445 mm"},
        {69, ""},
        {256, "Custom"},
        {0, ""},
    };
    // Streaming the code tags any failure with the code that produced it.
    for (const auto& [code, name] : cases)
        EXPECT_EQ(paperSizeName(code), QString::fromLatin1(name)) << code;
    EXPECT_EQ(paperBinName(7), QStringLiteral("Auto(Default)"));
    EXPECT_EQ(paperBinName(12), QStringLiteral("Cassete"));
    // A bin code past the named ones gives an empty string.
    EXPECT_EQ(paperBinName(13), QString());
}

TEST_F(PreferenceDialogsTest, CentimetresConvertTheMarginsAndInchesUseTheFactorGiven)
{
    PageLayoutPreferences& dialog = openLayout();
    auto* system = child<QComboBox>(&dialog, "cboMeasuringSystem");
    // Index 1 is centimetres, as the stored "cm" below confirms.
    system->setCurrentIndex(1);
    // All four margin boxes, txtMargins0 to txtMargins3, show 1.27 after switching to centimetres.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(
            child<QDoubleSpinBox>(&dialog, QStringLiteral("txtMargins%1").arg(i).toLatin1().constData())
                ->value(),
            1.27);
    EXPECT_EQ(Options().MeasuringSystem, QStringLiteral("cm"));
    EXPECT_DOUBLE_EQ(Options().MarginTop, 1.27);
    EXPECT_DOUBLE_EQ(Options().MarginRight, 1.27);

    // Back to inches by 0.394 (1.27 × 0.394 = 0.50038, shown and stored with two decimals).
    auto* top = child<QDoubleSpinBox>(&dialog, "txtMargins0");
    // 12.7 is larger than the inch box's maximum of 5 but is accepted while centimetres are in
    // use.
    top->setValue(12.7); // the largest margin in centimetres is converted, not cut at 5 first
    // Index 0 returns to inches and triggers the conversion of every margin.
    system->setCurrentIndex(0);
    EXPECT_EQ(Options().MeasuringSystem, QStringLiteral("in"));
    // 1.27 × 0.394 = 0.50038, which is stored as 0.5 with two decimals.
    EXPECT_DOUBLE_EQ(Options().MarginBottom, 0.5);
    EXPECT_DOUBLE_EQ(Options().MarginTop, 5.0); // 12.7 × 0.394 = 5.0038, at most 5
    // The maximum shown afterwards is the inch limit.
    EXPECT_DOUBLE_EQ(top->maximum(), 5.0);
}

TEST_F(PreferenceDialogsTest, OptionsStoreTheirNumbersAndAreShownAgainOnTheNextLoad)
{
    // One radio button per row: its object name, a getter for the option it sets, and the number
    // it should store.
    struct Case
    {
        const char* option;
        std::function<int()> stored;
        int expected;
    };
    // optPrintQuality1 stores -1, so a button's suffix is not always its stored value.
    const Case cases[] = {
        {"optPrintQuality1", [] { return Options().PrintQuality; }, -1},
        {"optLineSpacing4", [] { return Options().LineSpacing; }, 4},
        {"optOrientation1", [] { return Options().PageOrientation; }, 1},
        {"optBitmapLocation1", [] { return Options().bmPrintLocation; }, 1},
    };
    // Set before the dialogs are opened, so the bitmap location buttons can be clicked.
    Options().bmIncludeFormBitmaps = true; // else the location options are disabled
    for (const Case& c : cases) {
        // Each pass builds a new dialog, replacing the previous one, so every button is tested on
        // a fresh load.
        openLayout();
        child<QRadioButton>(layout.get(), c.option)->click();
        EXPECT_EQ(c.stored(), c.expected) << c.option;
        // A dialog of a later run shows the stored choice.
        openLayout();
        EXPECT_TRUE(child<QRadioButton>(layout.get(), c.option)->isChecked()) << c.option;
    }
}

TEST_F(PreferenceDialogsTest, APrinterWithoutDuplexClearsAndDisablesTheDuplexOptions)
{
    // The PDF device prints one side only.
    PageLayoutPreferences& dialog = openLayout();
    // Tab 1 holds the duplex options.
    child<QTabWidget>(&dialog, "tbMain")->setCurrentIndex(1);
    // The click stores Duplex 2, but with the PDF device all three buttons end up unchecked and
    // disabled.
    child<QRadioButton>(&dialog, "optDuplex2")->click();
    for (const char* name : {"optDuplex1", "optDuplex2", "optDuplex3"}) {
        auto* option = child<QRadioButton>(&dialog, name);
        EXPECT_FALSE(option->isChecked()) << name;
        EXPECT_FALSE(option->isEnabled()) << name;
    }
    EXPECT_EQ(Options().Duplex, 2);
    EXPECT_TRUE(messages.isEmpty()); // the surface's error 7 has no message
    // Ordering the tab's controls again leaves them disabled.
    dialog.ConfigureTabOrder();
    EXPECT_FALSE(child<QRadioButton>(&dialog, "optDuplex1")->isEnabled());
}

TEST_F(PreferenceDialogsTest, ThePaperListsBelongToThePrinterJustChosen)
{
    // The capability flags are indexed by code: papers 1 and 5, bins 1 and 2, duplex modes 1 to 3.
    DeviceCapabilities office;
    office.papers[1] = office.papers[5] = true; // Letter and Legal
    office.bins[1] = office.bins[2] = true;
    office.duplex[1] = office.duplex[2] = office.duplex[3] = true;
    // Registers "Office" as an extra printer that the device list can offer.
    DeviceSetup::setStandInPrinters({{QStringLiteral("Office"), office}});
    Options().PaperSize = 9;
    PageLayoutPreferences& dialog = openLayout();
    auto* paper = child<QComboBox>(&dialog, "cmbPaperSizes");
    // Before switching, the PDF device lists more than forty papers and keeps stored size 9
    // selected.
    EXPECT_GT(paper->count(), 40); // the PDF device takes every paper
    EXPECT_EQ(paper->currentData().toInt(), 9);
    // Clicking a duplex option under PDF leaves it disabled; the assertion ensures the later
    // re-enabling is real.
    child<QRadioButton>(&dialog, "optDuplex2")->click(); // the PDF device has one side only
    ASSERT_FALSE(child<QRadioButton>(&dialog, "optDuplex2")->isEnabled());

    QComboBox* devices = dialog.deviceList();
    const int index = devices->findText(QStringLiteral("Office"));
    ASSERT_GE(index, 0);
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand, as a user's
    // choice would.
    devices->setCurrentIndex(index);
    emit devices->activated(index);
    EXPECT_EQ(Options().Device, QStringLiteral("Office"));
    EXPECT_EQ(dialog.sampleSurface().Device(), QStringLiteral("Office"));
    // The paper list is rebuilt from the new printer's flags, in code order: 1 then 5.
    ASSERT_EQ(paper->count(), 2);
    EXPECT_EQ(paper->itemText(0), QStringLiteral("Letter 8 1/2 x 11 in"));
    EXPECT_EQ(paper->itemText(1), QStringLiteral("Legal 8 1/2 x 14 in"));
    auto* bins = child<QComboBox>(&dialog, "cmbPaperBins");
    EXPECT_EQ(bins->count(), 2);
    // This printer prints on both sides: the duplex options are offered again.
    EXPECT_TRUE(child<QRadioButton>(&dialog, "optDuplex2")->isEnabled());
}

TEST_F(PreferenceDialogsTest, AHeaderCodeTypedWithOtherTextIsStoredAndPrintedLiterally)
{
    PageLayoutPreferences& dialog = openLayout();
    auto* left = child<QComboBox>(&dialog, "cmbHeaderLeft");
    // Focus and select-all make the typed keys replace whatever text the editable combo held.
    left->setFocus();
    left->lineEdit()->selectAll();
    QTest::keyClicks(left->lineEdit(), QStringLiteral("Page {Page Number} of"));
    // The text is stored as typed, with the code embedded in ordinary text.
    EXPECT_EQ(Options().HeaderCodes[QStringLiteral("Header Codes")].Left,
              QStringLiteral("Page {Page Number} of"));
    dialog.flushPreview();
    // The sample shows the braces literally: the code is not substituted when it is mixed with
    // other text.
    EXPECT_TRUE(sampleText(dialog).contains(QStringLiteral("Page {Page Number} of")));
    // Choosing a code from the list stores the code.
    child<QComboBox>(&dialog, "cmbFooterRight")->setCurrentIndex(2);
    EXPECT_EQ(Options().HeaderCodes[QStringLiteral("Footer Codes")].Right, QStringLiteral("{Date}"));
    // Enter in the list finishes the typing, not the dialog.
    QTest::keyClick(left->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(PreferenceDialogsTest, ACancelledFileDialogKeepsTheWatermarkAndCoverSheet)
{
    Options().WatermarkBitmapFile = QStringLiteral("/pictures/draft.bmp");
    Options().CoverSheetFileName = QStringLiteral("/text/cover.rtf");
    PageLayoutPreferences& dialog = openLayout();
    child<QPushButton>(&dialog, "cmdBrowseWatermark")->click();
    child<QPushButton>(&dialog, "cmdBrowseCoverSheet")->click();
    // Each browse button ran the file dialog once, and both were cancelled.
    EXPECT_EQ(fileDialogs, 2);
    EXPECT_EQ(Options().WatermarkBitmapFile, QStringLiteral("/pictures/draft.bmp"));
    EXPECT_EQ(Options().CoverSheetFileName, QStringLiteral("/text/cover.rtf"));
    // The line edits still show the paths stored before the dialogs were opened.
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtWatermark")->text(), QStringLiteral("/pictures/draft.bmp"));
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtCoverSheet")->text(), QStringLiteral("/text/cover.rtf"));

    // A chosen cover sheet is taken trimmed.
    clsOpenSave::setDialogRunner([](QFileDialog&) -> std::optional<FileDialogChoice> {
        // A choice with a path that contains a space and an empty second field.
        return FileDialogChoice{QStringLiteral("/text/new cover.rtf"), QString()};
    });
    child<QPushButton>(&dialog, "cmdBrowseCoverSheet")->click();
    // The chosen path is stored exactly as given, space included.
    EXPECT_EQ(Options().CoverSheetFileName, QStringLiteral("/text/new cover.rtf"));
}

TEST_F(PreferenceDialogsTest, IncludingBitmapsEnablesItsControlsAndTabOrderKeepsThemDisabled)
{
    Options().bmIncludeFormBitmaps = false;
    PageLayoutPreferences& dialog = openLayout();
    // Tab 3 holds the bitmap controls.
    child<QTabWidget>(&dialog, "tbMain")->setCurrentIndex(3);
    auto* directory = child<QLineEdit>(&dialog, "txtBitmapsDirectory");
    // With bitmaps excluded, the directory box and the location buttons start disabled.
    EXPECT_FALSE(directory->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(&dialog, "optBitmapLocation0")->isEnabled());
    // Ticking stores the flag and enables the directory box at once.
    child<QCheckBox>(&dialog, "chkIncludeBitmaps")->click();
    EXPECT_TRUE(Options().bmIncludeFormBitmaps);
    EXPECT_TRUE(directory->isEnabled());
    directory->setText(QStringLiteral("/pictures"));
    // Text set in the box is stored without any further confirmation.
    EXPECT_EQ(Options().bmDirectory, QStringLiteral("/pictures"));
}

TEST_F(PreferenceDialogsTest, ColumnsAndMarginsRedrawTheSampleOnceValid)
{
    PageLayoutPreferences& dialog = openLayout();
    auto* columns = child<NumberBox>(&dialog, "txtcolumns");
    // Baseline draw count, so exactly one more draw can be checked after the flush.
    const int drawn = dialog.samplesDrawn();
    QScrollBar* scroll = dialog.sampleView()->verticalScrollBar();
    // The page must scroll further than 100 for the scroll-position check to mean anything.
    ASSERT_GT(scroll->maximum(), 100);
    scroll->setValue(100);
    // The value is stored at once, but the redraw waits until flushPreview.
    columns->setValue(3);
    EXPECT_EQ(Options().Columns, 3);
    EXPECT_TRUE(dialog.previewPending());
    dialog.flushPreview();
    EXPECT_EQ(dialog.samplesDrawn(), drawn + 1);
    // The redraw keeps the scroll offset instead of jumping back to the top of the page.
    EXPECT_EQ(scroll->value(), 100); // the part of the page looked at stays in view
    EXPECT_EQ(dialog.sampleSurface().Columns(), 3);
    // A spin past the largest value keeps it.
    columns->stepBy(1);
    EXPECT_EQ(columns->value(), 3);
    EXPECT_EQ(Options().Columns, 3);
    // Typed text that is no value is not stored.
    columns->setFocus();
    columns->selectAll();
    // After select-all, typing 9 does not give a value the box accepts, and Columns stays 3.
    QTest::keyClicks(columns, QStringLiteral("9"));
    EXPECT_EQ(Options().Columns, 3);
}

TEST_F(PreferenceDialogsTest, ASampleAskedForDuringARunWaitsForTheRunToEnd)
{
    test::RecordingHost host;
    // The files are made long by repetition, so the run gives the host's event hook a chance to
    // run mid-run.
    const QString a = testsupport::writeFile(
        dir, QStringLiteral("a.asp"), QByteArray("<% Dim a\r\n a = 1 %>\r\n<p>one</p>\r\n").repeated(200));
    const QString b =
        testsupport::writeFile(dir, QStringLiteral("b.asp"), QByteArray("<p>two</p>\r\n").repeated(300));
    const QString c =
        testsupport::writeFile(dir, QStringLiteral("c.asp"), QByteArray("<% x = 2 %>\r\n").repeated(300));
    std::vector<FileListItem> items;
    for (const QString& name : {QStringLiteral("a.asp"), QStringLiteral("b.asp"), QStringLiteral("c.asp")})
        items.push_back(FileListItem{true, name, dir.path()});
    // Runs all three files into the host's surface and returns the resulting document as JSON
    // bytes. The two runs below can then be compared byte for byte.
    const auto runAndDump = [&] {
        // The host is set only for the run and cleared afterwards, so later code does not reach
        // it.
        CodeProcessor().setHost(&host);
        CodeProcessor().ProcessFiles(items, true);
        CodeProcessor().setHost(nullptr);
        QBuffer json;
        json.open(QIODevice::WriteOnly);
        writeJson(host.surface.document(), json);
        return json.data();
    };
    // No clock on the pages: the two runs fall in different seconds.
    Options().HeaderCodes[QStringLiteral("Footer Codes")].Right = QStringLiteral("{Filename}");
    Options().HeaderCodes[QStringLiteral("Header Codes")].Right = QStringLiteral("{Page Number}");
    PageLayoutPreferences& dialog = openLayout();
    // The first run, with the dialog open but untouched, gives the reference output.
    const QByteArray undisturbed = runAndDump();

    // The user changes the orientation and the columns while the run yields.
    bool pressed = false;
    PrintSurface* currentDuringRun = nullptr;
    // The hook may fire many times; the flag makes only the first call click, ask for a preview
    // and record the current surface.
    host.onEvents = [&] {
        if (pressed)
            return;
        pressed = true;
        child<QRadioButton>(&dialog, "optOrientation1")->click();
        dialog.UpdatePreview(); // even asked for at once
        // Records which surface was current while the run was in progress.
        currentDuringRun = g_vsPrinter;
    };
    const int drawn = dialog.samplesDrawn();
    const QByteArray disturbed = runAndDump();
    ASSERT_TRUE(pressed);
    // The settings change and the immediate preview request during the run left the run's output
    // unchanged.
    EXPECT_EQ(disturbed, undisturbed);
    // The dialog did not swap its sample surface in as the current one mid-run.
    EXPECT_EQ(currentDuringRun, &host.surface);
    EXPECT_EQ(g_vsPrinter, &host.surface);
    EXPECT_EQ(Options().PageOrientation, 1); // the setting itself is live
    // The request is held back: the sample is marked out of date and has not been drawn again.
    EXPECT_TRUE(dialog.sampleOutOfDate());
    EXPECT_EQ(dialog.samplesDrawn(), drawn);

    // Once the run is over the sample follows; the run's surface stays the current one.
    dialog.flushPreview();
    // After the run, flushPreview and engineIdle are both called; after them the sample is current
    // and drawn in the new orientation.
    PreferenceDialog::engineIdle();
    EXPECT_FALSE(dialog.sampleOutOfDate());
    EXPECT_GT(dialog.samplesDrawn(), drawn);
    EXPECT_EQ(dialog.sampleSurface().PageOrientation(), 1);
    EXPECT_EQ(g_vsPrinter, &host.surface);
}

TEST_F(PreferenceDialogsTest, TheFontListShowsStoredWindowsNamesAsStored)
{
    // Without a face substituted for Courier New the stored name cannot be shown, so the test is
    // skipped.
    const QStringList aliases = substitutedFontNames();
    if (!aliases.contains(QStringLiteral("Courier New")))
        GTEST_SKIP() << "no face stands for Courier New here";
    Options().Font(tokenclass::PageHeaders).Name = QStringLiteral("Courier New");
    Options().Font(tokenclass::PageHeaders).Size = 14;
    Options().Font(tokenclass::PageHeaders).Bold = true;
    PageLayoutPreferences& dialog = openLayout();
    EXPECT_EQ(child<QComboBox>(&dialog, "cboFontName")->currentText(), QStringLiteral("Courier New"));
    EXPECT_EQ(child<QComboBox>(&dialog, "cboFontSize")->currentText(), QStringLiteral("14"));
    // The toolbar's Bold action reflects the stored bold flag.
    EXPECT_TRUE(dialog.findChild<QAction*>(QStringLiteral("Bold"))->isChecked());
    EXPECT_EQ(Options().Font(tokenclass::PageHeaders).Name, QStringLiteral("Courier New"));

    // Choosing a size changes the header font only.
    const int16_t keywords = Options().Font(tokenclass::Keywords).Size;
    // Selects the "18" entry in the size combo, as a user's choice would.
    PositionItemInControl(child<QComboBox>(&dialog, "cboFontSize"), QStringLiteral("18"));
    EXPECT_EQ(Options().Font(tokenclass::PageHeaders).Size, 18);
    // Another class's font keeps its size, so only the header font was changed.
    EXPECT_EQ(Options().Font(tokenclass::Keywords).Size, keywords);
}

TEST_F(PreferenceDialogsTest, CancelAndTheWindowCloseHideAndKeepTheChanges)
{
    PageLayoutPreferences& dialog = openLayout();
    child<QRadioButton>(&dialog, "optOrientation1")->click();
    // Cancel only hides the dialog; the click already stored the orientation, and cancelling does
    // not undo it.
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Options().PageOrientation, 1);
    // Shown again without loading again.
    dialog.showDialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(child<QRadioButton>(&dialog, "optOrientation1")->isChecked());
    // Closing the window behaves like Cancel: the dialog is hidden and the setting stays.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Options().PageOrientation, 1);
}

TEST_F(PreferenceDialogsTest, ComingBackFromAnotherWindowOfTheProgramShowsTheDialogAgain)
{
    QWidget other;
    other.show();
    PageLayoutPreferences& dialog = openLayout();
    // The dialog must be on screen before focus can move away from it and back.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Changed elsewhere meanwhile: the header font is shown anew and the sample drawn again.
    Options().Font(tokenclass::PageHeaders).Size = 20;
    // Nothing is pending before the dialog is reactivated, so the pending preview below comes from
    // the reactivation.
    ASSERT_FALSE(dialog.previewPending());
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Reactivating the dialog reloads the header font from Options, now 20.
    EXPECT_EQ(child<QComboBox>(&dialog, "cboFontSize")->currentText(), QStringLiteral("20"));
    EXPECT_TRUE(dialog.previewPending());
}

// The language dialog.

TEST_F(PreferenceDialogsTest, TwoSelectedClassesBothTakeTheSizeChosen)
{
    LanguagePreferences& dialog = openLanguage();
    auto* classes = child<QListWidget>(&dialog, "lstFontFor");
    // The list has eleven classes, with Attributes first.
    ASSERT_EQ(classes->count(), 11);
    EXPECT_EQ(classes->item(0)->text(), QStringLiteral("Attributes"));
    const int16_t strings = Options().Font(tokenclass::Strings).Size;
    // Clearing first ensures only Comments and Keywords are selected.
    classes->clearSelection();
    classes->findItems(QStringLiteral("Comments"), Qt::MatchExactly).front()->setSelected(true);
    classes->findItems(QStringLiteral("Keywords"), Qt::MatchExactly).front()->setSelected(true);
    // Choosing 10 writes it to both selected classes; Strings, which is not selected, keeps its
    // size.
    PositionItemInControl(child<QComboBox>(&dialog, "cboFontSize"), QStringLiteral("10"));
    EXPECT_EQ(Options().Font(tokenclass::Comments).Size, 10);
    EXPECT_EQ(Options().Font(tokenclass::Keywords).Size, 10);
    EXPECT_EQ(Options().Font(tokenclass::Strings).Size, strings);
    // The toolbar acts on both too (it shows the font of the first class picked).
    QAction* italic = dialog.findChild<QAction*>(QStringLiteral("Italic"));
    // The expected result is the opposite of the action's current state, since triggering toggles
    // it.
    const bool wanted = !italic->isChecked();
    const bool stringsItalic = Options().Font(tokenclass::Strings).Italic;
    italic->trigger();
    EXPECT_EQ(Options().Font(tokenclass::Comments).Italic, wanted);
    EXPECT_EQ(Options().Font(tokenclass::Keywords).Italic, wanted);
    EXPECT_EQ(Options().Font(tokenclass::Strings).Italic, stringsItalic);
}

TEST_F(PreferenceDialogsTest, DefaultsResetsAllTwelveFontsOnlyOnYes)
{
    // Every class in the style order is set to 20, so the reset can be detected in each one.
    for (const QString& tokenClass : TokenClassStyleOrder())
        Options().Font(tokenClass).Size = 20;
    // The expected fonts, built with the same size that SetUp passes.
    clsOptions defaults;
    defaults.ApplyDefaults(QSize(28800, 16200));
    LanguagePreferences& dialog = openLanguage();
    auto* button = child<QPushButton>(&dialog, "cmdResetDefaultFonts");

    // With No, the click asks once and changes nothing: TOC keeps size 20.
    answerYes = false;
    button->click();
    ASSERT_EQ(questions, QStringList{QStringLiteral(
                             "Are you sure that you want to reset all the default font attributes?")});
    EXPECT_EQ(Options().Font(tokenclass::TOC).Size, 20);

    answerYes = true;
    // With Yes, every class goes back to its default name, size, colour and bold flag.
    button->click();
    for (const QString& tokenClass : TokenClassStyleOrder()) {
        const clsFont& font = Options().Font(tokenClass);
        const clsFont& expected = defaults.Font(tokenClass);
        EXPECT_EQ(font.Name, expected.Name) << tokenClass.toStdString();
        EXPECT_EQ(font.Size, expected.Size) << tokenClass.toStdString();
        EXPECT_EQ(font.Color, expected.Color) << tokenClass.toStdString();
        EXPECT_EQ(font.Bold, expected.Bold) << tokenClass.toStdString();
    }
    // The font controls show the current class's default.
    EXPECT_EQ(child<QComboBox>(&dialog, "cboFontSize")->currentText(),
              QString::number(defaults.Font(tokenclass::Attributes).Size));
}

TEST_F(PreferenceDialogsTest, ConnectionsBringIndentationWithThem)
{
    // A reference into Options, so each check below reads the live VBScript record.
    clsLanguageOptions& vb = Options().VBScriptOptions;
    vb.PrintConnections = true;
    vb.IndentSourceCode = false;
    LanguagePreferences& dialog = openLanguage();
    // Printing connections is on while indentation is off; merely opening the tab turns
    // indentation on.
    child<QTabWidget>(&dialog, "tabMain")->setCurrentIndex(LanguagePreferences::VBScriptTab);
    // Opening the tab turns indentation on.
    EXPECT_TRUE(vb.IndentSourceCode);
    auto* indent = child<QCheckBox>(&dialog, "chkVBScriptIndentSourceCode");
    auto* connections = child<QCheckBox>(&dialog, "chkVBScriptPrintConnections");
    EXPECT_TRUE(indent->isChecked());

    // Turning connections off does not turn indentation off.
    connections->click(); // off: indentation stays
    EXPECT_FALSE(vb.PrintConnections);
    EXPECT_TRUE(vb.IndentSourceCode);
    indent->click();
    EXPECT_FALSE(vb.IndentSourceCode);
    // With indentation off, the VBScript tab-size box is disabled.
    EXPECT_FALSE(child<QSpinBox>(&dialog, "txtVBScriptTab")->isEnabled());
    // Turning connections back on also turns indentation back on, re-ticks its box and re-enables
    // the tab size.
    connections->click(); // on: indentation too
    EXPECT_TRUE(vb.PrintConnections);
    EXPECT_TRUE(vb.IndentSourceCode);
    EXPECT_TRUE(indent->isChecked());
    EXPECT_TRUE(child<QSpinBox>(&dialog, "txtVBScriptTab")->isEnabled());

    child<QRadioButton>(&dialog, "optVBScriptCommentIndentStyle2")->click();
    EXPECT_EQ(vb.CommentsIndentStyle, 2);
    // The JScript record is another one.
    child<QTabWidget>(&dialog, "tabMain")->setCurrentIndex(LanguagePreferences::JScriptTab);
    // The JScript tab-size box writes only JScriptOptions; the VBScript record keeps its own size.
    child<QSpinBox>(&dialog, "txtJScriptTab")->setValue(7);
    EXPECT_EQ(Options().JScriptOptions.TabSize, 7);
    EXPECT_NE(vb.TabSize, 7);
}

TEST_F(PreferenceDialogsTest, UntickingLineNumbersDisablesStepAndRestart)
{
    Options().LineNumbersRequired = true;
    LanguagePreferences& dialog = openLanguage();
    child<QTabWidget>(&dialog, "tabMain")->setCurrentIndex(LanguagePreferences::LineNumbersTab);
    // Unticking stores false at once and disables the four dependent controls.
    child<QCheckBox>(&dialog, "chkLineNumbersRequired")->click();
    EXPECT_FALSE(Options().LineNumbersRequired);
    for (const char* name : {"txtLineNumberStep", "chkLineNumbersFromSource", "OptRestartLineNumbers1",
                             "OptRestartLineNumbers2"})
        EXPECT_FALSE(child<QWidget>(&dialog, name)->isEnabled()) << name;
    // Ordering the tab again leaves them so.
    dialog.ConfigureTabOrder();
    EXPECT_FALSE(child<QWidget>(&dialog, "txtLineNumberStep")->isEnabled());
    EXPECT_FALSE(child<QWidget>(&dialog, "chkLineNumbersFromSource")->isEnabled());
    dialog.flushPreview();
    // After a redraw, the sample has no line number such as 00001.
    EXPECT_FALSE(sampleText(dialog).contains(QStringLiteral("00001")));
}

// The numbers in the sample's gutters, in the order drawn.
QStringList sampleNumbers(PreferenceDialog& dialog)
{
    // Walks every page's runs in order and keeps the trimmed text of runs styled as line numbers
    // whose text is only digits.
    const Document& document = dialog.sampleSurface().document();
    QStringList numbers;
    for (const Page& page : document.pages())
        for (const TextRun& run : page.runs) {
            const QString text = document.textOf(run).trimmed().toString();
            // The empty check is needed because all_of is true for an empty text, which would
            // otherwise add blank entries.
            if (document.styleNames()[run.style] == tokenclass::LineNumbers && !text.isEmpty() &&
                std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
                numbers << text;
        }
    return numbers;
}

TEST_F(PreferenceDialogsTest, NumberingLinesAsInTheSourceFileIsStoredAndDrawnAtOnce)
{
    Options().LineNumbersFromSource = false;
    LanguagePreferences& dialog = openLanguage();
    auto* tabs = child<QTabWidget>(&dialog, "tabMain");
    tabs->setCurrentIndex(LanguagePreferences::LineNumbersTab);
    auto* box = child<QCheckBox>(&dialog, "chkLineNumbersFromSource");
    ASSERT_NE(box, nullptr);
    // Ampersands are removed so the visible text can be compared apart from its mnemonic marker.
    EXPECT_EQ(QString(box->text()).remove(u'&'), QStringLiteral("Number lines as in the source file"));
    EXPECT_EQ(box->accessibleName(), QStringLiteral("Number lines as in the source file"));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    // The box sits on the line numbers tab, which matters for the mnemonic scan below.
    EXPECT_TRUE(tabs->widget(LanguagePreferences::LineNumbersTab)->isAncestorOf(box));

    // Its mnemonic is the only one of its letter on the tab and on the dialog around the tabs.
    const QKeySequence mnemonic = QKeySequence::mnemonic(box->text());
    ASSERT_FALSE(mnemonic.isEmpty());
    int sharing = 0;
    // Scans the box's own tab and everything outside the tab widget, and skips widgets on other
    // tabs.
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        const bool onTab = tabs->widget(LanguagePreferences::LineNumbersTab)->isAncestorOf(widget);
        if (!onTab && tabs->isAncestorOf(widget))
            continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        // Buttons and labels whose mnemonic matches are counted, the box included, so a total of 1
        // means no other control shares the letter.
        sharing += !text.isEmpty() && QKeySequence::mnemonic(text) == mnemonic ? 1 : 0;
    }
    EXPECT_EQ(sharing, 1);

    // Ticked: stored at once and the sample drawn again, numbered by the sample file's own lines.
    const QStringList printed = sampleNumbers(dialog);
    ASSERT_GT(printed.size(), 10);
    EXPECT_EQ(printed.first(), QStringLiteral("00001"));
    const int drawn = dialog.samplesDrawn();
    box->click();
    EXPECT_TRUE(Options().LineNumbersFromSource);
    dialog.flushPreview();
    EXPECT_EQ(dialog.samplesDrawn(), drawn + 1);
    const QStringList fromSource = sampleNumbers(dialog);
    EXPECT_FALSE(fromSource.isEmpty());
    // Numbering from the source file gives a different sequence from the default numbering.
    EXPECT_NE(fromSource, printed);
    box->click();
    EXPECT_FALSE(Options().LineNumbersFromSource);
    dialog.flushPreview();
    // Unticking brings back exactly the baseline numbers.
    EXPECT_EQ(sampleNumbers(dialog), printed);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();

    // A stored choice is shown when the dialog opens, and opening it stores nothing.
    language.reset();
    Options().LineNumbersFromSource = true;
    LanguagePreferences& again = openLanguage();
    EXPECT_TRUE(child<QCheckBox>(&again, "chkLineNumbersFromSource")->isChecked());
    EXPECT_TRUE(Options().LineNumbersFromSource);
    // The sample drawn on opening already numbers lines from the source.
    EXPECT_EQ(sampleNumbers(again), fromSource);
}

TEST_F(PreferenceDialogsTest, LineBreakBoxesRewriteOnlyTheElementChanged)
{
    // A stored count above the boxes' limit.
    clsHTMLElementProfile& table = TagProfiles()[QStringLiteral("table")];
    // 12 is above the spin boxes' limit, and it is written into the profile document before the
    // dialog opens.
    table.After = 12;
    ASSERT_TRUE(WriteTagProfileBreaks(QStringLiteral("table")));
    // Returns the Breaks attribute of the Tag element whose Name matches, using an XPath query on
    // the profile document.
    const auto breaksOf = [](const char* name) {
        return QString::fromUtf8(
            TagProfileDocument()
                .select_node((std::string("HTMLTags/Tag[@Name = '") + name + "']").c_str())
                .node()
                .attribute("Breaks")
                .value());
    };
    const QString tableBefore = breaksOf("table");

    LanguagePreferences& dialog = openLanguage();
    child<QTabWidget>(&dialog, "tabMain")->setCurrentIndex(LanguagePreferences::HtmlTab);
    auto* elements = child<QListWidget>(&dialog, "lstHTMLElements");
    ASSERT_GT(elements->count(), 10);
    // The tab opens on the first element, with its profile shown.
    const clsHTMLElementProfile& first = TagProfiles()[elements->item(0)->text()];
    EXPECT_EQ(elements->currentRow(), 0);
    EXPECT_EQ(child<QSpinBox>(&dialog, "txtHTMLLineBreaksBefore")->value(), first.Before);
    EXPECT_EQ(child<QSpinBox>(&dialog, "txtHTMLLineBreaksAfter")->value(), first.After);

    // Selecting "table" shows its counts and rewrites nothing.
    elements->setCurrentItem(elements->findItems(QStringLiteral("table"), Qt::MatchExactly).front());
    // Selecting table shows 12 without clamping it, and neither the profile nor its Breaks
    // attribute is rewritten.
    EXPECT_EQ(child<QSpinBox>(&dialog, "txtHTMLLineBreaksAfter")->value(), 12);
    EXPECT_EQ(table.After, 12);
    EXPECT_EQ(breaksOf("table"), tableBefore);

    // Another element's "After" box rewrites that element's Breaks attribute.
    elements->setCurrentItem(elements->findItems(QStringLiteral("td"), Qt::MatchExactly).front());
    // Changing td's After box updates td's profile and rewrites only td's Breaks attribute.
    child<QSpinBox>(&dialog, "txtHTMLLineBreaksAfter")->setValue(2);
    const clsHTMLElementProfile& td = TagProfiles()[QStringLiteral("td")];
    EXPECT_EQ(td.After, 2);
    EXPECT_EQ(breaksOf("td"), BreaksText(td));
    // Here that attribute text ends with the new After count of 2.
    EXPECT_TRUE(breaksOf("td").endsWith(QStringLiteral(",2)")));
    EXPECT_EQ(breaksOf("table"), tableBefore);
    // Flipping the indent box writes the new value into td's profile.
    child<QCheckBox>(&dialog, "chkHTMIndent")->setChecked(!td.Indent);
    EXPECT_EQ(TagProfiles()[QStringLiteral("td")].Indent,
              child<QCheckBox>(&dialog, "chkHTMIndent")->isChecked());
}

TEST_F(PreferenceDialogsTest, ResettingTagPreferencesWithoutTheFactoryFileKeepsTheCurrentOnes)
{
    const size_t profiles = TagProfiles().size();
    ASSERT_GT(profiles, 10u);
    LanguagePreferences& dialog = openLanguage();
    child<QTabWidget>(&dialog, "tabMain")->setCurrentIndex(LanguagePreferences::HtmlTab);
    const QString empty = dir.filePath(QStringLiteral("nodata"));
    QDir().mkpath(empty);
    // Every data folder points at an empty directory, so the factory file cannot be found.
    setDataFolders(empty, empty, empty);
    answerYes = true;
    child<QPushButton>(&dialog, "cmdLoadDefaults")->click();
    // After Yes, the missing file is reported once by name, and the profiles and the list keep
    // their current size.
    EXPECT_EQ(questions.last(), QStringLiteral("Do you really want to load default tag preferences?"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("OriginalHTMLTagProfiles.xml")));
    EXPECT_EQ(TagProfiles().size(), profiles);
    EXPECT_EQ(size_t(child<QListWidget>(&dialog, "lstHTMLElements")->count()), profiles);

    // With the file there, the factory profiles come back.
    resetDataFolders();
    TagProfiles()[QStringLiteral("td")].After = 9;
    child<QPushButton>(&dialog, "cmdLoadDefaults")->click();
    EXPECT_NE(TagProfiles()[QStringLiteral("td")].After, 9);
    // The reload replaces td's changed count and moves the list back to its first row.
    EXPECT_EQ(child<QListWidget>(&dialog, "lstHTMLElements")->currentRow(), 0);
}

TEST_F(PreferenceDialogsTest, HtmlOptionsGoToTheHtmlRecord)
{
    LanguagePreferences& dialog = openLanguage();
    // No language record is selected until a language tab is opened.
    EXPECT_EQ(dialog.language(), nullptr);
    child<QTabWidget>(&dialog, "tabMain")->setCurrentIndex(LanguagePreferences::HtmlTab);
    EXPECT_EQ(dialog.language(), &Options().HTMLOptions);
    const bool upper = Options().HTMLOptions.ElementUpperCase;
    // The HTML checkbox toggles only the HTML record; the VBScript record keeps its value.
    child<QCheckBox>(&dialog, "chkHTMLOutputTagsInUpperCase")->click();
    EXPECT_EQ(Options().HTMLOptions.ElementUpperCase, !upper);
    EXPECT_EQ(Options().VBScriptOptions.ElementUpperCase, upper);
    // The HTML indent box stores into the HTML record's TabSize.
    child<QSpinBox>(&dialog, "txtHTMLIndentBy")->setValue(5);
    EXPECT_EQ(Options().HTMLOptions.TabSize, 5);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Folionix - Language Preferences"));
}

} // namespace
} // namespace folionix
