#include "TextMetrics.h"

#include "FontSetup.h"

#include <QFontMetricsF>
#include <QImage>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace folionix {

namespace {

// A 1x1 image claiming 1440 dpi: fonts measured on it report twips directly.
const QImage& twipsDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(std::lround(1440.0 / 0.0254));
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return image;
}

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN(); // an advance not measured yet

bool isLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

QFont toQFont(const FontKey& key)
{
    QFont font(key.family);
    font.setPointSizeF(key.pointSize > 0 ? key.pointSize : 8);
    font.setBold(key.bold);
    font.setItalic(key.italic);
    font.setUnderline(key.underline);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// What is measured once per process for a font. Each advance is measured when some FontMetrics first
// needs it: a glyph's advance costs a glyph load, a control picture's a font fallback, and most fonts of
// a listing show only a few of the characters (the line numbers' font mostly digits).
struct FontMetrics::Shared
{
    FontKey key;
    bool substitutions = false; // measured with the program's font substitutions in place
    double lineHeight = 0;
    double ascent = 0;

    std::mutex mutex; // held while an advance is measured and for the other characters' table
    std::array<std::atomic<double>, 128> ascii;
    QHash<char32_t, double> other;

    Shared()
    {
        for (auto& advance : ascii)
            advance.store(kUnknown, std::memory_order_relaxed);
    }

    // The advance of ASCII character c, measured with metrics (of key, on the calling thread) if no
    // thread has measured it yet.
    double asciiAdvance(char16_t c, const QFontMetricsF& metrics)
    {
        double advance = ascii[c].load(std::memory_order_acquire);
        if (!std::isnan(advance))
            return advance;
        const std::lock_guard lock(mutex);
        advance = ascii[c].load(std::memory_order_relaxed);
        if (std::isnan(advance)) {
            // Control characters are shown as their control pictures (U+2400 on), so they take that
            // room; those are measured as strings, as font fallback may provide them.
            advance = c < 0x20 ? std::round(metrics.horizontalAdvance(QString(QChar(char16_t(0x2400 + c)))))
                               : std::round(metrics.horizontalAdvance(QChar(c)));
            ascii[c].store(advance, std::memory_order_release);
        }
        return advance;
    }

    double otherAdvance(char32_t codePoint, const QFontMetricsF& metrics)
    {
        const std::lock_guard lock(mutex);
        const auto it = other.constFind(codePoint);
        if (it != other.constEnd())
            return *it;
        // Measured as a string so that font fallback (CJK and other scripts) takes part.
        const char32_t cp[1] = {codePoint};
        const double advance = std::round(metrics.horizontalAdvance(QString::fromUcs4(cp, 1)));
        other.insert(codePoint, advance);
        return advance;
    }

    // The entry for key, created by the first caller; entries live as long as the process.
    static Shared& of(const FontKey& key)
    {
        static std::mutex mutex;
        static std::vector<std::unique_ptr<Shared>> entries;
        // Faces measured before the substitutions were registered are other faces: kept apart.
        const bool substitutions = fontSubstitutionsRegistered();
        const std::lock_guard lock(mutex);
        for (const auto& entry : entries) {
            if (entry->substitutions == substitutions && sameFont(entry->key, key))
                return *entry;
        }
        auto entry = std::make_unique<Shared>();
        entry->key = key;
        entry->substitutions = substitutions;
        const QFontMetricsF metrics(toQFont(key), &twipsDevice());
        entry->lineHeight = std::round(metrics.lineSpacing());
        entry->ascent = metrics.ascent();
        return *entries.emplace_back(std::move(entry));
    }
};

double ascentOf(const FontKey& key)
{
    return FontMetrics::Shared::of(key).ascent;
}

FontMetrics::FontMetrics(const FontKey& key)
    : m_key(key), m_shared(&Shared::of(key)), m_lineHeight(m_shared->lineHeight), m_ascent(m_shared->ascent)
{
    m_ascii.fill(kUnknown);
}

const QFontMetricsF& FontMetrics::measurer() const
{
    if (!m_measurer)
        m_measurer.emplace(toQFont(m_key), &twipsDevice());
    return *m_measurer;
}

double FontMetrics::measureAscii(char16_t c) const
{
    m_ascii[c] = m_shared->asciiAdvance(c, measurer());
    return m_ascii[c];
}

double FontMetrics::advance(char32_t codePoint) const
{
    if (codePoint < 128)
        return asciiAdvance(char16_t(codePoint));
    const auto it = m_other.constFind(codePoint);
    if (it != m_other.constEnd())
        return *it;
    const double value = m_shared->otherAdvance(codePoint, measurer());
    m_other.insert(codePoint, value);
    return value;
}

double FontMetrics::advanceSumOfAny(QStringView text) const
{
    double sum = 0;
    const qsizetype n = text.size();
    const char16_t* p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 128) {
            sum += asciiAdvance(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            sum += advance(QChar::surrogateToUcs4(c, p[i + 1]));
            ++i;
        } else {
            sum += advance(c);
        }
    }
    return sum;
}

double FontMetrics::widthOfAny(QStringView text) const
{
    // One pass: the advances of each line summed in order (as advanceSum does), the widest kept.
    double widest = 0;
    double sum = 0;
    const qsizetype n = text.size();
    const char16_t* p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x20 && c < 128) {
            sum += asciiAdvance(c);
        } else if (isLineBreak(c)) {
            widest = std::max(widest, sum);
            sum = 0;
            if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
                ++i;
        } else if (c < 0x20) {
            sum += asciiAdvance(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            sum += advance(QChar::surrogateToUcs4(c, p[i + 1]));
            ++i;
        } else {
            sum += advance(c);
        }
    }
    return std::max(widest, sum);
}

double FontMetrics::widthOfAny(QStringView text, double& total) const
{
    // The advances summed in the order advanceSum and width sum them, so both come out the same.
    double widest = 0;
    double sum = 0;
    double all = 0;
    const qsizetype n = text.size();
    const char16_t* p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x20 && c < 128) {
            const double a = asciiAdvance(c);
            all += a;
            sum += a;
        } else if (c < 0x20) {
            const double a = asciiAdvance(c);
            all += a;
            if (!isLineBreak(c)) {
                sum += a;
                continue;
            }
            widest = std::max(widest, sum);
            sum = 0;
            if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') {
                all += asciiAdvance(u'\n');
                ++i;
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const double a = advance(QChar::surrogateToUcs4(c, p[i + 1]));
            all += a;
            sum += a;
            ++i;
        } else {
            const double a = advance(c);
            all += a;
            sum += a;
        }
    }
    total = all;
    return std::max(widest, sum);
}

int FontMetrics::lineCount(QStringView text)
{
    int lines = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isLineBreak(text[i].unicode()))
            continue;
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        ++lines;
    }
    return lines;
}

int FontMetrics::wrappedLineCount(QStringView text, double width) const
{
    int lines = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isLineBreak(text[i].unicode()))
            continue;
        ++lines;
        wrapLine(text.sliced(start, i - start), width, lines);
        if (i + 1 < n && text[i] == u'\r' && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

// Greedy word wrap of one line; adds the extra lines it needs to lines.
void FontMetrics::wrapLine(QStringView line, double width, int& lines) const
{
    double x = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        qsizetype wordEnd = i;
        while (wordEnd < n && line[wordEnd] != u' ')
            ++wordEnd;
        qsizetype spaceEnd = wordEnd;
        while (spaceEnd < n && line[spaceEnd] == u' ')
            ++spaceEnd;
        const double word = advanceSum(line.sliced(i, wordEnd - i));
        const double spaces = advanceSum(line.sliced(wordEnd, spaceEnd - wordEnd));
        if (x > 0 && x + word > width) {
            ++lines;
            x = 0;
        }
        if (word > width) {
            for (qsizetype k = i; k < wordEnd; ++k) {
                const double a = advance(line[k].unicode());
                if (x > 0 && x + a > width) {
                    ++lines;
                    x = 0;
                }
                x += a;
            }
            x += spaces;
        } else {
            x += word + spaces;
        }
        i = spaceEnd;
    }
}

const FontMetrics& TextMetrics::forFont(const FontKey& key)
{
    for (const auto& font : m_fonts) {
        if (sameFont(font->key(), key))
            return *font;
    }
    return *m_fonts.emplace_back(std::make_unique<FontMetrics>(key));
}

} // namespace folionix
