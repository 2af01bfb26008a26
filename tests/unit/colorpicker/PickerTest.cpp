/*
 * Checks the colour picker control against the behaviour it must keep, each test on a fresh 120 ×
 * 21 picker whose palette hook counts every palette that opens and then scripts or cancels it.
 * Data flows from pointer or key events through the picker to the palette, and back as Color,
 * Click, PropertyChanged and the mouse and key signals. Colours are stored with red in the low
 * byte, and values with the top bit set name system colours. Property bags, settings groups and
 * twips are checked with worked numbers, and the last tests check layout, painting and
 * accessibility.
 */
#include "PickerFixture.h"

#include <QAccessible>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <set>

namespace tintwell::testing {
namespace {

// A picker 120 × 21 pixels: the drop button is (105, 2)–(118, 19), the swatch (4, 4)–(103, 17).
class Picker : public PickerFixture
{
protected:
    void SetUp() override
    {
        // The fixture's reset must run first, so the hook installed below is not cleared by it.
        PickerFixture::SetUp();
        picker = std::make_unique<ColorPicker>();
        picker->resize(120, 21);
        picker->show();
        // Until a test says otherwise, every palette that opens is closed with Escape at once.
        ColorPicker::setPaletteHook([this](ColorPalette& palette) {
            ++opened;
            // The spy is made only after the hook is set, hence the null check. The count is kept
            // so a test can check that Click had not yet been emitted when the palette opened.
            clicksWhenOpened = clicks ? clicks->count() : 0;
            if (onOpen)
                onOpen(palette);
            if (!palette.isFinished())
                QTest::keyClick(&palette, Qt::Key_Escape);
        });
        clicks = std::make_unique<QSignalSpy>(picker.get(), &ColorPicker::Click);
    }

    std::unique_ptr<ColorPicker> picker;
    std::unique_ptr<QSignalSpy> clicks;
    std::function<void(ColorPalette&)> onOpen;
    int opened = 0;
    // Stays -1 until some palette opens, so a check on it fails if nothing opened.
    int clicksWhenOpened = -1;

    // Inside the drop button, (105, 2)–(118, 19).
    static constexpr QPoint Arrow{111, 10};
    // Inside the swatch, (4, 4)–(103, 17).
    static constexpr QPoint Swatch{20, 10};
};

TEST_F(Picker, ANewControlHasTheDefaultsAndIs315TwipsHigh)
{
    ColorPicker fresh;
    EXPECT_EQ(fresh.DefaultColor(), 0xFFFFFFu);
    EXPECT_EQ(fresh.Color(), 0xFFFFFFu);
    EXPECT_EQ(fresh.Appearance(), ColorPicker::ThreeD);
    EXPECT_EQ(fresh.BackColor(), 0x8000000Cu);
    EXPECT_TRUE(fresh.ShowDefault() && fresh.ShowCustomColors() && fresh.ShowMoreColors());
    EXPECT_TRUE(fresh.ShowSysColorButton() && fresh.ShowToolTips() && fresh.Enabled());
    EXPECT_EQ(fresh.DefaultCaption(), QStringLiteral("Default"));
    EXPECT_EQ(fresh.MoreColorsCaption(), QStringLiteral("More Colors..."));
    // With 15 twips per pixel, the default height of 21 pixels gives 315.
    EXPECT_EQ(fresh.height() * ColorPicker::TwipsPerPixel, 315);
    QVariantMap bag;
    fresh.WriteProperties(bag);
    // A default value writes no key, so a fresh control stores an empty bag.
    EXPECT_TRUE(bag.isEmpty()) << "defaults are not stored";
}

TEST_F(Picker, AControlMadeLowerThan285TwipsGrowsBack)
{
    QSignalSpy resized(picker.get(), &ColorPicker::Resize);
    // 200 twips is about 13 pixels, under the minimum. The picker grows back to 19 pixels, which
    // is 285 twips, and emits Resize.
    picker->resize(120, 200 / ColorPicker::TwipsPerPixel);
    EXPECT_EQ(picker->height() * ColorPicker::TwipsPerPixel, 285);
    EXPECT_GE(resized.count(), 1);
    picker->resize(120, 300 / ColorPicker::TwipsPerPixel);
    // 300 / 15 is 20 pixels, which is above the 19-pixel minimum, so the height stands.
    EXPECT_EQ(picker->height(), 20) << "300 twips is high enough";
}

TEST_F(Picker, OnlyALeftReleaseOverTheControlOpensThePalette)
{
    struct Case
    {
        const char* name;
        Qt::MouseButton button;
        QPoint press;
        QPoint via;
        QPoint release;
        // Only a left press on the drop button shows the pressed look.
        bool pressedAfterPress;
        // Leaving the button drops the pressed look, and coming back onto it does not bring it
        // back.
        bool pressedBeforeRelease;
        bool opens;
    };
    // A left release opens the palette wherever the press began, as long as the release is over
    // the control. The corner point (120, 21) counts as over it, while (200, 40) does not. Other
    // buttons never open it.
    const Case cases[] = {
        {"press and release on the arrow", Qt::LeftButton, Arrow, Arrow, Arrow, true, true, true},
        {"press on the swatch", Qt::LeftButton, Swatch, Swatch, QPoint(60, 12), false, false, true},
        {"arrow, off the control, release there", Qt::LeftButton, Arrow, QPoint(200, 40), QPoint(200, 40),
         true, false, false},
        {"off the arrow and back onto it", Qt::LeftButton, Arrow, Swatch, Arrow, true, false, true},
        {"release on the far corner", Qt::LeftButton, Arrow, QPoint(120, 21), QPoint(120, 21), true, false,
         true},
        {"right button on the arrow", Qt::RightButton, Arrow, Arrow, Arrow, false, false, false},
        {"middle button on the swatch", Qt::MiddleButton, Swatch, Swatch, Swatch, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened = 0;
        clicks->clear();
        QTest::mousePress(picker.get(), c.button, {}, c.press);
        EXPECT_EQ(picker->isPressed(), c.pressedAfterPress);
        // The move carries the held button, so the picker sees a drag and not a hover.
        moveTo(picker.get(), c.via, c.button);
        moveTo(picker.get(), c.release, c.button);
        EXPECT_EQ(picker->isPressed(), c.pressedBeforeRelease);
        QTest::mouseRelease(picker.get(), c.button, {}, c.release);
        EXPECT_FALSE(picker->isPressed());
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        EXPECT_EQ(clicks->count(), c.opens ? 1 : 0);
        if (c.opens) {
            // The palette opened while the spy still counted zero, so Click came after it closed.
            EXPECT_EQ(clicksWhenOpened, 0) << "Click follows the closing of the palette";
        }
    }
}

TEST_F(Picker, ChoosingTheSixteenthSystemColourStoresItsCodeAndShowsTheButtonFace)
{
    QPalette colours = picker->palette();
    // A system colour is drawn from the widget's QPalette, so the Button role is set to a known
    // value to read it back.
    colours.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    picker->setPalette(colours);
    QSignalSpy writes(picker.get(), &ColorPicker::PropertyChanged);
    onOpen = [](ColorPalette& palette) {
        // The system item opens the system colour list, and the next click picks an entry. The
        // stored code 0x8000000F is system colour 15, the sixteenth.
        clickItem(palette, ColorPalette::SystemItem);
        clickItem(palette, 17);
    };
    QTest::mouseClick(picker.get(), Qt::LeftButton, {}, Arrow);

    EXPECT_EQ(picker->Color(), 0x8000000Fu);
    EXPECT_EQ(clicks->count(), 1);
    // A colour chosen in the palette does not emit PropertyChanged.
    EXPECT_EQ(writes.count(), 0) << "a choice is not a property write";
    const QImage image = picker->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(Swatch)), QColor(0x12, 0x34, 0x56));

    colours.setColor(QPalette::Button, QColor(0x65, 0x43, 0x21));
    picker->setPalette(colours);
    // Changing the QPalette after the choice changes the swatch, so the code, not the RGB value,
    // is kept.
    EXPECT_EQ(QColor(picker->grab().toImage().pixel(Swatch)), QColor(0x65, 0x43, 0x21))
        << "a system colour is looked up each time it is drawn";
}

TEST_F(Picker, ACancelledPaletteKeepsTheColourAndStillRaisesClick)
{
    struct Case
    {
        const char* name;
        std::function<void(ColorPalette&)> act;
    };
    // Escape, a click outside, and a cancelled colour dialog all close the palette with no choice.
    // Each still leaves the colour as it was and raises Click once.
    const Case cases[] = {
        {"Escape", [](ColorPalette& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
        {"a click outside",
         [](ColorPalette& p) {
             // The point is in palette coordinates, left of the palette's own area.
             QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(-20, 5));
             QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(-20, 5));
         }},
        {"the colour dialog cancelled",
         [](ColorPalette& p) {
             // The queue holds one cancel. A second dialog run would fail the test.
             answerColorDialogWith({std::nullopt});
             clickItem(p, ColorPalette::MoreColorsItem);
         }},
    };
    picker->setColor(0x00FF00);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks->clear();
        onOpen = c.act;
        QTest::mouseClick(picker.get(), Qt::LeftButton, {}, Swatch);
        EXPECT_EQ(picker->Color(), 0x00FF00u);
        EXPECT_EQ(clicks->count(), 1);
        EXPECT_FALSE(picker->isPaletteOpen());
    }
}

TEST_F(Picker, TheDialogsColourBecomesTheColour)
{
    answerColorDialogWith({QColor(0x10, 0x20, 0x30)});
    onOpen = [](ColorPalette& p) { clickItem(p, ColorPalette::MoreColorsItem); };
    QTest::mouseClick(picker.get(), Qt::LeftButton, {}, Arrow);
    EXPECT_EQ(picker->Color(), rgbColor(0x10, 0x20, 0x30));
    // The dialog's colour is also added to the shared custom colour ring, where it is read back at
    // index 1.
    EXPECT_EQ(CustomColorRing::at(1), rgbColor(0x10, 0x20, 0x30));
}

TEST_F(Picker, ThePaletteShowsWhatThePickerAsksFor)
{
    picker->setShowDefault(false);
    picker->setShowCustomColors(false);
    picker->setShowMoreColors(false);
    picker->setShowSysColorButton(false);
    QSize size;
    onOpen = [&](ColorPalette& p) { size = p.size(); };
    QTest::mouseClick(picker.get(), Qt::LeftButton, {}, Arrow);
    // With the default row, the custom colours, More Colors and the system button all turned off,
    // the palette is 143 × 109 pixels.
    EXPECT_EQ(size, QSize(143, 109));

    picker->setShowDefault(true);
    picker->setDefaultColor(0x123456);
    picker->setDefaultCaption(QStringLiteral("Automatic"));
    onOpen = [](ColorPalette& p) {
        // The palette takes its caption from the picker's DefaultCaption.
        EXPECT_EQ(p.itemText(ColorPalette::DefaultItem), QStringLiteral("Automatic"));
        clickItem(p, ColorPalette::DefaultItem);
    };
    QTest::mouseClick(picker.get(), Qt::LeftButton, {}, Arrow);
    EXPECT_EQ(picker->Color(), 0x123456u);
}

TEST_F(Picker, OnePaletteAtATime)
{
    ColorPicker other;
    other.show();
    // The request from a second picker made while a palette is up is ignored, so the hook runs
    // once. Once the first palette has closed, the same call opens a palette.
    onOpen = [&](ColorPalette&) { other.openPalette(); };
    QTest::mouseClick(picker.get(), Qt::LeftButton, {}, Arrow);
    EXPECT_EQ(opened, 1) << "the second picker opened nothing while the first palette was up";
    other.openPalette();
    EXPECT_EQ(opened, 2);
}

TEST_F(Picker, KeysOpenThePaletteAndWalkIt)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The code KeyDown reports, for example 115 for F4 and 40 for Down.
        short keyCode;
        bool opens;
    };
    // Space, Return, Enter, F4 and Alt+Down open the palette. Plain Down, letters and Escape only
    // raise KeyDown.
    const Case cases[] = {
        {Qt::Key_Space, {}, 32, true},
        {Qt::Key_Return, {}, 13, true},
        {Qt::Key_Enter, {}, 13, true},
        {Qt::Key_F4, {}, 115, true},
        {Qt::Key_Down, Qt::AltModifier, 40, true},
        {Qt::Key_Down, {}, 40, false},
        {Qt::Key_A, {}, 65, false},
        {Qt::Key_Escape, {}, 27, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        opened = 0;
        clicks->clear();
        QSignalSpy downs(picker.get(), &ColorPicker::KeyDown);
        QTest::keyClick(picker.get(), c.key, c.modifiers);
        ASSERT_GE(downs.count(), 1);
        // The code is checked on the last KeyDown, since other KeyDown signals may come first.
        EXPECT_EQ(downs.last().at(0).value<short>(), c.keyCode);
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        EXPECT_EQ(clicks->count(), c.opens ? 1 : 0);
    }

    picker->setColor(0x0000FF);
    onOpen = [](ColorPalette& p) {
        QTest::keyClick(&p, Qt::Key_Right); // lands on the picker's own colour
        QTest::keyClick(&p, Qt::Key_Right);
        QTest::keyClick(&p, Qt::Key_Return);
    };
    QTest::keyClick(picker.get(), Qt::Key_F4);
    // The second Right moves one item past the picker's own colour, which the expectation names as
    // preset 18.
    EXPECT_EQ(picker->Color(), ColorPalette::presetColor(18));
}

TEST_F(Picker, ADisabledPickerOpensNothing)
{
    picker->setEnabled(false);
    QTest::mouseClick(picker.get(), Qt::LeftButton, {}, Arrow);
    QTest::keyClick(picker.get(), Qt::Key_Space);
    // A disabled picker opens nothing on either mouse or key.
    EXPECT_EQ(opened, 0);
}

TEST_F(Picker, MouseAndKeyEventsComeFirstWithTwipsAndHostCodes)
{
    QSignalSpy downs(picker.get(), &ColorPicker::MouseDown);
    QSignalSpy ups(picker.get(), &ColorPicker::MouseUp);
    QSignalSpy presses(picker.get(), &ColorPicker::KeyPress);
    QSignalSpy keyUps(picker.get(), &ColorPicker::KeyUp);
    QTest::mousePress(picker.get(), Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(10, 5));
    QTest::mouseRelease(picker.get(), Qt::RightButton, {}, QPoint(11, 6));
    ASSERT_EQ(downs.count(), 1);
    // The right button reports as 2, and Shift with Control reports as 3.
    EXPECT_EQ(downs[0][0].value<short>(), 2);
    EXPECT_EQ(downs[0][1].value<short>(), 3);
    // Positions are in twips: 10 × 15 gives 150 and 5 × 15 gives 75.
    EXPECT_FLOAT_EQ(downs[0][2].toFloat(), 150.0f);
    EXPECT_FLOAT_EQ(downs[0][3].toFloat(), 75.0f);
    ASSERT_EQ(ups.count(), 1);
    // The release at x 11 reports 11 × 15, which is 165.
    EXPECT_FLOAT_EQ(ups[0][2].toFloat(), 165.0f);

    // Alt goes down, then A; A comes up with Alt held, then Alt.
    QTest::keyClick(picker.get(), Qt::Key_A, Qt::AltModifier);
    // A first KeyUp, for A, is sent while Alt is still held, then a second for Alt.
    ASSERT_EQ(keyUps.count(), 2);
    EXPECT_EQ(keyUps[0][0].value<short>(), 65);
    // Alt alone reports the shift state 4.
    EXPECT_EQ(keyUps[0][1].value<short>(), 4);
    QTest::keyClicks(picker.get(), QStringLiteral("x"));
    ASSERT_GE(presses.count(), 1);
    EXPECT_EQ(presses.last()[0].value<short>(), short('x'));
}

TEST_F(Picker, EveryWriteIsReportedUnderItsStoredName)
{
    struct Case
    {
        const char* name;
        std::function<void(ColorPicker&)> write;
    };
    // Each setter emits PropertyChanged exactly once, named by the stored key. The colour reports
    // as "Value" whether it is set through setColor or through the Qt property "Color".
    const Case cases[] = {
        {"DefaultColor", [](ColorPicker& p) { p.setDefaultColor(1); }},
        {"Value", [](ColorPicker& p) { p.setColor(1); }},
        {"Appearance", [](ColorPicker& p) { p.setAppearance(ColorPicker::Flat); }},
        {"BackColor", [](ColorPicker& p) { p.setBackColor(1); }},
        {"ShowDefault", [](ColorPicker& p) { p.setShowDefault(false); }},
        {"ShowCustomColors", [](ColorPicker& p) { p.setShowCustomColors(false); }},
        {"ShowMoreColors", [](ColorPicker& p) { p.setShowMoreColors(false); }},
        {"DefaultCaption", [](ColorPicker& p) { p.setDefaultCaption(QStringLiteral("x")); }},
        {"MoreColorsCaption", [](ColorPicker& p) { p.setMoreColorsCaption(QStringLiteral("x")); }},
        {"ShowSysColorButton", [](ColorPicker& p) { p.setShowSysColorButton(false); }},
        {"ShowToolTips", [](ColorPicker& p) { p.setShowToolTips(false); }},
        {"Enabled", [](ColorPicker& p) { p.setEnabled(false); }},
        {"Value", [](ColorPicker& p) { p.setProperty("Color", 5u); }},
    };
    for (const Case& c : cases) {
        ColorPicker fresh;
        QSignalSpy writes(&fresh, &ColorPicker::PropertyChanged);
        c.write(fresh);
        ASSERT_EQ(writes.count(), 1) << c.name;
        EXPECT_EQ(writes[0][0].toString(), QString::fromLatin1(c.name));
    }
}

TEST_F(Picker, OnlyChangedPropertiesAreStoredAndTheyLoadBack)
{
    picker->setColor(0x8000000F);
    picker->setAppearance(ColorPicker::Flat);
    picker->setShowMoreColors(false);
    picker->setMoreColorsCaption(QStringLiteral("Other..."));
    picker->setEnabled(false);
    QVariantMap bag;
    picker->WriteProperties(bag);
    // Only values that differ from the defaults are written. The colour 0x8000000F is 2147483663,
    // which as a signed 32-bit value is 2147483663 − 4294967296, giving -2147483633.
    const QVariantMap expected = {
        {QStringLiteral("Value"), qint32(-2147483633)},
        {QStringLiteral("Appearance"), 1},
        {QStringLiteral("ShowMoreColors"), false},
        {QStringLiteral("MoreColorsCaption"), QStringLiteral("Other...")},
        {QStringLiteral("Enabled"), false},
    };
    EXPECT_EQ(bag, expected);

    ColorPicker loaded;
    QSignalSpy writes(&loaded, &ColorPicker::PropertyChanged);
    loaded.ReadProperties(bag);
    // ReadProperties sets values without emitting PropertyChanged.
    EXPECT_EQ(writes.count(), 0) << "loading is not a write";
    EXPECT_EQ(loaded.Color(), 0x8000000Fu);
    EXPECT_EQ(loaded.Appearance(), ColorPicker::Flat);
    EXPECT_FALSE(loaded.ShowMoreColors());
    EXPECT_TRUE(loaded.ShowDefault());
    EXPECT_EQ(loaded.MoreColorsCaption(), QStringLiteral("Other..."));
    EXPECT_FALSE(loaded.Enabled());

    // What a hand-edited or damaged store may hold: unsigned text, nonsense, an unknown look.
    ColorPicker damaged;
    // Unsigned text for the colour is still read as 0x8000000F. Unreadable text, a value past 32
    // bits and an unknown appearance each fall back to the default.
    damaged.ReadProperties({{QStringLiteral("Value"), QStringLiteral("2147483663")},
                            {QStringLiteral("DefaultColor"), QStringLiteral("blue")},
                            {QStringLiteral("BackColor"), qlonglong(1) << 40},
                            {QStringLiteral("Appearance"), 7}});
    EXPECT_EQ(damaged.Color(), 0x8000000Fu);
    EXPECT_EQ(damaged.DefaultColor(), 0xFFFFFFu);
    EXPECT_EQ(damaged.BackColor(), ColorPicker::DefaultBackColor);
    EXPECT_EQ(damaged.Appearance(), ColorPicker::ThreeD);
}

TEST_F(Picker, SettingsGroupsHoldOnlyWhatDiffers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("picker.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("cpFore"));
        // This stale key has to disappear, since the group is rewritten to hold only the
        // non-default values.
        settings.setValue(QStringLiteral("ShowDefault"), false); // left over from an earlier save
        picker->setColor(0x0080FF);
        picker->WriteSettings(settings);
        // Only the changed colour is left. The stale ShowDefault key has been removed.
        EXPECT_EQ(settings.childKeys(), QStringList{QStringLiteral("Value")});
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("cpFore"));
    ColorPicker loaded;
    loaded.setShowDefault(false);
    // A key missing from the group resets its property to the default, so the earlier false
    // becomes true.
    loaded.ReadSettings(settings);
    EXPECT_EQ(loaded.Color(), 0x0080FFu);
    EXPECT_TRUE(loaded.ShowDefault());
}

TEST_F(Picker, ThePaletteGoesBelowOrAboveAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize size(143, 203);
    struct Case
    {
        QRect control;
        QPoint expected;
    };
    // The palette goes below the control when its bottom fits on the screen, and above it
    // otherwise, then it is pushed back inside horizontally. For y 576: 576 + 21 + 203 is 800,
    // which fits. For y 577 the sum is 801, so the palette goes to 577 − 203, which is 374. For x
    // 1200: 1200 + 143 is past 1280, so x becomes 1280 − 143, which is 1137.
    const Case cases[] = {
        {QRect(100, 100, 120, 21), QPoint(100, 121)},
        {QRect(100, 576, 120, 21), QPoint(100, 597)}, // ends exactly at the bottom
        {QRect(100, 577, 120, 21), QPoint(100, 374)}, // one pixel more: above
        {QRect(1200, 100, 60, 21), QPoint(1137, 121)},
        {QRect(-30, 100, 60, 21), QPoint(0, 121)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorPicker::palettePosition(c.control, size, screen), c.expected);
    // An empty screen rectangle applies no clamping, so the palette simply sits below the control.
    EXPECT_EQ(ColorPicker::palettePosition(QRect(5, 6, 10, 10), size, QRect()), QPoint(5, 16));
}

TEST_F(Picker, PaintsWholePixelsAtDoubleDensity)
{
    // The colours have red in the low byte, so 0x0000FF is a red background and 0x00FF00 is green.
    picker->setBackColor(0x0000FF);
    picker->setColor(0x00FF00);
    QPalette colours = picker->palette();
    // The grey the column check expects is set through this palette entry.
    colours.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    picker->setPalette(colours);
    QImage image(QSize(120, 21) * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    picker->render(&image);

    // Down one device column through the swatch: two pixels of each edge line, four of red back,
    // two of grey frame, then green.
    const QRgb dark = colours.color(QPalette::Dark).rgb();
    const QRgb shadow = colours.color(QPalette::Shadow).rgb();
    const QRgb red = qRgb(0xFF, 0, 0);
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    const QRgb green = qRgb(0, 0xFF, 0);
    // Device column 80 is logical x 40. Each logical pixel covers two device rows, so the two
    // one-pixel edge lines give 2 + 2 rows, the two-pixel back gives 4 rows, and the frame gives
    // 2.
    const QRgb column[] = {dark, dark, shadow, shadow, red, red, red, red, grey, grey, green, green};
    for (int y = 0; y < int(std::size(column)); ++y)
        EXPECT_EQ(image.pixel(80, y), column[y]) << "device row " << y;

    // Left of the drop button nothing is blended: every pixel is one of the colours drawn.
    std::set<QRgb> drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 2 * (120 - 15); ++x)
            drawn.insert(image.pixel(x, y));
    const std::set<QRgb> expected = {dark,
                                     shadow,
                                     red,
                                     grey,
                                     green,
                                     colours.color(QPalette::Light).rgb(),
                                     colours.color(QPalette::Midlight).rgb()};
    // Any colour outside this set would be a blended edge, which means a line drawn at a
    // fractional position.
    EXPECT_EQ(drawn, expected);
}

TEST_F(Picker, FocusShowsADottedFrameInsideTheSwatch)
{
    picker->setColor(0x000000);
    const QImage before = picker->grab().toImage();
    picker->activateWindow();
    picker->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return picker->hasFocus(); }));
    const QImage focused = picker->grab().toImage();
    // The dots start at the frame's top-left corner (6, 6), light on a dark swatch.
    EXPECT_EQ(QColor(focused.pixel(6, 6)), QColor(Qt::white));
    EXPECT_EQ(QColor(focused.pixel(7, 6)), QColor(Qt::black));
    EXPECT_EQ(QColor(before.pixel(6, 6)), QColor(Qt::black));
}

TEST_F(Picker, AssistiveTechnologyHearsTheColourAndCanOpenThePalette)
{
    picker->setAccessibleName(QStringLiteral("Text colour"));
    picker->setColor(0x0000FF);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(picker.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ButtonDropDown);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Text colour"));
    // 0x0000FF is stored with red in the low byte, so it is read out as #FF0000.
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("#FF0000"));
    picker->setColor(0x8000000F);
    // A system colour is read out by name, not by value.
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Button Face"));

    ASSERT_NE(face->actionInterface(), nullptr);
    // The show-menu action opens the palette and raises Click, just as a user's click does.
    face->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(clicks->count(), 1);
}

} // namespace
} // namespace tintwell::testing
