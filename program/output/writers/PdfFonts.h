#pragma once

#include "Document.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <span>
#include <vector>

namespace folionix {

class PdfObjects;

// A character as it goes into a content stream: which embedded face draws it, with which glyph.
struct PdfGlyph
{
    uint16_t face = 0;
    uint16_t glyph = 0;
};

// The fonts of one PDF file. Each font of the document is found as an installed face file (the face Qt
// resolves the family to, in the weight and slant asked for); characters that face lacks come from the
// faces fontconfig proposes for them, as on screen (Chinese from a CJK face). Every face used becomes one
// PDF font, embedded at the end as a subset of the glyphs the pages used, with widths and a Unicode map
// so that copied text is the text of the listing.
class PdfFonts
{
public:
    explicit PdfFonts(const Document& document);
    ~PdfFonts();

    PdfFonts(const PdfFonts&) = delete;
    PdfFonts& operator=(const PdfFonts&) = delete;

    // The glyphs that show text in document font `font`, one per character (a surrogate pair is one
    // character), valid until the next call. Control characters show as their control pictures, as
    // painted. Every glyph given out is marked used, for the subset written at the end.
    std::span<const PdfGlyph> map(uint16_t font, QStringView text);
    // The glyph of one character as map finds it, asked of the faces afresh (nothing remembered,
    // nothing marked used).
    PdfGlyph glyphOf(uint16_t font, char32_t code);

    // Whether text of document font `font` is drawn slanted over face: italic asked for, and the face
    // is upright.
    bool slantedOver(uint16_t font, uint16_t face) const;

    // Advance of a glyph in thousandths of the font size (as the PDF widths give it). Those of the
    // glyphs map gave out are known already: a look-up in a table.
    double advance(uint16_t face, uint16_t glyph) const
    {
        const double known = m_advances[face][glyph];
        return known >= 0 ? known : measure(face, glyph);
    }
    // Underline offset below the baseline and thickness of a face, in thousandths of the font size.
    double underlinePosition(uint16_t face) const;
    double underlineThickness(uint16_t face) const;

    // The resource name of a face ("F0") and the object the font will be written to.
    const QByteArray& resourceName(uint16_t face) const { return m_resourceNames[face]; }
    int objectNumber(uint16_t face) const;
    size_t faceCount() const;

    // Reserves the object numbers of faces that have none yet (before a resource dictionary names them).
    void reserveObjects(PdfObjects& objects);
    // Writes every face used: Type0 font, CID font, descriptor, subset font file, Unicode map.
    bool writeFonts(PdfObjects& objects, QString* error);

private:
    struct Face;
    struct DocumentFont;
    uint16_t faceFor(const QByteArray& file, int index);
    DocumentFont& documentFont(uint16_t font);
    PdfGlyph lookup(DocumentFont& font, char32_t code);
    // The glyph of a character met for the first time in a font, marked used.
    PdfGlyph firstUse(DocumentFont& font, char32_t code);
    double measure(uint16_t face, uint16_t glyph) const;

    const Document& m_document;
    std::vector<std::unique_ptr<Face>> m_faces;
    // By face: its advances (by glyph, -1 not measured yet) and its resource name.
    std::vector<double*> m_advances;
    std::vector<QByteArray> m_resourceNames;
    std::vector<std::unique_ptr<DocumentFont>> m_fonts;
    std::vector<PdfGlyph> m_mapped; // what map gave last, at its start; only ever grows
};

} // namespace folionix
