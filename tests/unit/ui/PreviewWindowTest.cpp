/*
 * Tests for the print preview window over a real PrintSurface. They drive the window through its
 * zoom lists, page buttons, keyboard and close and print buttons, then check the surface's zoom
 * and page, the stored Options, and what reached the captured message handler and report sink.
 * SetUp swaps in global Options, the message handler and the report sink, and TearDown puts them
 * back. Each test therefore starts at zoom 75 in mode 0 on a twelve-page document. Tests that set
 * the engine flags g_bProcessing or g_bCancelled have them cleared in TearDown before the window
 * is destroyed.
 */
#include "PreviewWindow.h"
#include "PageView.h"

#include <EngineState.h>
#include <ErrorTrace.h>
#include <Options.h>
#include <PrintSurface.h>
#include <UserMessages.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace folionix {
namespace {

// A preview window over a surface of twelve pages; messages and error reports are recorded.
class PreviewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole Options object is copied because both the tests and the window write Zoom and
        // ZoomMode, and TearDown must restore every setting.
        saved = Options();
        Options().Zoom = 75;
        Options().ZoomMode = 0;
        // Each message is recorded with its icon instead of being shown, so tests can assert on
        // both.
        setMessageHandler([this](const QString& text, MessageIcon icon) { messages.append({text, icon}); });
        // Only the report text is kept; tests use an empty list as proof that no error was
        // reported.
        mendwick::setReportSink([this](const QString&, const QString& report) { reports << report; });
        surface.setDevice(QStringLiteral("PDF"));
        surface.setZoomMin(25);
        surface.setZoomMax(400);
        // The step of 10 is what Ctrl+Plus adds in TheUsersOwnZoomShowsInTheListsAsTheSurfaceHasIt
        // (whole + 10).
        surface.setZoomStep(10);
        // StartDoc gives the first page and the loop adds eleven more, so the document has the
        // twelve pages that "1 of 12" expects.
        surface.StartDoc();
        for (int i = 1; i < 12; ++i)
            surface.NewPage();
        surface.EndDoc();
        // The window is built only after the surface is finished and Options are set, because
        // construction reads the stored zoom and mode.
        window = std::make_unique<PreviewWindow>(surface);
        window->resize(900, 700);
        window->show();
        // Waiting for exposure makes later visibility checks and key clicks act on a window that
        // is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // Cleared before the window goes, so a test that leaves a run flagged does not carry it
        // into the next test.
        g_bProcessing = false;
        g_bCancelled = false;
        window.reset();
        setMessageHandler({});
        mendwick::resetReportSink();
        Options() = saved;
    }

    clsOptions saved;
    PrintSurface surface;
    std::unique_ptr<PreviewWindow> window;
    QList<std::pair<QString, MessageIcon>> messages;
    QStringList reports;
};

TEST_F(PreviewWindowTest, LoadsTheListsAndTheStoredZoom)
{
    QComboBox* zoom = window->zoomList();
    // The list runs from the surface's maximum of 400% at index 0 down to its minimum of 25% at
    // index 75, with the stored 75% selected.
    ASSERT_EQ(zoom->count(), 76);
    EXPECT_EQ(zoom->itemText(0), QStringLiteral("400%"));
    EXPECT_EQ(zoom->itemText(75), QStringLiteral("25%"));
    EXPECT_EQ(zoom->currentText(), QStringLiteral("75%"));
    EXPECT_TRUE(zoom->isEnabled());
    QComboBox* modes = window->zoomModeList();
    ASSERT_EQ(modes->count(), 6);
    EXPECT_EQ(modes->itemText(1), QStringLiteral("Thumbnails"));
    EXPECT_EQ(modes->itemText(5), QStringLiteral("Stretch"));
    EXPECT_EQ(modes->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(surface.Zoom(), 75);
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("1 of 12"));
    // The failing name is streamed out, so a missing child is identified directly.
    for (const char* name :
         {"cmdClose", "cmbZoomMode", "cmbZoom", "lblPage", "cmdPrint", "cmdPage_0", "cmdPage_3"})
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_FALSE(window->pageButton(2)->accessibleName().isEmpty());
}

TEST_F(PreviewWindowTest, PageButtonsStopAtTheEnds)
{
    // Judging by the cases, button 0 goes to the first page, 1 to the previous, 2 to the next and
    // 3 to the last, and neither end is passed: previous from 1 stays at 1, and next from 12 stays
    // at 12.
    const struct
    {
        int button;
        int from;
        int to;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 4, 12}, {2, 12, 12}, {1, 12, 11}, {0, 7, 1}};
    for (const auto& c : cases) {
        // Each case sets its start page directly on the view, so a case does not depend on the
        // click before it.
        window->pageView()->showPage(c.from);
        window->pageButton(c.button)->click();
        EXPECT_EQ(surface.PreviewPage(), c.to) << c.button << " from " << c.from;
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("%1 of 12").arg(c.to));
    }
}

TEST_F(PreviewWindowTest, ZoomModeAndZoomListsSetTheSurfaceAndTheSettings)
{
    QComboBox* modes = window->zoomModeList();
    QComboBox* zoom = window->zoomList();
    modes->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted by hand to mimic one.
    emit modes->activated(3);
    EXPECT_EQ(surface.ZoomMode(), 3);
    EXPECT_EQ(Options().ZoomMode, 3);
    EXPECT_FALSE(zoom->isEnabled());

    // Back to a percentage: the list comes back and its entry applies at once.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("150%")));
    modes->setCurrentIndex(0);
    emit modes->activated(0);
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_EQ(surface.ZoomMode(), 0);
    EXPECT_DOUBLE_EQ(surface.Zoom(), 150);
    EXPECT_DOUBLE_EQ(Options().Zoom, 150);

    zoom->setCurrentIndex(zoom->findText(QStringLiteral("50%")));
    emit zoom->activated(zoom->currentIndex());
    EXPECT_DOUBLE_EQ(surface.Zoom(), 50);
    // A page 8.5 inches wide at 96 pixels per inch, halved, is 408 pixels, allowing 1 pixel of
    // rounding.
    EXPECT_NEAR(window->pageView()->pageRect(1).width(), 8.5 * 96 * 0.5, 1);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(PreviewWindowTest, AStoredZoomThatIsNoEntryIsShownAndPercentageChangesNothing)
{
    // The old window is destroyed first, so only one window is bound to the surface while the new
    // one reads the stored values.
    window.reset();
    Options().Zoom = 87.5;
    Options().ZoomMode = 3;
    window = std::make_unique<PreviewWindow>(surface);
    // 87.5 matches no entry, so nothing is selected, yet the surface still takes the stored value.
    EXPECT_EQ(window->zoomList()->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(surface.Zoom(), 87.5);
    window->zoomModeList()->setCurrentIndex(0);
    // With no entry selected, returning to percentage mode must keep 87.5 rather than pick a list
    // value or report an error.
    emit window->zoomModeList()->activated(0);
    EXPECT_DOUBLE_EQ(surface.Zoom(), 87.5); // shown at 87.5 %, no error
    EXPECT_NEAR(window->pageView()->effectiveZoom(), 87.5, 1e-9);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(PreviewWindowTest, TheUsersOwnZoomShowsInTheListsAsTheSurfaceHasIt)
{
    window->zoomModeList()->setCurrentIndex(3);
    emit window->zoomModeList()->activated(3);
    // The zoom a fit mode actually produces is the base for Ctrl+Plus, not the list's last entry.
    const double whole = window->pageView()->effectiveZoom();
    QTest::keyClick(window->pageView(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(surface.ZoomMode(), 0);
    EXPECT_EQ(window->zoomModeList()->currentIndex(), 0); // not flipped to another mode
    EXPECT_TRUE(window->zoomList()->isEnabled());
    EXPECT_NEAR(surface.Zoom(), whole + 10, 1e-9); // the list's old entry is not applied over it
    EXPECT_EQ(Options().ZoomMode, 0);
    EXPECT_NEAR(Options().Zoom, whole + 10, 1e-9);
}

TEST_F(PreviewWindowTest, DuringARunCloseCancelsAndTheTitleBarCloseIsRefused)
{
    g_bProcessing = true;
    window->setRunning(true);
    EXPECT_EQ(window->closeButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(window->printButton()->isEnabled());
    // close() returns false because the close event is refused; the refusal is shown as an
    // Information message, and the window stays up.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, QStringLiteral("Please cancel preview before closing this window"));
    EXPECT_EQ(messages[0].second, MessageIcon::Information);
    EXPECT_TRUE(window->isVisible());
    // While running, the button only sets g_bCancelled; the window stays until the run ends.
    window->closeButton()->click();
    EXPECT_TRUE(g_bCancelled);
    EXPECT_TRUE(window->isVisible());

    g_bProcessing = false;
    window->setRunning(false);
    EXPECT_EQ(window->closeButton()->text(), QStringLiteral("Close"));
    window->closeButton()->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PreviewWindowTest, PrintAsksForPagesAndComesBackEnabledAfterCancelOrFailure)
{
    int asked = 0;
    std::vector<std::pair<int, int>> printed;
    bool confirm = false;
    bool fail = false;
    // The first callback fills the page range through its reference parameters, and its return
    // value says whether the dialog was confirmed; the second prints the range or throws.
    window->setPrinting({[&](int& first, int& last) {
                             ++asked;
                             first = 2;
                             last = 5;
                             return confirm;
                         },
                         [&](int first, int last) {
                             if (fail)
                                 throw mendwick::AppError(482, QStringLiteral("Printer error"),
                                                          QStringLiteral("test"));
                             printed.push_back({first, last});
                         }});
    window->printButton()->click(); // the dialog is cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(window->printButton()->isEnabled());

    confirm = true;
    window->printButton()->click();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], std::make_pair(2, 5));
    // The progress text is a printf-style pattern that is left with its %d for the surface to fill
    // with each page number.
    EXPECT_EQ(surface.ProgressText(), QStringLiteral("Now Printing Page %d"));

    fail = true;
    // The thrown AppError must become exactly one report, with the print button and page view
    // restored.
    window->printButton()->click();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(window->printButton()->isEnabled());
    EXPECT_TRUE(window->pageView()->isVisible());
}

TEST_F(PreviewWindowTest, SurfaceErrorsFollowTheirTable)
{
    // Codes 3 and 9 produce no message and no cancel; 5 only cancels; 4 shows an error message.
    window->handleSurfaceError(3);
    window->handleSurfaceError(9);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(g_bCancelled);
    window->handleSurfaceError(5);
    EXPECT_TRUE(g_bCancelled);
    window->handleSurfaceError(4);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, QStringLiteral("Printer is not responding"));
    EXPECT_EQ(messages[0].second, MessageIcon::Error);
    // Reports only for a pending error, which is then cleared.
    window->handleSurfaceError(6);
    EXPECT_TRUE(reports.isEmpty());
    // A pending error is set so that the next code has something to report; after reporting, its
    // Number must be back to 0.
    mendwick::Err().Set(482, QStringLiteral("Printer error"), QStringLiteral("vsPrinter"));
    window->handleSurfaceError(11);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Unexpected Printer error"))) << reports[0].toStdString();
    EXPECT_EQ(mendwick::Err().Number, 0);
}

} // namespace
} // namespace folionix
