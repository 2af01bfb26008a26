/*
 * Tests the dialog that picks the default server-side and client-side scripting languages. It
 * checks the dialog's named controls, how the stored option values appear in its two lists, and
 * that every choice is written to the options at once with no cancel. Language code 1 is JScript
 * and 2 is VBScript. Any other stored value shows JScript but stays unchanged until the user or
 * code makes a choice. The fixture saves both option values, opens a fresh dialog on chosen values
 * and puts the originals back, while kLists lets one test body run for either list, with the other
 * list as control.
 */
#include "FormsFixture.h"

#include <DefaultScriptingLanguageDialog.h>
#include <Frame.h>
#include <Options.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace folionix::test {
namespace {

// Both option values are global state the dialog writes to, so they are saved before each test.
class DefaultScriptingLanguageTest : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        m_oldServer = Options().ServerSideScriptingLanguage;
        m_oldClient = Options().ClientSideScriptingLanguage;
    }
    void TearDown() override
    {
        // The dialog is destroyed before the old values go back, so none of its lists can store
        // into the restored options.
        dialog.reset();
        Options().ServerSideScriptingLanguage = m_oldServer;
        Options().ClientSideScriptingLanguage = m_oldClient;
        FormsFixture::TearDown();
    }

    // The options are set before the dialog is built because the dialog reads them when it loads.
    // Showing it active lets keys and focus reach it.
    void open(int32_t server, int32_t client)
    {
        Options().ServerSideScriptingLanguage = server;
        Options().ClientSideScriptingLanguage = client;
        dialog = std::make_unique<DefaultScriptingLanguageDialog>();
        ASSERT_TRUE(showActive(dialog.get()));
    }

    // Owned by the fixture, so TearDown still disposes of it when a test stops at a failed check.
    std::unique_ptr<DefaultScriptingLanguageDialog> dialog;

private:
    int32_t m_oldServer = 0;
    int32_t m_oldClient = 0;
};

// The two lists, each with the setting it stands for.
struct ListCase
{
    const char* name;
    // Pointer to the option member this list writes, read as Options().*setting.
    int32_t clsOptions::*setting;
    // The member of the other list, which must stay untouched.
    int32_t clsOptions::*other;
};
const ListCase kLists[] = {
    {"cboServerSideScriptingLanguage", &clsOptions::ServerSideScriptingLanguage,
     &clsOptions::ClientSideScriptingLanguage},
    {"cboClientSideScriptingLanguage", &clsOptions::ClientSideScriptingLanguage,
     &clsOptions::ServerSideScriptingLanguage},
};

// Finds the list by object name; the result is null if the dialog has no such child.
QComboBox* listOf(QWidget* dialog, const ListCase& c)
{
    return dialog->findChild<QComboBox*>(QLatin1String(c.name));
}

// The user picks the entry under the popup's cursor with Return, as a mouse pick would.
void pickInPopup(QComboBox* list, int row)
{
    list->showPopup();
    QAbstractItemView* view = list->view();
    // Waits for the popup's own window, so the key below goes to a shown view.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    view->setCurrentIndex(view->model()->index(row, 0));
    // Return commits the current popup row as a user pick. Qt reports such a pick even when the
    // row is already current, which setCurrentIndex alone would not show.
    QTest::keyClick(view, Qt::Key_Return);
    // The popup closes once the pick is taken; waiting keeps the next step off a half-closed
    // popup.
    ASSERT_TRUE(eventually([&] { return !view->window()->isVisible(); }));
}

// The dialog is built with a main window as parent and is never shown.
TEST_F(DefaultScriptingLanguageTest, DialogHasTheNamedControls)
{
    auto main = std::make_unique<QMainWindow>();
    dialog = std::make_unique<DefaultScriptingLanguageDialog>(main.get());
    EXPECT_EQ(dialog->objectName(), "frmDefaultScriptingLanguage");
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->parentWidget(), main.get()) << "a child window keeps it out of the task bar";
    EXPECT_FALSE(dialog->isModal());
    // Only a close box: neither minimise nor maximise is offered.
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

    auto* frame = dialog->findChild<bordine::Frame*>(QStringLiteral("fraDefaultScriptingLanguage"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Caption(), "Default scripting language");

    const struct
    {
        const char* label;
        const char* text;
        const char* list;
    } rows[] = {{"Lables0", "&Server-side scripts:", "cboServerSideScriptingLanguage"},
                {"Lables1", "&Client-side scripts:", "cboClientSideScriptingLanguage"}};
    for (const auto& row : rows) {
        auto* label = frame->findChild<QLabel*>(QLatin1String(row.label));
        auto* list = frame->findChild<QComboBox*>(QLatin1String(row.list));
        ASSERT_NE(label, nullptr) << row.label;
        ASSERT_NE(list, nullptr) << row.list;
        EXPECT_EQ(label->text(), row.text);
        EXPECT_EQ(label->buddy(), list) << row.label;
        EXPECT_FALSE(list->isEditable()) << row.list;
        EXPECT_FALSE(list->accessibleName().isEmpty()) << row.list;
        // Both lists hold exactly the two languages, in alphabetical order.
        ASSERT_EQ(list->count(), 2) << row.list;
        EXPECT_EQ(list->itemText(0), "JScript") << "sorted";
        EXPECT_EQ(list->itemText(1), "VBScript") << "sorted";
    }

    auto* line = dialog->findChild<QFrame*>(QStringLiteral("linSeparator"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
    EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(dialog->windowTitle(), "Folionix " + QString::number(mendwick::App().Major) + u'.' +
                                         QString::number(mendwick::App().Minor));
    // Destroyed here while main still exists, since dialog lives in the fixture and would
    // otherwise outlive its parent.
    dialog.reset();
}

// Values other than 1 and 2 show JScript. For example, 3 on the server list shows JScript, yet the
// option still holds 3 after closing, because filling the lists on open must not count as a
// choice.
TEST_F(DefaultScriptingLanguageTest, OpeningShowsTheStoredLanguagesAndStoresNothing)
{
    const struct
    {
        int32_t server;
        int32_t client;
        const char* serverShown;
        const char* clientShown;
    } cases[] = {
        {1, 1, "JScript", "JScript"},   {2, 2, "VBScript", "VBScript"}, {1, 2, "JScript", "VBScript"},
        {3, 2, "JScript", "VBScript"},  {2, 3, "VBScript", "JScript"},  {3, 3, "JScript", "JScript"},
        {0, -1, "JScript", "JScript"},
    };
    for (const auto& c : cases) {
        open(c.server, c.client);
        EXPECT_EQ(dialog->serverSideList()->currentText(), c.serverShown) << c.server;
        EXPECT_EQ(dialog->clientSideList()->currentText(), c.clientShown) << c.client;
        // Lets queued events run before closing, so a delayed store would show up in the checks
        // below.
        QTest::qWait(20);
        dialog->close();
        EXPECT_EQ(Options().ServerSideScriptingLanguage, c.server) << "opening and closing is no choice";
        EXPECT_EQ(Options().ClientSideScriptingLanguage, c.client) << "opening and closing is no choice";
    }
}

// A stored 3 already shows JScript. Picking that same row must still store 1, and only for the
// list that was picked.
TEST_F(DefaultScriptingLanguageTest, PickingTheShownJScriptForAnUnknownValueStoresOne)
{
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        open(3, 3);
        QComboBox* list = listOf(dialog.get(), c);
        ASSERT_EQ(list->currentText(), "JScript");
        pickInPopup(list, 0);
        EXPECT_EQ(list->currentText(), "JScript");
        EXPECT_EQ(Options().*c.setting, 1) << "the pick stores although the entry did not change";
        EXPECT_EQ(Options().*c.other, 3) << "the other list is untouched";
    }
}

// Runs every list with every way of closing, 8 runs in all, each starting from 1 on both options.
TEST_F(DefaultScriptingLanguageTest, ChoosingStoresAtOnceAndClosingKeepsIt)
{
    const struct
    {
        const char* how;
        std::function<void(DefaultScriptingLanguageDialog*)> close;
    } closers[] = {
        {"OK", [](DefaultScriptingLanguageDialog* d) { QTest::mouseClick(d->okButton(), Qt::LeftButton); }},
        {"Return", [](DefaultScriptingLanguageDialog* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Return); }},
        {"Escape", [](DefaultScriptingLanguageDialog* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Escape); }},
        {"close box", [](DefaultScriptingLanguageDialog* d) { d->close(); }},
    };
    for (const ListCase& c : kLists) {
        for (const auto& closer : closers) {
            SCOPED_TRACE(std::string(c.name) + " closed by " + closer.how);
            open(1, 1);
            QComboBox* list = listOf(dialog.get(), c);
            list->setFocus();
            ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
            // The Down arrow on a focused, closed combo box moves to the next entry, which stores
            // 2 at once.
            QTest::keyClick(list, Qt::Key_Down);
            EXPECT_EQ(list->currentText(), "VBScript");
            EXPECT_EQ(Options().*c.setting, 2) << "stored without OK";
            EXPECT_EQ(Options().*c.other, 1);
            pickInPopup(list, 0);
            EXPECT_EQ(Options().*c.setting, 1);
            pickInPopup(list, 1);
            EXPECT_EQ(Options().*c.setting, 2);

            // Whichever way the dialog goes, Escape included, the last choice of 2 stays stored.
            closer.close(dialog.get());
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(Options().*c.setting, 2) << "no cancel: the choice stays";
            EXPECT_EQ(Options().*c.other, 1);
        }
    }
}

// Once the dialog has loaded, a change made from code stores just like a user's; only the loading
// itself stores nothing.
TEST_F(DefaultScriptingLanguageTest, SelectingFromCodeAfterLoadingStoresToo)
{
    open(3, 3);
    dialog->serverSideList()->setCurrentIndex(1);
    EXPECT_EQ(Options().ServerSideScriptingLanguage, 2);
    dialog->clientSideList()->setCurrentIndex(1);
    EXPECT_EQ(Options().ClientSideScriptingLanguage, 2);
    dialog->clientSideList()->setCurrentIndex(0);
    EXPECT_EQ(Options().ClientSideScriptingLanguage, 1);
}

TEST_F(DefaultScriptingLanguageTest, OnlyTheExactLanguageNamesStore)
{
    const struct
    {
        const char* entry;
        int32_t code;
    } cases[] = {{"JScript", 1}, {"VBScript", 2}, {"jscript", 0}, {"VBSCRIPT", 0},
                 {"VBScript ", 0}, {"VB", 0},     {"", 0},        {"HTML", 0}};
    // languageCode matches names exactly: a difference in case, a trailing space or only part of a
    // name all give 0.
    for (const auto& c : cases)
        EXPECT_EQ(DefaultScriptingLanguageDialog::languageCode(QString::fromUtf8(c.entry)), c.code) << c.entry;

    // An entry that is neither language, picked by the user, leaves the setting as it was.
    open(2, 1);
    QComboBox* list = dialog->serverSideList();
    // Appends an extra row 2, which languageCode maps to 0.
    list->addItem(QStringLiteral("vbscript"));
    pickInPopup(list, 2);
    EXPECT_EQ(list->currentText(), "vbscript");
    // Code 0 is not written, so the option keeps 2.
    EXPECT_EQ(Options().ServerSideScriptingLanguage, 2);
}

// Alt plus the underlined letter of each label moves focus to that label's buddy list.
TEST_F(DefaultScriptingLanguageTest, MnemonicsReachTheLists)
{
    open(1, 1);
    QTest::keyClick(dialog.get(), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(eventually([&] { return dialog->clientSideList()->hasFocus(); }));
    QTest::keyClick(dialog.get(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(eventually([&] { return dialog->serverSideList()->hasFocus(); }));
}

} // namespace
} // namespace folionix::test
