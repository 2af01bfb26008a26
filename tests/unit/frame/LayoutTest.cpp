/*
 * Checks the twip coordinates that Frame::layoutTwips reports for the caption title and the top
 * and bottom rules, against the frame's size, caption and bottom-line setting. Parameterised
 * suites run the same checks over several captions, short heights and deferred writes. Each test
 * reads layoutTwips after a write or resize and compares it with values built from the frame's
 * width and height and from the fixture's ruleStartAfterTitle and ruleYForTitle. A caption write
 * lays the frame out at once, while font and alignment writes leave the stored layout alone until
 * the next resize.
 */
#include "FrameFixture.h"

#include <functional>
#include <string>

namespace bordine::test {
namespace {

// One caption to set. blank is true when the caption is empty or only white space, which the
// layout treats as no title, so the title and rule then start at x 0.
struct CaptionCase
{
    const char* name;
    QString caption;
    bool blank;
};

// The blank cases cover empty, spaces, and a mix of tab and spaces, so every kind of white space
// is tried; the padded word is not blank and gets the same indent as a plain word.
const CaptionCase kCaptionCases[] = {
    {"Word", QStringLiteral("Fonts:"), false},
    {"PaddedWord", QStringLiteral("  Margins:  "), false},
    {"Empty", QString(), true},
    {"Spaces", QStringLiteral("    "), true},
    {"TabsAndSpaces", QStringLiteral(" \t "), true},
};

class CaptionLayoutTest : public FrameFixture, public ::testing::WithParamInterface<CaptionCase>
{};

TEST_P(CaptionLayoutTest, CaptionWriteLaysTheTitleAndTopRuleOutAtOnce)
{
    const CaptionCase& c = GetParam();
    frame->setCaption(c.caption);
    const Frame::Layout l = frame->layoutTwips();
    const int width = frame->width() * kTwips;

    // A title that is not blank sits 50 twips in from the left edge; a blank one sits on the edge.
    EXPECT_EQ(l.titleLeft, c.blank ? 0 : 50);
    EXPECT_EQ(l.titleTop, 0);
    EXPECT_EQ(title()->pos(), QPoint(c.blank ? 0 : 3, 0)); // 50 twips is 3 whole pixels
    EXPECT_EQ(l.topRuleStartX, c.blank ? 0 : ruleStartAfterTitle());
    // The end is the start plus the frame width in twips, so a later start pushes the end past the
    // right edge rather than shortening the rule: a start of 0 in a 200-pixel frame ends at 200 *
    // kTwips.
    EXPECT_EQ(l.topRuleEndX, width + l.topRuleStartX);
    EXPECT_EQ(l.topRuleGreyY, ruleYForTitle());
    // The white line always lies 20 twips below the grey one, making the dark-over-light pair.
    EXPECT_EQ(l.topRuleWhiteY, l.topRuleGreyY + 20);
    // Every caption here starts the rule inside the frame, so it stays visible.
    EXPECT_TRUE(l.topRuleVisible);
}

INSTANTIATE_TEST_SUITE_P(Captions, CaptionLayoutTest, ::testing::ValuesIn(kCaptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

using LayoutTest = FrameFixture;

TEST_F(LayoutTest, ResizeKeepsTheRulesOnTheEdges)
{
    frame->setBottomLineVisible(true);
    // One wide and one tall size, so both width and height changes are checked; the bottom rule
    // spans the full width, with grey 50 twips and white 30 twips above the bottom edge.
    for (const QSize size : {QSize(300, 80), QSize(90, 200)}) {
        frame->resize(size);
        const Frame::Layout l = frame->layoutTwips();
        EXPECT_EQ(l.topRuleEndX, size.width() * kTwips + l.topRuleStartX) << size.width();
        EXPECT_EQ(l.bottomRuleStartX, 0);
        EXPECT_EQ(l.bottomRuleEndX, size.width() * kTwips);
        EXPECT_EQ(l.bottomRuleGreyY, size.height() * kTwips - 50);
        EXPECT_EQ(l.bottomRuleWhiteY, size.height() * kTwips - 30);
        EXPECT_TRUE(l.bottomRuleVisible);
    }
}

TEST_F(LayoutTest, LongCaptionPushesTheTopRuleOffTheRightEdge)
{
    // The caption is wider than the 120-pixel frame, so the rule's start, placed after the title,
    // falls beyond the right edge.
    frame->resize(120, 60);
    frame->setCaption(QStringLiteral("Colours of keywords, comments and strings in printed scripts:"));
    const Frame::Layout l = frame->layoutTwips();
    // Asserted so that the checks below only run once the title really overflows.
    ASSERT_GT(title()->width(), frame->width());
    EXPECT_EQ(l.topRuleStartX, ruleStartAfterTitle());
    EXPECT_GT(l.topRuleStartX, frame->width() * kTwips);
    EXPECT_EQ(l.topRuleEndX, frame->width() * kTwips + l.topRuleStartX);
    EXPECT_FALSE(l.topRuleVisible);
}

class ShortFrameTest : public FrameFixture, public ::testing::WithParamInterface<int>
{};

TEST_P(ShortFrameTest, BottomRuleOfAFrameUnderFiftyTwipsRisesAboveTheTop)
{
    // At 1 to 3 pixels, height * kTwips is under 50, so the grey line's y goes negative; the
    // formula is not clamped and the rule still counts as visible.
    const int height = GetParam();
    frame->setBottomLineVisible(true);
    // Layout at the fixture's own height, kept so that everything except the bottom rule's two y
    // values can be compared.
    const Frame::Layout tall = frame->layoutTwips();
    frame->resize(frame->width(), height);

    const Frame::Layout l = frame->layoutTwips();
    EXPECT_EQ(frame->height(), height);
    EXPECT_LT(l.bottomRuleGreyY, 0);
    EXPECT_EQ(l.bottomRuleGreyY, height * kTwips - 50);
    EXPECT_EQ(l.bottomRuleWhiteY, height * kTwips - 30);
    EXPECT_TRUE(l.bottomRuleVisible);
    // Nothing else moves: the title and top rule do not depend on the height.
    Frame::Layout rest = l;
    // Copying the tall frame's bottom values over makes the comparison skip just the fields that
    // depend on the height.
    rest.bottomRuleGreyY = tall.bottomRuleGreyY;
    rest.bottomRuleWhiteY = tall.bottomRuleWhiteY;
    EXPECT_EQ(rest, tall);
    // Resizing leaves the stored properties as they were.
    EXPECT_TRUE(frame->BottomLineVisible());
    EXPECT_EQ(frame->Caption(), QStringLiteral("Caption"));
}

INSTANTIATE_TEST_SUITE_P(Heights, ShortFrameTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

// A write that changes how the title looks, made on either the container or the frame, and whether
// it changes the title's size.
struct DeferredCase
{
    const char* name;
    std::function<void(QWidget& host, Frame& frame)> write;
    bool resizesTitle;
};

// Both font writes resize the title, one directly and one through the container font it inherits;
// the alignment writes keep the title's size.
const DeferredCase kDeferredCases[] = {
    {"Font", [](QWidget&, Frame& f) { f.setFont(QFont(QStringLiteral("DejaVu Sans"), 22, QFont::Bold)); }, true},
    {"ContainerFont", [](QWidget& h, Frame&) { h.setFont(QFont(QStringLiteral("DejaVu Sans"), 6)); }, true},
    {"AlignmentRight", [](QWidget&, Frame& f) { f.setAlignment(Frame::Right); }, false},
    {"AlignmentCentre", [](QWidget&, Frame& f) { f.setAlignment(Frame::Centre); }, false},
};

class DeferredLayoutTest : public FrameFixture, public ::testing::WithParamInterface<DeferredCase>
{};

TEST_P(DeferredLayoutTest, TopRuleFollowsTheTitleOnlyAtTheNextResize)
{
    const DeferredCase& c = GetParam();
    frame->setCaption(QStringLiteral("Fonts:"));
    const Frame::Layout before = frame->layoutTwips();
    const QSize titleBefore = title()->size();

    c.write(*host, *frame);
    EXPECT_EQ(title()->size() != titleBefore, c.resizesTitle);
    // Straight after the write the layout equals the one before, even when the title has grown:
    // the rule does not follow until the frame is resized.
    EXPECT_EQ(frame->layoutTwips(), before);

    // Widening by 10 pixels triggers the new layout; the start then matches the title and moves
    // only when the title's size changed.
    frame->resize(frame->width() + 10, frame->height());
    const Frame::Layout after = frame->layoutTwips();
    EXPECT_EQ(after.topRuleStartX, ruleStartAfterTitle());
    EXPECT_EQ(after.topRuleGreyY, ruleYForTitle());
    EXPECT_EQ(after.topRuleStartX != before.topRuleStartX, c.resizesTitle);
}

INSTANTIATE_TEST_SUITE_P(Writes, DeferredLayoutTest, ::testing::ValuesIn(kDeferredCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bordine::test
