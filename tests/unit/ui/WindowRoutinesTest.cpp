/*
 * Checks the shared window routines against real Qt widgets. It covers the list search
 * FindListEntry and PositionItemInControl on combo boxes, list, tree, list and table views, the
 * caption and icon set by ShowCaption, the placing and modality given by ShowForm,
 * ForceForegroundWindow's activation and AddSystemMenu's title-bar flags. Every control runs the
 * same table of search cases, each with the current row first set to 5, so every kind of control
 * must pick the same index for the same text. Error reports from the routines go to a sink that
 * the fixture swaps for a list, so tests count reports rather than seeing them shown. Several
 * tests need a window system that can show, activate and minimise windows.
 */
#include <WindowRoutines.h>

#include <ErrorTrace.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace folionix::test {
namespace {

// Writes a QString in double quotes as its UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Each test gets a fresh report list. TearDown puts the sink back and closes every top-level
// window, so a form that ShowForm left shown or modal cannot block or disturb the next test.
class WindowRoutinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is given two strings; only the second, the report text, is kept, and tests look
        // into it for the routine's name.
        mendwick::setReportSink([this](const QString&, const QString& report) { reports << report; });
    }
    void TearDown() override
    {
        mendwick::resetReportSink();
        // Nothing modal may outlive a test.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
    }
    // Filled by the sink during a test; tests that expect no error check that it is empty.
    QStringList reports;
};

// ---- PositionItemInControl ------------------------------------------------------------------------------

const QStringList fonts = {"Arial",  "Arial Black", "Courier",         "Courier New", "Lucida Console",
                           "Tahoma", "Times",       "Times New Roman", "Verdana",     "Courier Prime"};

// One row of the search table: the text typed, the index the search must return (-1 for none) and
// a note printed when the check fails.
struct SearchCase
{
    const char* text;
    int expected;
    const char* why;
};

// The search starts after index length + 1 and goes round; an equal entry wins over a prefix.
const SearchCase searchCases[] = {
    {"Arial", 0, "equal entry"},
    {"arial black", 1, "equal, any case"},
    {"Courier", 2, "equal entry beats the prefix matches after the start"},
    {"Cour", 9, "prefix: search begins after index 5, so Courier Prime comes first"},
    {"Ar", 0, "prefix: begins after index 3, goes round to Arial"},
    {"Ti", 6, "prefix: begins after index 3, Times before Times New Roman"},
    {"times n", 7, "prefix, any case"},
    {"Verdana", 8, "equal entry"},
    {"Lucida Console", 4, "text longer than the list: whole list from the top"},
    {"Helvetica", -1, "nothing matches"},
    {"Arial Blackest", -1, "longer than every entry"},
    {"", -1, "empty text selects nothing"},
};

// Traces the start rule on the table. For example, "Cour" has length 4, so the search starts at
// index 6 and passes Times, Times New Roman and Verdana, reaching Courier Prime at 9 before it
// could wrap round to Courier at 2.
TEST_F(WindowRoutinesTest, FindListEntryFollowsTheSearchOrder)
{
    for (const SearchCase& c : searchCases)
        EXPECT_EQ(FindListEntry(fonts, QString::fromUtf8(c.text)), c.expected) << c.text << ": " << c.why;
    // An empty list has nothing to match, whatever the text.
    EXPECT_EQ(FindListEntry({}, QStringLiteral("x")), -1);
    // The start index 3 lies past the end of three entries, so the search wraps straight to index
    // 0.
    EXPECT_EQ(FindListEntry({"a1", "a2", "a3"}, QStringLiteral("a")), 0) << "start after 2: round to 0";
    // The same text with a fourth entry: index 3 now exists and is the first prefix match, so the
    // result moves from 0 to 3.
    EXPECT_EQ(FindListEntry({"a1", "a2", "a3", "a4"}, QStringLiteral("a")), 3) << "start after 2";
}

// The combo box must end on the found index and emit currentIndexChanged only when that index
// really changes. No case expects 5, so every found entry fires exactly one signal and a miss
// fires none.
TEST_F(WindowRoutinesTest, ComboBoxSelectsByTheSearchOrder)
{
    QComboBox combo;
    combo.addItems(fonts);
    for (const SearchCase& c : searchCases) {
        // Resetting to 5 before each case gives every search the same starting state and a known
        // row to fall back on when nothing matches.
        combo.setCurrentIndex(5);
        // The spy is made after the reset, so the reset's own signal is not counted.
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        EXPECT_EQ(PositionItemInControl(&combo, QString::fromUtf8(c.text)), c.expected) << c.text;
        EXPECT_EQ(combo.currentIndex(), c.expected >= 0 ? c.expected : 5) << c.text << ": " << c.why;
        EXPECT_EQ(changed.size(), c.expected >= 0 && c.expected != 5 ? 1 : 0) << c.text;
    }
    // No case counts as an error, not even the empty text or a miss.
    EXPECT_TRUE(reports.isEmpty());
}

// The list widget must move both its current row and its selection. A miss leaves row 5 in place,
// so "Helvetica" ends with Tahoma still the one selected item.
TEST_F(WindowRoutinesTest, ListWidgetSelectsByTheSearchOrder)
{
    QListWidget list;
    list.addItems(fonts);
    for (const SearchCase& c : searchCases) {
        list.setCurrentRow(5);
        EXPECT_EQ(PositionItemInControl(&list, QString::fromUtf8(c.text)), c.expected) << c.text;
        const int row = c.expected >= 0 ? c.expected : 5;
        EXPECT_EQ(list.currentRow(), row) << c.text << ": " << c.why;
        ASSERT_EQ(list.selectedItems().size(), 1) << c.text;
        EXPECT_EQ(list.selectedItems().front()->text(), fonts[row]) << c.text;
    }
}

// Each top-level item gets a "Cour child". If children were searched, "Cour" would stop on one of
// them instead of returning 9.
TEST_F(WindowRoutinesTest, TreeWidgetSearchesTopLevelItems)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    for (const QString& name : fonts) {
        auto* item = new QTreeWidgetItem(&tree, {name, QStringLiteral("size")});
        // Children are not entries of the list.
        new QTreeWidgetItem(item, {QStringLiteral("Cour child")});
    }
    for (const SearchCase& c : searchCases) {
        tree.setCurrentItem(tree.topLevelItem(5));
        EXPECT_EQ(PositionItemInControl(&tree, QString::fromUtf8(c.text)), c.expected) << c.text;
        const int row = c.expected >= 0 ? c.expected : 5;
        EXPECT_EQ(tree.currentItem(), tree.topLevelItem(row)) << c.text << ": " << c.why;
        ASSERT_EQ(tree.selectedItems().size(), 1) << c.text;
        EXPECT_EQ(tree.selectedItems().front(), tree.topLevelItem(row)) << c.text;
    }
}

// Arial and Courier New both start selected in a MultiSelection list. Positioning on Courier New
// must clear Arial, so the view ends with one selected entry.
TEST_F(WindowRoutinesTest, ViewOfAMultiSelectionListEndsWithOneEntrySelected)
{
    QListWidget list;
    list.addItems(fonts);
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.item(0)->setSelected(true);
    list.item(3)->setSelected(true);
    EXPECT_EQ(PositionItemInControl(&list, QStringLiteral("Courier New")), 3);
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().front()->text(), QStringLiteral("Courier New"));
}

// A list view shows one model column, and the search must read only that column. Row 1's shown
// text "Zoom 100%" matches "zoom 100" regardless of case, while "3" sits only in the hidden column
// 0.
TEST_F(WindowRoutinesTest, ListViewSearchesTheColumnItShows)
{
    QStandardItemModel model(3, 2);
    const char* rows[][2] = {{"1", "Zoom 50%"}, {"2", "Zoom 100%"}, {"3", "Zoom 200%"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(QString::fromUtf8(rows[r][c])));
    QListView view;
    view.setModel(&model);
    view.setModelColumn(1);
    EXPECT_EQ(PositionItemInControl(&view, QStringLiteral("zoom 100")), 1);
    EXPECT_EQ(view.currentIndex(), model.index(1, 1));
    EXPECT_EQ(PositionItemInControl(&view, QStringLiteral("3")), -1) << "column 0 is not shown";
    // A miss leaves the current index where the previous search put it.
    EXPECT_EQ(view.currentIndex(), model.index(1, 1));

    // A table shows all columns, so it finds "3", which only column 0 holds, at row 2. Because it
    // selects by rows, it ends with that whole row as the single selected row.
    QTableView table;
    table.setModel(&model);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    EXPECT_EQ(PositionItemInControl(&table, QStringLiteral("3")), 2);
    EXPECT_EQ(table.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table.selectionModel()->selectedRows().front().row(), 2);
}

// Each null control is reported once and returns -1; the first report carries the routine's name.
TEST_F(WindowRoutinesTest, MissingControlIsReported)
{
    EXPECT_EQ(PositionItemInControl(static_cast<QComboBox*>(nullptr), QStringLiteral("x")), -1);
    EXPECT_EQ(PositionItemInControl(static_cast<QListWidget*>(nullptr), QStringLiteral("x")), -1);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("PositionItemInControl")));
    EXPECT_TRUE(reports[0].contains(QStringLiteral("91")));
    // A view with no model also returns -1.
    QListView noModel;
    EXPECT_EQ(PositionItemInControl(&noModel, QStringLiteral("x")), -1);
}

// ---- ShowCaption --------------------------------------------------------------------------------------

TEST_F(WindowRoutinesTest, ShowCaptionSetsTitleVersionAndIcon)
{
    // The version fields and the application icon are global, so the test saves the version and
    // clears the icon at its end.
    const mendwick::AppInfo oldApp = mendwick::App();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(pixmap));

    struct Case
    {
        int major;
        int minor;
        const char* caption;
    };
    // The caption is a fixed name, a space and major.minor as plain numbers. So 2 and 10 give 2.10
    // rather than 2.1, and 0 and 0 give 0.0.
    const Case cases[] = {{1, 4, "Folionix 1.4"}, {0, 0, "Folionix 0.0"}, {2, 10, "Folionix 2.10"}};
    for (const Case& c : cases) {
        mendwick::App().Major = c.major;
        mendwick::App().Minor = c.minor;
        QDialog window;
        ShowCaption(&window);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.caption));
        // Equal cache keys show that the window carries the icon set on the application just
        // above.
        EXPECT_EQ(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        EXPECT_FALSE(window.windowIcon().isNull());
    }

    // A null window is reported once, under the routine's name.
    ShowCaption(nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QStringLiteral("ShowCaption")));

    mendwick::App() = oldApp;
    QApplication::setWindowIcon(QIcon());
}

// ---- ShowForm and ForceForegroundWindow -----------------------------------------------------------------

QPoint centreOf(const QRect& r)
{
    return r.center();
}

// Lets two centres differ by up to 4 pixels in x and y together, to allow for rounding. For
// example, (400,300) against (402,301) gives 3 and passes.
void expectNear(const QPoint& a, const QPoint& b, const char* what)
{
    EXPECT_LE((a - b).manhattanLength(), 4)
        << what << ": " << a.x() << "," << a.y() << " vs " << b.x() << "," << b.y();
}

// ShowForm returns with the form still open, so it does not block the caller. The form must be
// application-modal, the active modal widget, left without a parent and centred on its screen's
// available area.
TEST_F(WindowRoutinesTest, ShowFormWithoutOwnerCentresOnTheScreenModally)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmAbout"));
    form.resize(200, 100);
    ShowForm(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &form);
    EXPECT_EQ(form.parentWidget(), nullptr);
    // The frame, title bar included, is what gets centred; centring the client area instead would
    // shift the centre by half the title bar.
    expectNear(centreOf(form.frameGeometry()), form.screen()->availableGeometry().center(), "screen centre");
    EXPECT_TRUE(form.isActiveWindow());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(WindowRoutinesTest, ShowFormWithOwnerCentresOnTheOwner)
{
    QWidget owner;
    owner.setObjectName(QStringLiteral("frmMain"));
    owner.setGeometry(40, 60, 500, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    // Allocated without a parent: ShowForm makes the owner its parent, and the owner then deletes
    // it, so the test never deletes it itself.
    auto* form = new QDialog;
    form->resize(180, 120);
    ShowForm(form, &owner);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->parentWidget(), &owner) << "owned, so deleted with the owner";
    // Though parented, the form is still its own top-level window, not a child drawn inside the
    // owner.
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
    expectNear(centreOf(form->frameGeometry()), centreOf(owner.frameGeometry()), "owner centre");
    EXPECT_TRUE(form->isActiveWindow());
    // The modal form takes activation away from its owner.
    EXPECT_FALSE(owner.isActiveWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), form);
    form->close();
    EXPECT_TRUE(reports.isEmpty());
}

// When the form is already visible, ShowForm only activates it. Its position, parent and modality
// stay as they were, and no report is raised.
TEST_F(WindowRoutinesTest, ShowFormOfAShownWindowOnlyBringsItForward)
{
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    QDialog form;
    form.setGeometry(123, 77, 150, 90);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint placed = form.pos();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Another window is made active first, so the activation check below proves that ShowForm
    // brought the form forward.
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&other] { return other.isActiveWindow(); }));

    ShowForm(&form, &other);
    EXPECT_EQ(form.pos(), placed) << "not centred again";
    EXPECT_EQ(form.parentWidget(), nullptr) << "not re-owned while shown";
    EXPECT_EQ(form.windowModality(), Qt::NonModal);
    EXPECT_TRUE(form.isActiveWindow());
    EXPECT_TRUE(reports.isEmpty()) << "the already-shown case is no error";
}

TEST_F(WindowRoutinesTest, ShowFormOfNothingIsReported)
{
    ShowForm(nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QStringLiteral("ShowForm")));
}

// ForceForegroundWindow returns true whenever it makes the widget's window active, including when
// it already is, and false for a hidden window or null.
TEST_F(WindowRoutinesTest, ForceForegroundWindowTable)
{
    QWidget first;
    first.setGeometry(0, 0, 120, 80);
    QWidget second;
    second.setGeometry(200, 0, 120, 80);
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));

    EXPECT_TRUE(ForceForegroundWindow(&first));
    EXPECT_TRUE(first.isActiveWindow());
    EXPECT_TRUE(ForceForegroundWindow(&first)) << "already in front";
    EXPECT_TRUE(ForceForegroundWindow(&second));
    EXPECT_FALSE(first.isActiveWindow());

    // A child widget brings its window forward.
    auto* button = new QWidget(&first);
    // The button is owned by first and deleted with it.
    EXPECT_TRUE(ForceForegroundWindow(button));
    EXPECT_TRUE(first.isActiveWindow());

    // A minimised window is restored.
    second.showMinimized();
    // Minimising completes asynchronously, so the test waits for that state before asking for the
    // restore.
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second.isMinimized(); }));
    EXPECT_TRUE(ForceForegroundWindow(&second));
    EXPECT_FALSE(second.isMinimized());
    EXPECT_TRUE(second.isActiveWindow());

    // A window never shown is not shown by the call; the call returns false instead.
    QWidget hidden;
    EXPECT_FALSE(ForceForegroundWindow(&hidden));
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_FALSE(ForceForegroundWindow(nullptr));
}

// ---- AddSystemMenu ------------------------------------------------------------------------------------

TEST_F(WindowRoutinesTest, AddSystemMenuGivesACloseBox)
{
    // The three flags that together give a title bar with a system menu and a close box.
    const Qt::WindowFlags wanted = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    struct Case
    {
        Qt::WindowFlags flags;
        bool shown;
    };
    // Covers title-only windows under CustomizeWindowHint, shown and hidden, a customised window
    // with no hints and a plain window. Every one must end with the wanted flags.
    const Case cases[] = {
        {Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, false},
        {Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, true},
        {Qt::Window | Qt::CustomizeWindowHint, true},
        {Qt::Window, false},
    };
    for (const Case& c : cases) {
        QWidget window(nullptr, c.flags);
        window.setGeometry(30, 40, 160, 90);
        if (c.shown) {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        // The type is recorded first: the routine may add hints but must not turn a dialog into a
        // plain window or the reverse.
        const Qt::WindowType type = window.windowType();
        // Changing the flags of a shown Qt widget hides it, so the visibility check below needs
        // the routine to show such a window again.
        AddSystemMenu(&window);
        EXPECT_TRUE(window.windowFlags().testFlags(wanted)) << int(c.flags);
        EXPECT_TRUE(window.windowFlags().testFlags(c.flags)) << "nothing taken away";
        EXPECT_EQ(window.windowType(), type);
        EXPECT_EQ(window.isVisible(), c.shown);
    }
    // A null widget must simply return; no report count is checked here.
    AddSystemMenu(nullptr);
}

} // namespace
} // namespace folionix::test
