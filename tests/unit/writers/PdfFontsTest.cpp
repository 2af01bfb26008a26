#include "PdfFonts.h"
#include "Document.h"

#include <QString>
#include <gtest/gtest.h>

using folionix::Document;
using folionix::FontKey;
using folionix::PdfFonts;
using folionix::PdfGlyph;

namespace {

// Every UTF-16 unit below 256 (controls, ASCII, Latin-1), then characters beyond: Greek, Chinese, a
// control picture, one outside the Basic Multilingual Plane, an unassigned one, a private one and
// surrogates without their other half.
QString everyKindOfCharacter()
{
    QString text;
    for (char16_t unit = 0; unit < 256; ++unit)
        text += QChar(unit);
    text += QString::fromUtf8("αΩ中文\u2409");
    text += QString::fromUcs4(U"\U0001F600");
    text += QChar(0x0378);
    text += QChar(0xE000);
    text += QChar(0xD800);
    text += u'x';
    text += QChar(0xDC00);
    return text;
}

// The characters of text as map takes them: a surrogate pair is one.
std::vector<char32_t> characters(const QString& text)
{
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(text[i], text[i + 1]));
            ++i;
        } else {
            out.push_back(text[i].unicode());
        }
    }
    return out;
}

struct FontCase
{
    const char* what;
    FontKey key;
};

} // namespace

// The glyphs map gives, through its tables, are the ones the faces give for each character looked up
// on its own: for a listing face, for a face of symbols without letters (they come from other faces)
// and for an italic without an italic face; the first time and again once remembered.
TEST(PdfFonts, MappedGlyphsAreTheFacesOwnForEveryCharacter)
{
    const FontCase cases[] = {
        {"listing face", FontKey{QStringLiteral("Courier New"), 8, false, false, false}},
        {"bold italic listing face", FontKey{QStringLiteral("Courier New"), 10, true, true, false}},
        {"symbols without letters", FontKey{QStringLiteral("Standard Symbols PS"), 8, false, false, false}},
        {"italic of an upright family", FontKey{QStringLiteral("Cantarell"), 9, false, true, false}},
    };
    const QString text = everyKindOfCharacter();
    const std::vector<char32_t> codes = characters(text);
    Document document;
    std::vector<uint16_t> fonts;
    for (const FontCase& c : cases)
        fonts.push_back(document.internFont(c.key));
    PdfFonts pdfFonts(document);
    for (size_t f = 0; f < fonts.size(); ++f) {
        SCOPED_TRACE(cases[f].what);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first use" : "remembered");
            const std::vector<PdfGlyph> mapped = [&] {
                const auto span = pdfFonts.map(fonts[f], text);
                return std::vector<PdfGlyph>(span.begin(), span.end());
            }();
            ASSERT_EQ(mapped.size(), codes.size());
            for (size_t i = 0; i < codes.size(); ++i) {
                const PdfGlyph expected = pdfFonts.glyphOf(fonts[f], codes[i]);
                EXPECT_EQ(mapped[i].face, expected.face) << "U+" << std::hex << uint32_t(codes[i]);
                EXPECT_EQ(mapped[i].glyph, expected.glyph) << "U+" << std::hex << uint32_t(codes[i]);
                if (codes[i] >= 0x21 && codes[i] < 0x7F) {
                    EXPECT_NE(mapped[i].glyph, 0) << "no face draws " << char(codes[i]);
                }
                // Advances of mapped glyphs are known without asking the face again.
                EXPECT_GE(pdfFonts.advance(mapped[i].face, mapped[i].glyph), 0);
            }
        }
        // Mapped text split anywhere maps the same as in one piece.
        const auto whole = pdfFonts.map(fonts[f], text);
        const std::vector<PdfGlyph> all(whole.begin(), whole.end());
        const auto head = pdfFonts.map(fonts[f], QStringView(text).left(100));
        ASSERT_EQ(head.size(), 100u);
        for (size_t i = 0; i < head.size(); ++i)
            EXPECT_EQ(head[i].glyph, all[i].glyph);
    }
}

// A character no installed face has keeps its place with the missing-glyph box of the font's own face,
// the one its ASCII comes from.
TEST(PdfFonts, CharactersNoFaceHasShowTheMissingGlyphOfTheFontsFace)
{
    Document document;
    const uint16_t font = document.internFont(FontKey{QStringLiteral("Courier New"), 8, false, false, false});
    PdfFonts pdfFonts(document);
    const QString text = QStringLiteral("A") + QChar(0x0378) + QChar(0xFFFF);
    const auto glyphs = pdfFonts.map(font, text);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NE(glyphs[0].glyph, 0);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(glyphs[i].glyph, 0);
        EXPECT_EQ(glyphs[i].face, glyphs[0].face);
    }
}
