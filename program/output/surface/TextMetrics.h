#pragma once

#include "Document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringView>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace folionix {

// The QFont for a recorded font key: unhinted and without kerning, so that widths are the sum of the
// design advances on every device.
QFont toQFont(const FontKey& key);

// Ascent in twips, for painting a run's baseline without measuring a whole font.
double ascentOf(const FontKey& key);

// Measurements of one font in twips (measured at 1440 dpi). Advances are rounded to whole twips, as
// the printer driver's integer metrics would be, so the width of a concatenation is the sum of the
// widths of its parts.
//
// Measurements never change for a font: each is taken once per process, when first needed, and shared
// by every FontMetrics of that font on any thread. A FontMetrics keeps what it has used at hand; like
// a QFont it belongs to one thread at a time.
class FontMetrics
{
public:
    explicit FontMetrics(const FontKey& key);

    const FontKey& key() const { return m_key; }
    double lineHeight() const { return m_lineHeight; }
    double ascent() const { return m_ascent; }
    double spaceWidth() const { return asciiAdvance(u' '); }

    // Sum of all advances; line breaks count as ordinary characters.
    double advanceSum(QStringView text) const
    {
        double sum;
        return sumKnown(text, 0, sum) ? sum : advanceSumOfAny(text);
    }
    // Widest line; CR, LF and CR LF end lines.
    double width(QStringView text) const
    {
        double sum;
        return sumKnown(text, 0x20, sum) ? std::max(0.0, sum) : widthOfAny(text);
    }
    // Both in one pass: returns the widest line, and sets total to the sum of all advances.
    // printableAscii tells whether the text was found to hold printable ASCII only (false also when
    // one of its characters had not been measured before).
    double width(QStringView text, double& total, bool& printableAscii) const
    {
        double sum;
        printableAscii = sumKnown(text, 0x20, sum);
        if (!printableAscii) [[unlikely]]
            return widthOfAny(text, total);
        total = sum;
        return std::max(0.0, sum);
    }
    double width(QStringView text, double& total) const
    {
        bool printableAscii;
        return width(text, total, printableAscii);
    }
    static int lineCount(QStringView text);
    // Lines needed when the text is word-wrapped to width (words wider than that break anywhere).
    int wrappedLineCount(QStringView text, double width) const;

    struct Shared;

private:
    // Nearly every text measured is a token of ASCII characters from first (0x20: printable, one line)
    // up, all measured before: its advances summed from the table, in order. Otherwise false: an
    // advance not measured yet is NaN, which the sum carries to the end.
    bool sumKnown(QStringView text, char16_t first, double& sum) const
    {
        const char16_t* p = text.utf16();
        const char16_t* const end = p + text.size();
        const char16_t range = char16_t(128 - first);
        double s = 0;
        for (; p != end; ++p) {
            if (char16_t(*p - first) >= range)
                return false;
            s += m_ascii[*p];
        }
        sum = s;
        return s == s;
    }
    double advanceSumOfAny(QStringView text) const;
    double widthOfAny(QStringView text) const;
    double widthOfAny(QStringView text, double& total) const;
    double asciiAdvance(char16_t c) const
    {
        const double advance = m_ascii[c];
        return advance == advance ? advance : measureAscii(c); // NaN until first measured
    }
    double measureAscii(char16_t c) const;
    double advance(char32_t codePoint) const;
    const QFontMetricsF& measurer() const;
    void wrapLine(QStringView line, double width, int& lines) const;

    FontKey m_key;
    Shared* m_shared = nullptr;
    double m_lineHeight = 0;
    double m_ascent = 0;
    // Control characters are measured as their control pictures.
    mutable std::array<double, 128> m_ascii{};
    mutable QHash<char32_t, double> m_other;
    mutable std::optional<QFontMetricsF> m_measurer;
};

// Metrics per font, created on first use and kept for the life of the cache.
class TextMetrics
{
public:
    const FontMetrics& forFont(const FontKey& key);

private:
    std::vector<std::unique_ptr<FontMetrics>> m_fonts;
};

} // namespace folionix
