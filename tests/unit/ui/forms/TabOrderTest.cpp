/*
 * Tests TabOrder against real widgets. build() makes a window with one control per Kind and Adds
 * each to the list in order, including null and soon-deleted entries. It then shows the window and
 * gives the unlisted Outside button the focus. Each test calls SetTabOrder and checks three
 * things: which control gets the focus, that listed controls are enabled, and that Tab and
 * Shift+Tab follow list order past deleted, null and other-window entries. Clear must run before a
 * window is replaced or torn down.
 */
#include "FormsFixture.h"

#include <TabOrder.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

namespace folionix::test {
namespace {

// What goes into the list: option buttons, a text box, no control, or a control deleted after Add.
enum class Kind
{
    Unchecked,
    Checked,
    Text,
    Null,
    Deleted
};

// controls matches the list index by index, so a test can look up the widget for a list position;
// null and deleted entries hold nullptr.
class TabOrderTest : public FormsFixture
{
protected:
    // A window holding one control per kind, each option button in a group of its own so that several
    // can be checked, and "Outside", a button that is not listed and holds the focus beforehand.
    void build(const std::vector<Kind>& kinds)
    {
        // Replacing window deletes the previous build's controls, so callers Clear the list before
        // building again.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        outside = new QPushButton(QStringLiteral("Outside"), window.get());
        layout->addWidget(outside);
        controls.clear();
        for (Kind kind : kinds) {
            QWidget* control = nullptr;
            switch (kind) {
            case Kind::Unchecked:
            case Kind::Checked: {
                auto* option = new QRadioButton(QStringLiteral("Option"), window.get());
                (new QButtonGroup(option))->addButton(option);
                option->setChecked(kind == Kind::Checked);
                control = option;
                break;
            }
            case Kind::Text:
            case Kind::Deleted:
                control = new QLineEdit(window.get());
                break;
            case Kind::Null:
                break;
            }
            if (control)
                layout->addWidget(control);
            controls.push_back(control);
            order.Add(control);
        }
        // Deleting only after every Add leaves the list holding a pointer to a widget that no
        // longer exists. Nulling the slot keeps tests from touching it.
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == Kind::Deleted) {
                delete controls[i];
                controls[i] = nullptr;
            }
        }
        ASSERT_TRUE(showActive(window.get()));
        // Focus starts outside the list so the "nobody" cases can show that SetTabOrder moved
        // nothing.
        outside->setFocus();
        ASSERT_TRUE(eventually([&] { return outside->hasFocus(); }));
    }

    void TearDown() override
    {
        // The list is emptied while the widgets it points at still exist.
        order.Clear();
        window.reset();
        FormsFixture::TearDown();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* outside = nullptr;
    std::vector<QWidget*> controls;
    TabOrder order;
};

struct FocusCase
{
    const char* name;
    std::vector<Kind> kinds;
    int focused; // index into the list; -1: the focus stays outside
};

using enum Kind;
// Focus rule, read from these cases: walk the live controls in order and take the first checked
// option, unless a text box comes first; then take the first live control. If only unchecked
// options are live, focus stays put. For example, {Unchecked, Text, Checked} gives index 0,
// because the text box at index 1 comes before the checked option.
const FocusCase kFocusCases[] = {
    {"unchecked option, checked option, text: the checked option", {Unchecked, Checked, Text}, 1},
    {"unchecked option, text: the first control", {Unchecked, Text}, 0},
    {"text first: the first control", {Text, Checked}, 0},
    {"text before a checked option: the first control", {Unchecked, Text, Checked}, 0},
    {"checked option first", {Checked, Unchecked, Text}, 0},
    {"only unchecked options: nobody", {Unchecked, Unchecked}, -1},
    {"empty list: nobody", {}, -1},
    {"two checked options: the first met", {Unchecked, Checked, Checked}, 1},
    {"a deleted control is passed over", {Deleted, Unchecked, Checked}, 2},
    {"a deleted first control: the first one left", {Deleted, Unchecked, Text}, 1},
    {"no control in the list is passed over", {Null, Unchecked, Text}, 1},
    {"deleted text before a checked option", {Unchecked, Deleted, Checked}, 2},
};

TEST_F(TabOrderTest, FocusGoesByTheOptionButtonRule)
{
    for (const FocusCase& c : kFocusCases) {
        SCOPED_TRACE(c.name);
        build(c.kinds);
        order.SetTabOrder();
        if (c.focused < 0) {
            // There is no event to wait for when focus must not move, so a fixed wait gives any
            // queued focus change time to happen first.
            QTest::qWait(20);
            EXPECT_TRUE(outside->hasFocus());
        } else {
            QWidget* expected = controls[size_t(c.focused)];
            ASSERT_NE(expected, nullptr);
            EXPECT_TRUE(eventually([&] { return expected->hasFocus(); }));
        }
        // This clears before the next build replaces the window.
        order.Clear();
    }
}

TEST_F(TabOrderTest, EveryListedControlIsEnabled)
{
    build({Unchecked, Text, Checked, Text});
    for (QWidget* control : controls)
        control->setEnabled(false);
    outside->setEnabled(false);
    order.SetTabOrder();
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_TRUE(controls[i]->isEnabled()) << i;
    EXPECT_FALSE(outside->isEnabled()) << "only the listed controls";
    EXPECT_TRUE(controls[0]->hasFocus()) << "text before the checked option: the first control";
}

// Tab from the first listed control visits the others in list order, not in the order they were made.
TEST_F(TabOrderTest, TabFollowsTheList)
{
    build({Text, Text, Text, Text});
    // This drops the order build made, so the Add order below is the only one.
    order.Clear();
    const std::vector<QWidget*> wanted = {controls[3], controls[1], controls[0], controls[2]};
    for (QWidget* control : wanted)
        order.Add(control);
    order.SetTabOrder();
    ASSERT_TRUE(wanted[0]->hasFocus()) << "a text box first: the first control";
    for (size_t i = 1; i < wanted.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), wanted[i]) << "tab " << i;
    }
    // Shift+Tab walks back the same way.
    for (size_t i = wanted.size() - 1; i > 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), wanted[i - 1]) << "back tab " << i;
    }
}

TEST_F(TabOrderTest, DeletedControlsLeaveTheChainWhole)
{
    // Tab from index 0 must reach 2 (past the deleted 1), then 4 (past the null 3).
    build({Text, Deleted, Text, Null, Text});
    order.SetTabOrder();
    ASSERT_TRUE(controls[0]->hasFocus());
    QTest::keyClick(controls[0], Qt::Key_Tab);
    EXPECT_TRUE(controls[2]->hasFocus());
    QTest::keyClick(controls[2], Qt::Key_Tab);
    EXPECT_TRUE(controls[4]->hasFocus());
}

TEST_F(TabOrderTest, ControlsOfAnotherWindowAreLeftOutOfTheChain)
{
    build({Text, Text});
    QWidget other;
    auto* stranger = new QLineEdit(&other);
    stranger->setEnabled(false);
    order.Clear();
    order.Add(controls[1]);
    order.Add(stranger);
    order.Add(controls[0]);
    order.SetTabOrder();
    // The stranger is enabled like any listed control, yet Tab from controls[1] skips it.
    EXPECT_TRUE(stranger->isEnabled()) << "still enabled";
    EXPECT_EQ(stranger->window(), &other);
    EXPECT_TRUE(controls[1]->hasFocus());
    QTest::keyClick(controls[1], Qt::Key_Tab);
    EXPECT_TRUE(controls[0]->hasFocus()) << "the chain goes on past the stranger";
}

TEST_F(TabOrderTest, ClearEmptiesTheList)
{
    build({Text, Checked});
    EXPECT_EQ(order.Count(), 2);
    order.Clear();
    EXPECT_EQ(order.Count(), 0);
    controls[0]->setEnabled(false);
    order.SetTabOrder();
    // After Clear, SetTabOrder neither re-enables controls[0] nor takes the focus from Outside.
    EXPECT_FALSE(controls[0]->isEnabled()) << "a cleared list touches nothing";
    EXPECT_TRUE(outside->hasFocus());
    {
        // Destroying a list that never had SetTabOrder called changes no widget.
        TabOrder scoped;
        scoped.Add(controls[0]);
        scoped.Add(controls[1]);
        EXPECT_EQ(scoped.Count(), 2);
    }
    EXPECT_FALSE(controls[0]->isEnabled()) << "releasing the object applies nothing";
}

} // namespace
} // namespace folionix::test
