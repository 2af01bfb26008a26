/*
 * Holds the settings object, its defaults and the keyword tables. KeywordTable keeps every keyword
 * in a hash keyed by its case-folded form. Keys that are pure ASCII also go into an open-addressed
 * index over a cheap hash, so the common lookup of an ASCII word needs no allocation and no folded
 * copy. ApplyDefaults resets every field of clsOptions, rebuilds the twelve font records and the
 * two header records, and sizes the window and splitters from a screen size in twips. The
 * process-wide settings object and the tables are function-local statics created on first call.
 */
#include "Options.h"

#include <ErrorTrace.h>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace folionix {

namespace {

// key points at one of the tokenclass names, so the table holds no copies of them. color is stored
// as given into clsFont::Color.
struct FontDefault
{
    const QString* key;
    const char* name;
    int32_t color;
    bool bold;
    bool italic;
};

} // namespace

const std::array<QString, 12>& TokenClassStyleOrder()
{
    using namespace tokenclass;
    // Sorted by class name ignoring case ("Text" before "TOC").
    static const std::array<QString, 12> order{Attributes,       Comments, Constants,   Elements,
                                               Identifiers,      Keywords, LineNumbers, PageHeaders,
                                               ProcedureHeaders, Strings,  Text,        TOC};
    return order;
}

namespace {

inline char16_t foldAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
}

// The hash of an ASCII word, of its length and of its first two and last letters folded: cheap to take
// of a word before it is known to be a keyword, and different for nearly all keywords.
inline uint32_t asciiHash(const char16_t* word, qsizetype length)
{
    // An empty word hashes to 0 and never reads a character.
    if (length == 0)
        return 0;
    uint32_t hash = uint32_t(length) * 0x9E3779B1u;
    hash = (hash ^ foldAsciiLetter(word[0])) * 0x01000193u;
    // For a one-letter word the first letter is taken again, so the index never passes the end.
    hash = (hash ^ foldAsciiLetter(word[length > 1 ? 1 : 0])) * 0x01000193u;
    hash = (hash ^ foldAsciiLetter(word[length - 1])) * 0x01000193u;
    // Folds high bits into the low ones, because the slot is taken from the low bits through the
    // mask.
    return hash ^ (hash >> 15);
}

bool isAsciiKey(const QString& key)
{
    // A key with any character at or above 128 stays only in m_words.
    for (const QChar c : key)
        if (c.unicode() >= 128)
            return false;
    return true;
}

} // namespace

void KeywordTable::clear()
{
    m_words.clear();
    m_asciiKeys.clear();
    m_asciiHashes.clear();
    m_slots.clear();
}

bool KeywordTable::add(const QString& word)
{
    // Keys are folded, so "DIM" after "Dim" counts as a duplicate: false is returned and the first
    // spelling is kept as the value.
    const QString key = word.toCaseFolded();
    if (m_words.contains(key))
        return false;
    m_words.insert(key, word);
    if (isAsciiKey(key)) {
        const uint32_t hash = asciiHash(reinterpret_cast<const char16_t*>(key.constData()), key.size());
        m_asciiKeys.push_back(key);
        m_asciiHashes.push_back(hash);
        // At most half the slots in use, so that a probe ends soon.
        if (m_asciiKeys.size() * 2 > m_slots.size()) {
            m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), -1);
            for (size_t i = 0; i < m_asciiKeys.size(); ++i)
                insertAscii(qsizetype(i));
        } else {
            insertAscii(qsizetype(m_asciiKeys.size() - 1));
        }
    }
    return true;
}

void KeywordTable::insertAscii(qsizetype index)
{
    // The mask works only because the slot count is a power of two. The load limit leaves free
    // slots, so the probe always ends.
    const size_t mask = m_slots.size() - 1;
    size_t slot = m_asciiHashes[size_t(index)] & mask;
    while (m_slots[slot] >= 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = int32_t(index);
}

bool KeywordTable::containsAscii(const char16_t* word, qsizetype length) const
{
    if (m_slots.empty())
        return false;
    const uint32_t hash = asciiHash(word, length);
    const size_t mask = m_slots.size() - 1;
    // Linear probing stops at the first empty slot. A word not in the table ends there and returns
    // false.
    for (size_t slot = hash & mask; m_slots[slot] >= 0; slot = (slot + 1) & mask) {
        const auto index = size_t(m_slots[slot]);
        // Comparing the stored hash first skips most keys without touching their text.
        if (m_asciiHashes[index] != hash)
            continue;
        const QString& key = m_asciiKeys[index];
        if (key.size() != length)
            continue;
        const auto* k = reinterpret_cast<const char16_t*>(key.constData());
        qsizetype i = 0;
        // Keys are already lowercase, so only the word's letters need folding as they are
        // compared.
        while (i < length && foldAsciiLetter(word[i]) == k[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

bool KeywordTable::contains(QStringView word) const
{
    // Looked up for every word printed. An ASCII word folds to ASCII, and only an ASCII key can equal
    // that: it is looked for among the ASCII keys alone, folded as it is compared.
    const char16_t* const chars = word.utf16();
    const qsizetype size = word.size();
    // The OR of all code units is below 128 only when every unit is ASCII. An empty word takes
    // this path too.
    char16_t all = 0;
    for (qsizetype i = 0; i < size; ++i)
        all |= chars[i];
    if (all < 128)
        return containsAscii(chars, size);
    // Outside ASCII: each character folded as Qt folds it, a surrogate pair through the whole string.
    constexpr qsizetype kShort = 64;
    // Longer words do not fit the stack buffer and are folded through a full QString.
    if (size > kShort)
        return m_words.contains(word.toString().toCaseFolded());
    char16_t folded[kShort];
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = word.at(i);
        // A surrogate pair must fold as one character, which per-unit folding cannot do.
        if (c.isSurrogate())
            return m_words.contains(word.toString().toCaseFolded());
        const char16_t u = c.unicode();
        folded[i] = u < 128 ? foldAsciiLetter(u) : c.toCaseFolded().unicode();
    }
    // fromRawData wraps the stack buffer without copying, so the string is used only within this
    // lookup.
    return m_words.contains(QString::fromRawData(reinterpret_cast<const QChar*>(folded), size));
}

void clsOptions::ResetFontDefaults()
{
    using namespace tokenclass;
    static const FontDefault defaults[] = {
        {&PageHeaders, "Times New Roman", 0x000080, true, false},
        {&TOC, "Courier New", 0x800000, false, false},
        {&Identifiers, "Courier New", 0x800000, false, false},
        {&LineNumbers, "Courier New", 0x808080, false, false},
        {&Comments, "Courier New", 0x008000, false, true},
        {&Keywords, "Courier New", 0x0000FF, false, false},
        {&Strings, "Courier New", 0xFF0000, false, false},
        {&Constants, "Courier New", 0x808000, false, false},
        {&ProcedureHeaders, "Times New Roman", 0x808000, true, false},
        {&Elements, "Courier New", 0x0000FF, false, false},
        {&Attributes, "Courier New", 0x808000, false, false},
        {&Text, "Courier New", 0x000000, false, false},
    };
    // Clears first, so any record outside the twelve defaults is dropped.
    Fonts.clear();
    for (const FontDefault& d : defaults) {
        clsFont font;
        font.Name = QString::fromLatin1(d.name);
        font.Size = 8;
        font.Color = d.color;
        font.Bold = d.bold;
        font.Italic = d.italic;
        Fonts.emplace(*d.key, font);
    }
}

void clsOptions::ApplyDefaults(QSize screenTwips)
{
    *this = clsOptions();
    ResetFontDefaults();
    // AddHeader rejects a key already present, so the map must be empty before the two records go
    // in.
    HeaderCodes.clear();
    AddHeader(QStringLiteral("Header Codes"), QStringLiteral("{Filename}"), QStringLiteral("{Blank}"),
              QStringLiteral("{Blank}"));
    AddHeader(QStringLiteral("Footer Codes"), QStringLiteral("{Filename}"), QStringLiteral("{Page Number}"),
              QStringLiteral("{Datetime}"));
    // A 28800×16200-twip screen gives a height of 14580 and a width of 21600.
    MainWindowHeight = int32_t(std::llrint(screenTwips.height() * 0.9));
    MainWindowWidth = int32_t(std::llrint(screenTwips.width() * 0.75));
    ApplySplitterDefaults();
}

void clsOptions::ApplySplitterDefaults()
{
    // With the window above, this gives 7290 and 7560.
    HorizontalSplitterPosition = int32_t(std::llrint(MainWindowHeight * 0.5));
    VerticalSplitterPosition = int32_t(std::llrint(MainWindowWidth * 0.35));
}

clsLanguageOptions& clsOptions::LanguageOptions(int32_t language)
{
    // Any code other than 1 or 2, LangHTML included, selects the HTML record.
    switch (language) {
    case LangJScript:
        return JScriptOptions;
    case LangVBScript:
        return VBScriptOptions;
    default:
        return HTMLOptions;
    }
}

clsFont& clsOptions::Font(const QString& tokenClass)
{
    auto it = Fonts.find(tokenClass);
    // Throws rather than inserting, so a lookup never adds a record.
    if (it == Fonts.end())
        throw mendwick::AppError(mendwick::errnum::InvalidProcedureCall,
                                 QStringLiteral("Font record not found: ") + tokenClass,
                                 QStringLiteral("clsOptions"));
    return it->second;
}

const clsFont& clsOptions::Font(const QString& tokenClass) const
{
    // Delegates to the non-const lookup, which only finds and never inserts.
    return const_cast<clsOptions*>(this)->Font(tokenClass);
}

void clsOptions::AddHeader(const QString& key, const QString& left, const QString& centre,
                           const QString& right)
{
    mendwick::ErrorTrace trace("clsOptions", "AddHeader");
    mendwick::Guard(trace, [&] {
        trace.Stage("Populate Header Code object for ", key);
        // The check comes first so that a duplicate is reported; emplace alone would silently keep
        // the old record.
        if (HeaderCodes.contains(key))
            throw mendwick::AppError(457,
                                     QStringLiteral("This key is already associated with an element of "
                                                    "this collection"),
                                     QStringLiteral("clsOptions"));
        HeaderCodes.emplace(key, clsHeaderCode{left, centre, right});
    });
}

QSize DefaultScreenTwips()
{
    // Twips per pixel at the screen's logical dpi (15 at 96 dpi).
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize px = screen->size();
            // At 144 dpi a pixel is 10 twips, so a 2560×1440 screen gives 25600×14400.
            const double perPixelX = 1440.0 / screen->logicalDotsPerInchX();
            const double perPixelY = 1440.0 / screen->logicalDotsPerInchY();
            if (px.width() > 0 && px.height() > 0)
                return QSize(int(std::llrint(px.width() * perPixelX)),
                             int(std::llrint(px.height() * perPixelY)));
        }
    }
    // 1920×1080 pixels at 15 twips each.
    return QSize(1920 * 15, 1080 * 15);
}

clsOptions& Options()
{
    // Allocated once and never deleted, so the reference stays valid until the process ends.
    static clsOptions* options = [] {
        auto* o = new clsOptions;
        o->ApplyDefaults(DefaultScreenTwips());
        return o;
    }();
    return *options;
}

std::map<QString, clsHTMLElementProfile>& TagProfiles()
{
    // Empty until callers fill it.
    static std::map<QString, clsHTMLElementProfile> table;
    return table;
}

KeywordTable& VBScriptKeywords()
{
    static KeywordTable table;
    return table;
}

KeywordTable& JScriptKeywords()
{
    static KeywordTable table;
    return table;
}

KeywordTable& HTMLKeywords()
{
    static KeywordTable table;
    return table;
}

} // namespace folionix
