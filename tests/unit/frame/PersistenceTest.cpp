/*
 * Checks how Frame saves its four values to a QVariantMap bag and to a QSettings group, and how it
 * restores them. A write stores only the values that differ from a new frame's. A read sets every
 * value, falling back to a new frame's default for a missing or out-of-range name, and emits no
 * PropertyChanged; a load also lays the frame out for its caption at once. The fixture's
 * changeEverything gives one state to save, expectChanged and expectDefaults check the two states
 * a load may leave, and freshFrame gives a second frame of the same geometry so layouts can be
 * compared.
 */
#include "FrameFixture.h"

#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

namespace bordine::test {
namespace {

// A font unlike the container's, so a frame given it no longer inherits its font and must store
// it.
const QFont kSerif(QStringLiteral("DejaVu Serif"), 14);

class PersistenceTest : public FrameFixture
{
protected:
    // Everything a new frame would not have. The font goes first: the caption write then lays
    // the frame out for it, as a load does.
    static void changeEverything(Frame& f)
    {
        f.setAlignment(Frame::Centre);
        f.setFont(kSerif);
        f.setCaption(QStringLiteral("Margins:"));
        f.setBottomLineVisible(true);
    }

    // A new frame's values: left alignment, the caption "Caption", the container's family and size
    // made bold, and no bottom line.
    void expectDefaults(const Frame& f) const
    {
        EXPECT_EQ(f.Alignment(), Frame::Left);
        EXPECT_EQ(f.Caption(), QStringLiteral("Caption"));
        EXPECT_TRUE(f.Font().bold());
        EXPECT_EQ(f.Font().family(), host->font().family());
        EXPECT_EQ(f.Font().pointSize(), host->font().pointSize());
        EXPECT_FALSE(f.BottomLineVisible());
    }

    void expectChanged(const Frame& f) const
    {
        EXPECT_EQ(f.Alignment(), Frame::Centre);
        EXPECT_EQ(f.Caption(), QStringLiteral("Margins:"));
        // The whole font is compared with the source frame's, since expectChanged checks a frame
        // loaded from it.
        EXPECT_EQ(f.Font(), frame->Font());
        EXPECT_EQ(f.Font().family(), kSerif.family());
        EXPECT_TRUE(f.BottomLineVisible());
    }

    // A second frame the same size as the first, so layouts compare.
    Frame* freshFrame() const
    {
        // Parented to the host, which owns the frame and deletes it along with its other children.
        auto* copy = new Frame(host.get());
        copy->setGeometry(frame->geometry());
        copy->show();
        return copy;
    }
};

// A write, and the bag WriteProperties must then produce; the bag is built from the frame after
// the write, so the font cases can use the font it ended with.
struct StoredCase
{
    const char* name;
    std::function<void(Frame&)> write;
    std::function<QVariantMap(const Frame&)> expected;
};

// The first five writes keep or set a new frame's value, so nothing is stored. A blank caption
// differs from the default and is stored as an empty string, Right is stored as 1, and the font
// cases store the whole font, even one that only drops bold.
const StoredCase kStoredCases[] = {
    {"Untouched", [](Frame&) {}, [](const Frame&) { return QVariantMap(); }},
    {"DefaultCaption", [](Frame& f) { f.setCaption(QStringLiteral("Caption")); },
     [](const Frame&) { return QVariantMap(); }},
    {"LeftAlignment", [](Frame& f) { f.setAlignment(Frame::Left); }, [](const Frame&) { return QVariantMap(); }},
    {"BottomLineOff", [](Frame& f) { f.setBottomLineVisible(false); }, [](const Frame&) { return QVariantMap(); }},
    {"InheritedFont", [](Frame& f) { f.setFont(f.Font()); }, [](const Frame&) { return QVariantMap(); }},
    {"Caption", [](Frame& f) { f.setCaption(QStringLiteral("Fonts:")); },
     [](const Frame&) { return QVariantMap{{"Caption", QStringLiteral("Fonts:")}}; }},
    {"BlankCaption", [](Frame& f) { f.setCaption(QString()); },
     [](const Frame&) { return QVariantMap{{"Caption", QString()}}; }},
    {"Right", [](Frame& f) { f.setAlignment(Frame::Right); },
     [](const Frame&) { return QVariantMap{{"Alignment", 1}}; }},
    {"BottomLineOn", [](Frame& f) { f.setBottomLineVisible(true); },
     [](const Frame&) { return QVariantMap{{"BottomLineVisible", true}}; }},
    {"OtherFont", [](Frame& f) { f.setFont(kSerif); },
     [](const Frame& f) { return QVariantMap{{"Font", QVariant::fromValue(f.Font())}}; }},
    {"NotBold",
     [](Frame& f) {
         QFont plain = f.Font();
         plain.setBold(false);
         f.setFont(plain);
     },
     [](const Frame& f) { return QVariantMap{{"Font", QVariant::fromValue(f.Font())}}; }},
};

class StoredNamesTest : public PersistenceTest, public ::testing::WithParamInterface<StoredCase>
{};

TEST_P(StoredNamesTest, OnlyValuesUnlikeANewFramesAreWritten)
{
    const StoredCase& c = GetParam();
    c.write(*frame);
    QVariantMap bag;
    // The bag starts empty, so anything in it came from this write.
    frame->WriteProperties(bag);
    EXPECT_EQ(bag, c.expected(*frame));
}

INSTANTIATE_TEST_SUITE_P(Writes, StoredNamesTest, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersistenceTest, RoundTripRestoresEveryValueWithoutReportingWrites)
{
    changeEverything(*frame);
    QVariantMap bag;
    frame->WriteProperties(bag);
    // changeEverything alters all four values, so all four names are stored.
    EXPECT_EQ(bag.size(), 4);

    Frame* copy = freshFrame();
    // The spy is set up before the read, so any write the load made would be counted; loading must
    // report none.
    QSignalSpy changed(copy, &Frame::PropertyChanged);
    copy->ReadProperties(bag);
    EXPECT_EQ(changed.count(), 0);
    expectChanged(*copy);
    // Loading lays the frame out for the loaded caption without waiting for a resize.
    EXPECT_EQ(copy->layoutTwips(), frame->layoutTwips());

    // Writing the loaded frame gives the same bag back, so nothing is lost or added on the way.
    QVariantMap again;
    copy->WriteProperties(again);
    EXPECT_EQ(again, bag);
}

struct LoadCase
{
    const char* name;
    QVariantMap bag;
};

// Each bag lacks every known name, or holds an alignment outside the accepted range or a name the
// frame does not use; all must leave a new frame's state.
const LoadCase kLoadCases[] = {
    {"NothingStored", {}},
    {"AlignmentTooLarge", {{"Alignment", 3}}},
    {"AlignmentNegative", {{"Alignment", -1}}},
    {"UnknownNamesOnly", {{"BackColor", 0xff}}},
};

class MissingNamesTest : public PersistenceTest, public ::testing::WithParamInterface<LoadCase>
{};

TEST_P(MissingNamesTest, TakeTheDefaultsOfANewFrame)
{
    // The frame is changed first, so defaults seen after the read can only come from the read
    // itself.
    changeEverything(*frame);
    QSignalSpy changed(frame, &Frame::PropertyChanged);
    frame->ReadProperties(GetParam().bag);
    EXPECT_EQ(changed.count(), 0);
    expectDefaults(*frame);
    // The caption has been reset and the rule laid out for it without any resize.
    EXPECT_EQ(frame->layoutTwips().topRuleStartX, ruleStartAfterTitle());
    // The caption font is inherited again, so it follows the container from now on.
    host->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 12));
    // Once the font is inherited again, it follows a later container change and keeps its bold.
    EXPECT_EQ(frame->Font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(frame->Font().bold());
}

INSTANTIATE_TEST_SUITE_P(Bags, MissingNamesTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The group a dialog would keep this frame's values in, read from and written to the file.
std::unique_ptr<QSettings> frameGroup(const QString& file)
{
    // Each call opens the file anew; the QSettings object writes its changes back when it is
    // destroyed.
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    // The keys sit under one group, as a dialog would keep them for each control.
    settings->beginGroup(QStringLiteral("fraMargins"));
    return settings;
}

QStringList sortedKeys(const QSettings& settings)
{
    // childKeys lists only the keys of the current group; sorting makes the comparison independent
    // of their order.
    QStringList keys = settings.childKeys();
    keys.sort();
    return keys;
}

TEST_F(PersistenceTest, SettingsGroupRoundTripDropsValuesBackAtTheirDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("dialog.ini"));
    changeEverything(*frame);
    frame->WriteSettings(*frameGroup(file)); // the temporary writes the file as it goes

    Frame* copy = freshFrame();
    // Opened after the temporary above has been destroyed, so it reads what was written to the
    // file.
    const auto saved = frameGroup(file);
    EXPECT_EQ(sortedKeys(*saved), QStringList({"Alignment", "BottomLineVisible", "Caption", "Font"}));
    QSignalSpy changed(copy, &Frame::PropertyChanged);
    copy->ReadSettings(*saved);
    EXPECT_EQ(changed.count(), 0);
    expectChanged(*copy);

    // Setting caption and bottom line back to their defaults and writing again drops their keys
    // from the group, while Alignment and Font stay.
    frame->setCaption(QStringLiteral("Caption"));
    frame->setBottomLineVisible(false);
    frame->WriteSettings(*frameGroup(file));
    const auto resaved = frameGroup(file);
    EXPECT_EQ(sortedKeys(*resaved), QStringList({"Alignment", "Font"}));
    // A read of a group without Caption and BottomLineVisible gives those two a new frame's
    // values, while the stored Centre still loads.
    copy->ReadSettings(*resaved);
    EXPECT_EQ(copy->Caption(), QStringLiteral("Caption"));
    EXPECT_FALSE(copy->BottomLineVisible());
    EXPECT_EQ(copy->Alignment(), Frame::Centre);
}

} // namespace
} // namespace bordine::test
