#include "PaintPage.h"
#include "PrintSurface.h"
#include "SurfaceTestSupport.h"
#include "TextMetrics.h"
#include "Writers.h"
#include "WritersTestSupport.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using folionix::Document;
using folionix::FontKey;
using folionix::Page;
using folionix::Shape;

namespace {

// Pages are compared at 144 dpi: at 72 the two rasterisers' different snapping of 8-point glyphs to
// whole pixels is as large as the marks being compared; at 144 it is a fraction of them.
constexpr int Dpi = 144;

// Every kind of item a page holds, built straight into the model: runs in several fonts (one
// underlined, one italic in a family without an italic face, drawn slanted over its upright face),
// lines, boxes, a picture, a text box.
struct Scene
{
    bool withRectangle = true;
    bool withLastRun = true;
    folionix::WinColor rectangleBrush = 0x80C0FF;
    bool italicInRegularFamily = true; // false: the run in the family without italic is upright
};

Document buildScene(const Scene& scene)
{
    Document document;
    const FontKey mono{QStringLiteral("Courier New"), 10};
    const FontKey sans{QStringLiteral("Arial"), 12, true};
    const uint16_t monoFont = document.internFont(mono);
    const uint16_t sansFont = document.internFont(sans);
    const uint16_t underlinedFont =
        document.internFont({QStringLiteral("Courier New"), 10, false, false, true});
    const uint16_t onlyRegularFont =
        document.internFont({QStringLiteral("WenQuanYi Micro Hei"), 14, false, scene.italicInRegularFamily});
    Page& page = document.addPage(12240, 15840, 100);

    auto addRun = [&](const QString& text, double x, double y, uint16_t font, folionix::WinColor color) {
        const folionix::FontMetrics metrics(document.fonts()[font]);
        folionix::TextRun run;
        run.x = float(x);
        run.y = float(y);
        run.width = float(metrics.advanceSum(text));
        run.height = float(metrics.lineHeight());
        run.textStart = document.appendText(text);
        run.textLength = uint32_t(text.size());
        run.seq = document.nextSeq();
        run.font = font;
        run.color = color;
        page.runs.push_back(run);
        return run.x + run.width;
    };
    double x = addRun(QStringLiteral("Response.Write "), 1440, 1440, monoFont, 0xFF0000);
    x = addRun(QStringLiteral("\"Hello\""), x, 1440, monoFont, 0x0000C0);
    if (scene.withLastRun)
        addRun(QStringLiteral(" world"), x, 1440, monoFont, 0x008000);
    addRun(QString::fromUtf8("Café über Straße 中文"), 1440, 1800, monoFont, 0);
    addRun(QStringLiteral("Heading in bold sans"), 1440, 2300, sansFont, 0x404040);
    addRun(QStringLiteral("underlined link"), 6500, 2300, underlinedFont, 0x800000);
    addRun(QString::fromUtf8("Slanted 斜体"), 1440, 2550, onlyRegularFont, 0x000000);

    document.addShape(page, Shape::Kind::Line, 1440, 2900, 9000, 2900, 30, 0x0000FF);
    if (scene.withRectangle) {
        Shape& box = document.addShape(page, Shape::Kind::Rectangle, 1440, 3200, 5000, 4400, 20, 0);
        box.filled = true;
        box.brushColor = scene.rectangleBrush;
    }
    Shape& rounded = document.addShape(page, Shape::Kind::RoundedBox, 5600, 3200, 10000, 4400, 40, 0x008000);
    rounded.rx = 400;
    rounded.ry = 300;

    QImage picture(40, 30, QImage::Format_ARGB32);
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            picture.setPixelColor(px, py, QColor(px * 6, py * 8, 200, px < 20 ? 255 : 96));
    folionix::PlacedPicture placed;
    placed.picture = document.addPicture(picture);
    placed.x = 1440;
    placed.y = 4800;
    placed.width = 2400;
    placed.height = 1800;
    placed.seq = document.nextSeq();
    page.pictures.push_back(placed);

    const QString note = QStringLiteral("A text box whose words wrap onto the next lines of the box.");
    folionix::TextBox box;
    box.left = 5600;
    box.top = 4800;
    box.width = 3000;
    box.height = 2000;
    box.textStart = document.appendText(note);
    box.textLength = uint32_t(note.size());
    box.font = monoFont;
    box.color = 0x000080;
    box.seq = document.nextSeq();
    page.textBoxes.push_back(box);
    return document;
}

QImage painted(const Document& document, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The resolution the PDF is rendered at.
    image.setDotsPerMeterX(qRound(Dpi / 0.0254));
    image.setDotsPerMeterY(qRound(Dpi / 0.0254));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    folionix::paintPage(painter, document, 0);
    painter.end();
    return image;
}

// How far two renderings differ. Antialiasing and glyph rasterisers differ along every edge, and the
// painter puts glyphs on whole pixels where the PDF renderer keeps fractions, so text may sit a pixel
// off, and a one-point line is snapped to one pixel by the PDF renderer but spread over two by the
// painter; single pixels say little. What a missing, misplaced or miscoloured item leaves is a patch of
// difference that no such pixel shift explains. So the images are compared in blocks of 8 x 8 pixels:
// for each block the mean absolute difference per channel, taken at the best of the nine shifts of up
// to one pixel of the second image; the worst block of the page is reported, with the plain mean
// difference over the whole page.
struct Difference
{
    double mean = 0;
    double worstBlock = 0;
    QPoint worstAt; // top-left pixel of the worst block
};

Difference compare(const QImage& a, const QImage& b)
{
    constexpr int Block = 8;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    auto pixelDifference = [&](int px, int py, int qx, int qy) {
        const QRgb p = x.pixel(px, py);
        const QRgb q = y.pixel(std::clamp(qx, 0, y.width() - 1), std::clamp(qy, 0, y.height() - 1));
        return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    };
    Difference result;
    double total = 0;
    for (int py = 0; py < x.height(); ++py)
        for (int px = 0; px < x.width(); ++px)
            total += pixelDifference(px, py, px, py);
    result.mean = total / (double(x.width()) * x.height() * 3);
    for (int by = 0; by + Block <= x.height(); by += Block) {
        for (int bx = 0; bx + Block <= x.width(); bx += Block) {
            double best = -1;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    double block = 0;
                    for (int py = by; py < by + Block; ++py)
                        for (int px = bx; px < bx + Block; ++px)
                            block += pixelDifference(px, py, px + dx, py + dy);
                    if (best < 0 || block < best)
                        best = block;
                }
            }
            best /= Block * Block * 3;
            if (best > result.worstBlock) {
                result.worstBlock = best;
                result.worstAt = QPoint(bx, by);
            }
        }
    }
    return result;
}

// Thresholds (0..255 per channel). Measured here at 144 dpi: the scene page 0.37 mean and 21 worst
// block, a page of listing text 1.44 and 16; against the scene, one short run left out 97, a rectangle
// left out 108, another fill colour 106.
constexpr double MeanLimit = 3.0;
constexpr double BlockLimit = 40;

// Writes the document and renders its first page at Dpi; a null image (with a failure) when either
// step fails.
QImage renderedFirstPage(const Document& document, const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << file.errorString().toStdString();
            return {};
        }
        QString error;
        if (!folionix::writePdf(document, file, {}, &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
    }
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const auto result = writerstest::runTool(
        writerstest::tool("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"),
                                        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("1"), QStringLiteral("-singlefile"), path, prefix});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace

TEST(PdfRaster, AListingPageFromTheSurfaceRendersAsItPaints)
{
    if (writerstest::tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    folionix::PrintSurface surface;
    surfacetest::useListingFont(surface);
    surface.setHeaderText(QStringLiteral("Folionix|listing.asp|Page %d"));
    surface.setPageBorder(7);
    surface.StartDoc();
    for (int line = 0; line < 40; ++line) {
        surface.setTextColor(0x808080);
        surface.AddText(QStringLiteral("%1  ").arg(line + 1, 5, 10, QChar(u'0')));
        surface.setTextColor(line % 3 == 0 ? 0xFF0000 : 0x800000);
        surface.AddText(QStringLiteral("Response.Write "));
        surface.setTextColor(0x008000);
        surface.AddParagraph(line % 2 ? QString::fromUtf8("\"Café über Straße\"")
                                      : QString::fromUtf8("' 中文注释"));
    }
    surface.setBrushColor(0x00FFFF);
    surface.DrawRoundedBox(1440, 12000, 4000, 12600, 120, 120);
    surface.EndDoc();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage rendered = renderedFirstPage(surface.document(), dir);
    ASSERT_EQ(rendered.size(), QSize(612 * Dpi / 72, 792 * Dpi / 72));
    const Difference difference = compare(rendered, painted(surface.document(), rendered.size()));
    EXPECT_LT(difference.mean, MeanLimit);
    EXPECT_LT(difference.worstBlock, BlockLimit)
        << "at " << difference.worstAt.x() << ", " << difference.worstAt.y();
    std::printf("listing page: mean %.3f, worst block %.1f\n", difference.mean, difference.worstBlock);
    if (HasFailure()) {
        rendered.save(QStringLiteral("/tmp/folionix-pdf-listing-rendered.png"));
        painted(surface.document(), rendered.size())
            .save(QStringLiteral("/tmp/folionix-pdf-listing-painted.png"));
    }
}

TEST(PdfRaster, APageRendersAsItPaints)
{
    const QString pdftoppm = writerstest::tool("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("scene.pdf"));
    const Document document = buildScene({});
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString error;
        ASSERT_TRUE(folionix::writePdf(document, file, {}, &error)) << error.toStdString();
    }
    const QString prefix = dir.filePath(QStringLiteral("scene"));
    const auto result =
        writerstest::runTool(pdftoppm, {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), path, prefix});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QImage rendered(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(rendered.isNull());
    ASSERT_EQ(rendered.size(), QSize(612 * Dpi / 72, 792 * Dpi / 72));

    const Difference same = compare(rendered, painted(document, rendered.size()));
    EXPECT_LT(same.mean, MeanLimit);
    EXPECT_LT(same.worstBlock, BlockLimit) << "at " << same.worstAt.x() << ", " << same.worstAt.y();

    // The measure sees what matters: a missing rectangle, a missing run, a wrong fill colour.
    const Difference noRectangle =
        compare(rendered, painted(buildScene({.withRectangle = false}), rendered.size()));
    EXPECT_GT(noRectangle.worstBlock, BlockLimit)
        << "at " << noRectangle.worstAt.x() << ", " << noRectangle.worstAt.y();
    const Difference noRun = compare(rendered, painted(buildScene({.withLastRun = false}), rendered.size()));
    EXPECT_GT(noRun.worstBlock, BlockLimit);
    const Difference otherColour =
        compare(rendered, painted(buildScene({.rectangleBrush = 0x40FF40}), rendered.size()));
    EXPECT_GT(otherColour.worstBlock, BlockLimit);
    const bool regularOnly = QFontDatabase::styles(QStringLiteral("WenQuanYi Micro Hei")).size() == 1;
    const Difference upright =
        compare(rendered, painted(buildScene({.italicInRegularFamily = false}), rendered.size()));
    if (regularOnly) {
        EXPECT_GT(upright.worstBlock, BlockLimit) << "the slant drawn over an upright face";
    }
    std::printf("page: mean %.3f, worst block %.1f; without the rectangle %.1f, without a run %.1f, "
                "other colour %.1f, upright %.1f\n",
                same.mean, same.worstBlock, noRectangle.worstBlock, noRun.worstBlock, otherColour.worstBlock,
                upright.worstBlock);
    if (HasFailure()) {
        rendered.save(QStringLiteral("/tmp/folionix-pdf-rendered.png"));
        painted(document, rendered.size()).save(QStringLiteral("/tmp/folionix-pdf-painted.png"));
    }
}
