/*
 * Tests for how the print surface measures text and how its named text styles behave. Widths and
 * heights are checked in whole twips across several fonts, with line breaks, surrogate pairs,
 * control characters and the printable-ASCII flag, and are compared with QFontMetricsF on an image
 * at 1440 dots per inch. Shared FontMetrics are measured from several threads and compared with a
 * direct measurement. Windows font names are checked against their installed substitutes, and
 * paragraph wrapping is checked against a ten-character column. The style tests add styles from
 * the current font and colour, apply them, save and restore fonts, then read back the runs the
 * document recorded.
 */
#include "AppError.h"
#include "FontSetup.h"
#include "SurfaceTestSupport.h"
#include "TextMetrics.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <thread>
#include <vector>

using folionix::PrintSurface;

namespace {

// One font setting that is applied to the surface before each TextWidthTest case. The size is in
// points and may be fractional.
struct FontCase
{
    const char* family;
    double size;
    bool bold;
    bool italic;
};

// Between them the entries cover plain, bold and italic faces and two fractional point sizes.
const FontCase Fonts[] = {
    {"Courier New", 8, false, false},
    {"Arial", 10, true, false},
    {"Times New Roman", 9.5, false, true},
    {"Lucida Console", 7.25, false, false},
};

// A fixture parameterised by FontCase, so every TEST_P below runs once for each entry in Fonts.
class TextWidthTest : public ::testing::TestWithParam<FontCase>
{
protected:
    // Sets all four font properties from the parameter, so each case starts from that font rather
    // than from the surface's default.
    void SetUp() override
    {
        const FontCase& f = GetParam();
        surface.setFontName(QString::fromLatin1(f.family));
        surface.setFontSize(f.size);
        surface.setFontBold(f.bold);
        surface.setFontItalic(f.italic);
    }

    // gtest builds a new fixture for each case, so font changes made by one test never reach the
    // next.
    PrintSurface surface;
};

TEST_P(TextWidthTest, WidthOfAConcatenationIsTheSumOfTheWidths)
{
    // ASCII, Latin-1, CJK and a character outside the BMP; the engine measures token by token.
    const QString parts[] = {
        QStringLiteral("Response.Write"), QStringLiteral("(\"<b>\")"),   QStringLiteral(" "),
        QStringLiteral("Größe"),          QString::fromUtf8("中文字符"), QString::fromUtf8("𝐀𝐁"),
        QStringLiteral("AV To")};
    // Each width is a whole number, so the sum is exact and the joined string can be compared with
    // EXPECT_EQ instead of a tolerance.
    double sum = 0;
    QString whole;
    for (const QString& part : parts) {
        const double width = surface.TextWidth(part);
        EXPECT_GT(width, 0) << part.toStdString();
        // Widths are rounded to whole twips per token. Fractional widths could make the sum and
        // the width of the whole string differ by rounding.
        EXPECT_EQ(width, std::round(width)) << "whole twips: " << part.toStdString();
        sum += width;
        whole += part;
    }
    // This holds only if nothing is gained or lost where the tokens meet. The empty string
    // measures 0 and adds nothing.
    EXPECT_EQ(surface.TextWidth(whole), sum);
    EXPECT_EQ(surface.TextWidth(QString()), 0);
}

TEST_P(TextWidthTest, SurrogatePairIsMeasuredAsOneCharacter)
{
    const QString pair = QString::fromUtf8("𝐀");
    // 𝐀 lies outside the BMP, so UTF-16 stores it as two code units. The assert makes sure the
    // literal really is a pair.
    ASSERT_EQ(pair.size(), 2);
    QImage device(1, 1, QImage::Format_ARGB32);
    // 1440 / 0.0254 rounds to 56693 dots per metre. That is the same 1440 dots per inch used in
    // measuredDirectly, so one device pixel is one twip.
    device.setDotsPerMeterX(56693);
    device.setDotsPerMeterY(56693);
    QFont font =
        folionix::toQFont({surface.FontName(), surface.FontSize(), surface.FontBold(), surface.FontItalic()});
    const double expected = QFontMetricsF(font, &device).horizontalAdvance(pair);
    // The surface rounds to whole twips, so a tolerance of 0.5 accepts the rounded form of Qt's
    // single advance for the pair.
    EXPECT_NEAR(surface.TextWidth(pair), expected, 0.5);
}

TEST_P(TextWidthTest, MultiLineTextIsAsWideAsItsWidestLineAndAsTallAsAllLines)
{
    // The height of one line in this font. All the height checks below use it as their unit.
    const double line = surface.TextHeight(QStringLiteral("x"));
    EXPECT_GT(line, 0);
    // \n and \r\n both break lines. The width is that of the widest line, "cdefgh", not of the
    // whole string.
    EXPECT_EQ(surface.TextWidth(QStringLiteral("ab\ncdefgh\r\nxyz")),
              surface.TextWidth(QStringLiteral("cdefgh")));
    EXPECT_EQ(surface.TextWidth(QStringLiteral("abcdefgh\rxy")),
              surface.TextWidth(QStringLiteral("abcdefgh")));
    // \r\n\r\n leaves an empty middle line, which adds no width.
    EXPECT_EQ(surface.TextWidth(QStringLiteral("x\r\n\r\nabcdefgh")),
              surface.TextWidth(QStringLiteral("abcdefgh")));
    // Two surrogate-pair emoji, é and 中 form the second line. The max holds whichever line turns
    // out wider in this font.
    const QString wide = QStringLiteral("\U0001F600\U0001F600\u00E9\u4E2D");
    EXPECT_EQ(surface.TextWidth(QStringLiteral("\u00E9\n") + wide),
              std::max(surface.TextWidth(QStringLiteral("\u00E9")), surface.TextWidth(wide)));
    // \r\n counts as one break, giving three lines. In "a\r\rb" each \r breaks, so there is an
    // empty line in between and again three lines.
    EXPECT_EQ(surface.TextHeight(QStringLiteral("a\r\nb\nc")), 3 * line);
    EXPECT_EQ(surface.TextHeight(QStringLiteral("a\r\rb")), 3 * line);
    // A single-line measure gives exactly one line height, whatever the text.
    surface.setMeasureLineText(QStringLiteral("anything"));
    EXPECT_EQ(surface.MeasuredTextHeight(), line);
}

TEST_P(TextWidthTest, AdvanceMeasuredWithTheWidthIsWhatTheRunTakes)
{
    // Line breaks count in the advance as the characters they are shown as, not in the width.
    const QString texts[] = {QStringLiteral("Response.Write"), QStringLiteral("a\r\nbcd"),
                             QStringLiteral("x\ry\nzz"),       QString::fromUtf8("Größe 中文"),
                             QString::fromUtf8("𝐀𝐁\r\n𝐀"),     QStringLiteral("\t\x01 \u00E9\r")};
    for (const QString& text : texts) {
        // -1 shows whether TextWidth wrote the advance at all. The width must match the
        // one-argument call.
        double advance = -1;
        EXPECT_EQ(surface.TextWidth(text, advance), surface.TextWidth(text)) << text.toStdString();
        // The same text is added once without and once with the advance. Both runs must be equally
        // wide, and that width is the advance, so a run spans the whole text with its line breaks
        // rather than just its widest line.
        surface.AddText(text);
        surface.AddText(text, advance);
        // The last two runs on the last page are the pair just added.
        const auto& runs = surface.document().pages().back().runs;
        ASSERT_GE(runs.size(), 2u);
        EXPECT_EQ(runs[runs.size() - 1].width, runs[runs.size() - 2].width) << text.toStdString();
        EXPECT_EQ(runs.back().width, float(advance)) << text.toStdString();
    }
    // Measured in one font and added in another: the run is measured again in its own font.
    double advance = -1;
    surface.TextWidth(QStringLiteral("abc"), advance);
    // The advance was measured at the old size. Once the size doubles, AddText measures again, so
    // the run matches a fresh TextWidth and not the stale advance.
    surface.setFontSize(surface.FontSize() * 2);
    surface.AddText(QStringLiteral("abc"), advance);
    const float measured = surface.document().pages().back().runs.back().width;
    EXPECT_EQ(measured, float(surface.TextWidth(QStringLiteral("abc"))));
    EXPECT_NE(measured, float(advance));
}

// The engine skips its look for line ends in a text the measure found to be printable ASCII alone:
// no text with a control character, a line end or anything past ASCII may be called that.
TEST_P(TextWidthTest, OnlyPrintableAsciiIsSaidToBeIt)
{
    const struct
    {
        QString text;
        bool printableAscii;
    } cases[] = {
        {QStringLiteral("Response.Write \"a\" ~"), true},
        {QString(), true},
        {QStringLiteral("a\rb"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a\tb"), false},
        {QStringLiteral("\x0B\x0C"), false},
        {QStringLiteral("a\u0085b"), false},
        {QStringLiteral("a\u2028b\u2029"), false},
        {QString::fromUtf8("Größe"), false},
    };
    for (const auto& c : cases) {
        for (int pass = 0; pass < 2; ++pass) { // the second time with every advance measured before
            double advance = -1;
            // The flag starts as the opposite of the expected answer, so the check fails if
            // TextWidth leaves it unwritten.
            bool printableAscii = !c.printableAscii;
            const double width = surface.TextWidth(c.text, advance, printableAscii);
            // Before its characters were measured a printable text may still be looked through.
            if (pass == 1 || !c.printableAscii) {
                // Only a printable text reported as not printable is tolerated, and only on the
                // first pass. A text with control or non-ASCII characters must never be reported
                // as printable.
                EXPECT_EQ(printableAscii, c.printableAscii) << c.text.toStdString();
            }
            // Asking for the flag must not change the width.
            EXPECT_EQ(width, surface.TextWidth(c.text)) << c.text.toStdString();
        }
    }
}

// gtest parameter names may hold only letters, digits and underscores. Spaces are therefore
// removed and the index is appended to keep names unique, e.g. TimesNewRoman2.
INSTANTIATE_TEST_SUITE_P(Fonts, TextWidthTest, ::testing::ValuesIn(Fonts), [](const auto& info) {
    std::string name = info.param.family;
    std::erase(name, ' ');
    return name + std::to_string(info.index);
});

TEST(TextMetrics, EightPointCourierNewIs96TwipsACharacter)
{
    PrintSurface surface;
    surface.setFontName(QStringLiteral("Courier New"));
    surface.setFontSize(8);
    // 8 pt is 160 twips, and each Courier New character advances 96 of them.
    EXPECT_EQ(surface.TextWidth(QStringLiteral("W")), 96);
    EXPECT_EQ(surface.TextWidth(QStringLiteral("If x Then")), 9 * 96);
    // 1000 characters give exactly 1000 × 96, so rounding per character does not drift over long
    // runs.
    EXPECT_EQ(surface.TextWidth(QString(1000, u'i')), 96000);
}

TEST(TextMetrics, LucidaConsoleIsMonospaceAfterSubstitution)
{
    PrintSurface surface;
    surface.setFontName(QStringLiteral("Lucida Console"));
    surface.setFontSize(10);
    // The narrowest and widest letters measure the same, so the name resolved to a monospace face.
    // FontSetupTest maps it to Liberation Mono.
    EXPECT_EQ(surface.TextWidth(QStringLiteral("iiii")), surface.TextWidth(QStringLiteral("WWWW")));
}

// What one FontMetrics gives for a font: line height, ascent and the advance of every ASCII character
// (control characters included) and of a few others, in one list.
std::vector<double> measurementsOf(const folionix::FontMetrics& metrics)
{
    // Index 1 is the ascent, which the shared-measurement test reads back through ascentOf.
    std::vector<double> values{metrics.lineHeight(), metrics.ascent(), metrics.spaceWidth()};
    // Every code unit from 0 to 127 is measured on its own, through a one-character view of c.
    for (char16_t c = 0; c < 128; ++c)
        values.push_back(metrics.advanceSum(QStringView(&c, 1)));
    for (const char16_t c : {u'\u00E9', u'\u00BB', u'\u4E2D'})
        values.push_back(metrics.advanceSum(QStringView(&c, 1)));
    double total = 0;
    // width returns the wider of the two lines and sets total to the advance of all eight
    // characters, the line breaks included.
    values.push_back(metrics.width(u"ab\r\ncd\te", total));
    values.push_back(total);
    return values;
}

// The same list measured directly, character by character, with nothing shared or cached: control
// characters as their control pictures.
std::vector<double> measuredDirectly(const folionix::FontKey& key)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    // At 1440 dots per inch one device pixel is one twip, so Qt's advances come out in twips.
    device.setDotsPerMeterX(int(std::lround(1440.0 / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(1440.0 / 0.0254)));
    const QFontMetricsF metrics(folionix::toQFont(key), &device);
    const auto advance = [&](char16_t c) {
        // Code units below 0x20 are measured as their glyph in the Unicode Control Pictures block
        // at U+2400, e.g. \t (0x09) as U+2409. 0x7F and above are measured as themselves.
        const QChar shown = c < 0x20 ? QChar(char16_t(0x2400 + c)) : QChar(c);
        return std::round(metrics.horizontalAdvance(QString(shown)));
    };
    // Line spacing and each advance are rounded to whole twips, while the ascent stays unrounded.
    // The order matches measurementsOf entry for entry.
    std::vector<double> values{std::round(metrics.lineSpacing()), metrics.ascent(), advance(u' ')};
    for (char16_t c = 0; c < 128; ++c)
        values.push_back(advance(c));
    for (const char16_t c : {u'\u00E9', u'\u00BB', u'\u4E2D'})
        values.push_back(advance(c));
    // The width of "ab\r\ncd\te" is the wider of its two lines. The tab counts as its control
    // picture, but \r\n is left out.
    values.push_back(std::max(advance(u'a') + advance(u'b'),
                              advance(u'c') + advance(u'd') + advance(u'\t') + advance(u'e')));
    // The total, by contrast, also adds the \r and \n pictures.
    values.push_back(advance(u'a') + advance(u'b') + advance(u'\r') + advance(u'\n') + advance(u'c') +
                     advance(u'd') + advance(u'\t') + advance(u'e'));
    return values;
}

// Measurements are shared between all FontMetrics of a font, on every thread, and control pictures are
// measured when first needed: each font here is new to the process when a worker thread measures it
// first (several at once), and the main thread then reads what they left.
TEST(TextMetrics, SharedMeasurementsAreTheFontsOwnOnEveryThread)
{
    // Registering first makes the direct measurement resolve the Windows names through the same
    // substitutes as FontMetrics.
    folionix::registerFontSubstitutions();
    const folionix::FontKey keys[] = {
        {QStringLiteral("Courier New"), 7.75, false, false, false},
        {QStringLiteral("Times New Roman"), 13.25, true, true, false},
        {QStringLiteral("Arial"), 6.75, false, true, true},
    };
    for (const folionix::FontKey& key : keys) {
        // Computed before any worker starts, from a QFontMetricsF of its own.
        const std::vector<double> expected = measuredDirectly(key);
        std::vector<std::vector<double>> onWorkers(3);
        std::vector<std::thread> workers;
        for (auto& values : onWorkers)
            workers.emplace_back([&key, &values] { values = measurementsOf(folionix::FontMetrics(key)); });
        // Joining before reading makes the workers' writes visible to the main thread.
        for (std::thread& worker : workers)
            worker.join();
        for (const auto& values : onWorkers)
            EXPECT_EQ(values, expected) << key.family.toStdString();

        // After the workers have run, three things must all give the directly measured values: a
        // new FontMetrics on the main thread, one obtained through a TextMetrics cache, and
        // ascentOf.
        EXPECT_EQ(measurementsOf(folionix::FontMetrics(key)), expected) << key.family.toStdString();
        folionix::TextMetrics cache;
        EXPECT_EQ(measurementsOf(cache.forFont(key)), expected) << key.family.toStdString();
        EXPECT_EQ(folionix::ascentOf(key), expected[1]) << key.family.toStdString();
    }
}

// A Windows font name and the installed face it is expected to resolve to.
struct FaceCase
{
    const char* family;
    const char* face;
};

const FaceCase Faces[] = {
    {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},       {"Lucida Console", "Liberation Mono"},
    {"Tahoma", "Liberation Sans"},      {"MS Sans Serif", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"}, {"Verdana", "Liberation Sans"},
};

class FontSetupTest : public ::testing::TestWithParam<FaceCase>
{};

TEST_P(FontSetupTest, WindowsNamesResolveToInstalledFacesOfTheSameKind)
{
    folionix::registerFontSubstitutions();
    // The count after the first registration is the baseline for the repeated call.
    const qsizetype substitutes = QFont::substitutes(QStringLiteral("Tahoma")).size();
    folionix::registerFontSubstitutions(); // a second call adds nothing
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Tahoma")).size(), substitutes);
    // QFontInfo reports the family Qt actually matched, so this checks the installed face the name
    // resolves to.
    EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(GetParam().family))).family(),
              QString::fromLatin1(GetParam().face));
}

INSTANTIATE_TEST_SUITE_P(Names, FontSetupTest, ::testing::ValuesIn(Faces));

// A text for the wrap test and the number of lines it should take in the column.
struct WrapCase
{
    const char* text;
    int lines;
};

// The column is exactly ten 8 pt Courier New characters wide.
const WrapCase WrapCases[] = {
    {"abc", 1},
    {"abcdefghij", 1},
    {"abcdefghijk", 2},
    {"abcde fghij klmno", 3},
    {"abc def gh", 1},
    {"a\nb", 2},
    {"abcdefghijabcdefghijabcde", 3},
    {"", 1},
};

class MeasureParagraphTest : public ::testing::TestWithParam<WrapCase>
{};

TEST_P(MeasureParagraphTest, WrapsToTheCurrentColumn)
{
    PrintSurface surface;
    surface.setFontName(QStringLiteral("Courier New"));
    surface.setFontSize(8);
    // The right margin is set to 12240 − 1440 − 960. Taking off 960 leaves room for the ten
    // 96-twip characters the column holds.
    surface.setMarginLeft(1440);
    surface.setMarginRight(12240 - 1440 - 960);
    surface.setMeasureParagraphText(QString::fromUtf8(GetParam().text));
    // Expected height is the line count times the height of x. "abcde fghij klmno" breaks at its
    // spaces into three lines, since "abcde fghij" is 11 characters. "abc def gh" is exactly 10
    // and fits on one. The 25-letter word is cut at 10, 10 and 5, and the empty text still takes
    // one line.
    EXPECT_EQ(surface.MeasuredTextHeight(), GetParam().lines * surface.TextHeight(QStringLiteral("x")));
}

INSTANTIATE_TEST_SUITE_P(Texts, MeasureParagraphTest, ::testing::ValuesIn(WrapCases));

TEST(Styles, ApplyRestoresFontAndColourAndNamesLaterRuns)
{
    PrintSurface surface;
    surface.setFontName(QStringLiteral("Courier New"));
    surface.setFontSize(8);
    surface.setFontBold(true);
    surface.setTextColor(0xFF0000);
    // Add records the current font and colour under the name. This entry is Courier New 8 bold in
    // 0xFF0000.
    surface.styles().Add(QStringLiteral("Keyword"), 1);
    surface.setFontName(QStringLiteral("Arial"));
    surface.setFontSize(12);
    surface.setFontBold(false);
    surface.setFontItalic(true);
    surface.setTextColor(0x000000);
    surface.styles().Add(QStringLiteral("Comment"), 1);
    // Lookup ignores case, so "keyword" finds the entry added as "Keyword".
    EXPECT_TRUE(surface.styles().Contains(QStringLiteral("keyword")));
    EXPECT_FALSE(surface.styles().Contains(QStringLiteral("String")));

    surface.StartDoc();
    surface.AddText(QStringLiteral("plain"));
    // Applying under a different case restores every recorded property, including italic turned
    // back off.
    surface.styles().Apply(QStringLiteral("KEYWORD"));
    EXPECT_EQ(surface.FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(surface.FontSize(), 8);
    EXPECT_TRUE(surface.FontBold());
    EXPECT_FALSE(surface.FontItalic());
    EXPECT_EQ(surface.TextColor(), 0xFF0000u);
    surface.AddText(QStringLiteral("If"));
    surface.styles().Apply(QStringLiteral("Comment"));
    surface.AddText(QStringLiteral("' note"));
    // A direct font change after a style drops the style's name, so the last run is unnamed.
    surface.setFontUnderline(true);
    surface.AddText(QStringLiteral("direct"));

    const folionix::Document& document = surface.document();
    // Body runs of the first page. The four AddText calls must give exactly four runs.
    const auto runs = surfacetest::bodyRuns(document, 0);
    ASSERT_EQ(runs.size(), 4u);
    const char* expectedStyles[] = {"", "Keyword", "Comment", ""};
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(document.styleNames()[runs[i].style], QString::fromLatin1(expectedStyles[i])) << i;
    EXPECT_EQ(document.fonts()[runs[1].font].family, QStringLiteral("Courier New"));
    EXPECT_TRUE(document.fonts()[runs[1].font].bold);
    EXPECT_EQ(runs[1].color, 0xFF0000u);
    EXPECT_TRUE(document.fonts()[runs[2].font].italic);
    EXPECT_TRUE(document.fonts()[runs[3].font].underline);
}

// A font saved, changed for a few characters and restored: what follows is printed as before the save,
// whatever happened in between (a redefined style, a new document).
TEST(Styles, RestoredFontNamesLaterRunsAsBeforeTheSave)
{
    enum class Between
    {
        Nothing,
        StyleRedefined,
        NewDocument
    };
    for (const Between between : {Between::Nothing, Between::StyleRedefined, Between::NewDocument}) {
        PrintSurface surface;
        surface.setFontName(QStringLiteral("Courier New"));
        surface.setFontSize(8);
        surface.setTextColor(0x0000FF);
        surface.styles().Add(QStringLiteral("Keyword"), 1);
        surface.StartDoc();
        surface.styles().Apply(QStringLiteral("Keyword"));
        surface.AddText(QStringLiteral("before"));
        // The state is saved after Apply, so it carries the style name as well as the font and
        // colour.
        const PrintSurface::FontState saved = surface.SaveFont();
        surface.setFontName(QStringLiteral("Times New Roman"));
        surface.setFontSize(12);
        surface.setFontBold(true);
        surface.AddText(QStringLiteral("V"));
        if (between == Between::StyleRedefined) {
            surface.styles().Add(QStringLiteral("Keyword"), 1); // now Times New Roman 12, bold
        } else if (between == Between::NewDocument) {
            // A new document interns its fonts afresh, yet the saved state must still bring back
            // the same font.
            surface.EndDoc();
            surface.StartDoc();
            surface.AddText(QStringLiteral("V"));
        }
        // Restores the saved state itself, not the style's current entry, so a redefined Keyword
        // does not leak in.
        surface.RestoreFont(saved);
        surface.AddText(QStringLiteral("after"));

        const folionix::Document& document = surface.document();
        const auto& runs = document.pages().back().runs;
        ASSERT_GE(runs.size(), 2u);
        const folionix::TextRun& after = runs.back();
        // The restored run is last, and the one before it is the Times New Roman "V".
        const folionix::TextRun& other = runs[runs.size() - 2];
        const int c = int(between);
        EXPECT_EQ(document.fonts()[after.font].family, QStringLiteral("Courier New")) << c;
        EXPECT_EQ(document.fonts()[after.font].pointSize, 8) << c;
        EXPECT_FALSE(document.fonts()[after.font].bold) << c;
        EXPECT_EQ(document.fonts()[other.font].family, QStringLiteral("Times New Roman")) << c;
        EXPECT_EQ(document.styleNames()[after.style], QStringLiteral("Keyword")) << c;
        // The direct change dropped the style name, so the "V" run has none.
        EXPECT_EQ(document.styleNames()[other.style], QString()) << c;
        EXPECT_EQ(after.color, 0x0000FFu) << c;
        // Height and width are those of the restored font, not of the 12 pt bold one.
        EXPECT_EQ(after.height, float(surface.TextHeight(QStringLiteral("x")))) << c;
        EXPECT_EQ(after.width, float(surface.TextWidth(QStringLiteral("after")))) << c;
        EXPECT_EQ(surface.FontName(), QStringLiteral("Courier New")) << c;
    }
}

// Fonts set directly come back again and again (the script indicator's letter on every line): more of
// them than the surface keeps at hand, over two documents, each run still gets its own font.
TEST(Styles, DirectlySetFontsComingBackKeepTheirOwnFontAndWidth)
{
    struct DirectFont
    {
        const char* family;
        double size;
        bool bold;
    };
    // All six are distinct keys, so each document's font table should end with six entries.
    const DirectFont fonts[] = {
        {"Courier New", 8, false}, {"Arial", 10, true}, {"Times New Roman", 8, false},
        {"Courier New", 8, true},  {"Arial", 9, false}, {"Courier New", 10, false},
    };
    PrintSurface surface;
    for (int document = 0; document < 2; ++document) {
        surface.StartDoc();
        // Three rounds make each font come back after the other five have been set.
        for (int round = 0; round < 3; ++round) {
            for (const DirectFont& font : fonts) {
                surface.setFontName(QString::fromLatin1(font.family));
                surface.setFontSize(font.size);
                surface.setFontBold(font.bold);
                const QString text = QStringLiteral("V%1").arg(round);
                // Measured before AddText, so the run's width can be checked against that of its
                // own font.
                const double width = surface.TextWidth(text);
                surface.AddText(text);
                const folionix::Document& doc = surface.document();
                const folionix::TextRun& run = doc.pages().back().runs.back();
                // The run's font index must point at the font just set and not at another entry.
                const folionix::FontKey& key = doc.fonts()[run.font];
                EXPECT_EQ(key.family, QString::fromLatin1(font.family)) << document << round;
                EXPECT_EQ(key.pointSize, font.size) << document << round;
                EXPECT_EQ(key.bold, font.bold) << document << round;
                EXPECT_EQ(run.width, float(width)) << document << round;
                EXPECT_EQ(doc.styleNames()[run.style], QString()) << document << round;
            }
        }
        // Each font interned once per document.
        EXPECT_EQ(surface.document().fonts().size(), std::size(fonts)) << document;
        // Ends this document before the second pass repeats the same fonts in a new one.
        surface.EndDoc();
    }
}

TEST(Styles, RedefiningUnderAnotherSpellingReplacesTheStyle)
{
    PrintSurface surface;
    surface.setFontName(QStringLiteral("Courier New"));
    surface.styles().Add(QStringLiteral("Keyword"), 1);
    surface.setFontName(QStringLiteral("Arial"));
    // The same name in another case replaces the entry rather than adding a second one, so every
    // spelling applies Arial.
    surface.styles().Add(QStringLiteral("KEYWORD"), 1);
    // The font is changed again so that Apply must actually switch it back.
    surface.setFontName(QStringLiteral("Times New Roman"));
    for (const QString& name :
         {QStringLiteral("Keyword"), QStringLiteral("KEYWORD"), QStringLiteral("keyword")}) {
        surface.styles().Apply(name);
        EXPECT_EQ(surface.FontName(), QStringLiteral("Arial")) << name.toStdString();
    }
}

// The engine applies its styles through the same few name strings, token after token: a name seen
// before must still follow a redefinition, a direct font change in between and a cleared table.
TEST(Styles, OneNameAppliedAgainFollowsRedefinitionDirectChangesAndClear)
{
    PrintSurface surface;
    const QString name = QStringLiteral("Keyword");
    surface.setFontName(QStringLiteral("Courier New"));
    surface.setTextColor(0x0000FF);
    // Keyword records Courier New with 0x0000FF. Comment then records Arial with the same colour.
    surface.styles().Add(name, 1);
    surface.setFontName(QStringLiteral("Arial"));
    surface.styles().Add(QStringLiteral("Comment"), 1);

    // One change made before the name is applied again, and what it must bring back.
    struct Step
    {
        const char* change; // what happens before the name is applied again
        const char* family; // the font the name must bring back
        folionix::WinColor color;
    };
    const Step steps[] = {
        {"", "Courier New", 0x0000FF},
        {"other style", "Courier New", 0x0000FF},
        {"direct font", "Courier New", 0x0000FF},
        {"redefine", "Times New Roman", 0x00FF00},
        {"", "Times New Roman", 0x00FF00},
    };
    for (const Step& step : steps) {
        const QString change = QString::fromLatin1(step.change);
        if (change == u"other style") {
            surface.styles().Apply(QStringLiteral("Comment"));
        } else if (change == u"direct font") {
            surface.setFontName(QStringLiteral("Arial"));
            surface.setTextColor(0);
        } else if (change == u"redefine") {
            // The redefinition records Times New Roman with 0x00FF00. The font then moves to
            // Arial, so the check sees Apply change it.
            surface.setFontName(QStringLiteral("Times New Roman"));
            surface.setTextColor(0x00FF00);
            surface.styles().Add(name, 1);
            surface.setFontName(QStringLiteral("Arial"));
        }
        surface.styles().Apply(name);
        EXPECT_EQ(surface.FontName(), QString::fromLatin1(step.family)) << step.change;
        EXPECT_EQ(surface.TextColor(), step.color) << step.change;
    }
    // After Clear the name is unknown, so Apply must throw AppError.
    surface.styles().Clear();
    EXPECT_FALSE(surface.styles().Contains(name));
    EXPECT_THROW(surface.styles().Apply(name), mendwick::AppError);
}

// A run is named after the style as it was applied, whatever happens to the table between the Apply
// and the run: the style redefined under another spelling, the table cleared or grown, the font saved
// and restored around such a change.
TEST(Styles, RunsKeepTheNameOfTheStyleAsApplied)
{
    // Each label comes with a change made between Apply and AddText.
    const std::vector<std::pair<const char*, std::function<void(PrintSurface&)>>> changes = {
        {"nothing", [](PrintSurface&) {}},
        {"redefined", [](PrintSurface& s) { s.styles().Add(QStringLiteral("KEYWORD"), 1); }},
        {"cleared", [](PrintSurface& s) { s.styles().Clear(); }},
        {"grown",
         [](PrintSurface& s) {
             // Forty more entries grow the table from one entry to 41.
             for (int i = 0; i < 40; ++i)
                 s.styles().Add(QStringLiteral("Style %1").arg(i), 1);
         }},
        {"saved, redefined, restored",
         [](PrintSurface& s) {
             // Save and restore around a redefinition made while Times New Roman is set.
             const PrintSurface::FontState saved = s.SaveFont();
             s.setFontName(QStringLiteral("Times New Roman"));
             s.styles().Add(QStringLiteral("KEYWORD"), 1);
             s.RestoreFont(saved);
         }},
        {"saved, restored, redefined",
         [](PrintSurface& s) {
             // A run is added in Times New Roman before the restore, and the redefinition follows
             // it, made from the restored font.
             const PrintSurface::FontState saved = s.SaveFont();
             s.setFontName(QStringLiteral("Times New Roman"));
             s.AddText(QStringLiteral("V"));
             s.RestoreFont(saved);
             s.styles().Add(QStringLiteral("KEYWORD"), 1);
         }},
    };
    for (const auto& [name, change] : changes) {
        PrintSurface surface;
        surface.setFontName(QStringLiteral("Courier New"));
        surface.styles().Add(QStringLiteral("Keyword"), 1);
        surface.setFontName(QStringLiteral("Arial"));
        surface.StartDoc();
        surface.styles().Apply(QStringLiteral("Keyword"));
        change(surface);
        // The run follows the style as applied: Courier New and the name Keyword, whatever the
        // change was.
        surface.AddText(QStringLiteral("after"));
        const folionix::Document& document = surface.document();
        const folionix::TextRun& run = document.pages().back().runs.back();
        EXPECT_EQ(document.styleNames()[run.style], QStringLiteral("Keyword")) << name;
        EXPECT_EQ(document.fonts()[run.font].family, QStringLiteral("Courier New")) << name;
        // Applied again, the name is the entry's as it is now.
        if (surface.styles().Contains(QStringLiteral("Keyword"))) {
            surface.styles().Apply(QStringLiteral("Keyword"));
            surface.AddText(QStringLiteral("again"));
            const folionix::TextRun& again = document.pages().back().runs.back();
            // This matches "redefined" and both "saved" labels, in which the entry is now spelled
            // KEYWORD.
            const bool redefined = QByteArray(name).contains("redefined");
            EXPECT_EQ(document.styleNames()[again.style],
                      redefined ? QStringLiteral("KEYWORD") : QStringLiteral("Keyword"))
                << name;
        }
    }
}

TEST(Styles, UnknownNameRaisesAndChangesNothing)
{
    PrintSurface surface;
    surface.setFontName(QStringLiteral("Courier New"));
    surface.styles().Add(QStringLiteral("Keyword"), 1);
    surface.setFontName(QStringLiteral("Arial"));
    // Clear empties the table, so Keyword is now as unknown as a never-defined name or the empty
    // one.
    surface.styles().Clear();
    EXPECT_FALSE(surface.styles().Contains(QStringLiteral("Keyword")));
    for (const QString& name : {QStringLiteral("Keyword"), QStringLiteral("Nope"), QString()}) {
        try {
            surface.styles().Apply(name);
            // Reached only if Apply did not throw.
            ADD_FAILURE() << "applied " << name.toStdString();
        } catch (const mendwick::AppError& e) {
            // Every unknown name raises error number 380.
            EXPECT_EQ(e.number(), 380);
        }
        // A failed Apply leaves the current font at Arial.
        EXPECT_EQ(surface.FontName(), QStringLiteral("Arial"));
    }
}

} // namespace
