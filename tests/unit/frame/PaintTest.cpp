#include "FrameFixture.h"

#include <QImage>
#include <QPainter>
#include <map>
#include <string>

namespace bordine::test {
namespace {

bool isColour(const QImage& image, int x, int y, const QColor& colour)
{
    return image.pixelColor(x, y).rgb() == colour.rgb();
}

int pixels(int twips)
{
    return qRound(double(twips) / kTwips);
}

class PaintTest : public FrameFixture
{
protected:
    // What the container shows where the frame is: the frame paints no background of its own.
    QImage shot() const { return host->grab(frame->geometry()).toImage(); }
};

struct RuleCase
{
    const char* name;
    QString caption;
    bool bottomLine;
};

const RuleCase kRuleCases[] = {
    {"CaptionOnly", QStringLiteral("Fonts:"), false},
    {"CaptionAndBottomRule", QStringLiteral("Fonts:"), true},
    {"BlankCaptionRuleFromTheLeftEdge", QStringLiteral("   "), false},
};

class RulePaintTest : public PaintTest, public ::testing::WithParamInterface<RuleCase>
{};

TEST_P(RulePaintTest, RulesAreDarkOverLightAcrossTheirWholeRun)
{
    const RuleCase& c = GetParam();
    frame->setCaption(c.caption);
    frame->setBottomLineVisible(c.bottomLine);
    const Frame::Layout l = frame->layoutTwips();
    const QImage image = shot();
    const int start = pixels(l.topRuleStartX);
    const int topRow = pixels(l.topRuleGreyY);
    const int bottomRow = pixels(l.bottomRuleGreyY);
    ASSERT_LT(start, image.width());

    for (int x = 0; x < image.width(); ++x) {
        SCOPED_TRACE(x);
        // Left of the rule's start is the caption and the gap after it: no rule colours there.
        EXPECT_EQ(isColour(image, x, topRow, kDark), x >= start);
        EXPECT_EQ(isColour(image, x, topRow + 1, kLight), x >= start);
        EXPECT_EQ(isColour(image, x, bottomRow, kDark), c.bottomLine);
        EXPECT_EQ(isColour(image, x, bottomRow + 1, kLight), c.bottomLine);
        if (HasFailure())
            break;
    }
    // The pair is one grey and one white row, nothing above or below.
    const int x = image.width() - 2;
    EXPECT_TRUE(isColour(image, x, topRow - 1, kWindow));
    EXPECT_TRUE(isColour(image, x, topRow + 2, kWindow));
}

INSTANTIATE_TEST_SUITE_P(Rules, RulePaintTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintTest, RuleOffTheRightEdgeIsNotDrawn)
{
    frame->resize(120, 60);
    frame->setCaption(QStringLiteral("Colours of keywords, comments and strings in printed scripts:"));
    ASSERT_FALSE(frame->layoutTwips().topRuleVisible);
    const QImage image = shot();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_FALSE(isColour(image, x, y, kDark) || isColour(image, x, y, kLight)) << x << "," << y;
}

TEST_F(PaintTest, BackgroundIsTheContainers)
{
    QPalette own = frame->palette();
    own.setColor(QPalette::Window, Qt::magenta);
    frame->setPalette(own);
    frame->setBottomLineVisible(true);
    EXPECT_FALSE(frame->autoFillBackground());
    const QImage image = shot();
    // Between the caption band and the bottom rule nothing but the container shows.
    const int y = frame->height() / 2;
    for (int x = 0; x < image.width(); ++x)
        ASSERT_TRUE(isColour(image, x, y, kWindow)) << x;
}

TEST_F(PaintTest, RulesStaySharpAtDevicePixelRatioTwo)
{
    frame->setCaption(QStringLiteral("Fonts:"));
    frame->setBottomLineVisible(true);
    const Frame::Layout l = frame->layoutTwips();
    QImage image(frame->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(kWindow);
    frame->render(&image);

    // Each logical row of a rule covers exactly two device rows; every other row of a column to
    // the right of the caption is untouched background, so there is no blending anywhere.
    const int topRow = pixels(l.topRuleGreyY);
    const int bottomRow = pixels(l.bottomRuleGreyY);
    const std::map<int, QColor> ruleRows = {{topRow, kDark}, {topRow + 1, kLight},
                                            {bottomRow, kDark}, {bottomRow + 1, kLight}};
    for (const int x : {2 * pixels(l.topRuleStartX), image.width() / 2 + 1, image.width() - 1}) {
        for (int y = 0; y < image.height(); ++y) {
            const auto rule = ruleRows.find(y / 2);
            const QColor expected = rule == ruleRows.end() ? kWindow : rule->second;
            ASSERT_TRUE(isColour(image, x, y, expected))
                << "device " << x << "," << y << " is " << image.pixelColor(x, y).name().toStdString();
        }
    }
}

} // namespace
} // namespace bordine::test
