/*
 * Maps dotted setting paths such as "Fonts.ASPComment.Size", "JScript.TabSize" or a plain scalar
 * name onto fields of a clsOptions record, so that settings can be set, read and listed by name.
 * resolve walks the record through the forEach… visitors to reach the named field. assign parses
 * text into that field's type and checks it against the entry that SettingRangeFor finds in the
 * SettingRanges table, where entries may use "*" wildcards. show turns a field back into text, and
 * SettingPathOf goes the other way, from a field's address to its path. Names and keys are
 * compared without regard to letter case throughout.
 */
#include "SettingsFields.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <type_traits>

namespace folionix {

namespace {

bool parseBool(const QString& text, bool* out)
{
    // Trimmed and lowered, so " Yes " and "ON" both read as true. Text outside the two word lists
    // fails and leaves *out untouched.
    const QString t = text.trimmed().toLower();
    if (t == u"1" || t == u"-1" || t == u"true" || t == u"yes" || t == u"on") {
        *out = true;
        return true;
    }
    if (t == u"0" || t == u"false" || t == u"no" || t == u"off") {
        *out = false;
        return true;
    }
    return false;
}

bool parseInteger(const QString& text, qint64* out)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    // Hex digits are parsed as unsigned 64-bit and then cast, so "&H80000008" gives 2147483656
    // rather than a negative number. "-0x" negates the parsed value, and anything else is read as
    // base-10.
    if (t.startsWith(u"0x", Qt::CaseInsensitive) || t.startsWith(u"&H", Qt::CaseInsensitive))
        v = qint64(t.mid(2).toULongLong(&ok, 16));
    else if (t.startsWith(u"-0x", Qt::CaseInsensitive))
        v = -qint64(t.mid(3).toULongLong(&ok, 16));
    else
        v = t.toLongLong(&ok, 10);
    // *out is written only on success, so a caller's value survives bad text.
    if (ok)
        *out = v;
    return ok;
}

// Assigns text to a field of any of the setting types; range (when there is one) bounds the value.
template <typename T>
bool assign(T& field, const QString& text, const QString& path, const SettingRange* range, QString* error)
{
    // Dereferences range, so it is only called on branches where range is non-null.
    const auto outOfRange = [&] {
        *error = QStringLiteral("%1 must be %2").arg(path, DescribeRange(*range));
        return false;
    };
    // The branch is chosen at compile time from the field's type; a bool field ignores any range.
    if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        if (!parseBool(text, &b)) {
            *error = QStringLiteral("%1 must be a yes/no value (1 or 0), not '%2'").arg(path, text);
            return false;
        }
        field = b;
    } else if constexpr (std::is_same_v<T, QString>) {
        // With a range, only an Encoding entry can pass, because the text overload of InRange is
        // false for every other kind; without one, any text is stored as is.
        if (range && !InRange(*range, text))
            return outOfRange();
        field = text;
    } else if constexpr (std::is_same_v<T, double>) {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d) || (range && !InRange(*range, d))) {
            // With a range, every failure (not a number, or out of bounds) reports the range's
            // description rather than "must be a number".
            if (range)
                return outOfRange();
            *error = QStringLiteral("%1 must be a number, not '%2'").arg(path, text);
            return false;
        }
        field = d;
    } else {
        // Parsed as 64 bits and checked before narrowing, so that nothing wraps into range.
        qint64 v = 0;
        const bool parsed = parseInteger(text, &v);
        // With a range the failure message is always the range text, and the table's bounds stand
        // in for the type's limits.
        if (range) {
            if (!parsed || !InRange(*range, double(v)))
                return outOfRange();
            // A colour's 32-bit pattern (0x80000008) is kept in the field's signed form.
            field = range->kind == ValueKind::Colour ? T(int32_t(uint32_t(v))) : T(v);
            return true;
        }
        // Without a range the 64-bit value must fit the field's type: for an int16_t field "40000"
        // fails with "from -32768 to 32767".
        if (!parsed || v < qint64(std::numeric_limits<T>::min()) ||
            v > qint64(std::numeric_limits<T>::max())) {
            *error = QStringLiteral("%1 must be a whole number from %2 to %3")
                         .arg(path)
                         .arg(qint64(std::numeric_limits<T>::min()))
                         .arg(qint64(std::numeric_limits<T>::max()));
            return false;
        }
        field = T(v);
    }
    return true;
}

template <typename T> QString show(const T& field)
{
    // Inverse of assign for the store's forms: bools as "1"/"0", text unchanged. Doubles use
    // QString::number's default of 6 significant digits, so 0.1234567 shows as "0.123457".
    if constexpr (std::is_same_v<T, bool>)
        return field ? QStringLiteral("1") : QStringLiteral("0");
    else if constexpr (std::is_same_v<T, QString>)
        return field;
    else
        return QString::number(field);
}

bool sameName(const char* name, QStringView wanted)
{
    return wanted.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Finds the field `name` in a record and applies op(field); false when there is no such field.
template <typename Visit, typename Record, typename Op>
bool onField(Visit visit, Record& record, QStringView name, Op&& op)
{
    // The visitor offers every field and cannot be stopped early, so found keeps op to the first
    // match.
    bool found = false;
    visit(record, [&](const char* fieldName, auto& field) {
        if (!found && sameName(fieldName, name)) {
            found = true;
            op(field);
        }
    });
    return found;
}

// Resolves a path to its field and applies op; false when the path names nothing.
template <typename Op> bool resolve(clsOptions& o, const QString& path, Op&& op)
{
    // A path with no dot is a scalar setting. "Fonts.<key>.<field>" and
    // "HeaderCodes.<key>.<field>" are split at the last dot, so a key may itself contain dots. Any
    // other head names a language record, whose remaining text must equal one field name.
    const qsizetype firstDot = path.indexOf(u'.');
    if (firstDot < 0) {
        return onField([](clsOptions& r, auto&& v) { forEachScalarSetting(r, v); }, o, path, op);
    }
    const QStringView head = QStringView(path).left(firstDot);
    const QStringView rest = QStringView(path).mid(firstDot + 1);
    if (head.compare(u"Fonts", Qt::CaseInsensitive) == 0 ||
        head.compare(u"HeaderCodes", Qt::CaseInsensitive) == 0) {
        // "Fonts.Size" has no key and names nothing.
        const qsizetype lastDot = rest.lastIndexOf(u'.');
        if (lastDot < 0)
            return false;
        const QStringView key = rest.left(lastDot);
        const QStringView field = rest.mid(lastDot + 1);
        if (head.compare(u"Fonts", Qt::CaseInsensitive) == 0) {
            // Example: "Fonts.ASPComment.Size" gives key "ASPComment" and field "Size". A key not
            // already in Fonts fails; nothing is created.
            for (auto& [name, font] : o.Fonts)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return onField([](clsFont& r, auto&& v) { forEachFontField(r, v); }, font, field, op);
            return false;
        }
        for (auto& [name, codes] : o.HeaderCodes)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return onField([](clsHeaderCode& r, auto&& v) { forEachHeaderField(r, v); }, codes, field,
                               op);
        return false;
    }
    bool found = false;
    // Same first-match guard as in onField, applied to record names.
    forEachLanguageRecord(o, [&](const char* recordName, clsLanguageOptions& record) {
        if (!found && sameName(recordName, head))
            found = onField([](clsLanguageOptions& r, auto&& v) { forEachLanguageField(r, v); }, record, rest,
                            op);
    });
    return found;
}

// Whether path ("Fonts.ASPComment.Size") fits pattern ("Fonts.*.Size"): as many parts, each equal but
// for letter case, or "*" in the pattern. Asked for every setting read against every range, so it
// compares in place rather than splitting either text.
bool pathMatches(QLatin1StringView pattern, QStringView path)
{
    // Example: "Fonts.*.Size" against "Fonts.ASPComment.Size" matches part by part. "*.TabSize"
    // against "TabSize" fails, because the path runs out after one part while the pattern has two.
    // A "*" also matches an empty part.
    qsizetype p = 0;
    qsizetype q = 0;
    for (;;) {
        qsizetype patternEnd = pattern.indexOf(u'.', p);
        if (patternEnd < 0)
            patternEnd = pattern.size();
        qsizetype pathEnd = path.indexOf(u'.', q);
        if (pathEnd < 0)
            pathEnd = path.size();
        const QLatin1StringView part = pattern.sliced(p, patternEnd - p);
        if (part != QLatin1StringView("*") &&
            part.compare(path.sliced(q, pathEnd - q), Qt::CaseInsensitive) != 0)
            return false;
        // Both texts must end on the same part, so a different number of parts never matches.
        const bool patternDone = patternEnd == pattern.size();
        const bool pathDone = pathEnd == path.size();
        if (patternDone || pathDone)
            return patternDone && pathDone;
        p = patternEnd + 1;
        q = pathEnd + 1;
    }
}

QString boundText(double value)
{
    // Fifteen significant digits keep bounds such as 1000000 as "1000000"; QString::number's
    // default precision would print "1e+06".
    return QString::number(value, 'g', 15);
}

// "1 to 47, 50 to 68 or 256"
QString intervalsText(const SettingRange& range)
{
    // Reached only through DescribeRange for Whole and Number entries, whose allowed lists in the
    // table are non-empty; takeLast needs at least one part.
    QStringList parts;
    for (const Interval& i : range.allowed)
        parts << (i.low == i.high ? boundText(i.low)
                                  : QStringLiteral("%1 to %2").arg(boundText(i.low), boundText(i.high)));
    const QString last = parts.takeLast();
    return parts.isEmpty() ? last : parts.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}

} // namespace

// Built once, on first call. SettingRangeFor returns the first entry whose pattern matches, so an
// entry must precede any wildcard that would also cover its path. Colour and Encoding entries
// leave allowed empty because their checks come from colourIntervals and knownEncoding.
const std::vector<SettingRange>& SettingRanges()
{
    using K = ValueKind;
    // Window positions and sizes are twips; a million covers any desktop of several screens.
    constexpr double Twips = 1'000'000;
    // Margins are in the measuring system's unit (inches or centimetres).
    static const std::vector<SettingRange> ranges = {
        {"ExportFormat", K::Whole, {{0, 5}, {99, 99}}},
        {"AlwaysShowCustomWindow", K::Whole, {{-1, 1}}},
        {"bmAlignment", K::Whole, {{0, 2}}},
        {"bmPrintLocation", K::Whole, {{0, 1}}},
        {"ClientSideScriptingLanguage", K::Whole, {{LangJScript, LangHTML}}},
        {"ColorMode", K::Whole, {{0, 2}}},
        {"Columns", K::Whole, {{1, 5}}},
        {"Duplex", K::Whole, {{1, 3}}},
        {"HorizontalSplitterPosition", K::Whole, {{0, Twips}}},
        {"LineSpacing", K::Whole, {{1, 4}}}, // single, one and a half, double, half
        {"MainWindowHeight", K::Whole, {{0, Twips}}},
        {"MainWindowLeft", K::Whole, {{-Twips, Twips}}},
        {"MainWindowTop", K::Whole, {{-Twips, Twips}}},
        {"MainWindowWidth", K::Whole, {{0, Twips}}},
        {"MarginBottom", K::Number, {{0, 20}}},
        {"MarginLeft", K::Number, {{0, 20}}},
        {"MarginRight", K::Number, {{0, 20}}},
        {"MarginTop", K::Number, {{0, 20}}},
        {"PageBorder", K::Whole, {{0, 7}}},
        {"PageOrientation", K::Whole, {{0, 1}}},
        {"PaperBin", K::Whole, {{1, 11}, {14, 15}, {256, 256}}},
        {"PaperSize", K::Whole, {{1, 47}, {50, 68}, {256, 256}}}, // 48 and 49 are reserved; 256 custom
        {"PrintQuality", K::Whole, {{-4, -1}, {1, 4}}},
        {"PrintWhat", K::Whole, {{0, 3}}},
        {"ScaleOutput", K::Whole, {{10, 400}}},
        {"ServerSideScriptingLanguage", K::Whole, {{LangJScript, LangHTML}}},
        {"SourceFontColor", K::Colour, {}},
        {"SourceBackColor", K::Colour, {}},
        {"SourceFontSize", K::Whole, {{1, 71}}},
        {"VerticalSplitterPosition", K::Whole, {{0, Twips}}},
        {"Zoom", K::Number, {{1, 1000}}},
        {"ZoomMode", K::Whole, {{0, 5}}},
        {"LineNumberStep", K::Whole, {{0, 1000}}}, // 0 numbers every line, as 1 does
        {"ResetLineNumbersOn", K::Whole, {{0, 2}}},
        {"SourceEncoding", K::Encoding, {}},
        {"*.CommentsIndentStyle", K::Whole, {{0, 2}}},
        {"*.ScriptTagsBorderColor", K::Colour, {}},
        {"*.ScriptTagsFillColor", K::Colour, {}},
        {"*.TabSize", K::Whole, {{0, 16}}},
        {"Fonts.*.Size", K::Whole, {{1, 71}}},
        {"Fonts.*.Color", K::Colour, {}},
    };
    return ranges;
}

const SettingRange* SettingRangeFor(QStringView path)
{
    // Linear scan; nullptr means assign checks the value only against its type's limits.
    for (const SettingRange& r : SettingRanges())
        if (pathMatches(QLatin1StringView(r.path), path))
            return &r;
    return nullptr;
}

namespace {

// The colours a Colour setting takes: RGB, and the system colours 0 (scroll bar) to 30 (menu bar).
const std::vector<Interval>& colourIntervals()
{
    static const std::vector<Interval> colours = {{0, 0xFFFFFF}, {0x80000000, 0x8000001E}};
    return colours;
}

const std::vector<Interval>& intervalsOf(const SettingRange& range)
{
    return range.kind == ValueKind::Colour ? colourIntervals() : range.allowed;
}

bool knownEncoding(const QString& name)
{
    // Empty text and "auto" are accepted. Text that does not round-trip through Latin-1, or holds
    // a NUL that would cut the C string short, is refused before the name is looked up by the
    // converter or by the decoder.
    if (name.isEmpty() || name.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray latin = name.toLatin1();
    if (latin.contains('\0') || QString::fromLatin1(latin) != name)
        return false;
    return QStringConverter::encodingForName(latin.constData()).has_value() ||
           QStringDecoder(latin.constData()).isValid();
}

} // namespace

QString DescribeRange(const SettingRange& range)
{
    // Encoding and Colour have fixed descriptions; Whole leaves the switch to share the final line
    // with its different wording.
    switch (range.kind) {
    case ValueKind::Encoding:
        return QStringLiteral("auto or the name of an encoding this system can decode, such as UTF-8 or "
                              "windows-1252");
    case ValueKind::Colour:
        return QStringLiteral("a colour from 0x000000 to 0xFFFFFF (0x00BBGGRR) or a system colour from "
                              "0x80000000 to 0x8000001E");
    case ValueKind::Number:
        return QStringLiteral("a number from ") + intervalsText(range);
    case ValueKind::Whole:
        break;
    }
    return QStringLiteral("a whole number from ") + intervalsText(range);
}

bool InRange(const SettingRange& range, double value)
{
    // Whole and Colour values must be integral, so 2.5 fails. A negative int32 colour is shifted
    // by 2^32: -1 becomes 0xFFFFFFFF, which lies in neither colour interval and fails.
    if (range.kind == ValueKind::Encoding || !std::isfinite(value))
        return false;
    if (range.kind != ValueKind::Number && value != std::trunc(value))
        return false;
    if (range.kind == ValueKind::Colour && value < 0 && value >= double(std::numeric_limits<int32_t>::min()))
        value += 4294967296.0;
    for (const Interval& i : intervalsOf(range))
        if (value >= i.low && value <= i.high)
            return true;
    return false;
}

bool InRange(const SettingRange& range, const QString& value)
{
    // Text is only ever in range for an Encoding entry.
    return range.kind == ValueKind::Encoding && knownEncoding(value);
}

// Returns an empty string when field belongs to no setting of options. The name lambda runs only
// on a match, and the path.isEmpty test keeps the first one. Visiting order is scalars, language
// records, fonts, header codes, the same as SettingNames.
QString SettingPathOf(clsOptions& options, const void* field)
{
    // Addresses are compared first: loading asks this for every stored value.
    QString path;
    const auto check = [&](const auto& candidate, auto&& name) {
        if (path.isEmpty() && static_cast<const void*>(&candidate) == field)
            path = name();
    };
    forEachScalarSetting(
        options, [&](const char* name, auto& f) { check(f, [&] { return QString::fromLatin1(name); }); });
    forEachLanguageRecord(options, [&](const char* record, clsLanguageOptions& l) {
        forEachLanguageField(l, [&](const char* name, auto& f) {
            check(f, [&] { return QString::fromLatin1(record) + u'.' + QString::fromLatin1(name); });
        });
    });
    for (auto& font : options.Fonts) {
        const QString& key = font.first;
        forEachFontField(font.second, [&](const char* name, auto& f) {
            check(f, [&] { return QStringLiteral("Fonts.") + key + u'.' + QString::fromLatin1(name); });
        });
    }
    for (auto& codes : options.HeaderCodes) {
        const QString& key = codes.first;
        forEachHeaderField(codes.second, [&](const char* name, auto& f) {
            check(f, [&] { return QStringLiteral("HeaderCodes.") + key + u'.' + QString::fromLatin1(name); });
        });
    }
    return path;
}

bool SetSettingByName(clsOptions& options, const QString& path, const QString& value, QString* error)
{
    QString problem;
    bool assigned = false;
    const QString name = path.trimmed();
    // Messages use the name as the table spells it, whatever the letter case given.
    QString canonical = name;
    // No break: the last case-insensitive match in the list sets the spelling, and an unknown name
    // keeps the text given.
    for (const QString& listed : SettingNames(options))
        if (listed.compare(name, Qt::CaseInsensitive) == 0)
            canonical = listed;
    // Looked up with the trimmed name, matched without regard to letter case.
    const SettingRange* range = SettingRangeFor(name);
    const bool found = resolve(
        options, name, [&](auto& field) { assigned = assign(field, value, canonical, range, &problem); });
    if (!found)
        problem = QStringLiteral("unknown setting '%1'").arg(path);
    // error may be null; on success it is cleared, and an unknown path is quoted untrimmed.
    if (error)
        *error = (found && assigned) ? QString() : problem;
    return found && assigned;
}

std::optional<QString> SettingValueByName(clsOptions& options, const QString& path)
{
    QString text;
    // nullopt only when the path names nothing; an empty text field gives an empty string instead.
    if (!resolve(options, path.trimmed(), [&](auto& field) { text = show(field); }))
        return std::nullopt;
    return text;
}

QStringList SettingNames(clsOptions& options)
{
    QStringList names;
    // One entry per field, with font and header-code keys spelled as they are held in the record.
    forEachScalarSetting(options, [&](const char* name, auto&) { names << QString::fromLatin1(name); });
    forEachLanguageRecord(options, [&](const char* record, clsLanguageOptions& l) {
        forEachLanguageField(l, [&](const char* field, auto&) {
            names << QString::fromLatin1(record) + u'.' + QString::fromLatin1(field);
        });
    });
    for (auto& font : options.Fonts) {
        const QString& key = font.first;
        forEachFontField(font.second, [&](const char* field, auto&) {
            names << QStringLiteral("Fonts.") + key + u'.' + QString::fromLatin1(field);
        });
    }
    for (auto& codes : options.HeaderCodes) {
        const QString& key = codes.first;
        forEachHeaderField(codes.second, [&](const char* field, auto&) {
            names << QStringLiteral("HeaderCodes.") + key + u'.' + QString::fromLatin1(field);
        });
    }
    return names;
}

} // namespace folionix
