#include "IndentVBScript.h"

#include <CaseFold.h>
#include <ErrorTrace.h>
#include <Options.h>

#include <QVarLengthArray>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <limits>

namespace folionix {

namespace {

// (sic) Reports of this class have always carried this component name; support looks for it.
constexpr const char* kComponent = "clsInDdent";

constexpr int32_t kLevelMax = std::numeric_limits<int16_t>::max();
constexpr int32_t kLevelMin = std::numeric_limits<int16_t>::min();

// Level and pending change are 16-bit: absurdly deep nesting stops at the limit instead of wrapping
// round to a negative level (which would then be floored to 0 and lose the whole indentation).
int16_t saturated(int32_t value)
{
    return int16_t(std::clamp(value, kLevelMin, kLevelMax));
}

// The statement as if one blank followed it, so a keyword may end the statement.
QChar charAt(QStringView text, qsizetype i)
{
    return i < text.size() ? text[i] : QChar(u' ');
}

// A keyword matches when the statement starts with it, in any case, and a blank or colon follows.
// "Else" thus matches "Else" and "Else: x = 1" but not "ElseIf a Then".
inline bool matches(QStringView statement, QStringView keyword)
{
    // Most keywords fail on their first letter: test it (ASCII letters folded inline) first.
    if (statement.isEmpty() || keyword.isEmpty())
        return false;
    const char16_t a = statement.front().unicode();
    const char16_t b = keyword.front().unicode();
    if (a < 128 && b < 128 && (a | 0x20) != (b | 0x20))
        return false;
    if (!startsWithIgnoringCase(statement, keyword))
        return false;
    const QChar next = charAt(statement, keyword.size());
    return next == u' ' || next == u':';
}

// "Rem " (any case) at index i of a line of n characters read as if one blank followed it, at the
// line's start or after a blank. No character outside ASCII folds to a letter of "rem" or to a blank,
// so ASCII letters alone are folded.
inline bool isRemAt(const char16_t* line, qsizetype n, qsizetype i)
{
    return i + 3 <= n && (line[i] | 0x20) == u'r' && (line[i + 1] | 0x20) == u'e' &&
           (line[i + 2] | 0x20) == u'm' && (i + 3 == n || line[i + 3] == u' ') &&
           (i == 0 || line[i - 1] == u' ');
}

// The characters the scan of a line stops at: a quote, a colon, an apostrophe and the R of "Rem".
inline bool stopsLineScan(char16_t c)
{
    static constexpr auto kStops = [] {
        std::array<bool, 128> stops{};
        stops['"'] = stops[':'] = stops['\''] = stops['R'] = stops['r'] = true;
        return stops;
    }();
    return c < 128 && kStops[c];
}

// Where the scan of a line from i first stops (see stopsLineScan), or n. Eight characters are looked
// at a time where SSE2 is there: a line is mostly names, blanks and operators.
inline qsizetype nextLineStop(const char16_t* line, qsizetype i, qsizetype n)
{
#ifdef __SSE2__
    while (n - i >= 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(eight, _mm_set1_epi16(u'"')),
                         _mm_cmpeq_epi16(eight, _mm_set1_epi16(u':'))),
            _mm_or_si128(_mm_cmpeq_epi16(eight, _mm_set1_epi16(u'\'')),
                         _mm_cmpeq_epi16(_mm_or_si128(eight, _mm_set1_epi16(0x20)), _mm_set1_epi16(u'r'))));
        const int mask = _mm_movemask_epi8(stops);
        if (mask != 0)
            return i + __builtin_ctz(unsigned(mask)) / 2;
        i += 8;
    }
#endif
    while (i < n && !stopsLineScan(line[i]))
        ++i;
    return i;
}

// Where the next quote stands in a line from i, or n.
inline qsizetype nextQuote(const char16_t* line, qsizetype i, qsizetype n)
{
#ifdef __SSE2__
    while (n - i >= 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(eight, _mm_set1_epi16(u'"')));
        if (mask != 0)
            return i + __builtin_ctz(unsigned(mask)) / 2;
        i += 8;
    }
#endif
    while (i < n && line[i] != u'"')
        ++i;
    return i;
}

inline bool startsWithWord(QStringView statement, QStringView word)
{
    return startsWithIgnoringCase(statement, word) && charAt(statement, word.size()) == u' ';
}

// The code of a statement with one blank on either side, without string literals (an unclosed one runs
// to the end) and without a trailing comment, so that " Then " is only found where it is a keyword.
// One pass: cutting literals out one by one would cost the square of the length. Short statements are
// put together on the stack.
void codeOutsideStrings(QStringView statement, QVarLengthArray<char16_t, 256>& code)
{
    code.reserve(statement.size() + 3);
    code.append(u' ');
    bool inString = false;
    for (const QChar c : statement) {
        if (c == u'"') {
            inString = !inString;
            continue;
        }
        if (inString)
            continue;
        if (c == u'\'')
            break;
        code.append(c.unicode());
    }
    code.append(u' ');
    code.append(u' ');
}

// Where " Then " first stands in code, in any letter case, or -1. No character outside ASCII folds to
// a blank or to a letter of "then", so ASCII letters alone are folded.
qsizetype findThen(const char16_t* code, qsizetype size)
{
    for (qsizetype i = 0; i + 6 <= size; ++i) {
        if (code[i] != u' ' || (code[i + 1] | 0x20) != u't')
            continue;
        if ((code[i + 2] | 0x20) == u'h' && (code[i + 3] | 0x20) == u'e' && (code[i + 4] | 0x20) == u'n' &&
            code[i + 5] == u' ')
            return i;
    }
    return -1;
}

// The longest first word a keyword has ("Function", "Property").
constexpr qsizetype kFirstWordMax = 8;

// A word of at most kFirstWordMax ASCII characters, A to Z folded to small letters, one character a
// byte: two such words are packed alike exactly when they are equal without regard to case.
uint64_t packedWord(QStringView word)
{
    uint64_t packed = 0;
    for (qsizetype i = 0; i < word.size(); ++i)
        packed |= uint64_t(casefold::foldAscii(word[i].unicode())) << (8 * i);
    return packed;
}

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

QStringView trimmedRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.first(end);
}

// Length of the white space (blank, CR, LF, TAB, FF, VT) at the front of text.
qint64 leadingWhiteSpace(QStringView text)
{
    qint64 n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u != u' ' && u != u'\r' && u != u'\n' && u != u'\t' && u != u'\f' && u != u'\v')
            break;
        ++n;
    }
    return n;
}

// Blanks first, then the parts; one allocation.
QString indented(qint64 blanks, std::initializer_list<QStringView> parts)
{
    qsizetype size = qsizetype(blanks);
    for (QStringView part : parts)
        size += part.size();
    QString line;
    line.reserve(size);
    line.resize(qsizetype(blanks), u' ');
    for (QStringView part : parts)
        line += part;
    return line;
}

} // namespace

void clsIndentVBScript::Initialise()
{
    mendwick::ErrorTrace trace(kComponent, "Initialise");
    mendwick::Guard(trace, [&] {
        static constexpr QStringView scopes[] = {u"", u"Public ", u"Private ", u"Friend "};
        static constexpr QStringView statics[] = {u"", u"Static "};
        static constexpr QStringView kinds[] = {
            u"Sub", u"Function", u"Property Let", u"Property Get", u"Property Set", u"Type", u"Enum"};
        m_procedureStart.clear();
        m_opensTypeOrEnum.clear();
        for (QStringView scope : scopes) {
            for (QStringView isStatic : statics) {
                for (QStringView kind : kinds) {
                    QString keyword;
                    keyword += scope;
                    keyword += isStatic;
                    keyword += kind;
                    m_opensTypeOrEnum.push_back(keyword.endsWith(u"Type", Qt::CaseInsensitive) ||
                                                keyword.endsWith(u"Enum", Qt::CaseInsensitive));
                    m_procedureStart.append(std::move(keyword));
                }
            }
        }
        m_indent = {QStringLiteral("If"),          QStringLiteral("ElseIf"),  QStringLiteral("Else"),
                    QStringLiteral("#If"),         QStringLiteral("#ElseIf"), QStringLiteral("#Else"),
                    QStringLiteral("Select Case"), QStringLiteral("Case"),    QStringLiteral("With"),
                    QStringLiteral("For"),         QStringLiteral("Do"),      QStringLiteral("While")};
        m_procedureEnd = {QStringLiteral("End Sub"), QStringLiteral("End Function"),
                          QStringLiteral("End Property"), QStringLiteral("End Type"),
                          QStringLiteral("End Enum")};
        m_outdent = {QStringLiteral("ElseIf"),  QStringLiteral("Else"),       QStringLiteral("End If"),
                     QStringLiteral("#ElseIf"), QStringLiteral("#Else"),      QStringLiteral("#End If"),
                     QStringLiteral("Case"),    QStringLiteral("End Select"), QStringLiteral("End With"),
                     QStringLiteral("Next"),    QStringLiteral("Loop"),       QStringLiteral("Wend")};
        m_byFirstLetter.fill(KeywordIndexes{});
        const auto index = [&](const QStringList& keywords, std::vector<uint8_t> KeywordIndexes::*bucket) {
            for (qsizetype k = 0; k < keywords.size(); ++k)
                (m_byFirstLetter[keywords[k].front().unicode() | 0x20].*bucket).push_back(uint8_t(k));
        };
        index(m_indent, &KeywordIndexes::indent);
        index(m_outdent, &KeywordIndexes::outdent);
        index(m_procedureStart, &KeywordIndexes::procedureStart);
        index(m_procedureEnd, &KeywordIndexes::procedureEnd);
        const auto addFirstWord = [&](QStringView keyword) {
            const qsizetype blank = keyword.indexOf(u' ');
            const QStringView word = blank < 0 ? keyword : keyword.first(blank);
            std::vector<uint64_t>& words = m_byFirstLetter[word.front().unicode() | 0x20].firstWords;
            const uint64_t packed = packedWord(word);
            if (std::find(words.begin(), words.end(), packed) == words.end())
                words.push_back(packed);
        };
        for (const QStringList* keywords : {&m_indent, &m_outdent, &m_procedureStart, &m_procedureEnd})
            for (const QString& keyword : *keywords)
                addFirstWord(keyword);
        addFirstWord(u"If");
        addFirstWord(u"#If");
        m_level = 0;
        m_pending = 0;
    });
}

void clsIndentVBScript::Reset()
{
    mendwick::ErrorTrace trace(kComponent, "Reset");
    m_level = 0;
    m_pending = 0;
    m_continuing = false;
    // A file that ends inside a continued If or a Type/Enum block must not bend the next file.
    m_inContinuedIf = false;
    m_inTypeOrEnum = false;
}

QString clsIndentVBScript::IndentLine(const QString& InputLine, qint64 maxBlanks)
{
    mendwick::ErrorTrace trace(kComponent, "IndentLine");
    return mendwick::Guard(
        trace,
        [&] {
            QString line;
            indentLine(InputLine, maxBlanks, &line);
            return line;
        },
        QString());
}

qint64 clsIndentVBScript::IndentBlanks(const QString& InputLine, qint64 maxBlanks)
{
    mendwick::ErrorTrace trace(kComponent, "IndentLine");
    return mendwick::Guard(
        trace, [&] { return indentLine(InputLine, maxBlanks, nullptr); }, qint64(0));
}

qint64 clsIndentVBScript::IndentBlanksOfTrimmed(QStringView trimmedLine)
{
    mendwick::ErrorTrace trace(kComponent, "IndentLine");
    return mendwick::Guard(
        trace, [&] { return indentLine(trimmedLine, std::numeric_limits<qint64>::max(), nullptr, true); },
        qint64(0));
}

qint64 clsIndentVBScript::indentLine(QStringView inputLine, qint64 maxBlanks, QString* line, bool cleanLine)
{
    // What the line would start with; the line itself is only built when asked for.
    qint64 leading = 0;
    const auto indented = [&](qint64 blanks, std::initializer_list<QStringView> parts) {
        leading = std::min(blanks, maxBlanks);
        if (line)
            *line = ::folionix::indented(leading, parts);
    };
    const clsLanguageOptions& options = Options().VBScriptOptions;
    const qint64 width = std::max<qint64>(options.TabSize, 0);
    const int32_t style = options.CommentsIndentStyle;

    // Lines mostly come without CRs: they are only copied to be taken out.
    QString withoutCRs;
    QStringView text = inputLine;
    if (!cleanLine && text.contains(u'\r')) {
        withoutCRs = inputLine.toString();
        withoutCRs.remove(u'\r');
        text = withoutCRs;
    }
    const QStringView trimmed = cleanLine ? text : text.trimmed();
    if (style == 2 && trimmed.startsWith(u'\'')) {
        if (line)
            *line = inputLine.toString();
        return leadingWhiteSpace(inputLine);
    }

    if (!m_continuing)
        m_pending = 0;
    if (!trimmed.isEmpty()) {
        // The line is read as if one blank followed it: a colon or "Rem" at the very end then looks
        // like one inside the line. Only quotes, colons, apostrophes and R stop the scan.
        const char16_t* const chars = trimmed.utf16();
        const qsizetype n = trimmed.size();
        const qint64 continuationLevels = m_continuing ? 2 : 0;
        qsizetype start = 0;
        bool comment = false;
        for (qsizetype i = 0; i < n; ++i) {
            i = nextLineStop(chars, i, n);
            if (i == n)
                break;
            const char16_t c = chars[i];
            if (c == u'"') {
                // A string literal runs to its closing quote, or to the end of the line.
                ++i;
                i = nextQuote(chars, i, n);
                continue;
            }
            if (c == u':') {
                if (i + 1 == n || chars[i + 1] == u' ') {
                    // The statement runs from its start up to the colon, not beyond it.
                    classify(trimmed.sliced(start, i - start), start == 0);
                    start = i + 2;
                }
            } else if (c == u'\'' || ((c | 0x20) == u'r' && isRemAt(chars, n, i))) {
                comment = true;
                if (i == 0) {
                    // A whole-line comment takes no part in block tracking.
                    qint64 blanks = 0;
                    if (style == 1)
                        blanks = width * m_level;
                    else if (style == 0 && m_level >= 1)
                        blanks = width;
                    indented(blanks, {trimmed});
                } else {
                    classify(trimmed.sliced(start, i - start), start == 0);
                    const QStringView code = trimmedRight(trimmed.first(i));
                    const QString gap(width > 0 ? qsizetype(width) : 1, u' ');
                    indented(width * (m_level + continuationLevels), {code, gap, trimmed.sliced(i)});
                    m_continuing = trimmed.endsWith(u" _");
                }
                break;
            }
        }
        if (!comment) {
            if (start < trimmed.size())
                classify(trimmed.sliced(start), start == 0);
            indented(width * (m_level + continuationLevels), {trimmed});
            m_continuing = trimmed.endsWith(u" _");
        }
    }

    if (!m_continuing) {
        m_level = int16_t(std::clamp<int32_t>(m_level + m_pending, 0, kLevelMax));
        m_pending = 0;
    }
    return leading;
}

void clsIndentVBScript::classify(QStringView statement, bool firstStatement)
{
    int16_t indentNext = 0;
    int16_t outdentThis = 0;
    checkStatement(statement, indentNext, outdentThis);
    apply(indentNext, outdentThis, firstStatement);
}

void clsIndentVBScript::apply(int16_t indentNext, int16_t outdentThis, bool firstStatement)
{
    if (firstStatement) {
        m_level = int16_t(std::max<int32_t>(m_level - outdentThis, 0));
        m_pending = saturated(m_pending + indentNext);
    } else {
        m_pending = saturated(m_pending + indentNext - outdentThis);
    }
}

void clsIndentVBScript::CheckLine(QStringView sLine, int16_t& miIndentNext, int16_t& iOutdentThis)
{
    miIndentNext = 0;
    iOutdentThis = 0;
    mendwick::ErrorTrace trace(kComponent, "CheckLine");
    mendwick::Guard(trace, [&] { checkStatement(sLine, miIndentNext, iOutdentThis); });
}

bool clsIndentVBScript::mayStartWithKeyword(QStringView s) const
{
    if (s.isEmpty())
        return false;
    // A keyword matches only when the statement's first word, up to a blank or colon, is the keyword's
    // own first word. Only ASCII is folded here: a word with other characters is left to the full test.
    const char16_t first = s.front().unicode();
    if (first >= 128)
        return true;
    const std::vector<uint64_t>& words = m_byFirstLetter[first | 0x20].firstWords;
    if (words.empty())
        return false;
    qsizetype n = 0;
    bool ascii = true;
    while (n < s.size() && s[n] != u' ' && s[n] != u':') {
        ascii = ascii && s[n].unicode() < 128;
        ++n;
    }
    if (!ascii)
        return true;
    if (n > kFirstWordMax)
        return false;
    return std::find(words.begin(), words.end(), packedWord(s.first(n))) != words.end();
}

void clsIndentVBScript::checkStatement(QStringView sLine, int16_t& miIndentNext, int16_t& iOutdentThis)
{
    const QStringView s = sLine.trimmed();
    if (!m_inContinuedIf && !mayStartWithKeyword(s)) {
        miIndentNext = 0;
        iOutdentThis = 0;
        return;
    }
    int16_t indentNext = 0;
    int16_t outdentThis = 0;
    // Only keywords that start with the statement's first letter can match it; their order does
    // not matter, as matches are only counted or flag a state.
    const KeywordIndexes* firsts = nullptr;
    if (!s.isEmpty() && s.front().unicode() < 128)
        firsts = &m_byFirstLetter[s.front().unicode() | 0x20];
    const auto count = [&](const QStringList& keywords, const std::vector<uint8_t>* indexes, auto onMatch) {
        if (!indexes) {
            for (qsizetype k = 0; k < keywords.size(); ++k)
                if (matches(s, keywords[k]))
                    onMatch(k);
            return;
        }
        for (const uint8_t k : *indexes)
            if (matches(s, keywords[k]))
                onMatch(k);
    };
    if (!m_inTypeOrEnum) {
        count(m_indent, firsts ? &firsts->indent : nullptr, [&](qsizetype) { ++indentNext; });
        count(m_outdent, firsts ? &firsts->outdent : nullptr, [&](qsizetype) { ++outdentThis; });
    }
    const bool wasInTypeOrEnum = m_inTypeOrEnum;
    count(m_procedureStart, firsts ? &firsts->procedureStart : nullptr, [&](qsizetype k) {
        if (!wasInTypeOrEnum)
            ++indentNext;
        if (m_opensTypeOrEnum[size_t(k)])
            m_inTypeOrEnum = true;
    });
    count(m_procedureEnd, firsts ? &firsts->procedureEnd : nullptr, [&](qsizetype) {
        m_inTypeOrEnum = false;
        ++outdentThis;
    });
    if (!m_inTypeOrEnum && (m_inContinuedIf || startsWithWord(s, u"If") || startsWithWord(s, u"#If"))) {
        if (m_inContinuedIf)
            indentNext = 1;
        m_inContinuedIf = s.endsWith(u" _");
        QVarLengthArray<char16_t, 256> code;
        codeOutsideStrings(s, code);
        const qsizetype then = findThen(code.constData(), code.size());
        if (then >= 0) {
            // Code after Then makes it a single-line If.
            if (!isBlank(QStringView(code.constData() + then + 6, code.size() - then - 6)))
                indentNext = 0;
            m_inContinuedIf = false;
        }
        // A continued If indents only after its last line.
        if (m_inContinuedIf)
            indentNext = 0;
    }
    miIndentNext = indentNext;
    iOutdentThis = outdentThis;
}

bool clsIndentVBScript::IsRem(QStringView sLine, qsizetype position) const
{
    mendwick::ErrorTrace trace(kComponent, "IsRem");
    return mendwick::Guard(
        trace,
        [&] {
            if (position < 1 || position + 3 > sLine.size())
                return false;
            const qsizetype i = position - 1;
            return equalsIgnoringCase(sLine.sliced(i, 4), u"Rem ") && (i == 0 || sLine[i - 1] == u' ');
        },
        false);
}

clsIndentVBScript& IndentVBScript()
{
    // Never destroyed: callers may still indent while other process-wide objects shut down.
    static clsIndentVBScript* instance = [] {
        auto* indenter = new clsIndentVBScript;
        indenter->Initialise();
        return indenter;
    }();
    return *instance;
}

} // namespace folionix
