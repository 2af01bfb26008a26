#include "UiResources.h"

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

enum class Kind
{
    Icon,       // square, drawn on a transparent ground
    Banner,     // wide, drawn on a transparent ground
    Background, // covers its whole area in light colours
};

struct Picture
{
    const char* path;
    Kind kind;
};

// Every picture of the resource file, by the path the windows use.
const Picture kPictures[] = {
    {":/folionix/icons/folionix.svg", Kind::Icon},
    {":/folionix/icons/export.svg", Kind::Icon},
    {":/folionix/icons/print.svg", Kind::Icon},
    {":/folionix/icons/preview.svg", Kind::Icon},
    {":/folionix/icons/help.svg", Kind::Icon},
    {":/folionix/icons/check.svg", Kind::Icon},
    {":/folionix/icons/uncheck.svg", Kind::Icon},
    {":/folionix/icons/wordwrap.svg", Kind::Icon},
    {":/folionix/icons/browser.svg", Kind::Icon},
    {":/folionix/icons/bold.svg", Kind::Icon},
    {":/folionix/icons/italic.svg", Kind::Icon},
    {":/folionix/icons/folder.svg", Kind::Icon},
    {":/folionix/icons/folder-open.svg", Kind::Icon},
    {":/folionix/icons/drive.svg", Kind::Icon},
    {":/folionix/icons/drive-removable.svg", Kind::Icon},
    {":/folionix/icons/drive-optical.svg", Kind::Icon},
    {":/folionix/icons/go-first.svg", Kind::Icon},
    {":/folionix/icons/go-previous.svg", Kind::Icon},
    {":/folionix/icons/go-next.svg", Kind::Icon},
    {":/folionix/icons/go-last.svg", Kind::Icon},
    {":/folionix/pictures/banner.svg", Kind::Banner},
    {":/folionix/pictures/background.svg", Kind::Background},
};

const int kSizes[] = {16, 24, 48, 256};

struct Coverage
{
    int opaque = 0;           // pixels with alpha above half
    int transparent = 0;      // pixels with no alpha at all
    int colours = 0;          // distinct colours, counted up to a few
    double meanLightness = 0; // over the opaque pixels, 0..255
};

Coverage measure(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Coverage c;
    QSet<QRgb> seen;
    double lightness = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            if (qAlpha(px) > 127) {
                ++c.opaque;
                lightness += qGray(px);
            }
            if (qAlpha(px) == 0)
                ++c.transparent;
            if (seen.size() < 8)
                seen.insert(px);
        }
    }
    c.colours = int(seen.size());
    c.meanLightness = c.opaque ? lightness / c.opaque : 0;
    return c;
}

class ResourcesTest : public ::testing::TestWithParam<Picture>
{
protected:
    static void SetUpTestSuite() { folionix::initUiResources(); }
};

TEST_P(ResourcesTest, IsReadableAsAnImage)
{
    const Picture& p = GetParam();
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(p.path))) << p.path;
    QImageReader reader(QString::fromLatin1(p.path));
    ASSERT_TRUE(reader.canRead()) << p.path << ": " << reader.errorString().toStdString()
                                  << " (is the Qt SVG image plugin installed?)";
    EXPECT_EQ(reader.format(), QByteArray("svg")) << p.path;
    const QSize natural = reader.size();
    ASSERT_TRUE(natural.isValid()) << p.path;
    switch (p.kind) {
    case Kind::Icon:
        EXPECT_EQ(natural.width(), natural.height()) << p.path << " is not square";
        break;
    case Kind::Banner:
        // About 220 x 60 logical pixels.
        EXPECT_NEAR(natural.width(), 220, 20) << p.path;
        EXPECT_NEAR(natural.height(), 60, 10) << p.path;
        break;
    case Kind::Background:
        // Between the splash window (234 x 299) and the About box (249 x 313) in shape.
        EXPECT_NEAR(double(natural.width()) / natural.height(), 0.785, 0.03) << p.path;
        break;
    }
}

TEST_P(ResourcesTest, DrawsAtEverySize)
{
    const Picture& p = GetParam();
    const QString path = QString::fromLatin1(p.path);
    for (int size : kSizes) {
        SCOPED_TRACE(testing::Message() << p.path << " at " << size << " px");
        QImage image;
        if (p.kind == Kind::Icon) {
            // As the toolbars and the window ask for it.
            const QIcon icon(path);
            ASSERT_FALSE(icon.isNull());
            const QPixmap pixmap = icon.pixmap(QSize(size, size));
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(pixmap.size(), QSize(size, size));
            image = pixmap.toImage();
        } else {
            QImageReader reader(path);
            const QSize natural = reader.size();
            reader.setScaledSize(QSize(size, qMax(1, size * natural.height() / natural.width())));
            image = reader.read();
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            EXPECT_EQ(image.width(), size);
        }
        const Coverage c = measure(image);
        const int area = image.width() * image.height();
        EXPECT_GT(c.opaque, 0) << "nothing drawn";
        EXPECT_GT(c.colours, 1) << "a single colour";
        switch (p.kind) {
        case Kind::Icon:
            // A mark, not a filled square and not a speck: some of the square stays see-through
            // and a tenth of it at least is drawn.
            EXPECT_GT(c.transparent, 0);
            EXPECT_GT(c.opaque, area / 10);
            break;
        case Kind::Banner:
            // Below 48 px wide the letters blur into their ground; from there on a good part of it
            // must show through.
            if (size >= 48) {
                EXPECT_GT(c.transparent, area / 4) << "the banner's ground is not transparent";
            }
            break;
        case Kind::Background:
            EXPECT_EQ(c.opaque, area) << "the background leaves holes";
            EXPECT_GT(c.meanLightness, 225.0) << "too dark for dark text on it";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ResourcesTest, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             QString name =
                                 QString::fromLatin1(info.param.path).section(QLatin1Char('/'), -1);
                             name.chop(4); // ".svg"
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

// A picture added to the resource file without a row above would go unchecked.
TEST(ResourceListTest, EveryResourcePictureIsChecked)
{
    folionix::initUiResources();
    QSet<QString> listed;
    for (const Picture& p : kPictures)
        listed.insert(QString::fromLatin1(p.path));
    QSet<QString> found;
    QDirIterator it(QStringLiteral(":/folionix"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.insert(it.next());
    EXPECT_EQ(found, listed);
}

} // namespace
