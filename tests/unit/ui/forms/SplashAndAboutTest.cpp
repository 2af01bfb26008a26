/*
 * Tests the splash window and the about box: their named controls, layout, links, version text and
 * ways of closing. Both use checkLinks, which finds each heading and link by name, checks their
 * look and placing, and clicks the link to see exactly its address reach the opener that the
 * fixture records. The fixture also fails any test that raised a report and restores the
 * application's version numbers, which the about tests change.
 */
#include "FormsFixture.h"

#include <AboutBox.h>
#include <FormArt.h>
#include <SplashWindow.h>
#include <WindowRoutines.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSplashScreen>
#include <QTest>
#include <memory>

namespace folionix::test {
namespace {

using linkette::Linkette;

// No state of its own; the shared fixture collects reports and opened links.
class SplashAndAboutTest : public FormsFixture
{
};

// A link's heading, its target and the address it shows.
struct LinkCase
{
    // Object name of the heading label.
    const char* heading;
    // The heading's expected text.
    const char* headingText;
    // Object name of the link.
    const char* link;
    // The address a click must hand to the opener.
    const char* url;
    // The text the link shows: the address without its scheme.
    const char* caption;
};

// The splash and the about box share the web link but give different mail addresses.
const LinkCase kSplashLinks[] = {
    {"lblInternet", "Internet", "hlkInternet", "https://www.quorvane.com/folionix", "www.quorvane.com/folionix"},
    {"lblEmail", "Email", "hlkEmail", "mailto:folionix@quorvane.com", "folionix@quorvane.com"},
};
const LinkCase kAboutLinks[] = {
    {"lblInternet", "Internet", "hlkInternet", "https://www.quorvane.com/folionix", "www.quorvane.com/folionix"},
    {"lblEmail", "Email", "hlkEmail", "mailto:support@quorvane.com", "support@quorvane.com"},
};

// Each heading sits above its link, in bold dark red; a click on the link goes to the opener, once.
template <size_t N> void checkLinks(QWidget* window, const LinkCase (&cases)[N], QStringList& opened)
{
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.link);
        auto* heading = window->findChild<QLabel*>(QLatin1String(c.heading));
        auto* link = window->findChild<Linkette*>(QLatin1String(c.link));
        ASSERT_NE(heading, nullptr);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(heading->text(), c.headingText);
        EXPECT_TRUE(heading->font().bold());
        EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        // The heading's bottom is no lower than the link's top, so the heading sits above the
        // link.
        EXPECT_LE(heading->geometry().bottom(), link->geometry().top());
        EXPECT_EQ(link->URL(), c.url);
        EXPECT_EQ(link->Caption(), c.caption);
        // The link's accessible name must include its heading, so a screen reader says what the
        // address is for.
        EXPECT_TRUE(link->accessibleName().contains(QLatin1String(c.headingText)));
        EXPECT_TRUE(window->rect().contains(link->geometry())) << "the whole link is on the window";

        // Cleared for each link, so the check sees only this click's address, exactly once.
        opened.clear();
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        EXPECT_EQ(opened, QStringList{c.url});
    }
}

TEST_F(SplashAndAboutTest, SplashIsAFramelessSplashWindow)
{
    SplashWindow splash;
    EXPECT_EQ(splash.objectName(), "frmSplash");
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(qobject_cast<QSplashScreen*>(&splash), nullptr) << "that one hides on any click";

    QLabel* notice = splash.findChild<QLabel*>(QStringLiteral("lblNotice"));
    ASSERT_EQ(notice, splash.notice());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->wordWrap());
    EXPECT_EQ(notice->alignment(), Qt::AlignCenter);
    // Exactly one line break, so the notice is two lines before any wrapping.
    EXPECT_EQ(notice->text().count(u'\n'), 1) << "two lines";
    EXPECT_TRUE(notice->text().contains(QLatin1String("copying")));
    EXPECT_TRUE(notice->text().contains(QLatin1String("distribution")));
    // The banner is found under the name imgApplicationNAme.
    EXPECT_EQ(splash.findChild<QWidget*>(QStringLiteral("imgApplicationNAme")), splash.banner());
}

TEST_F(SplashAndAboutTest, SplashIsCentredWithTheBannerAtTheTop)
{
    SplashWindow splash;
    ASSERT_TRUE(showActive(&splash)) << "the splash comes to the front";
    const QRect screen = splash.screen()->availableGeometry();
    // The frame centre must lie within 2 pixels of the centre of the screen's available area.
    EXPECT_LE((splash.frameGeometry().center() - screen.center()).manhattanLength(), 2);

    QWidget* banner = splash.banner();
    EXPECT_EQ(banner->y(), 10) << "150 twips";
    // The banner is centred across the window to within a pixel; a 400-wide splash and a 220-wide
    // banner put it at x 90.
    EXPECT_LE(std::abs(banner->x() - (splash.width() - banner->width()) / 2), 1);

    // The wrapped notice gets the height its width needs: no line is cut off.
    QLabel* notice = splash.notice();
    // heightForWidth gives the height the wrapped text needs at the label's current width.
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
    EXPECT_GT(notice->y(), banner->geometry().bottom());
    EXPECT_GE(notice->x(), 0);
    EXPECT_LE(notice->geometry().right(), splash.width());
}

TEST_F(SplashAndAboutTest, SplashLinksOpenTheirAddressesAndClicksDoNotCloseIt)
{
    SplashWindow splash;
    ASSERT_TRUE(showActive(&splash));
    checkLinks(&splash, kSplashLinks, opened);
    // A click on the window's left edge, away from any control, and one on the notice must leave
    // the splash shown.
    QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(2, splash.height() / 2));
    QTest::mouseClick(splash.notice(), Qt::LeftButton);
    // Gives any hide caused by the clicks time to happen before the check.
    QTest::qWait(20);
    EXPECT_TRUE(splash.isVisible()) << "the start-up routine decides when it goes";
}

// The label shows all three version parts while the title shows only major.minor. The static
// versionText must give the same string as the label.
TEST_F(SplashAndAboutTest, AboutShowsTheFullVersionAndTheShortCaption)
{
    const struct
    {
        int major, minor, revision;
        const char* version;
        const char* caption;
    } cases[] = {
        {1, 4, 53, "Version 1.4.53", "Folionix 1.4"},
        {0, 1, 0, "Version 0.1.0", "Folionix 0.1"},
        {12, 0, 7, "Version 12.0.7", "Folionix 12.0"},
    };
    for (const auto& c : cases) {
        mendwick::App().Major = c.major;
        mendwick::App().Minor = c.minor;
        mendwick::App().Revision = c.revision;
        AboutBox about;
        auto* version = about.findChild<QLabel*>(QStringLiteral("lblProductVersion"));
        ASSERT_EQ(version, about.productVersion());
        EXPECT_EQ(version->text(), c.version);
        EXPECT_EQ(AboutBox::versionText(), c.version);
        EXPECT_EQ(about.windowTitle(), c.caption);
    }
}

TEST_F(SplashAndAboutTest, AboutBoxLooksAsItShould)
{
    AboutBox about;
    EXPECT_EQ(about.objectName(), "frmAbout");
    EXPECT_EQ(about.findChild<QWidget*>(QStringLiteral("imgApplicationName")), about.banner());
    QLabel* version = about.productVersion();
    EXPECT_TRUE(version->font().bold());
    // The version font is larger than the desktop font yet of the same family.
    EXPECT_GT(QFontInfo(version->font()).pointSizeF(), QFontInfo(QApplication::font()).pointSizeF());
    EXPECT_EQ(version->font().family(), QApplication::font().family()) << "the desktop's face";
    EXPECT_EQ(version->alignment(), Qt::AlignCenter);
    EXPECT_EQ(version->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint) << "a close box from AddSystemMenu";
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(about.okButton()->isDefault());
    EXPECT_EQ(about.okButton()->objectName(), "cmdOK");
    auto* line = about.findChild<QFrame*>(QStringLiteral("linSeparator"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);

    ASSERT_TRUE(showActive(&about));
    EXPECT_EQ(about.banner()->y(), 10) << "150 twips";
    EXPECT_LE(std::abs(about.banner()->x() - (about.width() - about.banner()->width()) / 2), 1);
    // At least as wide as its size hint, so the version text is not cut.
    EXPECT_GE(version->width(), version->sizeHint().width()) << "the version is not cut";
    checkLinks(&about, kAboutLinks, opened);
}

// OK, Return and Space all accept, because focus starts on OK: Space presses it and Return
// triggers it as the default button. Escape rejects.
TEST_F(SplashAndAboutTest, AboutBoxClosesByOkEnterAndEscape)
{
    const struct
    {
        const char* how;
        void (*close)(AboutBox*);
        int result;
    } closers[] = {
        {"OK", [](AboutBox* a) { QTest::mouseClick(a->okButton(), Qt::LeftButton); }, QDialog::Accepted},
        {"Return", [](AboutBox* a) { QTest::keyClick(a->focusWidget(), Qt::Key_Return); }, QDialog::Accepted},
        {"Space", [](AboutBox* a) { QTest::keyClick(a->focusWidget(), Qt::Key_Space); }, QDialog::Accepted},
        {"Escape", [](AboutBox* a) { QTest::keyClick(a->focusWidget(), Qt::Key_Escape); }, QDialog::Rejected},
    };
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.how);
        QMainWindow main;
        ASSERT_TRUE(showActive(&main));
        // Heap-allocated with WA_DeleteOnClose so that closing deletes it; the QPointer turns null
        // once that happens.
        auto* about = new AboutBox;
        about->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<AboutBox> alive(about);
        // A fresh main window in each run is the owner, so the box becomes its child and
        // application-modal.
        ShowForm(about, &main);
        EXPECT_TRUE(about->isVisible());
        EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(about->parentWidget(), &main);
        ASSERT_TRUE(eventually([&] { return about->isActiveWindow(); }));
        ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == about->okButton(); }));
        closer.close(about);
        // Qt defers the delete to the event loop, so the box is still alive right after closing
        // and its result can be read.
        ASSERT_TRUE(alive) << "deleted later, not at once";
        EXPECT_FALSE(about->isVisible());
        EXPECT_EQ(about->result(), closer.result);
        // No key meant for the button reached a link and opened something.
        EXPECT_TRUE(opened.isEmpty()) << "no key reached a link";
        ASSERT_TRUE(eventually([&] { return !alive; }));
    }
}

TEST_F(SplashAndAboutTest, LinksAreReachableByKeyboard)
{
    AboutBox about;
    ASSERT_TRUE(showActive(&about));
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == about.okButton(); }));
    QStringList reached;
    // Three Tabs from OK must visit both links and come back to OK, so these three make up the
    // whole tab order.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(reached, (QStringList{"hlkInternet", "hlkEmail", "cmdOK"}));
    // A fourth Tab lands on the web link again; Return there opens its address, and the box stays
    // open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{AboutBox::WebSite}) << "Return on a link opens it, not the default button";
    EXPECT_TRUE(about.isVisible());
}

} // namespace
} // namespace folionix::test
