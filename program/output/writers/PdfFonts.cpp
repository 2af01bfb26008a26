/*
 * Finds a system face for each document font through fontconfig, maps text to (face, glyph) pairs
 * with HarfBuzz, and at the end writes every face used as an embedded subset font. documentFont()
 * resolves a font's painted family and fontconfig's candidate faces once, taking the first
 * scalable face as primary. lookup() falls back to later candidates that cover a character. As
 * pages are written, map() records each glyph's first character and advance in its Face.
 * reserveObjects() gives faces object numbers so pages can refer to them, and writeFonts() later
 * turns the recorded glyphs into font, width, descriptor, program and Unicode-map objects. Faces
 * are addressed by their index in m_faces, and UINT16_MAX marks a face that could not be loaded.
 */
#include "PdfFonts.h"

#include "PdfFile.h"
#include "TextMetrics.h"

#include <QFontInfo>
#include <QHash>
#include <array>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <map>
#include <mutex>
#include <optional>

namespace folionix {

namespace {

// Reads a big-endian value from a font table. Reads past the end give 0, so short tables yield
// zeros instead of reaching beyond the data.
uint16_t readU16(const char* data, unsigned length, unsigned at)
{
    if (at + 2 > length)
        return 0;
    return uint16_t((uint8_t(data[at]) << 8) | uint8_t(data[at + 1]));
}

// Two 16-bit reads, high half first; either half past the end counts as 0.
uint32_t readU32(const char* data, unsigned length, unsigned at)
{
    return (uint32_t(readU16(data, length, at)) << 16) | readU16(data, length, at + 2);
}

// fontconfig is initialised once for the process; its configuration is then only read.
void initFontconfig()
{
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
}

// Four uppercase hex digits of the low 16 bits, as ToUnicode entries need them: 0x2409 gives
// "2409".
QByteArray hex4(uint32_t value)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QByteArray out(4, '0');
    for (int i = 3; i >= 0; --i) {
        out[i] = Digits[value & 15];
        value >>= 4;
    }
    return out;
}

// What a font's family resolves to and the faces fontconfig proposes for it, found once for the
// process: each export's fonts are the same few, and these look-ups cost more than anything else a
// font needs. Entries live as long as the process; fontconfig's sets are only read once made.
class FamilyCache
{
public:
    static FamilyCache& instance()
    {
        static FamilyCache cache;
        return cache;
    }

    // The family is resolved without holding the lock, so threads after other families are not
    // held up. Two threads missing the same key both compute it, and the later insert wins.
    QString paintedFamily(const FontKey& key)
    {
        const QString name = keyName(key);
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_families.constFind(name);
            if (it != m_families.constEnd())
                return *it;
        }
        // The family Qt paints with (after the Windows names' substitutions), so that the PDF shows
        // the face the layout measured.
        const QString family = QFontInfo(toQFont(key)).family();
        std::lock_guard lock(m_mutex);
        m_families.insert(name, family);
        return family;
    }

    // The faces for family in fontconfig's order of preference; null when there are none.
    const FcFontSet* candidates(const QString& family, bool bold, bool italic)
    {
        // The key joins the family with a bold digit and an italic digit: family "Mono" in bold
        // upright is "Mono10".
        const QString name = family + QLatin1Char(bold ? '1' : '0') + QLatin1Char(italic ? '1' : '0');
        std::lock_guard lock(m_mutex);
        const auto it = m_candidates.find(name);
        if (it != m_candidates.end())
            return it->second.get();
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Configuration substitutions and defaults are applied before sorting, as fontconfig needs
        // for a pattern used in matching.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The untrimmed sort keeps every face in order of closeness. A null result is stored too,
        // so a family without faces is not searched again. Map nodes never move or get erased, so
        // the returned pointer stays valid for the process.
        FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        return m_candidates.emplace(name, SetPointer(sorted)).first->second.get();
    }

private:
    static QString keyName(const FontKey& key)
    {
        // A null character separates the family from the size, so no family name can run into the
        // digits after it.
        return key.family + QLatin1Char('\0') + QString::number(key.pointSize) +
               QLatin1Char(key.bold ? '1' : '0') + QLatin1Char(key.italic ? '1' : '0') +
               QLatin1Char(key.underline ? '1' : '0');
    }

    struct SetDeleter
    {
        void operator()(FcFontSet* set) const
        {
            if (set)
                FcFontSetDestroy(set);
        }
    };
    using SetPointer = std::unique_ptr<FcFontSet, SetDeleter>;

    std::mutex m_mutex;
    QHash<QString, QString> m_families;
    std::map<QString, SetPointer> m_candidates;
};

// A name's bytes as a PostScript name allows them (no blanks, no delimiters).
QByteArray postScriptName(QByteArray name)
{
    QByteArray out;
    for (char c : name)
        if (c > 0x20 && c < 0x7F && !QByteArray("()<>[]{}/%#").contains(c))
            out += c;
    // Falls back to a fixed name when nothing is left, for example when the face has no PostScript
    // name.
    return out.isEmpty() ? QByteArray("Font") : out;
}

} // namespace

// One loaded font face with its HarfBuzz objects and the per-glyph state the export gathers.
// Advances are filled lazily, while used and unicode record what the pages drew. All three vectors
// are sized to the glyph count in load() and never resized afterwards, which keeps the advances
// pointer kept by faceFor valid.
struct PdfFonts::Face
{
    QByteArray file;
    int index = 0;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    unsigned unitsPerEm = 1000;
    bool cff = false;
    bool fixedPitch = false;
    double italicAngle = 0;
    bool slanted = false; // an italic or oblique face
    double underlinePosition = -100;
    double underlineThickness = 50;
    std::vector<double> advances;  // by glyph, thousandths of an em
    std::vector<char32_t> unicode; // by glyph: the character it was first used for, 0 unused
    std::vector<bool> used;
    // The Type0 font's object number; 0 until reserveObjects assigns one.
    int object = 0;

    ~Face()
    {
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }

    bool load()
    {
        // A failed load leaves its partly made objects to the destructor, which runs when faceFor
        // discards the Face.
        blob = hb_blob_create_from_file_or_fail(file.constData());
        if (!blob)
            return false;
        face = hb_face_create(blob, unsigned(index));
        const unsigned glyphs = hb_face_get_glyph_count(face);
        if (glyphs == 0)
            return false;
        hb_blob_t* glyf = hb_face_reference_table(face, HB_TAG('g', 'l', 'y', 'f'));
        hb_blob_t* cffTable = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
        const bool outlines = hb_blob_get_length(glyf) > 0 || hb_blob_get_length(cffTable) > 0;
        // CFF outlines count only when there is no glyf table. This choice selects FontFile3 and
        // CIDFontType0 when the font is written.
        cff = hb_blob_get_length(glyf) == 0 && hb_blob_get_length(cffTable) > 0;
        hb_blob_destroy(glyf);
        hb_blob_destroy(cffTable);
        if (!outlines)
            return false; // a bitmap face: nothing a PDF could scale
        font = hb_font_create(face);
        unitsPerEm = std::max(1u, hb_face_get_upem(face));
        // Setting the scale to units per em makes HarfBuzz report advances in font units.
        // advance() converts them to thousandths: 1229 units in a 2048-unit em is about 600.1.
        hb_font_set_scale(font, int(unitsPerEm), int(unitsPerEm));
        // -1 marks an advance not yet asked for.
        advances.assign(glyphs, -1);
        unicode.assign(glyphs, 0);
        used.assign(glyphs, false);
        hb_blob_t* post = hb_face_reference_table(face, HB_TAG('p', 'o', 's', 't'));
        unsigned length = 0;
        const char* data = hb_blob_get_data(post, &length);
        // The post table holds the italic angle as 16.16 fixed at offset 4, underline position and
        // thickness at 8 and 10, and the fixed-pitch flag at 12. Underline values are converted to
        // thousandths of an em.
        if (length >= 16) {
            italicAngle = int32_t(readU32(data, length, 4)) / 65536.0;
            underlinePosition = int16_t(readU16(data, length, 8)) * 1000.0 / unitsPerEm;
            underlineThickness = int16_t(readU16(data, length, 10)) * 1000.0 / unitsPerEm;
            fixedPitch = readU32(data, length, 12) != 0;
        }
        hb_blob_destroy(post);
        hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
        data = hb_blob_get_data(os2, &length);
        if (length >= 64) {
            // fsSelection sits at offset 62 of the OS/2 table.
            const unsigned selection = readU16(data, length, 62);
            slanted = (selection & 0x1) != 0 || (selection & 0x200) != 0; // italic, oblique
        }
        hb_blob_destroy(os2);
        // A non-zero italic angle also marks the face as slanted, even without the selection bits.
        slanted = slanted || italicAngle != 0;
        return true;
    }

    double advance(uint16_t glyph)
    {
        // Cached per glyph, so HarfBuzz is asked for each glyph only once.
        double& slot = advances[glyph];
        if (slot < 0)
            slot = hb_font_get_glyph_h_advance(font, glyph) * 1000.0 / unitsPerEm;
        return slot;
    }

    int metric(hb_ot_metrics_tag_t tag, int otherwise) const
    {
        hb_position_t position = 0;
        // The fallback is returned unconverted, because callers already pass it in thousandths.
        if (!hb_ot_metrics_get_position(font, tag, &position))
            return otherwise;
        return int(std::lround(position * 1000.0 / unitsPerEm));
    }
};

// One font of the document: its faces in fontconfig's order of preference and the glyphs found so far.
struct PdfFonts::DocumentFont
{
    static constexpr uint16_t Unknown = UINT16_MAX; // no face has that index
    const FcFontSet* candidates = nullptr;          // the process's, shared
    // Unset when no candidate face could be loaded.
    std::optional<uint16_t> primary;
    // By UTF-16 unit below 256 (a control character: its picture's glyph), face Unknown not looked up
    // yet: listings are nearly all ASCII, and this makes each of their characters one look-up.
    std::array<PdfGlyph, 256> direct;
    QHash<char32_t, PdfGlyph> others;

    DocumentFont() { direct.fill(PdfGlyph{Unknown, 0}); }
};

PdfFonts::PdfFonts(const Document& document) : m_document(document)
{
    initFontconfig();
}

PdfFonts::~PdfFonts() = default;

// Faces are shared across document fonts by file and index through this linear search. A face that
// fails to load is not kept, so a later request tries the file again. A face that loads gets the
// next resource name (F0, F1 and so on), in the same order as m_faces.
uint16_t PdfFonts::faceFor(const QByteArray& file, int index)
{
    for (size_t i = 0; i < m_faces.size(); ++i)
        if (m_faces[i]->file == file && m_faces[i]->index == index)
            return uint16_t(i);
    auto face = std::make_unique<Face>();
    face->file = file;
    face->index = index;
    if (!face->load())
        return UINT16_MAX;
    // Points into the vector that load() sized once, so the pointer stays valid as long as the
    // Face lives.
    m_advances.push_back(face->advances.data());
    m_resourceNames.push_back("F" + QByteArray::number(qsizetype(m_faces.size())));
    m_faces.push_back(std::move(face));
    return uint16_t(m_faces.size() - 1);
}

PdfFonts::DocumentFont& PdfFonts::documentFont(uint16_t font)
{
    // A document being written page by page gains fonts as it goes.
    if (font >= m_fonts.size())
        m_fonts.resize(m_document.fonts().size());
    std::unique_ptr<DocumentFont>& slot = m_fonts[font];
    if (slot)
        return *slot;
    slot = std::make_unique<DocumentFont>();
    const FontKey& key = m_document.fonts()[font];
    // fontconfig is asked for the family Qt paints with, not the key's own family.
    slot->candidates =
        FamilyCache::instance().candidates(FamilyCache::instance().paintedFamily(key), key.bold, key.italic);
    // The first scalable face is the font's own; bitmap faces are passed over for the next one.
    if (slot->candidates) {
        // Stops at the first candidate that loads. A face already loaded for another font is found
        // by faceFor without loading it again.
        for (int i = 0; i < slot->candidates->nfont && !slot->primary; ++i) {
            FcPattern* candidate = slot->candidates->fonts[i];
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
            const uint16_t face = faceFor(QByteArray(reinterpret_cast<const char*>(file)), index);
            if (face != UINT16_MAX)
                slot->primary = face;
        }
    }
    return *slot;
}

bool PdfFonts::slantedOver(uint16_t font, uint16_t face) const
{
    // As the screen does it: italic text in a family without an italic face is its upright face
    // slanted. (Bold is not made up: the screen draws such text in the regular weight at print sizes.)
    return m_document.fonts()[font].italic && !m_faces[face]->slanted;
}

PdfGlyph PdfFonts::lookup(DocumentFont& font, char32_t code)
{
    // Glyph 0 is the missing glyph and counts as not found. Ids above 0xFFFF do not fit the 16-bit
    // glyph this code stores.
    auto glyphIn = [&](uint16_t face, PdfGlyph& out) {
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(m_faces[face]->font, code, &glyph) || glyph == 0 || glyph > 0xFFFF)
            return false;
        out = {face, uint16_t(glyph)};
        return true;
    };
    PdfGlyph found;
    if (font.primary && glyphIn(*font.primary, found))
        return found;
    // Only candidates whose character set lists the code are opened, in fontconfig's order, so
    // fallback faces load only for the characters that need them.
    if (font.candidates) {
        for (int i = 0; i < font.candidates->nfont; ++i) {
            FcPattern* candidate = font.candidates->fonts[i];
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, code))
                continue;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
            const uint16_t face = faceFor(QByteArray(reinterpret_cast<const char*>(file)), index);
            if (face != UINT16_MAX && glyphIn(face, found))
                return found;
        }
    }
    // No face has it: the primary face's missing-glyph box keeps the place.
    return {font.primary.value_or(0), 0};
}

// Only the first character that reaches a glyph is recorded: if two characters share one glyph,
// the Unicode map names the earlier one. The missing glyph gets no character, so it is left out of
// that map.
PdfGlyph PdfFonts::firstUse(DocumentFont& font, char32_t code)
{
    const PdfGlyph glyph = lookup(font, code);
    Face& face = *m_faces[glyph.face];
    if (!face.used[glyph.glyph]) {
        face.used[glyph.glyph] = true;
        face.unicode[glyph.glyph] = glyph.glyph == 0 ? 0 : code;
        // Computing the advance now fills the cache that the width array reads later.
        face.advance(glyph.glyph);
    }
    return glyph;
}

std::span<const PdfGlyph> PdfFonts::map(uint16_t font, QStringView text)
{
    // Skips documentFont's checks when the font's entry already exists.
    DocumentFont& entry = font < m_fonts.size() && m_fonts[font] ? *m_fonts[font] : documentFont(font);
    // Without a primary face, text can still map while any face exists, falling back to face 0
    // through lookup. Nothing is mapped only when there are no faces at all.
    if (!entry.primary && m_faces.empty())
        return {}; // no scalable face at all on this system
    // The buffer is reused between calls, so the returned span is valid only until the next map().
    if (m_mapped.size() < size_t(text.size()))
        m_mapped.resize(size_t(text.size())); // a surrogate pair takes one place of the two
    PdfGlyph* const first = m_mapped.data();
    PdfGlyph* put = first;
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit < 256) {
            PdfGlyph glyph = entry.direct[unit];
            if (glyph.face == DocumentFont::Unknown) {
                // Control characters below 0x20 are drawn as their Control Pictures symbols: a tab
                // (0x09) looks up U+2409.
                glyph = firstUse(entry, unit < 0x20 ? char32_t(unit) + 0x2400 : char32_t(unit));
                entry.direct[unit] = glyph;
            }
            *put++ = glyph;
            continue;
        }
        char32_t code = unit;
        // An unpaired surrogate is looked up as the unit itself.
        if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
            code = QChar::surrogateToUcs4(unit, units[i + 1]);
            ++i;
        }
        // Codes from 256 up are cached per document font in a hash, missing-glyph results
        // included.
        const auto it = entry.others.constFind(code);
        if (it != entry.others.constEnd()) {
            *put++ = *it;
        } else {
            const PdfGlyph glyph = firstUse(entry, code);
            entry.others.insert(code, glyph);
            *put++ = glyph;
        }
    }
    // The count can be lower than text.size(), by one for each surrogate pair.
    return {first, size_t(put - first)};
}

// Applies the same control-character mapping as map(), but the result is neither cached nor
// recorded as used. By itself, this call adds nothing to the subset, the widths or the Unicode
// map.
PdfGlyph PdfFonts::glyphOf(uint16_t font, char32_t code)
{
    DocumentFont& entry = documentFont(font);
    if (!entry.primary && m_faces.empty())
        return {};
    return lookup(entry, code < 0x20 ? code + 0x2400 : code);
}

// Fills the advance cache on the first call even though the method is const, because the faces are
// held through pointers.
double PdfFonts::measure(uint16_t face, uint16_t glyph) const
{
    return m_faces[face]->advance(glyph);
}

double PdfFonts::underlinePosition(uint16_t face) const
{
    return m_faces[face]->underlinePosition;
}

double PdfFonts::underlineThickness(uint16_t face) const
{
    return m_faces[face]->underlineThickness;
}

int PdfFonts::objectNumber(uint16_t face) const
{
    return m_faces[face]->object;
}

size_t PdfFonts::faceCount() const
{
    return m_faces.size();
}

void PdfFonts::reserveObjects(PdfObjects& objects)
{
    // Only faces without a number get one, so this can run several times as new faces appear;
    // numbers are handed out in face order.
    for (auto& face : m_faces)
        if (face->object == 0)
            face->object = objects.reserve();
}

bool PdfFonts::writeFonts(PdfObjects& objects, QString* error)
{
    // Faces found since the last reservation get their numbers here.
    reserveObjects(objects);
    for (auto& facePointer : m_faces) {
        Face& face = *facePointer;
        std::vector<uint16_t> glyphs;
        // Glyph ids come out in ascending order, which the width array's runs rely on.
        for (size_t g = 0; g < face.used.size(); ++g)
            if (face.used[g])
                glyphs.push_back(uint16_t(g));

        // The subset: only the glyphs drawn, at their own glyph ids (the content streams use them).
        QByteArray program;
        bool subset = false;
        if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
            hb_set_t* keep = hb_subset_input_glyph_set(input);
            // Glyph 0 is always kept, for the missing-glyph box and the default width.
            hb_set_add(keep, 0);
            for (uint16_t g : glyphs)
                hb_set_add(keep, g);
            hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
            // Shaping tables pull in glyphs the pages never show; a PDF viewer does not shape.
            for (hb_tag_t tag :
                 {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                  HB_TAG('k', 'e', 'r', 'n'), HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'),
                  HB_TAG('M', 'A', 'T', 'H')})
                hb_set_add(drop, tag);
            // Retained ids leave glyph numbers unchanged, so the Identity encoding and the
            // Identity CIDToGIDMap still point at the right outlines. Hinting instructions are
            // dropped.
            hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
            if (hb_face_t* made = hb_subset_or_fail(face.face, input)) {
                hb_blob_t* blob = hb_face_reference_blob(made);
                unsigned length = 0;
                const char* data = hb_blob_get_data(blob, &length);
                if (length > 0) {
                    program = QByteArray(data, qsizetype(length));
                    subset = true;
                }
                hb_blob_destroy(blob);
                hb_face_destroy(made);
            }
            hb_subset_input_destroy(input);
        }
        if (!subset) {
            // The subsetter refused the face: the whole face keeps the file valid, only larger.
            unsigned length = 0;
            hb_blob_t* blob = hb_face_reference_blob(face.face);
            const char* data = hb_blob_get_data(blob, &length);
            program = QByteArray(data, qsizetype(length));
            hb_blob_destroy(blob);
        }
        if (program.isEmpty()) {
            if (error)
                *error =
                    QStringLiteral("Cannot read the font file %1").arg(QString::fromLocal8Bit(face.file));
            return false;
        }

        // The subset tag: six capitals that differ between subsets of the same face.
        size_t hash = qHash(face.file) ^ size_t(face.index);
        for (uint16_t g : glyphs)
            hash = hash * 1000003u ^ g;
        QByteArray tag;
        for (int i = 0; i < 6; ++i) {
            tag += char('A' + hash % 26);
            hash /= 26;
        }
        char name[256];
        // Input is the buffer's size; output is the name's length.
        unsigned nameLength = sizeof name;
        QByteArray baseName;
        if (hb_ot_name_get_utf8(face.face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &nameLength,
                                name) > 0)
            baseName = QByteArray(name, qsizetype(nameLength));
        // The result is six letters, a plus sign and the cleaned PostScript name.
        baseName = tag + "+" + postScriptName(baseName);

        // All four numbers are reserved up front, because the Type0 font written next refers to
        // two of them and each later object refers onward to another.
        const int cidFont = objects.reserve();
        const int descriptor = objects.reserve();
        const int fontFile = objects.reserve();
        const int toUnicode = objects.reserve();

        QByteArray type0 = "<< /Type /Font /Subtype /Type0 /BaseFont " + pdfName(baseName) +
                           " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont) +
                           " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>";
        objects.writeObject(face.object, type0);

        QByteArray widths = "[";
        // Consecutive glyph ids share one run: glyphs 3, 4, 5 and 9 give [3 [a b c]9 [d]], where a
        // to d are their advances.
        for (size_t i = 0; i < glyphs.size();) {
            size_t end = i + 1;
            while (end < glyphs.size() && glyphs[end] == glyphs[end - 1] + 1)
                ++end;
            widths += QByteArray::number(glyphs[i]) + " [";
            for (size_t k = i; k < end; ++k) {
                if (k > i)
                    widths += ' ';
                appendPdfNumber(widths, face.advance(glyphs[k]), 2);
            }
            widths += "]";
            i = end;
        }
        widths += "]";
        QByteArray cid = "<< /Type /Font /Subtype " +
                         QByteArray(face.cff ? "/CIDFontType0" : "/CIDFontType2") + " /BaseFont " +
                         pdfName(baseName) +
                         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>" +
                         " /FontDescriptor " + QByteArray::number(descriptor) + " 0 R";
        if (!face.cff)
            cid += " /CIDToGIDMap /Identity";
        // The default width is the missing glyph's, used for any id absent from /W.
        cid += " /DW " + pdfNumber(face.advance(0), 2) + " /W " + widths + " >>";
        objects.writeObject(cidFont, cid);

        hb_blob_t* head = hb_face_reference_table(face.face, HB_TAG('h', 'e', 'a', 'd'));
        unsigned headLength = 0;
        const char* headData = hb_blob_get_data(head, &headLength);
        const double scale = 1000.0 / face.unitsPerEm;
        // head's xMin, yMin, xMax and yMax are signed 16-bit values at offsets 36 to 42; they are
        // scaled to thousandths and rounded to whole numbers.
        auto box = [&](unsigned at) {
            return pdfNumber(int16_t(readU16(headData, headLength, at)) * scale, 0);
        };
        const QByteArray bbox = "[" + box(36) + " " + box(38) + " " + box(40) + " " + box(42) + "]";
        hb_blob_destroy(head);
        // Non-symbolic (the Unicode map names the characters); fixed pitch and italic as the face says.
        int flags = 32;
        if (face.fixedPitch)
            flags |= 1;
        if (face.italicAngle != 0)
            flags |= 64;
        // Fallbacks are in thousandths of an em and apply when the face lacks these metrics; cap
        // height falls back to the ascent.
        const int ascent = face.metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, 800);
        const int descent = face.metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, -200);
        const int capHeight = face.metric(HB_OT_METRICS_TAG_CAP_HEIGHT, ascent);
        QByteArray fd = "<< /Type /FontDescriptor /FontName " + pdfName(baseName) + " /Flags " +
                        QByteArray::number(flags) + " /FontBBox " + bbox + " /ItalicAngle " +
                        pdfNumber(face.italicAngle, 2) + " /Ascent " + QByteArray::number(ascent) +
                        " /Descent " + QByteArray::number(descent) + " /CapHeight " +
                        QByteArray::number(capHeight) + " /StemV 80 " +
                        (face.cff ? "/FontFile3 " : "/FontFile2 ") + QByteArray::number(fontFile) + " 0 R >>";
        objects.writeObject(descriptor, fd);
        // CFF programs go into FontFile3 as OpenType. TrueType programs go into FontFile2, with
        // /Length1 giving the uncompressed size.
        if (face.cff)
            objects.writeStream(fontFile, " /Subtype /OpenType", program);
        else
            objects.writeStream(fontFile, " /Length1 " + QByteArray::number(program.size()), program);

        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<uint16_t> mapped;
        for (uint16_t g : glyphs)
            if (face.unicode[g] != 0)
                mapped.push_back(g);
        // Entries are written in bfchar blocks of at most 100, the limit per block in a CMap.
        for (size_t i = 0; i < mapped.size(); i += 100) {
            const size_t end = std::min(mapped.size(), i + 100);
            cmap += QByteArray::number(qsizetype(end - i)) + " beginbfchar\n";
            for (size_t k = i; k < end; ++k) {
                const uint16_t g = mapped[k];
                char32_t code = face.unicode[g];
                // A control character was drawn as its picture; copying gives the picture.
                cmap += "<" + hex4(g) + "> <";
                // Characters beyond the Basic Multilingual Plane map to their UTF-16 surrogate
                // pair: U+1F600 gives <D83DDE00>.
                if (code > 0xFFFF) {
                    cmap += hex4(QChar::highSurrogate(code));
                    cmap += hex4(QChar::lowSurrogate(code));
                } else {
                    cmap += hex4(code);
                }
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        objects.writeStream(toUnicode, "", cmap);
        // The writes above are not checked one by one. PdfObjects fails every call after the first
        // error, so this single check per face catches any of them.
        if (objects.failed()) {
            if (error)
                *error = objects.errorString();
            return false;
        }
    }
    return true;
}

} // namespace folionix
