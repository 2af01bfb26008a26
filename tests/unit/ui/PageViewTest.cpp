/*
 * Tests the page view's layouts, navigation, zoom and painting over a surface of 30 letter pages
 * made by addPages. The fixture fixes zoom limits of 25 to 400 % with a step of 10, and shows an
 * 800 by 600 view before each test. pageRect gives a page in viewport coordinates, so tests
 * compare it with the viewport's size; the fit modes leave 24 pixels of margin in all, and a page
 * brought to the top sits about 12 pixels down. Page and zoom changes made by the user are
 * observed through the beforeUser and afterUser signals.
 */
#include "PageView.h"

#include <PrintSurface.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace folionix {
namespace {

// Letter pages, each with a red square an inch in and its number.
void addPages(PrintSurface& surface, int count)
{
    for (int i = 0; i < count; ++i) {
        // StartDoc runs only when DocumentState is not 1; otherwise a page is added, so a second
        // call on the same surface appends pages, as the test of pages added during a run relies
        // on.
        if (surface.DocumentState() != 1)
            surface.StartDoc();
        else
            surface.NewPage();
        surface.setBrushColor(0x0000FF);
        surface.setPenColor(0x0000FF);
        // The box starts one inch in from the page corner, at 1440 twips to the inch; the painting
        // test samples its inside at 1.5 inches.
        surface.DrawRoundedBox(1440, 1440, 2880, 2880, 0, 0);
        // PageCount is read after the page is added, so the labels continue across calls.
        surface.AddParagraph(QStringLiteral("page %1").arg(surface.PageCount()));
    }
}

class PageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        surface.setDevice(QStringLiteral("PDF"));
        surface.setZoomMin(25);
        surface.setZoomMax(400);
        surface.setZoomStep(10);
        surface.setZoom(100);
        surface.setZoomMode(0);
        addPages(surface, 30);
        view.resize(800, 600);
        view.setSurface(&surface);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The viewport's own rectangle at the origin, in the same coordinates as pageRect.
    QRectF viewportRect() const { return QRectF(QPointF(0, 0), view.viewport()->size()); }

    PrintSurface surface;
    PageView view;
};

TEST_F(PageViewTest, EachZoomModeLaysThePagesOutAsNamed)
{
    // A letter page is 8.5 inches at 96 pixels per inch, which is 816 pixels at 100 % and 408 at
    // 50 %.
    const double letterWidth = 8.5 * 96; // logical pixels at 100 %
    const QRectF room = viewportRect();
    struct Case
    {
        int mode;
        std::function<void(const QRectF& first, const QRectF& second)> check;
    };
    const Case cases[] = {
        {0,
         [&](const QRectF& first, const QRectF& second) {
             EXPECT_NEAR(first.width(), letterWidth * 0.5, 1); // at the Zoom percentage, 50 here
             EXPECT_GT(second.top(), first.bottom());          // one below the other
         }},
        {1,
         [&](const QRectF& first, const QRectF& second) {
             EXPECT_LT(first.width(), room.width() / 3); // small pages, several to a row
             EXPECT_DOUBLE_EQ(first.top(), second.top());
             EXPECT_DOUBLE_EQ(view.pageRect(3).top(), first.top());
         }},
        {2,
         [&](const QRectF& first, const QRectF& second) {
             EXPECT_DOUBLE_EQ(first.top(), second.top()); // side by side
             EXPECT_GT(second.left(), first.right());
             // The pair fits the view and fills its height or its width.
             const QRectF pair = first.united(second);
             EXPECT_TRUE(room.contains(pair));
             // The pair is scaled until one side meets the view less its 24-pixel margin, so at
             // least one of the two sides must match.
             EXPECT_TRUE(std::abs(pair.height() - (room.height() - 24)) < 1 ||
                         std::abs(pair.width() - (room.width() - 24)) < 1);
         }},
        {3,
         [&](const QRectF& first, const QRectF& second) {
             EXPECT_TRUE(room.contains(first)); // the whole page in view
             EXPECT_NEAR(first.height(), room.height() - 24, 1);
             EXPECT_GT(second.top(), first.bottom());
         }},
        {4,
         [&](const QRectF& first, const QRectF&) {
             EXPECT_NEAR(first.width(), room.width() - 24, 1); // the width fills the view
             // Fitting the width keeps the page's shape, so height over width stays 11 / 8.5,
             // about 1.294.
             EXPECT_NEAR(first.height() / first.width(), 11 / 8.5, 0.01);
         }},
        {5,
         [&](const QRectF& first, const QRectF&) {
             EXPECT_NEAR(first.width(), room.width() - 24, 1); // stretched both ways
             EXPECT_NEAR(first.height(), room.height() - 24, 1);
         }},
    };
    surface.setZoom(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // setZoomMode is expected to be written through to the surface's ZoomMode.
        view.setZoomMode(c.mode);
        view.showPage(1);
        EXPECT_EQ(surface.ZoomMode(), c.mode);
        c.check(view.pageRect(1), view.pageRect(2));
    }
}

TEST_F(PageViewTest, KeysTurnPagesWithTheUserPageEventsAndStopAtTheEnds)
{
    view.setZoomMode(3);
    QSignalSpy before(&view, &PageView::beforeUserPage);
    QSignalSpy after(&view, &PageView::afterUserPage);
    // Already on the first page, so PageUp emits no signal.
    QTest::keyClick(&view, Qt::Key_PageUp); // already on the first page
    EXPECT_EQ(before.count(), 0);
    QTest::keyClick(&view, Qt::Key_PageDown);
    ASSERT_EQ(before.count(), 1);
    EXPECT_EQ(before.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(surface.PreviewPage(), 2);
    // The page turned to is scrolled so that its top sits at the 12-pixel margin.
    EXPECT_NEAR(view.pageRect(2).top(), 12, 1); // page 2 now at the top
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(before.takeFirst().at(0).toInt(), 30);
    EXPECT_EQ(surface.PreviewPage(), 30);
    QTest::keyClick(&view, Qt::Key_PageDown); // already on the last page
    EXPECT_TRUE(before.isEmpty());
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(before.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(surface.PreviewPage(), 1);
}

TEST_F(PageViewTest, UserZoomSwitchesToPercentageWithinTheLimits)
{
    view.setZoomMode(3);
    // effectiveZoom is the percentage the whole-page mode works out to; Ctrl+Plus adds the step of
    // 10 to it and switches to the percentage mode.
    const double whole = view.effectiveZoom();
    QSignalSpy before(&view, &PageView::beforeUserZoom);
    QSignalSpy after(&view, &PageView::afterUserZoom);
    QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_EQ(before.count(), 1);
    EXPECT_EQ(before.takeFirst().at(0).toInt(), int(std::lround(whole + 10)));
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(surface.ZoomMode(), 0);
    EXPECT_NEAR(surface.Zoom(), whole + 10, 0.001);

    // Ctrl+wheel, far past the top: the zoom stops at ZoomMax.
    for (int i = 0; i < 50; ++i) {
        QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
    }
    EXPECT_DOUBLE_EQ(surface.Zoom(), 400);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(surface.Zoom(), 390);
    EXPECT_EQ(before.takeLast().at(0).toInt(), 390);
}

TEST_F(PageViewTest, ScrollingMakesThePageAtTheTopCurrent)
{
    view.setZoomMode(4);
    QSignalSpy before(&view, &PageView::beforeUserPage);
    const QRectF third = view.pageRect(3);
    // The scroll puts the third page's top 5 pixels above the viewport's top edge, which makes
    // page 3 the page at the top and the current one.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + int(third.top()) + 5);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before.last().at(0).toInt(), 3);
    EXPECT_EQ(surface.PreviewPage(), 3);
}

TEST_F(PageViewTest, PagesAddedDuringARunAppearAndTheCurrentPageStays)
{
    view.setZoomMode(3);
    view.showPage(5);
    // Ten more pages are added to the open document, giving 40; refresh picks them up and keeps
    // page 5 at the top.
    addPages(surface, 10);
    view.refresh();
    EXPECT_EQ(view.pageCount(), 40);
    EXPECT_EQ(surface.PreviewPage(), 5);
    EXPECT_NEAR(view.pageRect(5).top(), 12, 1);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(surface.PreviewPage(), 40);
}

TEST_F(PageViewTest, PaintsThePagesInViewOnTheirPaper)
{
    view.setZoom(100);
    view.setZoomMode(0);
    view.showPage(2);
    const QImage image = view.viewport()->grab().toImage();
    const QRectF page = view.pageRect(2);
    // The red square an inch in, on white paper, with the surroundings in the empty colour.
    const double dpr = image.devicePixelRatio();
    // The image has device pixels, so logical coordinates are scaled by the device pixel ratio
    // before a pixel is read.
    const auto at = [&](double x, double y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(at(page.left() + 96 * 1.5, page.top() + 96 * 1.5), QColor(Qt::red));
    EXPECT_EQ(at(page.left() + 96 * 0.5, page.top() + 96 * 0.5), QColor(Qt::white));
    // Six pixels to the left of the page lie outside the paper, where the empty colour shows
    // instead of white.
    EXPECT_NE(at(page.left() - 6, page.top() + 200), QColor(Qt::white));
}

TEST(PageViewEmpty, ShowsNothingWithoutASurfaceOrPages)
{
    PageView view;
    view.resize(300, 200);
    view.show();
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_TRUE(view.pageRect(1).isEmpty());
    // With no surface there is nothing to turn, and the key must not fail.
    QTest::keyClick(&view, Qt::Key_PageDown); // nothing to turn, nothing breaks
    PrintSurface surface;
    view.setSurface(&surface);
    EXPECT_EQ(view.pageCount(), 0);
    view.setZoomMode(3);
    // Even with an empty surface, the view still paints an image of nonzero width.
    EXPECT_TRUE(view.viewport()->grab().toImage().width() > 0);
}

} // namespace
} // namespace folionix
