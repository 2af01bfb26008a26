/*
 * Turns RTF text into paragraphs of formatted spans and pictures, then draws them into a
 * PrintSurface's text flow. readRtf runs RtfParser over the text in one pass. Each brace pushes or
 * pops a GroupState, and the group's destination decides where characters and control words go:
 * body text, the font or colour table, picture hex data, or nowhere. Runs of \'hh bytes are
 * collected and decoded together through CodePages, using the current font's charset, before they
 * join the current span. renderRtf hands the result to RtfRenderer, which sets the surface's font
 * for each span, breaks lines and columns, draws pictures, and then puts back the surface's font
 * and indent.
 */
#include "RtfReader.h"

#include "PrintSurface.h"

#include <QByteArray>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace folionix {

namespace {

// Windows-1252 where it differs from Latin-1; the fallback when a code page has no decoder.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The code page a font's \fcharset stands for; 0 where the document's code page applies.
int codePageOfCharset(int charset)
{
    // Charsets not listed here, including 0 and any made-up value, give 0, so flushBytes keeps the
    // code page set by \ansicpg.
    switch (charset) {
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0;
    }
}

// Decoders of the code pages a document uses, created on first use. Bytes of a code page without a
// decoder are read as Windows-1252.
class CodePages
{
public:
    // Appends to out rather than replacing it, so the caller clears it first. With no decoder,
    // each byte becomes one UTF-16 unit: bytes 0x80 to 0x9F are looked up in Cp1252High at index
    // byte minus 0x80, and every other byte keeps its own value as a Latin-1 code point.
    void decode(int codePage, const QByteArray& bytes, QString& out)
    {
        QStringDecoder* decoder = decoderFor(codePage);
        if (!decoder) {
            out.reserve(out.size() + bytes.size());
            for (const char byte : bytes) {
                const auto b = uchar(byte);
                out.append(QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b)));
            }
            return;
        }
        // The decoder is stateless, so a double-byte character split across two calls would not be
        // joined; the parser therefore collects a whole run of escapes before decoding it.
        out.append(decoder->decode(bytes));
    }

private:
    QStringDecoder* decoderFor(int codePage)
    {
        // Windows-1252 and non-positive code pages get no decoder and go through the table
        // fallback.
        if (codePage <= 0 || codePage == 1252)
            return nullptr;
        // A failed create() is stored as a null entry, so a code page the platform lacks is looked
        // up only once and then always falls back to the table.
        auto it = m_decoders.find(codePage);
        if (it != m_decoders.end())
            return it->second.get();
        // A real document names a code page or two; a stream of made-up ones is not worth a look-up each.
        if (m_decoders.size() >= MaxCodePages)
            return nullptr;
        return m_decoders.emplace(codePage, create(codePage)).first->second.get();
    }

    static std::unique_ptr<QStringDecoder> create(int codePage)
    {
        if (codePage == 65001)
            return std::make_unique<QStringDecoder>(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Candidate names are tried in order until Qt accepts one: the windows-N name first, then
        // one alias for the four double-byte pages, or the IBM and cp spellings for the rest. For
        // example, 1251 tries windows-1251, IBM1251 and cp1251.
        QByteArrayList names{"windows-" + QByteArray::number(codePage)};
        switch (codePage) {
        case 932:
            names << "Shift_JIS";
            break;
        case 936:
            names << "GBK";
            break;
        case 949:
            names << "EUC-KR";
            break;
        case 950:
            names << "Big5";
            break;
        default:
            names << "IBM" + QByteArray::number(codePage) << "cp" + QByteArray::number(codePage);
            break;
        }
        for (const QByteArray& name : names) {
            auto decoder =
                std::make_unique<QStringDecoder>(name.constData(), QStringDecoder::Flag::Stateless);
            if (decoder->isValid())
                return decoder;
        }
        return nullptr;
    }

    static constexpr size_t MaxCodePages = 16;
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// The control words the reader acts on.
enum class Word : uint8_t
{
    // Returned for any name not in Words. In body text it does nothing, but after \* it makes the
    // group skipped.
    Unknown,
    Ignore, // a destination of its own that holds no text (\info, \stylesheet, headers, …)
    Ansicpg,
    B,
    Bin,
    Blue,
    Bullet,
    Cell,
    Cf,
    Colortbl,
    Column,
    Deff,
    Emdash,
    Emspace,
    Endash,
    Enspace,
    F,
    Fcharset,
    Fonttbl,
    Fs,
    Green,
    I,
    Jpegblip,
    Ldblquote,
    Li,
    Line,
    Lquote,
    // Picture formats the reader does not decode; naming one makes endPicture drop the picture.
    OtherBlip,
    Page,
    Par,
    Pard,
    Pich,
    Pichgoal,
    Picscalex,
    Picscaley,
    Pict,
    Picw,
    Picwgoal,
    Plain,
    Pngblip,
    Qc,
    Qj,
    Ql,
    Qr,
    Rdblquote,
    Red,
    Row,
    Rquote,
    Sect,
    Shppict,
    Tab,
    U,
    Uc,
    Ud,
    Ul,
    Ulnone,
    Upr
};

// One row of the lookup table; names are string literals, so the views stay valid for the whole
// program.
struct WordEntry
{
    std::string_view name;
    Word word;
};

// Sorted by name for the binary search.
constexpr WordEntry Words[] = {
    {"aftncn", Word::Ignore},
    {"aftnsep", Word::Ignore},
    {"aftnsepc", Word::Ignore},
    {"annotation", Word::Ignore},
    {"ansicpg", Word::Ansicpg},
    {"atnauthor", Word::Ignore},
    {"atnid", Word::Ignore},
    {"author", Word::Ignore},
    {"b", Word::B},
    {"bin", Word::Bin},
    {"blue", Word::Blue},
    {"bullet", Word::Bullet},
    {"buptim", Word::Ignore},
    {"cell", Word::Cell},
    {"cf", Word::Cf},
    {"colortbl", Word::Colortbl},
    {"column", Word::Column},
    {"comment", Word::Ignore},
    {"creatim", Word::Ignore},
    {"deff", Word::Deff},
    {"dibitmap", Word::OtherBlip},
    {"doccomm", Word::Ignore},
    {"emdash", Word::Emdash},
    {"emfblip", Word::OtherBlip},
    {"emspace", Word::Emspace},
    {"endash", Word::Endash},
    {"enspace", Word::Enspace},
    {"f", Word::F},
    {"falt", Word::Ignore},
    {"fcharset", Word::Fcharset},
    {"fldinst", Word::Ignore},
    {"fonttbl", Word::Fonttbl},
    {"footer", Word::Ignore},
    {"footerf", Word::Ignore},
    {"footerl", Word::Ignore},
    {"footerr", Word::Ignore},
    {"footnote", Word::Ignore},
    {"fs", Word::Fs},
    {"ftncn", Word::Ignore},
    {"ftnsep", Word::Ignore},
    {"ftnsepc", Word::Ignore},
    {"green", Word::Green},
    {"header", Word::Ignore},
    {"headerf", Word::Ignore},
    {"headerl", Word::Ignore},
    {"headerr", Word::Ignore},
    {"i", Word::I},
    {"info", Word::Ignore},
    {"jpegblip", Word::Jpegblip},
    {"keywords", Word::Ignore},
    {"ldblquote", Word::Ldblquote},
    {"li", Word::Li},
    {"line", Word::Line},
    {"listoverridetable", Word::Ignore},
    {"listtable", Word::Ignore},
    {"lquote", Word::Lquote},
    {"macpict", Word::OtherBlip},
    {"nonshppict", Word::Ignore},
    {"objclass", Word::Ignore},
    {"objdata", Word::Ignore},
    {"objname", Word::Ignore},
    {"operator", Word::Ignore},
    {"page", Word::Page},
    {"par", Word::Par},
    {"pard", Word::Pard},
    {"pich", Word::Pich},
    {"pichgoal", Word::Pichgoal},
    {"picscalex", Word::Picscalex},
    {"picscaley", Word::Picscaley},
    {"pict", Word::Pict},
    {"picw", Word::Picw},
    {"picwgoal", Word::Picwgoal},
    {"plain", Word::Plain},
    {"pmmetafile", Word::OtherBlip},
    {"pn", Word::Ignore},
    {"pngblip", Word::Pngblip},
    {"printim", Word::Ignore},
    {"private", Word::Ignore},
    {"qc", Word::Qc},
    {"qj", Word::Qj},
    {"ql", Word::Ql},
    {"qr", Word::Qr},
    {"rdblquote", Word::Rdblquote},
    {"red", Word::Red},
    {"revtbl", Word::Ignore},
    {"revtim", Word::Ignore},
    {"row", Word::Row},
    {"rquote", Word::Rquote},
    {"rsidtbl", Word::Ignore},
    {"sect", Word::Sect},
    {"shppict", Word::Shppict},
    {"stylesheet", Word::Ignore},
    {"subject", Word::Ignore},
    {"tab", Word::Tab},
    {"tc", Word::Ignore},
    {"template", Word::Ignore},
    {"title", Word::Ignore},
    {"txe", Word::Ignore},
    {"u", Word::U},
    {"uc", Word::Uc},
    {"ud", Word::Ud},
    {"ul", Word::Ul},
    {"uld", Word::Ul},
    {"uldash", Word::Ul},
    {"uldashd", Word::Ul},
    {"uldashdd", Word::Ul},
    {"uldb", Word::Ul},
    {"ulhwave", Word::Ul},
    {"ulldash", Word::Ul},
    {"ulnone", Word::Ulnone},
    {"ulth", Word::Ul},
    {"ulw", Word::Ul},
    {"ulwave", Word::Ul},
    {"upr", Word::Upr},
    {"userprops", Word::Ignore},
    {"wbitmap", Word::OtherBlip},
    {"wmetafile", Word::OtherBlip},
    {"xe", Word::Ignore},
    {"xmlnstbl", Word::Ignore},
};

// Stops the build if an entry is added out of order, since the binary search in lookupWord would
// then miss names.
static_assert(std::is_sorted(std::begin(Words), std::end(Words),
                             [](const WordEntry& a, const WordEntry& b) { return a.name < b.name; }));

// Exact matches only. lower_bound finds the first name not less than the key, so for example "pa"
// lands on "page", which differs, and gives Unknown.
Word lookupWord(std::string_view name)
{
    const auto end = std::end(Words);
    const auto it =
        std::lower_bound(std::begin(Words), end, name,
                         [](const WordEntry& entry, std::string_view key) { return entry.name < key; });
    return it != end && it->name == name ? it->word : Word::Unknown;
}

// Where characters and control words of the current group go: body text, nowhere, the font or
// colour table being read, or picture hex data.
enum class Destination : uint8_t
{
    Text,
    Skip,
    FontTable,
    ColorTable,
    Picture
};

enum class PictureKind : uint8_t
{
    Png,
    Jpeg,
    Other
};

// Character and paragraph properties and the destination: what a group restores when it ends.
struct GroupState
{
    int font = -1; // font number; -1 is the document's default font
    // Half points as \fs gives them: 24 is 12 points.
    int halfPoints = 24;
    // Index into the colour table; an index outside it leaves the format's own colour.
    int color = 0;
    // 0 left, 1 right, 2 centre, 3 justified, as set by \ql, \qr, \qc and \qj.
    int alignment = 0;
    // In twips, from \li, clamped to plus or minus 31680.
    int leftIndent = 0;
    int fallbackLength = 1; // \uc
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool starred = false; // "\*" opened the group: a destination the reader may not know
    Destination destination = Destination::Text;
    Destination beforeUpr = Destination::Text; // where the Unicode half of \upr goes
};

// charset holds the raw \fcharset value; codePageOfCharset turns it into a code page only when
// bytes are decoded.
struct FontEntry
{
    QString name;
    int charset = 0;
};

// Deeper groups are counted, not kept: nesting never costs more memory than this.
constexpr size_t MaxDepth = 4096;
// Numbers are clamped well inside int.
constexpr qint64 MaxNumber = 1'000'000'000;

// A single-pass reader: read() walks the text once, keeping a stack of GroupState, and builds
// m_document paragraph by paragraph. It holds a view of the text, so the string must outlive the
// parser.
class RtfParser
{
public:
    // The stack starts with one group for text outside any brace. popGroup never removes it, so
    // state() always has an element.
    explicit RtfParser(QStringView rtf) : m_text(rtf), m_groups(1) {}

    RtfDocument read()
    {
        const char16_t* const s = m_text.utf16();
        const qsizetype n = m_text.size();
        // Each pass consumes one character, or a whole control sequence through controlSequence,
        // which moves m_pos itself.
        while (m_pos < n) {
            const char16_t c = s[m_pos];
            if (c == u'\\') {
                controlSequence();
                continue;
            }
            ++m_pos;
            if (c == u'{') {
                // Pending escaped bytes are decoded before the group changes, so they use the font
                // of the group they were written in.
                flushBytes();
                pushGroup();
            } else if (c == u'}') {
                flushBytes();
                popGroup();
            } else if (c == u'\r' || c == u'\n') {
                // Line ends in RTF source are not text.
            } else {
                flushBytes();
                character(c);
            }
        }
        // Bytes and a lone high surrogate left at the end are settled before deciding whether the
        // last paragraph is empty.
        flushBytes();
        flushSurrogate();
        // A last paragraph without \par keeps the properties its text had, not those of the closed
        // groups around it.
        if (!paragraphEmpty())
            endParagraph(m_textAlignment, m_textIndent);
        else if (m_paragraph.pageBreakBefore || m_paragraph.columnBreakBefore)
            endParagraph();
        return std::move(m_document);
    }

private:
    GroupState& state() { return m_groups.back(); }

    // Control sequences

    void controlSequence()
    {
        const char16_t* const s = m_text.utf16();
        const qsizetype n = m_text.size();
        // p starts after the backslash; a backslash as the last character simply ends the input.
        qsizetype p = m_pos + 1;
        if (p >= n) {
            m_pos = n;
            return;
        }
        const char16_t first = s[p];
        if (isLetter(first)) {
            // Only the first 32 letters are stored. A longer name is still consumed to its end, so
            // the parameter after it is read from the right place.
            char name[33];
            int length = 0;
            while (p < n && isLetter(s[p])) {
                if (length < 32)
                    name[length] = char(s[p]);
                ++length;
                ++p;
            }
            bool negative = false;
            // A minus sign counts only when a digit follows it, so in "\li-x" the '-' stays text.
            if (p + 1 < n && s[p] == u'-' && isDigit(s[p + 1])) {
                negative = true;
                ++p;
            }
            bool hasParameter = false;
            qint64 value = 0;
            while (p < n && isDigit(s[p])) {
                hasParameter = true;
                // Clamping to MaxNumber keeps value*10 inside qint64 and the cast to int exact.
                // For example, \fs99999999999 reads as 1000000000, which the \fs case then clamps
                // to 3276.
                value = std::min(value * 10 + (s[p] - u'0'), MaxNumber);
                ++p;
            }
            // One space after a control word is its delimiter and is consumed with it; a second
            // space is text.
            if (p < n && s[p] == u' ')
                ++p;
            m_pos = p;
            // Bytes collected before this word are decoded now, before the word can change the
            // font and with it the code page.
            flushBytes();
            // A name longer than any control word is nobody's: skipped like any unknown word.
            const Word word =
                length <= 32 ? lookupWord(std::string_view(name, size_t(length))) : Word::Unknown;
            controlWord(word, hasParameter, int(negative ? -value : value));
            return;
        }
        if (first == u'\'') {
            // \'hh: a byte in the code page; a broken escape is dropped.
            ++p;
            int value = 0;
            int digits = 0;
            // Reads up to two hex digits. A broken escape consumes only its valid digits, so in
            // \'4g the escape adds no byte and 'g' is read as text.
            while (digits < 2 && p < n && hexValue(s[p]) >= 0) {
                value = value * 16 + hexValue(s[p]);
                ++digits;
                ++p;
            }
            m_pos = p;
            // Escaped bytes are not flushed here, so a run such as \'82\'a0 reaches the decoder as
            // one two-byte sequence.
            if (digits == 2)
                byte(char(value));
            return;
        }
        // Any other character after a backslash is a one-character control symbol, with no
        // parameter and no delimiter space.
        m_pos = p + 1;
        flushBytes();
        controlSymbol(first);
    }

    void controlSymbol(char16_t symbol)
    {
        // Escaped braces and backslash become text; \~ and \_ become U+00A0 and U+2011.
        switch (symbol) {
        case u'\\':
        case u'{':
        case u'}':
            character(symbol);
            break;
        case u'~':
            character(0x00A0);
            break;
        case u'_':
            character(0x2011);
            break;
        // A backslash before a line end acts like \par, but only in body text; elsewhere it is
        // dropped.
        case u'\r':
        case u'\n':
            if (state().destination == Destination::Text)
                paragraphEnd();
            break;
        // \* only marks the group; the next control word decides in controlWord whether the group
        // is read or skipped.
        case u'*':
            state().starred = true;
            break;
        default:
            // \- (optional hyphen), \| and the rest show nothing.
            break;
        }
    }

    void controlWord(Word word, bool hasParameter, int parameter)
    {
        GroupState& st = state();
        // A control word ends the fallback of \u early: only characters are skipped.
        m_skip = 0;
        // \bin is handled before any destination check because its raw data must be stepped over
        // even in skipped groups; otherwise those bytes would be parsed as RTF.
        if (word == Word::Bin) {
            binary(hasParameter ? parameter : 0);
            return;
        }
        if (st.destination == Destination::Skip) {
            if (word == Word::Ud && st.starred)
                st.destination = st.beforeUpr;
            return;
        }
        if (st.starred) {
            st.starred = false;
            // Of the optional destinations only the picture wrapper is read; \ud is handled above
            // when it stands under \upr and is plain text otherwise.
            if (word != Word::Shppict && word != Word::Ud) {
                st.destination = Destination::Skip;
                return;
            }
        }
        // Table and picture destinations take their words here; the general switch below applies
        // only to body text.
        switch (st.destination) {
        case Destination::FontTable:
            fontTableWord(word, parameter);
            return;
        case Destination::ColorTable:
            colorTableWord(word, parameter);
            return;
        case Destination::Picture:
            pictureWord(word, parameter);
            return;
        case Destination::Skip:
        case Destination::Text:
            break;
        }
        switch (word) {
        case Word::Ignore:
            st.destination = Destination::Skip;
            break;
        case Word::Upr:
            st.beforeUpr = st.destination;
            st.destination = Destination::Skip;
            break;
        case Word::Fonttbl:
            st.destination = Destination::FontTable;
            // Starting a table resets the entry being collected; \colortbl also throws away the
            // colours of any earlier table.
            m_entryNumber = -1;
            m_entryName.clear();
            break;
        case Word::Colortbl:
            st.destination = Destination::ColorTable;
            m_colors.clear();
            m_red = m_green = m_blue = 0;
            break;
        case Word::Pict:
            st.destination = Destination::Picture;
            beginPicture();
            break;
        case Word::Ansicpg:
            // \ansicpg without a number leaves the code page unchanged (1252 unless set before).
            if (hasParameter)
                m_codePage = parameter;
            break;
        case Word::Deff:
            // \deff chooses the font used while GroupState::font is -1, that is, when no \f is in
            // effect.
            m_defaultFont = parameter;
            m_formatDirty = true;
            break;
        case Word::Par:
            // \par ends the paragraph even when it is empty, so \par\par gives an empty line.
            paragraphEnd();
            break;
        case Word::Sect:
        case Word::Row:
            // \sect and \row close only a paragraph that has content, so they never add empty
            // paragraphs.
            if (!paragraphEmpty())
                paragraphEnd();
            break;
        case Word::Line:
            // \line stays inside the span as '\n'; the renderer turns it into a line end within
            // the same paragraph.
            character(u'\n');
            break;
        case Word::Tab:
        case Word::Cell:
            // \cell becomes a tab, so table cells print as tab-separated text on one line.
            character(u'\t');
            break;
        case Word::Page:
            breakBefore(&RtfParagraph::pageBreakBefore);
            break;
        case Word::Column:
            breakBefore(&RtfParagraph::columnBreakBefore);
            break;
        case Word::Pard:
            // \pard resets only paragraph properties; character formatting carries on.
            st.alignment = 0;
            st.leftIndent = 0;
            break;
        case Word::Ql:
            st.alignment = 0;
            break;
        case Word::Qr:
            st.alignment = 1;
            break;
        case Word::Qc:
            st.alignment = 2;
            break;
        case Word::Qj:
            st.alignment = 3;
            break;
        case Word::Li:
            st.leftIndent = std::clamp(parameter, -31680, 31680);
            break;
        case Word::Plain:
            // \plain resets character properties to their GroupState defaults, including -1 for
            // the default font.
            st.font = -1;
            st.halfPoints = 24;
            st.bold = st.italic = st.underline = false;
            st.color = 0;
            m_formatDirty = true;
            break;
        case Word::B:
            st.bold = !hasParameter || parameter != 0;
            m_formatDirty = true;
            break;
        case Word::I:
            st.italic = !hasParameter || parameter != 0;
            m_formatDirty = true;
            break;
        case Word::Ul:
            st.underline = !hasParameter || parameter != 0;
            m_formatDirty = true;
            break;
        case Word::Ulnone:
            st.underline = false;
            m_formatDirty = true;
            break;
        case Word::Fs:
            // Half points; nonsense sizes fall back to the default, extremes are clamped.
            st.halfPoints = hasParameter && parameter > 0 ? std::min(parameter, 3276) : 24;
            m_formatDirty = true;
            break;
        case Word::F:
            st.font = parameter;
            m_formatDirty = true;
            break;
        case Word::Cf:
            st.color = parameter;
            m_formatDirty = true;
            break;
        case Word::Uc:
            st.fallbackLength = std::clamp(parameter, 0, 16);
            break;
        case Word::U:
            unicode(parameter);
            break;
        case Word::Emdash:
            character(0x2014);
            break;
        case Word::Endash:
            character(0x2013);
            break;
        case Word::Emspace:
            character(0x2003);
            break;
        case Word::Enspace:
            character(0x2002);
            break;
        case Word::Bullet:
            character(0x2022);
            break;
        case Word::Lquote:
            character(0x2018);
            break;
        case Word::Rquote:
            character(0x2019);
            break;
        case Word::Ldblquote:
            character(0x201C);
            break;
        case Word::Rdblquote:
            character(0x201D);
            break;
        default:
            break;
        }
    }

    void unicode(int parameter)
    {
        char16_t unit = 0xFFFD;
        if (parameter >= 0 && parameter <= 0xFFFF)
            unit = char16_t(parameter);
        else if (parameter < 0 && parameter >= -32768)
            unit = char16_t(parameter + 65536);
        character(unit);
        m_skip = state().fallbackLength;
    }

    // \binN: N characters of raw data, picture bytes or nothing.
    void binary(int length)
    {
        // The length is clamped to what is left of the text, so a huge N stops at the end and a
        // negative N skips nothing.
        const qsizetype available = m_text.size() - m_pos;
        const qsizetype count = std::clamp<qsizetype>(length, 0, available);
        if (state().destination == Destination::Picture) {
            const char16_t* s = m_text.utf16() + m_pos;
            // Each character carries one byte in its low 8 bits; the higher bits of the UTF-16
            // unit are dropped.
            for (qsizetype i = 0; i < count; ++i)
                m_pictureData.append(char(s[i] & 0xFF));
        }
        m_pos += count;
    }

    // Groups

    void pushGroup()
    {
        m_skip = 0;
        // Past MaxDepth a group is only counted. Its contents then read and change the state of
        // the deepest stored group.
        if (m_groups.size() >= MaxDepth) {
            ++m_overflow;
            return;
        }
        // The inner group starts as a copy of the outer one, but \* applies only to the group it
        // opens.
        GroupState inner = m_groups.back();
        inner.starred = false;
        m_groups.push_back(inner);
    }

    void popGroup()
    {
        m_skip = 0;
        // Counted groups close first, so braces stay balanced with what pushGroup stored.
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_groups.size() <= 1)
            return; // a closing brace too many
        const GroupState closing = m_groups.back();
        m_groups.pop_back();
        const Destination outer = m_groups.back().destination;
        // A font table's last entry may lack its ';', so closing the table commits that entry.
        if (closing.destination == Destination::FontTable)
            commitFont();
        // Only the outermost picture group ends the picture; groups nested inside \pict close
        // without decoding it.
        if (closing.destination == Destination::Picture && outer != Destination::Picture)
            endPicture();
        // Closing restores the outer group's character properties, so the next character must
        // recompute its format.
        m_formatDirty = true;
    }

    // Characters

    static bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    // Gives -1 for anything that is not a hex digit; pictureHex relies on this to pass over spaces
    // and line breaks in picture data.
    static int hexValue(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    // A character of the document (literal, escaped or \u), after the fallback of a \u.
    void character(char16_t c)
    {
        switch (state().destination) {
        case Destination::Picture:
            pictureHex(c);
            return;
        case Destination::Skip:
            return;
        default:
            break;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        put(c);
    }

    // A decoded character in the current destination.
    void put(char16_t c)
    {
        switch (state().destination) {
        case Destination::Text:
            // Tab and '\n' are the only control characters kept, and they are exactly what
            // renderSpan splits spans on.
            if (c < 0x20 && c != u'\t' && c != u'\n')
                return; // control characters in RTF source are noise
            // A line or paragraph separator, or NEL, in the text breaks the line as \line does: the
            // surface is never handed a line end to draw.
            if (c == 0x2028 || c == 0x2029 || c == 0x0085)
                c = u'\n';
            text(c);
            return;
        case Destination::FontTable:
            // ';' ends a font entry; between the entry's control words, printable characters build
            // its name.
            if (c == u';')
                commitFont();
            else if (c >= 0x20)
                m_entryName.append(QChar(c));
            return;
        case Destination::ColorTable:
            if (c == u';') {
                // Colours are packed as red | green<<8 | blue<<16, so \red255\green128\blue0;
                // gives 0x0080FF. A leading bare ';' makes entry 0 the value 0.
                m_colors.push_back(WinColor(m_red) | WinColor(m_green) << 8 | WinColor(m_blue) << 16);
                m_red = m_green = m_blue = 0;
            }
            return;
        case Destination::Picture:
        case Destination::Skip:
            return;
        }
    }

    void byte(char value)
    {
        const Destination destination = state().destination;
        // Skipped and picture destinations drop escaped bytes; in a picture only hex text counts
        // as data.
        if (destination == Destination::Skip || destination == Destination::Picture)
            return;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        m_bytes.append(value);
    }

    // Bytes of consecutive \'hh escapes are decoded together, so double-byte code pages read right.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // The code page comes from the charset of the entry being read while in a font table, and
        // otherwise from the current font, or the \deff font when none is set. A charset with no
        // mapping keeps \ansicpg.
        int codePage = m_codePage;
        if (state().destination == Destination::FontTable) {
            if (const int page = codePageOfCharset(m_entryCharset))
                codePage = page;
        } else {
            const auto it = m_fonts.constFind(state().font < 0 ? m_defaultFont : state().font);
            if (it != m_fonts.constEnd()) {
                if (const int page = codePageOfCharset(it->charset))
                    codePage = page;
            }
        }
        m_decoded.clear();
        m_codePages.decode(codePage, m_bytes, m_decoded);
        m_bytes.clear();
        for (const QChar c : std::as_const(m_decoded))
            put(c.unicode());
    }

    // Body text: surrogate halves are joined; a half without its partner becomes U+FFFD.
    void text(char16_t c)
    {
        // A high surrogate is held until the next character arrives; a second high surrogate first
        // turns the held one into U+FFFD.
        if (QChar::isHighSurrogate(c)) {
            flushSurrogate();
            m_highSurrogate = c;
            return;
        }
        if (m_highSurrogate) {
            if (QChar::isLowSurrogate(c)) {
                append(m_highSurrogate);
                m_highSurrogate = 0;
                append(c);
                return;
            }
            flushSurrogate();
        }
        // A low surrogate with no high surrogate before it is replaced by U+FFFD.
        append(QChar::isLowSurrogate(c) ? char16_t(0xFFFD) : c);
    }

    void flushSurrogate()
    {
        if (m_highSurrogate) {
            m_highSurrogate = 0;
            append(0xFFFD);
        }
    }

    void append(char16_t c)
    {
        // The format is recomputed only after something marked it dirty; an unchanged result keeps
        // text going into the same span.
        if (m_formatDirty) {
            m_formatDirty = false;
            const RtfCharFormat format = currentFormat();
            if (!(format == m_format)) {
                m_format = format;
                m_spanReady = false;
            }
        }
        if (!m_spanReady) {
            // A new span starts only when the format differs from the last span's, so toggling \b
            // on and off with no text between adds no span.
            if (m_paragraph.spans.empty() || !(m_paragraph.spans.back().format == m_format))
                m_paragraph.spans.push_back(RtfSpan{QString(), m_format});
            m_spanReady = true;
        }
        m_paragraph.spans.back().text.append(QChar(c));
        // Alignment and indent are recorded at every character so that read() can give a final
        // paragraph without \par the properties its text had.
        m_textAlignment = m_groups.back().alignment;
        m_textIndent = m_groups.back().leftIndent;
    }

    // The font name stays empty when the font number is not in the table, which makes the renderer
    // keep the surface's current font.
    RtfCharFormat currentFormat() const
    {
        const GroupState& st = m_groups.back();
        RtfCharFormat format;
        const auto font = m_fonts.constFind(st.font < 0 ? m_defaultFont : st.font);
        if (font != m_fonts.constEnd())
            format.fontName = font->name;
        format.pointSize = st.halfPoints / 2.0;
        format.bold = st.bold;
        format.italic = st.italic;
        format.underline = st.underline;
        if (st.color >= 0 && size_t(st.color) < m_colors.size())
            format.color = m_colors[size_t(st.color)];
        return format;
    }

    // Paragraphs

    bool paragraphEmpty() const { return m_paragraph.spans.empty() && m_paragraph.pictures.empty(); }

    void paragraphEnd()
    {
        flushSurrogate();
        endParagraph();
    }

    void endParagraph() { endParagraph(m_groups.back().alignment, m_groups.back().leftIndent); }

    // Clearing m_spanReady makes the next paragraph's first character open a new span.
    void endParagraph(int alignment, int leftIndent)
    {
        m_paragraph.alignment = alignment;
        m_paragraph.leftIndent = leftIndent;
        m_document.paragraphs.push_back(std::move(m_paragraph));
        m_paragraph = RtfParagraph();
        m_spanReady = false;
    }

    // \page and \column end the paragraph they stand in; the next one starts on the new page or column.
    // Two breaks in a row leave an empty paragraph between them, as an empty page or column.
    void breakBefore(bool RtfParagraph::*flag)
    {
        flushSurrogate();
        // In "text\page more", the first paragraph ends and the next one gets the flag. With
        // \page\page, the second \page finds the flag already set and ends the empty flagged
        // paragraph.
        if (!paragraphEmpty() || m_paragraph.*flag)
            endParagraph();
        m_paragraph.*flag = true;
    }

    // Font table

    void fontTableWord(Word word, int parameter)
    {
        switch (word) {
        case Word::F:
            // A new \f commits the previous entry first, so tables without ';' between entries
            // still keep every font.
            commitFont();
            m_entryNumber = parameter;
            // The charset resets for each entry; an entry without \fcharset decodes with \ansicpg.
            m_entryCharset = 0;
            break;
        case Word::Fcharset:
            m_entryCharset = parameter;
            break;
        case Word::U:
            unicode(parameter);
            break;
        case Word::Uc:
            state().fallbackLength = std::clamp(parameter, 0, 16);
            break;
        case Word::Upr:
            state().beforeUpr = Destination::FontTable;
            state().destination = Destination::Skip;
            break;
        case Word::Unknown:
        case Word::Fonttbl:
            break;
        default:
            // \panose, \falt and the like add nothing to the name.
            if (word == Word::Ignore || word == Word::Pict)
                state().destination = Destination::Skip;
            break;
        }
    }

    void commitFont()
    {
        // Pending bytes are decoded while m_entryCharset still belongs to this entry.
        flushBytes();
        if (m_entryNumber >= 0) {
            QString name = m_entryName.trimmed();
            // Trailing semicolons are stripped after trimming, so " Arial;;" becomes "Arial".
            while (name.endsWith(u';'))
                name.chop(1);
            FontEntry& entry = m_fonts[m_entryNumber];
            entry.charset = m_entryCharset;
            // An empty name does not overwrite one already stored under the same number.
            if (!name.isEmpty() || entry.name.isEmpty())
                entry.name = name;
            m_formatDirty = true;
        }
        m_entryNumber = -1;
        m_entryName.clear();
    }

    // Colour table

    void colorTableWord(Word word, int parameter)
    {
        // Each component is clamped to 0..255 so it fits its byte in the packed colour.
        const auto component = [&] { return std::clamp(parameter, 0, 255); };
        switch (word) {
        case Word::Red:
            m_red = component();
            break;
        case Word::Green:
            m_green = component();
            break;
        case Word::Blue:
            m_blue = component();
            break;
        default:
            break;
        }
        // A table change can alter the colour that \cf already refers to, so the format is
        // recomputed.
        m_formatDirty = true;
    }

    // Pictures

    void beginPicture()
    {
        // The kind defaults to Other, so a \pict without \pngblip or \jpegblip is dropped when it
        // ends.
        m_pictureKind = PictureKind::Other;
        m_pictureData.clear();
        // -1 means no half byte is pending.
        m_nibble = -1;
        m_pictureWidth = m_pictureHeight = 0;
        m_goalWidth = m_goalHeight = 0;
        m_scaleX = m_scaleY = 100;
    }

    void pictureWord(Word word, int parameter)
    {
        switch (word) {
        case Word::Pngblip:
            m_pictureKind = PictureKind::Png;
            break;
        case Word::Jpegblip:
            m_pictureKind = PictureKind::Jpeg;
            break;
        case Word::OtherBlip:
            m_pictureKind = PictureKind::Other;
            break;
        case Word::Picw:
            m_pictureWidth = parameter;
            break;
        case Word::Pich:
            m_pictureHeight = parameter;
            break;
        case Word::Picwgoal:
            m_goalWidth = parameter;
            break;
        case Word::Pichgoal:
            m_goalHeight = parameter;
            break;
        case Word::Picscalex:
            m_scaleX = parameter;
            break;
        case Word::Picscaley:
            m_scaleY = parameter;
            break;
        default:
            break;
        }
    }

    void pictureHex(char16_t c)
    {
        const int value = hexValue(c);
        if (value < 0)
            return;
        if (m_nibble < 0) {
            m_nibble = value;
        } else {
            // Two hex digits make one byte, high nibble first; an odd last digit is never stored.
            m_pictureData.append(char(m_nibble << 4 | value));
            m_nibble = -1;
        }
    }

    void endPicture()
    {
        // Only PNG and JPEG data are decoded; other kinds, empty data and images Qt cannot load
        // add nothing.
        if (m_pictureKind == PictureKind::Other || m_pictureData.isEmpty())
            return;
        QImage image = QImage::fromData(m_pictureData, m_pictureKind == PictureKind::Png ? "PNG" : "JPEG");
        m_pictureData.clear();
        if (image.isNull())
            return;
        // The size the document asks for travels as the image's resolution, which is what the surface
        // sizes a picture by.
        const auto resolution = [](int pixels, int goal, int scale) {
            const double twips = double(goal) * (scale > 0 ? scale : 100) / 100.0;
            // For example, 200 pixels with \picwgoal1440 at scale 100 give 200*1440/1440/0.0254 =
            // 7874 dots per metre, about 200 dpi, so the picture is sized at 1440 twips.
            // \picscalex50 halves the twips and doubles the resolution.
            return twips > 0 ? int(std::lround(pixels * 1440.0 / twips / 0.0254)) : 0;
        };
        const int dpmX = resolution(image.width(), m_goalWidth, m_scaleX);
        const int dpmY = resolution(image.height(), m_goalHeight, m_scaleY);
        // Without a goal size, the image keeps the resolution stored in its own data.
        if (dpmX > 0)
            image.setDotsPerMeterX(dpmX);
        if (dpmY > 0)
            image.setDotsPerMeterY(dpmY);
        // A pending high surrogate is written to the text as U+FFFD before the picture is added.
        flushSurrogate();
        // Pictures are kept apart from spans; the renderer draws them after all of the paragraph's
        // text.
        m_paragraph.pictures.push_back(image);
    }

    // A view into the caller's string; it must stay alive while read() runs.
    QStringView m_text;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_groups;
    // Groups opened beyond MaxDepth that are still waiting for their closing brace.
    size_t m_overflow = 0;
    int m_skip = 0; // fallback characters of a \u still to skip

    int m_codePage = 1252;
    int m_defaultFont = 0;
    // Maps a font number to its entry, filled by commitFont.
    QHash<int, FontEntry> m_fonts;
    // -1 while no \f entry is open in the font table.
    int m_entryNumber = -1;
    int m_entryCharset = 0;
    QString m_entryName;
    std::vector<WinColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;

    CodePages m_codePages;
    // Escaped bytes waiting to be decoded as one run.
    QByteArray m_bytes;
    // A buffer reused by every flushBytes call.
    QString m_decoded;
    // A high surrogate waiting for its low half; 0 when there is none.
    char16_t m_highSurrogate = 0;

    PictureKind m_pictureKind = PictureKind::Other;
    QByteArray m_pictureData;
    int m_nibble = -1;
    int m_pictureWidth = 0, m_pictureHeight = 0;
    int m_goalWidth = 0, m_goalHeight = 0;
    int m_scaleX = 100, m_scaleY = 100;

    RtfDocument m_document;
    RtfParagraph m_paragraph;
    // The format of the span that text is currently appended to.
    RtfCharFormat m_format;
    int m_textAlignment = 0; // paragraph properties at the last character of body text
    int m_textIndent = 0;
    // Set whenever a property may have changed since m_format was computed; starts true so the
    // first character computes it.
    bool m_formatDirty = true;
    // False when the next character must check whether the last span can take it.
    bool m_spanReady = false;
};

// Draws the paragraphs of a document onto the surface's flow.
class RtfRenderer
{
public:
    explicit RtfRenderer(PrintSurface& surface) : m_surface(surface) {}

    void render(const RtfDocument& document)
    {
        // An empty document leaves the surface untouched and does not even start it.
        if (document.paragraphs.empty())
            return;
        // Positions are read before anything is added, so the document has to exist by then.
        if (m_surface.DocumentState() == 0)
            m_surface.StartDoc();
        // The font and indent are saved so that each rendered document leaves the surface's own
        // settings as they were.
        const PrintSurface::FontState font = m_surface.SaveFont();
        const int indent = m_surface.IndentLeft();
        bool first = true;
        for (const RtfParagraph& paragraph : document.paragraphs) {
            renderParagraph(paragraph, indent, first);
            first = false;
        }
        m_surface.setIndentLeft(indent);
        m_surface.RestoreFont(font);
    }

private:
    void renderParagraph(const RtfParagraph& paragraph, int indent, bool first)
    {
        // A break comes before the paragraph's text; the flags are set by \page and \column in the
        // parser.
        if (paragraph.pageBreakBefore)
            m_surface.NewPage();
        else if (paragraph.columnBreakBefore)
            m_surface.NewColumn();
        // Line ends inside the paragraph come back to its indent; the first line starts there too
        // unless the document began in the middle of a line.
        m_surface.setIndentLeft(indent + paragraph.leftIndent);
        // lineLeft is the column's left edge plus the surface's own indent; the paragraph's \li is
        // added on top of it.
        const double lineLeft = m_surface.TextAreaLeft() + indent;
        // Within half a twip of the line start counts as the start; otherwise the first paragraph
        // continues after text already on the line.
        if (!first || m_surface.CurrentX() <= lineLeft + 0.5)
            m_surface.setCurrentX(lineLeft + paragraph.leftIndent);

        m_lineHasText = false;
        for (const RtfSpan& span : paragraph.spans)
            renderSpan(span);
        for (const QImage& picture : paragraph.pictures)
            renderPicture(picture, lineLeft + paragraph.leftIndent);
        // What follows the paragraph starts at the surface's own indent. A paragraph of pictures only
        // ends where its last picture does.
        m_surface.setIndentLeft(indent);
        // An empty paragraph without pictures still calls AddParagraph, so \par\par prints an
        // empty line.
        if (m_lineHasText || paragraph.pictures.empty())
            m_surface.AddParagraph(QString());
        else
            m_surface.setCurrentX(lineLeft);
    }

    void renderSpan(const RtfSpan& span)
    {
        const RtfCharFormat& format = span.format;
        // A span with no font name keeps the surface's current font, and an invalid size keeps the
        // current size. Bold, italic, underline and colour are always set from the span.
        if (!format.fontName.trimmed().isEmpty())
            m_surface.setFontName(format.fontName);
        if (format.pointSize > 0 && std::isfinite(format.pointSize))
            m_surface.setFontSize(format.pointSize);
        m_surface.setFontBold(format.bold);
        m_surface.setFontItalic(format.italic);
        m_surface.setFontUnderline(format.underline);
        m_surface.setTextColor(format.color);

        const QString& text = span.text;
        qsizetype start = 0;
        // The loop runs one step past the end so the last piece is added; for example "a\tb\nc"
        // adds "a", a tab, "b", a line end, then "c".
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool end = i == text.size();
            if (!end && text[i] != u'\t' && text[i] != u'\n')
                continue;
            if (i > start) {
                m_surface.AddText(text.mid(start, i - start));
                m_lineHasText = true;
            }
            start = i + 1;
            if (end)
                break;
            if (text[i] == u'\t') {
                tab();
            } else {
                // A '\n' from \line ends the line through AddParagraph; the indent set for this
                // paragraph brings the next line back to it.
                m_surface.AddParagraph(QString());
                m_lineHasText = false;
            }
        }
    }

    // To the next stop of the half-inch grid that starts at the column's left edge.
    void tab()
    {
        // Stops are every 720 twips from the column's left edge. An offset of 1000 goes to 1440,
        // and an offset already on a stop, such as 720, moves on to 1440. The epsilon treats an
        // offset a hair under a stop as being on it.
        constexpr double Stop = 720;
        m_surface.RefreshTextArea();
        const double left = m_surface.TextAreaLeft();
        const double offset = m_surface.CurrentX() - left;
        m_surface.setCurrentX(left + (std::floor(offset / Stop + 1e-9) + 1) * Stop);
    }

    void renderPicture(const QImage& picture, double lineLeft)
    {
        // Pictures go below any text, so a line that has text is ended first.
        if (m_lineHasText) {
            m_surface.AddParagraph(QString());
            m_lineHasText = false;
        }
        // Height follows the same rule as DrawPicture's own size: the stored resolution, else 96
        // dpi. For example, 100 pixels at 96 dpi are 1500 twips.
        const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
        const double height = picture.height() * 1440.0 / dpiY;
        // A picture that does not fit moves to the next column unless the column is still empty,
        // so an oversized picture is drawn anyway instead of moving from column to column without
        // end.
        if (!m_surface.AtColumnTop() && m_surface.CurrentY() + height > m_surface.TextAreaBottom())
            m_surface.NewColumn();
        const double y = m_surface.CurrentY();
        m_surface.DrawPicture(picture, m_surface.CurrentX(), y);
        // Y is moved past the picture here, and X goes back to the paragraph's line start for
        // whatever follows.
        m_surface.setCurrentY(y + height);
        m_surface.setCurrentX(lineLeft);
    }

    PrintSurface& m_surface;
    bool m_lineHasText = false;
};

} // namespace

QString RtfDocument::plainText() const
{
    // Paragraphs are joined by '\n' with no trailing one, and pictures add nothing. The first pass
    // counts one extra character per paragraph for the separator, to size the reservation.
    qsizetype length = 0;
    for (const RtfParagraph& paragraph : paragraphs) {
        for (const RtfSpan& span : paragraph.spans)
            length += span.text.size();
        ++length;
    }
    QString text;
    text.reserve(length);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            text.append(u'\n');
        for (const RtfSpan& span : paragraphs[i].spans)
            text.append(span.text);
    }
    return text;
}

RtfDocument readRtf(QStringView rtf)
{
    // The parser keeps only a view, so rtf must stay valid during this call; the returned document
    // owns copies of its text.
    return RtfParser(rtf).read();
}

void renderRtf(PrintSurface& surface, const RtfDocument& document)
{
    // A renderer is built for each call; the surface's font and indent are back to their earlier
    // values when this returns.
    RtfRenderer(surface).render(document);
}

} // namespace folionix
