/*
 * Tests of the colour palette popup, built on PickerFixture: each test opens a palette with
 * openPalette, optionally with a PaletteSettings, and drives it with simulated pointer moves,
 * clicks, keys or accessibility actions. The checks cover item rectangles, cell colours, the hot
 * and pressed items, the finished signal, the cancel flag and the chosen colour.
 * answerColorDialogWith scripts the More Colors dialog's answers in order, with std::nullopt
 * standing for a cancelled dialog. CustomColorRing keeps its count and write position across every
 * palette opened within one test, so the order of the opens and clicks matters.
 */
#include "PickerFixture.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>

namespace tintwell::testing {
namespace {

using Palette = PickerFixture;

// Sets only the four section switches; every other field of PaletteSettings keeps its
// default-initialised value.
PaletteSettings sections(bool showDefault, bool custom, bool more, bool system)
{
    PaletteSettings settings;
    settings.showDefault = showDefault;
    settings.showCustomColors = custom;
    settings.showMoreColors = more;
    settings.showSysColorButton = system;
    return settings;
}

// Edges as the drawing rules give them: right and bottom one past the last pixel.
QRect edges(int left, int top, int right, int bottom)
{
    // Turns exclusive right and bottom edges into a QRect size. For example, edges(4, 4, 20, 20)
    // is a 16 by 16 rect at (4, 4), whose QRect::right() is 19 because QRect counts its right and
    // bottom edges inclusively.
    return QRect(left, top, right - left, bottom - top);
}

TEST_F(Palette, SizeAndItemPlacesFollowTheShownSections)
{
    struct Case
    {
        const char* name;
        PaletteSettings settings;
        int height;
        std::vector<std::pair<int, QRect>> rects; // an empty rect: not shown
    };
    // The cells lie on a 17-pixel pitch, 8 across and 6 down. With only the cells shown, item 49
    // starts at x = 4 + 7 × 17 = 123 and y = 4 + 5 × 17 = 89, and ends at 105, so the height of
    // 109 is that edge plus a 4-pixel margin. Items 58 and 59 are shown only with the system
    // button section, and item 60 only with More Colors.
    const std::vector<Case> cases = {
        {"everything",
         sections(true, true, true, true),
         203,
         {{1, edges(4, 4, 139, 26)},
          {2, edges(4, 30, 20, 46)},
          {49, edges(123, 115, 139, 131)},
          {50, edges(4, 136, 20, 152)},
          {57, edges(123, 136, 139, 152)},
          {58, edges(4, 157, 68, 177)},
          {59, edges(75, 157, 139, 177)},
          {60, edges(4, 179, 139, 199)}}},
        {"nothing but the cells",
         sections(false, false, false, false),
         109,
         {{1, {}}, {2, edges(4, 4, 20, 20)}, {49, edges(123, 89, 139, 105)}, {50, {}}, {58, {}}, {59, {}}, {60, {}}}},
        {"only More Colors", sections(false, false, true, false), 134, {{58, {}}, {59, {}}, {60, edges(4, 110, 139, 130)}}},
        {"only Normal and System", sections(false, false, false, true), 134, {{58, edges(4, 110, 68, 130)}, {60, {}}}},
        {"default and custom colours", sections(true, true, false, false), 156, {{50, edges(4, 136, 20, 152)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto palette = openPalette(c.settings);
        // The width is 139 plus the same 4-pixel margin in every case; only the height depends on
        // the sections.
        EXPECT_EQ(palette->size(), QSize(143, c.height));
        for (const auto& [item, rect] : c.rects) {
            EXPECT_EQ(palette->itemRect(item), rect) << "item " << item;
            // Shown and hidden must agree with the rect: an item with an empty rect must report
            // itself as not shown.
            EXPECT_EQ(palette->isItemShown(item), !rect.isEmpty()) << "item " << item;
        }
    }
}

TEST_F(Palette, CellsHoldThePresetsOrTheSystemColours)
{
    auto palette = openPalette();
    struct Case
    {
        int item;
        OleColor preset;
        OleColor system;
    };
    // In system mode, item n up to 26 holds 0x80000000 + (n − 2): for example, 19 gives
    // 0x80000011. Cells from 27 onward hold white.
    const Case cases[] = {
        {2, 0xFFFFFF, 0x80000000},  {3, 0xC0C0FF, 0x80000001},  {17, 0xFF80FF, 0x8000000F},
        {19, 0x0000FF, 0x80000011}, {26, 0x808080, 0x80000018}, {27, 0x0000C0, 0xFFFFFF},
        {42, 0x000000, 0xFFFFFF},   {49, 0x400040, 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(palette->itemColor(c.item), c.preset) << "item " << c.item;

    // Clicking System swaps the cell colours in place and keeps the popup open, so a cell can be
    // chosen next.
    clickItem(*palette, ColorPalette::SystemItem);
    ASSERT_TRUE(palette->isSystemMode());
    EXPECT_FALSE(palette->isFinished()) << "System switches the cells and leaves the palette open";
    for (const Case& c : cases)
        EXPECT_EQ(palette->itemColor(c.item), c.system) << "item " << c.item;

    clickItem(*palette, ColorPalette::SystemItem);
    EXPECT_TRUE(palette->isSystemMode()) << "System again changes nothing";
    // Clicking Normal restores the presets, as cell 17 shows.
    clickItem(*palette, ColorPalette::NormalItem);
    EXPECT_FALSE(palette->isSystemMode());
    EXPECT_EQ(palette->itemColor(17), 0xFF80FFu);
}

TEST_F(Palette, SixteenthSystemCellGivesButtonFaceAndIsPaintedInTheCurrentButtonColour)
{
    auto palette = openPalette();
    QPalette colours = palette->palette();
    // The colour is set after opening, to show that painting reads the palette's current Button
    // colour, not a value taken at start.
    colours.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    palette->setPalette(colours);
    clickItem(*palette, ColorPalette::SystemItem);

    const QImage image = palette->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(centreOf(*palette, 17))), QColor(0x12, 0x34, 0x56));

    QSignalSpy finished(palette.get(), &ColorPalette::finished);
    clickItem(*palette, 17);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(palette->IsCanceled());
    // The result is the system colour value itself, not the RGB that was painted.
    EXPECT_EQ(palette->SelectedColor(), 0x8000000Fu);
}

TEST_F(Palette, PressingOnOneCellAndReleasingOnAnotherChoosesNothing)
{
    auto palette = openPalette();
    moveTo(palette.get(), centreOf(*palette, 10));
    QTest::mousePress(palette.get(), Qt::LeftButton, {}, centreOf(*palette, 10));
    EXPECT_EQ(palette->pressedItem(), 10);
    moveTo(palette.get(), centreOf(*palette, 11), Qt::LeftButton);
    EXPECT_EQ(palette->hotItem(), 10) << "no hot tracking while an item is pressed";
    // The release lands on a different cell from the press, so nothing is chosen. The popup stays
    // open with its cancel flag set and its pressed item cleared.
    QTest::mouseRelease(palette.get(), Qt::LeftButton, {}, centreOf(*palette, 11));

    EXPECT_FALSE(palette->isFinished());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_TRUE(palette->IsCanceled());
    EXPECT_EQ(palette->pressedItem(), int(ColorPalette::NoItem));

    // A full click afterwards still finishes, and it clears the cancel flag again.
    clickItem(*palette, 11);
    EXPECT_TRUE(palette->isFinished());
    EXPECT_EQ(palette->SelectedColor(), palette->itemColor(11));
}

TEST_F(Palette, CancelsOnEscapeAndOnAReleaseOutsideAlsoAfterAPressOnACell)
{
    struct Case
    {
        const char* name;
        std::function<void(ColorPalette&)> act;
    };
    // The points (200, 20), (30, −5) and (−1, 40) each lie outside the 143-pixel-wide window.
    // Hiding the popup counts as a cancel as well.
    const Case cases[] = {
        {"Escape", [](ColorPalette& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
        {"release outside after a press on a cell",
         [](ColorPalette& p) {
             moveTo(&p, centreOf(p, 20));
             QTest::mousePress(&p, Qt::LeftButton, {}, centreOf(p, 20));
             moveTo(&p, QPoint(200, 20), Qt::LeftButton);
             QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(200, 20));
         }},
        {"click above the window",
         [](ColorPalette& p) {
             QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(30, -5));
             QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(30, -5));
         }},
        {"right button released outside",
         [](ColorPalette& p) { QTest::mouseRelease(&p, Qt::RightButton, {}, QPoint(-1, 40)); }},
        {"the popup closed by the desktop", [](ColorPalette& p) { p.hide(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto palette = openPalette();
        QSignalSpy finished(palette.get(), &ColorPalette::finished);
        c.act(*palette);
        // Each way of cancelling must emit finished exactly once and leave the popup hidden.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(palette->IsCanceled());
        EXPECT_FALSE(palette->isVisible());
    }
}

TEST_F(Palette, ReleasesOnTheEdgeStillCountAndOnlyTheLeftButtonPresses)
{
    auto palette = openPalette(sections(false, false, false, false));
    // The right edge of the last cell of a row is x = 139, one past its last painted pixel.
    moveTo(palette.get(), QPoint(139, 104));
    // The exclusive right edge still hits item 49, so hit testing includes the edges given by
    // edges().
    EXPECT_EQ(palette->hotItem(), 49);
    QTest::mousePress(palette.get(), Qt::RightButton, {}, QPoint(139, 104));
    // A right-button press never becomes a pressed item, so its release chooses nothing.
    EXPECT_EQ(palette->pressedItem(), int(ColorPalette::NoItem));
    QTest::mouseRelease(palette.get(), Qt::RightButton, {}, QPoint(139, 104));
    EXPECT_FALSE(palette->isFinished());

    QTest::mousePress(palette.get(), Qt::LeftButton, {}, QPoint(139, 104));
    QTest::mouseRelease(palette.get(), Qt::LeftButton, {}, QPoint(143, 109));
    EXPECT_TRUE(palette->IsCanceled()) << "(143, 109) is inside the window but not inside the cell";
    EXPECT_FALSE(palette->isFinished());

    QTest::mousePress(palette.get(), Qt::LeftButton, {}, QPoint(139, 104));
    // A release on the bottom edge of the pressed cell counts as a release inside it, so 0x400040,
    // item 49's preset, is chosen.
    QTest::mouseRelease(palette.get(), Qt::LeftButton, {}, QPoint(139, 105));
    EXPECT_TRUE(palette->isFinished());
    EXPECT_EQ(palette->SelectedColor(), 0x400040u);
}

TEST_F(Palette, HotTrackingFollowsThePointerAndNeverFindsAHiddenItem)
{
    auto palette = openPalette(sections(false, true, true, true));
    moveTo(palette.get(), QPoint(10, 10));
    EXPECT_EQ(palette->hotItem(), 2) << "without Default the first cell starts at the top";
    moveTo(palette.get(), QPoint(2, 2));
    // (2, 2) lies in the 4-pixel margin, outside every item.
    EXPECT_EQ(palette->hotItem(), int(ColorPalette::NoItem));
    moveTo(palette.get(), centreOf(*palette, 60));
    EXPECT_EQ(palette->hotItem(), 60);

    // Raised edge on the hot item: the highlight on its top line, the shadow on its bottom line.
    const QImage image = palette->grab().toImage();
    const QRect r = palette->itemRect(60);
    // r.top() and r.bottom() are the first and last painted lines of the item, because QRect's
    // bottom is inclusive.
    EXPECT_EQ(image.pixel(r.center().x(), r.top()), palette->palette().color(QPalette::Light).rgb());
    EXPECT_EQ(image.pixel(r.center().x(), r.bottom()), palette->palette().color(QPalette::Dark).rgb());
    const QRect cold = palette->itemRect(58);
    // A cold item's top line is flat Button colour, with no highlight.
    EXPECT_EQ(image.pixel(cold.center().x(), cold.top()), palette->palette().color(QPalette::Button).rgb());
}

TEST_F(Palette, MoreColorsTakesTheDialogsColourOrCancelsTheWholePalette)
{
    // The answers are taken one per dialog, in order: the first palette gets a colour, and the
    // second gets a cancel, which also cancels the palette.
    answerColorDialogWith({QColor(0x11, 0x22, 0x33), std::nullopt});
    auto chosen = openPalette();
    clickItem(*chosen, ColorPalette::MoreColorsItem);
    EXPECT_TRUE(chosen->isFinished());
    EXPECT_FALSE(chosen->IsCanceled());
    EXPECT_EQ(chosen->SelectedColor(), rgbColor(0x11, 0x22, 0x33));
    EXPECT_EQ(CustomColorRing::count(), 1);
    // at(1) is the first colour added to the ring.
    EXPECT_EQ(CustomColorRing::at(1), rgbColor(0x11, 0x22, 0x33));

    auto cancelled = openPalette();
    QSignalSpy finished(cancelled.get(), &ColorPalette::finished);
    clickItem(*cancelled, ColorPalette::MoreColorsItem);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(cancelled->IsCanceled());
    EXPECT_EQ(cancelled->SelectedColor(), ColorPalette::NoColor);
    EXPECT_EQ(CustomColorRing::count(), 1) << "a cancelled dialog adds nothing";
}

TEST_F(Palette, NineDialogColoursLeaveTheNinthInTheFirstCustomCell)
{
    std::vector<std::optional<QColor>> answers;
    for (int n = 1; n <= 9; ++n)
        answers.push_back(QColor(n, 0, 0));
    answerColorDialogWith(answers);

    auto fresh = openPalette();
    // This palette is checked before any dialog runs and is destroyed before the loop opens the
    // others.
    EXPECT_EQ(fresh->itemColor(50), 0xFFFFFFu) << "an empty custom cell is white";
    fresh.reset();
    for (int n = 1; n <= 9; ++n) {
        auto palette = openPalette();
        clickItem(*palette, ColorPalette::MoreColorsItem);
        ASSERT_FALSE(palette->IsCanceled());
    }
    // The ring holds at most eight colours. The ninth colour wraps around to slot 1, leaving the
    // write position at 1.
    EXPECT_EQ(CustomColorRing::count(), 8);
    EXPECT_EQ(CustomColorRing::writePosition(), 1);
    auto palette = openPalette();
    EXPECT_EQ(palette->itemColor(50), rgbColor(9, 0, 0));
    // Custom cells 50 to 57 show ring slots 1 to 8, so only cell 50 holds the ninth colour.
    for (int cell = 2; cell <= 8; ++cell)
        EXPECT_EQ(palette->itemColor(49 + cell), rgbColor(cell, 0, 0)) << "custom cell " << cell;

    clickItem(*palette, 51);
    EXPECT_EQ(palette->SelectedColor(), rgbColor(2, 0, 0));
}

TEST_F(Palette, ArrowKeysWalkTheShownItemsAndReturnChooses)
{
    PaletteSettings settings;
    // Cells move down by adding 8, so from item 20, Down goes to 28, and three presses of Up go
    // through 20 and 12 to 4.
    settings.color = 0x0000FF; // item 19
    auto palette = openPalette(settings);
    QTest::keyClick(palette.get(), Qt::Key_Right);
    EXPECT_EQ(palette->hotItem(), 19) << "the first key lands on the picker's colour";
    QTest::keyClick(palette.get(), Qt::Key_Right);
    EXPECT_EQ(palette->hotItem(), 20);
    QTest::keyClick(palette.get(), Qt::Key_Down);
    EXPECT_EQ(palette->hotItem(), 28);
    QTest::keyClick(palette.get(), Qt::Key_Up);
    QTest::keyClick(palette.get(), Qt::Key_Up);
    QTest::keyClick(palette.get(), Qt::Key_Up);
    EXPECT_EQ(palette->hotItem(), 4);
    QTest::keyClick(palette.get(), Qt::Key_Up);
    // Pressing Up from the top row of cells leaves the grid for the Default item above it.
    EXPECT_EQ(palette->hotItem(), int(ColorPalette::DefaultItem));
    QTest::keyClick(palette.get(), Qt::Key_End);
    EXPECT_EQ(palette->hotItem(), int(ColorPalette::MoreColorsItem));
    QTest::keyClick(palette.get(), Qt::Key_Up);
    EXPECT_EQ(palette->hotItem(), int(ColorPalette::SystemItem)) << "the nearer of the two buttons above";
    QTest::keyClick(palette.get(), Qt::Key_Return);
    // Return on System behaves like a click on it: the mode switches and the popup stays open.
    EXPECT_TRUE(palette->isSystemMode());
    EXPECT_FALSE(palette->isFinished());
    QTest::keyClick(palette.get(), Qt::Key_Home);
    QTest::keyClick(palette.get(), Qt::Key_Right);
    QTest::keyClick(palette.get(), Qt::Key_Space);
    EXPECT_TRUE(palette->isFinished());
    // The chosen value 0x80000000 is item 2's system colour, so Home followed by Right ends on the
    // first cell.
    EXPECT_EQ(palette->SelectedColor(), 0x80000000u);
}

TEST_F(Palette, AssistiveTechnologySeesEveryShownItemByName)
{
    PaletteSettings settings = sections(true, false, true, false);
    settings.defaultCaption = QStringLiteral("Automatic");
    auto palette = openPalette(settings);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(palette.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::PopupMenu);
    // Only shown items become children, in item order: Default, the 48 cells, then More Colors.
    // The custom and system sections are hidden here, so child 49 is More Colors.
    ASSERT_EQ(face->childCount(), 1 + 48 + 1);
    EXPECT_EQ(face->child(0)->text(QAccessible::Name), QStringLiteral("Automatic"));
    EXPECT_EQ(face->child(1)->text(QAccessible::Name), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(face->child(1)->role(), QAccessible::Cell);
    // The name is written as #RRGGBB, so the OleColor 0x0000FF of item 19 reads as #FF0000: its
    // low byte holds red.
    EXPECT_EQ(face->child(18)->text(QAccessible::Name), QStringLiteral("#FF0000")) << "item 19 is pure red";
    EXPECT_EQ(face->child(49)->text(QAccessible::Name), QStringLiteral("More Colors..."));
    EXPECT_EQ(face->indexOfChild(face->child(18)), 18);

    QAccessibleActionInterface* action = face->child(18)->actionInterface();
    ASSERT_NE(action, nullptr);
    action->doAction(QAccessibleActionInterface::pressAction());
    // The press action chooses the cell exactly as a click would.
    EXPECT_EQ(palette->SelectedColor(), 0x0000FFu);
}

} // namespace
} // namespace tintwell::testing
