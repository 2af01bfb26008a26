/*
 * Tests the form art helpers: the banner picture and its text fallback, the backdrop stretched
 * over a window, and the colour choices that keep text and accents readable. A helper writes a
 * small two-colour SVG into a temporary directory, so renders can be checked pixel by pixel, and a
 * missing file stands for the no-picture case. Checks that must read SVG are skipped when Qt has
 * no SVG image reader, but only after the checks that need no picture have run.
 */
#include "FormsFixture.h"

#include <FormArt.h>

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace folionix::test {
namespace {

using namespace folionix::forms;

// Each test gets its own temporary directory, removed along with the fixture.
class FormArtTest : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // A 220 × 60 picture in two colours: dark on the left half, light on the right.
    QString writeBanner()
    {
        // The fixed 220 × 60 size and the split at x 110 are what the pixel checks below rely on.
        const QString path = dir.filePath(QStringLiteral("banner.svg"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="220" height="60" viewBox="0 0 220 60">)"
                   R"(<rect x="0" y="0" width="110" height="60" fill="#102040"/>)"
                   R"(<rect x="110" y="0" width="110" height="60" fill="#f0f0e0"/></svg>)");
        return path;
    }

    // True only when Qt's image reader can load SVG.
    static bool svgReadable() { return QImageReader::supportedImageFormats().contains("svg"); }

    QTemporaryDir dir;
};

TEST_F(FormArtTest, MissingBannerShowsTheNameInLargeBoldType)
{
    const QString missing = dir.filePath(QStringLiteral("none.svg"));
    // A missing file gives an invalid size and a null pixmap rather than a report; the fixture
    // would fail the test on any report.
    EXPECT_FALSE(pictureSize(missing).isValid());
    EXPECT_TRUE(renderPicture(missing, QSize(10, 10), 1).isNull());
    QWidget parent;
    QWidget* banner = makeBanner(&parent, missing);
    auto* name = qobject_cast<QLabel*>(banner);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Folionix");
    EXPECT_TRUE(name->font().bold());
    // The fallback type is at least one and a half times the desktop font, so a 9-point desktop
    // font needs at least 13.5 points.
    EXPECT_GE(QFontInfo(name->font()).pointSizeF(), 1.5 * QFontInfo(QApplication::font()).pointSizeF());
    EXPECT_EQ(name->parentWidget(), &parent);
}

TEST_F(FormArtTest, BannerPictureIsDrawnSharpAtEveryRatio)
{
    if (!svgReadable())
        GTEST_SKIP() << "no SVG reader installed";
    const QString path = writeBanner();
    EXPECT_EQ(pictureSize(path), QSize(220, 60));
    // Each ratio gets its own render instead of a scaled image. At 1.5 the pixmap is 330 × 90
    // device pixels yet still 220 × 60 in layout.
    for (qreal ratio : {1.0, 1.5, 2.0}) {
        const QPixmap pixmap = renderPicture(path, QSize(220, 60), ratio);
        ASSERT_FALSE(pixmap.isNull()) << ratio;
        EXPECT_EQ(pixmap.size(), (QSizeF(220, 60) * ratio).toSize()) << "device pixels at " << ratio;
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(220, 60)) << ratio;
        // The two halves meet at the middle, not blurred over a band as an enlarged image would be.
        const QImage image = pixmap.toImage();
        // At 1.5 the middle is column 165, the device position of x 110. Column 164 must be fully
        // dark and 165 fully light, with no blended pixel between them.
        const int middle = image.width() / 2;
        EXPECT_EQ(image.pixelColor(middle - 1, 10), QColor("#102040")) << ratio;
        EXPECT_EQ(image.pixelColor(middle, 10), QColor("#f0f0e0")) << ratio;
    }
    QWidget parent;
    QWidget* banner = makeBanner(&parent, path);
    auto* picture = qobject_cast<PictureBox*>(banner);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->isNull());
    // The size hint is the picture's own size, not its device pixel size.
    EXPECT_EQ(picture->sizeHint(), QSize(220, 60));
    EXPECT_FALSE(picture->accessibleName().isEmpty()) << "a picture of text needs a name";
}

TEST_F(FormArtTest, BackdropFillsTheWindowOrLeavesItsColour)
{
    QWidget window;
    window.resize(100, 80);
    const QColor own(200, 10, 10);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, own);
    window.setPalette(colours);

    // A missing picture is null and paints nothing, so the window's own colour shows through.
    Backdrop missing(dir.filePath(QStringLiteral("none.svg")));
    EXPECT_TRUE(missing.isNull());
    QImage untouched(window.size(), QImage::Format_ARGB32);
    untouched.fill(own);
    {
        QPainter painter(&untouched);
        missing.paint(&window, painter);
    }
    EXPECT_EQ(untouched.pixelColor(50, 40), own);

    // The missing-picture checks above have already run when this skips.
    if (!svgReadable())
        GTEST_SKIP() << "no SVG reader installed";
    Backdrop picture(writeBanner());
    EXPECT_FALSE(picture.isNull());
    QImage painted(window.size(), QImage::Format_ARGB32);
    painted.fill(own);
    {
        QPainter painter(&painted);
        picture.paint(&window, painter);
    }
    // The 220 × 60 picture is stretched to 100 × 80, so the top-left corner stays dark and the
    // bottom-right corner light.
    EXPECT_EQ(painted.pixelColor(5, 5), QColor("#102040")) << "stretched over the window";
    EXPECT_EQ(painted.pixelColor(95, 75), QColor("#f0f0e0")) << "stretched over the window";
}

TEST_F(FormArtTest, AccentsKeepTheirContrastOnADarkDesktop)
{
    Backdrop none(dir.filePath(QStringLiteral("none.svg")));
    QWidget light;
    QWidget dark;
    QPalette colours = dark.palette();
    colours.setColor(QPalette::Window, QColor(30, 30, 30));
    colours.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setPalette(colours);
    colours = light.palette();
    colours.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setPalette(colours);

    // With no picture, the window colour decides: grey 240 is light and grey 30 is dark.
    EXPECT_FALSE(darkGround(&light, none));
    EXPECT_TRUE(darkGround(&dark, none));
    for (bool isDark : {false, true}) {
        const QColor ground = isDark ? QColor(30, 30, 30) : QColor(240, 240, 240);
        for (const QColor& accent : {accentRed(isDark), accentBlue(isDark), linkColour(isDark)}) {
            // Lightness apart by at least half the scale reads well either way.
            EXPECT_GE(std::abs(accent.lightnessF() - ground.lightnessF()), 0.45) << accent.name().toStdString();
        }
    }

    // Text on a missing picture keeps the theme's colour.
    readableOnBackdrop(&dark, none);
    // readableOnBackdrop leaves the palette alone when there is no picture.
    EXPECT_EQ(dark.palette().color(QPalette::WindowText), QColor(230, 230, 230));
    if (!svgReadable())
        GTEST_SKIP() << "no SVG reader installed";
    Backdrop picture(writeBanner());
    // Once a picture is present it is the ground, so the dark theme no longer counts and text goes
    // black.
    EXPECT_FALSE(darkGround(&dark, picture)) << "the picture is the ground";
    readableOnBackdrop(&dark, picture);
    EXPECT_EQ(dark.palette().color(QPalette::WindowText), QColor(Qt::black));
}

} // namespace
} // namespace folionix::test
