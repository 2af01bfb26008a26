#include "SourceBuffer.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace folionix {

// Every CR LF and lone LF becomes CR, every TAB one space: one pass, in place. The other line
// separators (NEL, U+2028, U+2029) end lines too, and form feeds and vertical tabs are blanks, so no
// layout control is ever drawn as text.
QString normaliseLineEnds(QString text)
{
    // The result is never longer than the text, and a large file is not held twice.
    char16_t* o = reinterpret_cast<char16_t*>(text.data());
    const char16_t* p = o;
    const char16_t* const end = p + text.size();
    while (p < end) {
#ifdef __SSE2__
        // Eight characters at a time while all of them lie between CR and U+0085, which stay as they
        // are (a character from U+8000 up compares as negative and fails too). Loaded before being
        // stored, as the copy may overlap its source.
        if (end - p >= 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i kept = _mm_and_si128(_mm_cmpgt_epi16(eight, _mm_set1_epi16(0x0D)),
                                               _mm_cmplt_epi16(eight, _mm_set1_epi16(0x85)));
            if (_mm_movemask_epi8(kept) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), eight);
                o += 8;
                p += 8;
                continue;
            }
        }
#endif
        // Four characters at a time while all of them lie between CR and U+0080, which stay as they
        // are: none is 0x80 or above, and each gains its top bit when 0x72 is added (it is 0x0E or
        // above). Loaded before being stored, as the copy may overlap its source.
        if (end - p >= 4) {
            quint64 four;
            std::memcpy(&four, p, sizeof four);
            if ((four & 0xFF80FF80FF80FF80ULL) == 0 &&
                ((four + 0x0072007200720072ULL) & 0x0080008000800080ULL) == 0x0080008000800080ULL) {
                std::memcpy(o, &four, sizeof four);
                o += 4;
                p += 4;
                continue;
            }
        }
        const char16_t c = *p;
        if (c > u'\r' && c < 0x85) {
            *o++ = c;
        } else if (c == u'\r') {
            *o++ = u'\r';
            if (p + 1 < end && p[1] == u'\n')
                ++p;
        } else if (c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            *o++ = u'\r';
        } else if (c == u'\t' || c == u'\f' || c == u'\v') {
            *o++ = u' ';
        } else {
            *o++ = c;
        }
        ++p;
    }
    text.truncate(o - reinterpret_cast<const char16_t*>(text.constData()));
    return text;
}

qsizetype SourceBuffer::indexOf(QStringView needle, qsizetype from) const
{
    const qsizetype at = QStringView(m_text).indexOf(needle, m_pos + from, Qt::CaseInsensitive);
    return at < 0 ? -1 : at - m_pos;
}

} // namespace folionix
