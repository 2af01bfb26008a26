/*
 * Tests for the progress window. They cover its two bars fed from ProgressBarState values, the
 * page label read from a PrintSurface, file-name elision with a tooltip, status messages, and
 * cancelling by button or Escape. They also check its fixed size and its centring over another
 * window. The fixture builds a three-page surface showing page 2 and attaches it before the window
 * is shown, and clears g_bCancelled around each test.
 */
#include "ProgressWindow.h"

#include <EngineState.h>
#include <PrintSurface.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace folionix {
namespace {

class ProgressWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_bCancelled = false;
        surface.StartDoc();
        surface.NewPage();
        surface.NewPage();
        // Page 2 of the three pages gives the "2 of 3" that the page-label test expects.
        surface.setPreviewPage(2);
        window.setSurface(&surface);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { g_bCancelled = false; }

    PrintSurface surface;
    ProgressWindow window;
};

TEST_F(ProgressWindowTest, BarsFollowTheRunsStates)
{
    const struct
    {
        qint64 steps;
        qint64 advanceTo;
        int maximum; // of the bar, counted from its minimum
        int value;
    } cases[] = {{0, 5, 1, 0}, {1, 1, 1, 0}, {10, 4, 10, 3}, {10, 11, 10, 0}, {10, 12, 10, 0}};
    for (const auto& c : cases) {
        // A fresh state for each case, so no earlier advance carries over.
        ProgressBarState state;
        state.prepare(c.steps);
        state.advance(c.advanceTo); // to the maximum or beyond leaves it where it is
        window.setProgress(ProgressBarId::File, state);
        EXPECT_EQ(window.fileBar()->maximum(), c.maximum) << c.steps << " " << c.advanceTo;
        EXPECT_EQ(window.fileBar()->value(), c.value) << c.steps << " " << c.advanceTo;
        EXPECT_TRUE(window.fileBar()->isVisible());
    }
    ProgressBarState hidden;
    hidden.prepare(3);
    // A hidden state must hide its bar even though it was prepared with steps.
    hidden.hide();
    window.setProgress(ProgressBarId::Site, hidden);
    EXPECT_FALSE(window.siteBar()->isVisible());

    // A range beyond what the bar counts is scaled down, not wrapped.
    ProgressBarState huge;
    // 2^40 steps exceed what an int-based QProgressBar holds; advancing to 2^39 must still read as
    // half, within 1%.
    huge.prepare(qint64(1) << 40);
    huge.advance(qint64(1) << 39);
    window.setProgress(ProgressBarId::File, huge);
    EXPECT_NEAR(double(window.fileBar()->value()) / window.fileBar()->maximum(), 0.5, 0.01);
}

TEST_F(ProgressWindowTest, PageLabelStatusAndCancel)
{
    // With no argument, the page comes from the surface's preview page; 0 leaves the label as it
    // was, and 3 is shown directly.
    window.UpdateStatusPage();
    EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("2 of 3"));
    window.UpdateStatusPage(0); // nothing
    EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("2 of 3"));
    window.UpdateStatusPage(3);
    EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("3 of 3"));
    window.setFileName(QStringLiteral("default.asp"));
    EXPECT_EQ(window.fileLabel()->text(), QStringLiteral("default.asp"));
    EXPECT_EQ(window.fileLabel()->toolTip(), QStringLiteral("default.asp"));
    window.DisplayStatus(QStringLiteral("Generating output.."));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Generating output.."));

    window.cancelButton()->click();
    EXPECT_TRUE(g_bCancelled);
    g_bCancelled = false;
    // Escape sets the same flag as the button, but the window stays visible because hiding it is
    // left to the run.
    QTest::keyClick(&window, Qt::Key_Escape); // asks to stop too; the run hides the window
    EXPECT_TRUE(g_bCancelled);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ProgressWindowTest, KeepsItsSizeAndSitsOverItsWindow)
{
    const QSize size = window.size();
    const QString longName = QStringLiteral("a-file-name-much-longer-than-the-label-has-room-for.asp");
    window.setFileName(longName);
    // The name is shortened at its start, so the end stays readable while the tooltip keeps the
    // whole name.
    EXPECT_TRUE(window.fileLabel()->text().endsWith(QStringLiteral("room-for.asp"))); // shortened inside
    EXPECT_LT(window.fileLabel()->text().size(), longName.size());
    EXPECT_EQ(window.fileLabel()->toolTip(), longName);
    ProgressBarState state;
    state.prepare(4);
    window.setProgress(ProgressBarId::Site, state);
    window.setProgress(ProgressBarId::File, state);
    // Neither a long name nor visible bars may resize the window.
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.minimumSize(), window.maximumSize()); // fixed

    QWidget preview;
    preview.setGeometry(100, 80, 900, 700);
    window.placeOver(&preview);
    // Centring is measured against the other widget's frame geometry, with 2 pixels allowed for
    // rounding.
    EXPECT_NEAR(window.geometry().center().x(), preview.frameGeometry().center().x(), 2);
    EXPECT_NEAR(window.geometry().center().y(), preview.frameGeometry().center().y(), 2);
    for (const char* name : {"pbrSite", "pbrFile", "lblFile", "lblProgressPage", "cmdAbort", "stMain"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

} // namespace
} // namespace folionix
