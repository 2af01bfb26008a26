/*
 * Checks how a Frame places and sizes child widgets under its caption. The fixture fills the frame
 * with a line edit and a check box in a vertical layout. Each test changes the caption, font, size
 * or bottom rule, then calls settle() so the layout and pending events run. It then compares child
 * geometry with the caption label that title() finds. Other tests check that the size hints cover
 * caption and children, that an empty frame's hint is its caption band, and the frame's accessible
 * role and name.
 */
#include "FrameFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <string>

namespace bordine::test {
namespace {

// A frame holding two controls in a vertical layout, as a preference dialog fills it.
class ContentsTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        frame->setCaption(QStringLiteral("Fonts:"));
        // The layout belongs to the frame itself, so the frame's contents rectangle decides where
        // the children may go.
        auto* column = new QVBoxLayout(frame);
        edit = new QLineEdit(frame);
        check = new QCheckBox(QStringLiteral("Bold keywords"), frame);
        column->addWidget(edit);
        column->addWidget(check);
        settle();
    }

    // activate() makes the layout compute at once and processEvents delivers the resulting moves
    // and resizes, so geometry read afterwards is current.
    void settle()
    {
        frame->layout()->activate();
        QCoreApplication::processEvents();
    }

    QLineEdit* edit = nullptr;
    QCheckBox* check = nullptr;
};

// The parameter is whether the bottom rule is shown.
class ChildPlacementTest : public ContentsTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(ChildPlacementTest, ChildrenLieBelowTheCaptionAndAboveTheBottomRule)
{
    const bool bottomLine = GetParam();
    frame->setBottomLineVisible(bottomLine);
    frame->resize(frame->width(), 70); // tight, so the layout has to squeeze the children
    settle();

    const int titleBottom = title()->geometry().bottom();
    // The bottom rule's grey row in pixels: 50 twips above the edge is 3 whole pixels.
    const int bottomRuleRow = frame->height() - 3;
    for (const QWidget* child : {static_cast<QWidget*>(edit), static_cast<QWidget*>(check)}) {
        SCOPED_TRACE(child->metaObject()->className());
        EXPECT_GT(child->geometry().top(), titleBottom);
        EXPECT_FALSE(child->geometry().intersects(title()->geometry()));
        // With the rule shown the children must end above its row; without it, only inside the
        // frame.
        if (bottomLine)
            EXPECT_LT(child->geometry().bottom(), bottomRuleRow);
        else
            EXPECT_LT(child->geometry().bottom(), frame->height());
    }
    // The contents rectangle begins right under the caption label, which is how the layout keeps
    // children clear of it.
    EXPECT_EQ(frame->contentsRect().top(), title()->height());
}

// The name generator labels the two instances Shown and Hidden instead of by index.
INSTANTIATE_TEST_SUITE_P(BottomLine, ChildPlacementTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Shown" : "Hidden"); });

TEST_F(ContentsTest, ChildrenMoveDownWhenTheCaptionGrows)
{
    const int before = edit->y();
    // A larger bold font makes the caption taller, so the edit must move down.
    frame->setFont(QFont(QStringLiteral("DejaVu Sans"), 24, QFont::Bold));
    settle();
    EXPECT_GT(edit->y(), before);
    EXPECT_GT(edit->geometry().top(), title()->geometry().bottom());
}

// One case makes the caption the widest part, the other the children, so each hint must cover
// whichever dominates.
struct HintCase
{
    const char* name;
    QString caption;
    int childWidth;
};

const HintCase kHintCases[] = {
    {"CaptionWiderThanChildren", QStringLiteral("Colours of keywords, comments and strings:"), 40},
    {"ChildrenWiderThanCaption", QStringLiteral("Fonts:"), 500},
};

class SizeHintTest : public ContentsTest, public ::testing::WithParamInterface<HintCase>
{};

TEST_P(SizeHintTest, HintsMakeRoomForTheCaptionAndTheChildren)
{
    const HintCase& c = GetParam();
    frame->setCaption(c.caption);
    edit->setMinimumWidth(c.childWidth);
    check->setMinimumWidth(c.childWidth);
    settle();

    const int captionRight = title()->x() + title()->width();
    const QSize hint = frame->sizeHint();
    const QSize least = frame->minimumSizeHint();
    // Widths are compared with the caption's right edge, not its width, since the label sits at an
    // offset inside the frame. Heights must fit the caption plus both children's matching hints.
    EXPECT_GT(hint.width(), captionRight);
    EXPECT_GT(least.width(), captionRight);
    EXPECT_GE(hint.width(), c.childWidth);
    EXPECT_GE(least.width(), c.childWidth);
    EXPECT_GE(hint.height(), title()->height() + edit->sizeHint().height() + check->sizeHint().height());
    EXPECT_GE(least.height(),
              title()->height() + edit->minimumSizeHint().height() + check->minimumSizeHint().height());
}

INSTANTIATE_TEST_SUITE_P(Widths, SizeHintTest, ::testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

using EmptyFrameTest = FrameFixture;

TEST_F(EmptyFrameTest, WithoutChildrenTheHintIsTheCaptionBand)
{
    frame->setCaption(QStringLiteral("Margins:"));
    // With no layout the hint height is the caption label's height alone, and showing the bottom
    // rule adds to it.
    EXPECT_EQ(frame->sizeHint().height(), title()->height());
    EXPECT_GT(frame->sizeHint().width(), title()->x() + title()->width());
    frame->setBottomLineVisible(true);
    EXPECT_GT(frame->sizeHint().height(), title()->height());
}

TEST_F(EmptyFrameTest, PresentsAsAGroupingNamedByItsCaption)
{
    frame->setCaption(QStringLiteral("Margins:"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(frame);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Grouping);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Margins:"));
    frame->setCaption(QStringLiteral("Paper:"));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Paper:"));
    // The accessible name follows caption changes until an explicit accessible name is set, which
    // then takes over.
    frame->setAccessibleName(QStringLiteral("Paper settings"));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Paper settings"));
}

} // namespace
} // namespace bordine::test
