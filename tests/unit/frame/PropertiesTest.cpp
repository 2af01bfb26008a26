/*
 * Checks Frame's public properties: a new frame's defaults, and that each setter updates both the
 * title label and the value the meta-object reports. Each write, including one made through
 * QObject::setProperty, must emit PropertyChanged once with the name the value is stored under.
 * Alignments out of range, and the run-time read of the bottom line, throw FrameError and leave
 * the frame and its signals unchanged. The fixture's title() gives the label that the checks
 * inspect.
 */
#include "FrameFixture.h"

#include <functional>
#include <string>

namespace bordine::test {
namespace {

using PropertiesTest = FrameFixture;

TEST_F(PropertiesTest, NewFrameHasTheDefaults)
{
    EXPECT_EQ(frame->Alignment(), Frame::Left);
    EXPECT_EQ(frame->Caption(), QStringLiteral("Caption"));
    EXPECT_EQ(title()->text(), QStringLiteral("Caption"));
    // The caption font is the container's family and size, made bold.
    EXPECT_TRUE(frame->Font().bold());
    EXPECT_EQ(frame->Font().family(), host->font().family());
    EXPECT_EQ(frame->Font().pointSize(), host->font().pointSize());
    EXPECT_EQ(title()->font(), frame->Font());
    EXPECT_FALSE(frame->BottomLineVisible());
    EXPECT_FALSE(frame->layoutTwips().bottomRuleVisible);
    EXPECT_TRUE(title()->alignment() & Qt::AlignLeft);
    // The caption's boldness stays its own: the controls in the frame get the container's font.
    EXPECT_FALSE(frame->font().bold());
}

// A setter call, the name PropertyChanged must carry, and a check of the value read back through
// the property system and of the title label.
struct WriteCase
{
    const char* name;
    const char* stored;
    std::function<void(Frame&)> write;
    std::function<bool(const Frame&, const QLabel&)> holds;
};

// Alignment reads back as 1 for Right and 2 for Centre. Rewriting the unchanged caption and
// turning the bottom line off still count as writes and are reported.
const WriteCase kWriteCases[] = {
    {"AlignmentRight", "Alignment", [](Frame& f) { f.setAlignment(Frame::Right); },
     [](const Frame& f, const QLabel& t) {
         return f.property("Alignment").toInt() == 1 && (t.alignment() & Qt::AlignRight);
     }},
    {"AlignmentCentre", "Alignment", [](Frame& f) { f.setAlignment(Frame::Centre); },
     [](const Frame& f, const QLabel& t) {
         return f.property("Alignment").toInt() == 2 && (t.alignment() & Qt::AlignHCenter);
     }},
    {"Caption", "Caption", [](Frame& f) { f.setCaption(QStringLiteral("Margins:")); },
     [](const Frame& f, const QLabel& t) {
         return f.property("Caption").toString() == "Margins:" && t.text() == "Margins:";
     }},
    {"CaptionRewrittenUnchanged", "Caption", [](Frame& f) { f.setCaption(QStringLiteral("Caption")); },
     [](const Frame& f, const QLabel&) { return f.property("Caption").toString() == "Caption"; }},
    {"Font", "Font", [](Frame& f) { f.setFont(QFont(QStringLiteral("DejaVu Serif"), 15)); },
     [](const Frame& f, const QLabel& t) {
         const QFont font = f.property("Font").value<QFont>();
         return font.pointSize() == 15 && font.family() == "DejaVu Serif" && t.font() == font;
     }},
    {"BottomLineOn", "BottomLineVisible", [](Frame& f) { f.setBottomLineVisible(true); },
     [](const Frame& f, const QLabel&) {
         return f.property("BottomLineVisible").toBool() && f.layoutTwips().bottomRuleVisible;
     }},
    {"BottomLineOff", "BottomLineVisible", [](Frame& f) { f.setBottomLineVisible(false); },
     [](const Frame& f, const QLabel&) {
         return !f.property("BottomLineVisible").toBool() && !f.layoutTwips().bottomRuleVisible;
     }},
};

class WriteTest : public FrameFixture, public ::testing::WithParamInterface<WriteCase>
{};

TEST_P(WriteTest, EveryWriteIsReportedOnceUnderItsStoredName)
{
    const WriteCase& c = GetParam();
    QSignalSpy changed(frame, &Frame::PropertyChanged);
    c.write(*frame);
    // Exactly one signal for each write, even when the value written equals the old one.
    ASSERT_EQ(changed.count(), 1);
    // The first argument of the first emission is the stored name.
    EXPECT_EQ(changed.at(0).at(0).toString(), QString::fromLatin1(c.stored));
    EXPECT_TRUE(c.holds(*frame, *title()));
}

INSTANTIATE_TEST_SUITE_P(Properties, WriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertiesTest, WritesThroughTheMetaObjectAreReportedToo)
{
    QSignalSpy changed(frame, &Frame::PropertyChanged);
    // A true result means the name is a declared property rather than a new dynamic one; the two
    // signals show that the writes reached the setters.
    ASSERT_TRUE(frame->setProperty("Caption", QStringLiteral("Paper:")));
    ASSERT_TRUE(frame->setProperty("BottomLineVisible", true));
    ASSERT_EQ(changed.count(), 2);
    // The second emission names the second write, so signals arrive in the order of the writes.
    EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("BottomLineVisible"));
    EXPECT_EQ(frame->Caption(), QStringLiteral("Paper:"));
    EXPECT_TRUE(frame->BottomLineVisible());
}

class IllegalAlignmentTest : public FrameFixture, public ::testing::WithParamInterface<int>
{};

TEST_P(IllegalAlignmentTest, OutOfRangeIsRefusedAndChangesNothing)
{
    // Centre is set first, so the state kept after the failed write is not simply the default.
    frame->setAlignment(Frame::Centre);
    QSignalSpy changed(frame, &Frame::PropertyChanged);
    try {
        // The setter must throw before changing anything; ADD_FAILURE is reached only when no
        // error is raised.
        frame->setAlignment(GetParam());
        ADD_FAILURE() << "no error for " << GetParam();
    } catch (const FrameError& error) {
        EXPECT_EQ(error.number, 380);
        EXPECT_EQ(error.source, QStringLiteral("Frame.Alignment"));
    }
    EXPECT_EQ(frame->Alignment(), Frame::Centre);
    EXPECT_TRUE(title()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(changed.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Values, IllegalAlignmentTest, ::testing::Values(-1, 3),
                         [](const auto& info) { return info.param < 0 ? std::string("Minus1") : "3"; });

TEST_F(PropertiesTest, ReadingTheBottomLineAtRunTimeFailsAndChangesNothing)
{
    // Both values are tried, so the failure cannot depend on the stored value.
    for (const bool visible : {true, false}) {
        frame->setBottomLineVisible(visible);
        QSignalSpy changed(frame, &Frame::PropertyChanged);
        try {
            (void)frame->BottomLineVisibleAtRunTime();
            ADD_FAILURE() << "no error when " << visible;
        } catch (const FrameError& error) {
            EXPECT_EQ(error.number, 393);
            EXPECT_EQ(error.source, QStringLiteral("Frame.BottomLineVisible"));
            EXPECT_FALSE(error.description.isEmpty());
            EXPECT_NE(std::string(error.what()).find("Frame.BottomLineVisible"), std::string::npos);
        }
        EXPECT_EQ(frame->BottomLineVisible(), visible);
        // The property system reads the value itself; designers and stored forms depend on that.
        EXPECT_EQ(frame->property("BottomLineVisible").toBool(), visible);
        // The failed read leaves the rule's visibility and the signal count as they were.
        EXPECT_EQ(frame->layoutTwips().bottomRuleVisible, visible);
        EXPECT_EQ(changed.count(), 0);
    }
}

} // namespace
} // namespace bordine::test
