/*
 * Loads and saves the settings object to a store of named values under OptionsRootKey. The layout
 * is data: StoredField tables pair a stored name with a pointer to a member of clsOptions,
 * clsHeaderCode, clsFont or clsLanguageOptions, and generic helpers visit that member to read or
 * write it as its type. readTyped parses each value and checks it against its setting's range; a
 * value that fails is reported and replaced by the default from a fresh clsOptions. Each load,
 * save or font reset opens a StoreSession, which picks the hive once and sends all its writes at
 * the end. Single reads and writes outside a session choose the hive per call, and a write failure
 * is shown once per pair of store files.
 */
#include "Persistence.h"
#include "Regtools.h"
#include "SettingsFields.h"
#include "SettingsStore.h"
#include "TagFiles.h"
#include "UserMessages.h"

#include <ErrorTrace.h>

#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <limits>
#include <span>
#include <type_traits>
#include <variant>

namespace folionix {

// ---------------------------------------------------------------------------------------------
// The layout of the store as data: each entry names the stored value and the field it holds.

namespace {

// One alternative per stored type; std::visit recovers the member's type when a field is read or
// saved.
template <typename R>
using FieldOf = std::variant<QString R::*, bool R::*, int16_t R::*, int32_t R::*, double R::*>;

// trimmedOnLoad applies only to text fields, whose value is trimmed after reading.
template <typename R> struct StoredField
{
    const char* name;
    FieldOf<R> field;
    bool trimmedOnLoad = false;
};

using O = clsOptions;

// The root key in the order it is written. "Always Show Custom Window" is written, never read;
// "Source Encoding" and "Line Numbers From Source" carry this build's own settings.
const StoredField<O> kRootFields[] = {
    {"Device", &O::Device},
    {"Page Border", &O::PageBorder},
    {"Columns", &O::Columns},
    {"Print Quality", &O::PrintQuality},
    {"Line Spacing", &O::LineSpacing},
    {"Duplex", &O::Duplex},
    {"Page Orientation", &O::PageOrientation},
    {"Scale Output", &O::ScaleOutput},
    {"Paper Bin", &O::PaperBin},
    {"Paper Size", &O::PaperSize},
    {"View Exported File", &O::ViewExportedFile},
    {"Always Show Custom Window", &O::AlwaysShowCustomWindow},
    {"Toolbar Visible", &O::ToolbarVisible},
    {"Color Mode", &O::ColorMode},
    {"Print What", &O::PrintWhat},
    {"ZoomMode", &O::ZoomMode},
    {"Zoom", &O::Zoom},
    {"Watermark Bitmap File", &O::WatermarkBitmapFile, true},
    {"CoverSheet File Name", &O::CoverSheetFileName, true},
    {"PrintTOC", &O::PrintToc},
    {"Current Home Site", &O::CurrentHomeSite},
    {"Recent Home Sites", &O::RecentHomeSites},
    {"File Filter", &O::FileFilter},
    {"ExportFormat", &O::ExportFormat},
    {"ExportPath", &O::ExportPath},
    {"Print Line Numbers", &O::LineNumbersRequired},
    {"Reset Line Numbers On", &O::ResetLineNumbersOn},
    {"Line Number Step", &O::LineNumberStep},
    {"Line Numbers From Source", &O::LineNumbersFromSource},
    {"Show Files In SubFolders", &O::ShowFilesInSubFolders},
    {"Show Hidden Folders", &O::ShowHiddenFolders},
    {"Server Side Scripting Language", &O::ServerSideScriptingLanguage},
    {"Client Side Scripting Language", &O::ClientSideScriptingLanguage},
    {"Source Encoding", &O::SourceEncoding},
};

// The root key in the order it is read; names are matched ignoring case, so "PrintToc" finds the
// value written as "PrintTOC".
const char* const kRootLoadOrder[] = {
    "Color Mode",
    "Columns",
    "CoverSheet File Name",
    "Current Home Site",
    "File Filter",
    "Device",
    "Duplex",
    "Line Spacing",
    "Page Border",
    "Page Orientation",
    "Paper Bin",
    "Paper Size",
    "Print Quality",
    "PrintToc",
    "Print What",
    "Scale Output",
    "Toolbar Visible",
    "View Exported File",
    "Watermark Bitmap File",
    "Zoom",
    "ZoomMode",
    "ExportFormat",
    "ExportPath",
    "Print Line Numbers",
    "Reset Line Numbers On",
    "Show Files In SubFolders",
    "Show Hidden Folders",
    "Server Side Scripting Language",
    "Client Side Scripting Language",
    "Line Number Step",
    "Line Numbers From Source",
    "Source Encoding",
    "Recent Home Sites",
};

// Read from and saved to the "Source" subkey, in this order.
const StoredField<O> kSourceFields[] = {
    {"Font Name", &O::SourceFontName},       {"Font Size", &O::SourceFontSize},
    {"Font Bold", &O::SourceFontBold},       {"Font Italic", &O::SourceFontItalic},
    {"Font Color", &O::SourceFontColor},     {"Background Color", &O::SourceBackColor},
    {"Source WordWrap", &O::SourceWordWrap},
};

// The bitmap settings under the "Bitmaps" subkey.
const StoredField<O> kBitmapFields[] = {
    {"Include Bitmaps", &O::bmIncludeFormBitmaps},
    {"Directory", &O::bmDirectory},
    {"File Extension", &O::bmFileExtension},
    {"New Page After", &O::bmNewPageAfter},
    {"Alignment", &O::bmAlignment},
};

// The margins are reals, so they go through StoredReal on load and RealToStored on save.
const StoredField<O> kMarginFields[] = {
    {"Top", &O::MarginTop},
    {"Bottom", &O::MarginBottom},
    {"Left", &O::MarginLeft},
    {"Right", &O::MarginRight},
    {"Measuring System", &O::MeasuringSystem},
};

// The window size first: the splitter defaults are computed from it once it is read.
const StoredField<O> kMainWindowSizeFields[] = {
    {"Top", &O::MainWindowTop},       {"Left", &O::MainWindowLeft},           {"Width", &O::MainWindowWidth},
    {"Height", &O::MainWindowHeight}, {"Maximized", &O::MainWindowMaximized},
};
// Their defaults are worked out during load from the window size just read, not from
// freshDefaults.
const StoredField<O> kSplitterFields[] = {
    {"HorizontalSplitterPosition", &O::HorizontalSplitterPosition},
    {"VerticalSplitterPosition", &O::VerticalSplitterPosition},
};

// The centre part is stored as "Center".
const StoredField<clsHeaderCode> kHeaderFields[] = {
    {"Left", &clsHeaderCode::Left},
    {"Center", &clsHeaderCode::Centre},
    {"Right", &clsHeaderCode::Right},
};
// Each name serves both as the HeaderCodes key and as the subkey its three parts are stored under.
const char* const kHeaderKeys[] = {"Header Codes", "Footer Codes"};

// Each token class is a subkey under "Fonts" holding these six values.
const StoredField<clsFont> kFontFields[] = {
    {"Name", &clsFont::Name}, {"Size", &clsFont::Size},     {"Color", &clsFont::Color},
    {"Bold", &clsFont::Bold}, {"Italic", &clsFont::Italic}, {"Underline", &clsFont::Underline},
};

using L = clsLanguageOptions;
// Stored per language under "LanguagePreferences"; "Align Comments" holds CommentsIndentStyle.
const StoredField<L> kLanguageFields[] = {
    {"Format Keywords", &L::FormatKeywords},
    {"Align Comments", &L::CommentsIndentStyle},
    {"Indent Source Code", &L::IndentSourceCode},
    {"Tab Size", &L::TabSize},
    {"Attributes UpperCase", &L::AttibuteUpperCase},
    {"Elements UpperCase", &L::ElementUpperCase},
    {"Format Source", &L::FormatSource},
    {"Highlight Script Tags", &L::HighlightScriptTags},
    {"Script Tags Fill Color", &L::ScriptTagsFillColor},
    {"Script Tags Border Color", &L::ScriptTagsBorderColor},
    {"ScriptIndicator", &L::PrintScriptIndicator},
    {"PrintConnections", &L::PrintConnections},
};

// The load and save orders differ, but both list all twelve classes.
const QString* const kFontLoadOrder[] = {
    &tokenclass::PageHeaders,      &tokenclass::TOC,      &tokenclass::Identifiers, &tokenclass::LineNumbers,
    &tokenclass::Comments,         &tokenclass::Keywords, &tokenclass::Strings,     &tokenclass::Constants,
    &tokenclass::ProcedureHeaders, &tokenclass::Elements, &tokenclass::Attributes,  &tokenclass::Text,
};
const QString* const kFontSaveOrder[] = {
    &tokenclass::Identifiers, &tokenclass::Comments,  &tokenclass::LineNumbers,
    &tokenclass::PageHeaders, &tokenclass::Keywords,  &tokenclass::ProcedureHeaders,
    &tokenclass::Strings,     &tokenclass::Constants, &tokenclass::Elements,
    &tokenclass::Attributes,  &tokenclass::Text,      &tokenclass::TOC,
};

// The order in which the language records are loaded and saved.
const int32_t kLanguageOrder[] = {LangVBScript, LangJScript, LangHTML};

QString subkey(const char* suffix)
{
    // subkey("Fonts") gives OptionsRootKey followed by "\Fonts".
    return OptionsRootKey + QLatin1Char('\\') + QLatin1String(suffix);
}

QString languageKey(int32_t language)
{
    // Any code other than 1 or 2 maps to the HTML key, matching clsOptions::LanguageOptions.
    switch (language) {
    case LangJScript:
        return subkey("LanguagePreferences\\JScript");
    case LangVBScript:
        return subkey("LanguagePreferences\\VBScript");
    default:
        return subkey("LanguagePreferences\\HTML");
    }
}

// Where a stored value lives, for messages: "Margins\\Left".
QString storedName(const QString& key, const QString& name)
{
    QString where = key;
    // OptionsRootKey + "\Margins" with "Left" gives "Margins\Left"; the root key alone gives just
    // the name.
    if (where.startsWith(OptionsRootKey, Qt::CaseInsensitive))
        where = where.mid(OptionsRootKey.size());
    while (where.startsWith(QLatin1Char('\\')))
        where.remove(0, 1);
    return where.isEmpty() ? name : where + QLatin1Char('\\') + name;
}

// A stored value the setting cannot take is told once and replaced by the default; loading goes on.
void tellIgnored(const QString& key, const QString& name, const QString& path, const QString& text,
                 const QString& requirement, const QString& defaultText)
{
    ShowMessage(QStringLiteral("stored setting %1 (%2 = '%3') ignored: it must be %4; the default %5 is used")
                    .arg(path.isEmpty() ? name : path, storedName(key, name), text, requirement,
                         defaultText.isEmpty() ? QStringLiteral("''") : defaultText),
                MessageIcon::Warning);
}

// Reads one value typed as its field. A stored text that is no number of that kind, or lies outside
// the range of the setting at path, keeps the default. A missing value reads as the default, which is
// always in range, so only values actually stored are ever reported.
template <typename T>
T readTyped(const QString& key, const QString& name, const T& defaultValue, const QString& path)
{
    // With no path, or no range for it, only the type's own limits apply.
    const SettingRange* range = path.isEmpty() ? nullptr : SettingRangeFor(path);
    if constexpr (std::is_same_v<T, QString>) {
        // Text is checked only against a range; without one, any stored text is taken.
        const QString text = ReadOption(key, name, defaultValue);
        if (range && !InRange(*range, text)) {
            tellIgnored(key, name, path, text, DescribeRange(*range), defaultValue);
            return defaultValue;
        }
        return text;
    } else if constexpr (std::is_same_v<T, bool>) {
        // Booleans are never reported: any text other than "1", "-1" or "True" reads as false.
        return ReadOption(key, name, defaultValue);
    } else if constexpr (std::is_same_v<T, double>) {
        // The default goes in as stored text, so a missing value parses back to exactly the
        // default.
        const QString text = ReadOption(key, name, RealToStored(defaultValue));
        const std::optional<double> v = StoredReal(text);
        if (!v || (range && !InRange(*range, *v))) {
            tellIgnored(key, name, path, text, range ? DescribeRange(*range) : QStringLiteral("a number"),
                        RealToStored(defaultValue));
            return defaultValue;
        }
        return *v;
    } else {
        const QString text = ReadOption(key, name, QString::number(defaultValue));
        const std::optional<qint64> n = StoredInteger(text);
        // A range, when present, decides alone. Otherwise the type's limits apply, so "40000" for
        // an int16_t field is reported and replaced.
        const bool fits =
            n && (range ? InRange(*range, double(*n))
                        : *n >= std::numeric_limits<T>::min() && *n <= std::numeric_limits<T>::max());
        if (!fits) {
            tellIgnored(key, name, path, text,
                        range ? DescribeRange(*range)
                              : QStringLiteral("a whole number from %1 to %2")
                                    .arg(qint64(std::numeric_limits<T>::min()))
                                    .arg(qint64(std::numeric_limits<T>::max())),
                        QString::number(defaultValue));
            return defaultValue;
        }
        // A colour may be stored as its unsigned 32-bit pattern; the field keeps the signed form.
        return range && range->kind == ValueKind::Colour ? T(int32_t(uint32_t(*n))) : T(*n);
    }
}

template <typename R>
void readField(const QString& key, const StoredField<R>& f, R& record, const R& defaults)
{
    std::visit(
        [&](auto member) {
            // The setting's path is found from the field's address inside Options(); every record
            // read here lives there.
            const QString path = SettingPathOf(Options(), &(record.*member));
            record.*member = readTyped(key, QLatin1String(f.name), defaults.*member, path);
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(record.*member)>, QString>) {
                if (f.trimmedOnLoad)
                    record.*member = (record.*member).trimmed();
            }
        },
        f.field);
}

template <typename R> void saveField(const QString& key, const StoredField<R>& f, const R& record)
{
    // The member's type picks the SaveOption overload that formats it.
    std::visit([&](auto member) { SaveOption(key, QLatin1String(f.name), record.*member); }, f.field);
}

template <typename R>
void readFields(const QString& key, std::span<const StoredField<R>> fields, R& record, const R& defaults)
{
    for (const StoredField<R>& f : fields)
        readField(key, f, record, defaults);
}

template <typename R>
void saveFields(const QString& key, std::span<const StoredField<R>> fields, const R& record)
{
    for (const StoredField<R>& f : fields)
        saveField(key, f, record);
}

const StoredField<O>& rootField(const char* name)
{
    for (const StoredField<O>& f : kRootFields) {
        // Linear, case-insensitive search. A load-order name with no entry in kRootFields throws.
        if (QLatin1String(f.name).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return f;
    }
    throw mendwick::AppError(mendwick::errnum::InvalidProcedureCall,
                             QStringLiteral("No stored setting: ") + QLatin1String(name),
                             QStringLiteral("clsOptions"));
}

// Every default of the settings object, the screen-relative ones for the screen in use now.
clsOptions freshDefaults()
{
    // Built anew on each call, so the screen-relative defaults follow the screen in use at that
    // moment.
    clsOptions defaults;
    defaults.ApplyDefaults(DefaultScreenTwips());
    return defaults;
}

// ---------------------------------------------------------------------------------------------
// Hive choice. A load, a save or a font reset works on one hive chosen once at its start and reaches
// the store in one write at its end, so that a save never leaves half its values behind.

struct HiveState
{
    Hive hive = Hive::Machine;
    bool writable = true;
    // The pair of store files for which "Failure to update registry" has been shown.
    QString toldFor;
    // Counts open StoreSessions; only the outermost one chooses a hive and batches.
    int sessionDepth = 0;
};

HiveState& hiveState()
{
    static HiveState s;
    return s;
}

void tellRegistryFailure()
{
    HiveState& s = hiveState();
    // The key is built from both file names, so if either path changes, the message can show
    // again.
    const QString stores = storeFile(Hive::Machine) + QLatin1Char('\n') + storeFile(Hive::User);
    if (s.toldFor == stores)
        return;
    s.toldFor = stores;
    ShowMessage(QStringLiteral("Failure to update registry"), MessageIcon::Error);
}

void chooseHiveForAccess()
{
    // Inside a session, the hive chosen at its start stays for every access.
    if (hiveState().sessionDepth == 0)
        ChooseHive();
}

class StoreSession
{
public:
    StoreSession()
    {
        // The post-increment means only the session that found depth 0 goes on to choose a hive
        // and start a batch.
        if (hiveState().sessionDepth++ > 0)
            return;
        ChooseHive();
        m_store = &store(hiveState().hive);
        m_store->beginBatch();
    }
    ~StoreSession()
    {
        --hiveState().sessionDepth;
        // Only the outermost session holds m_store, so the batch is ended once, and a failure
        // there is told.
        if (m_store && !m_store->endBatch())
            tellRegistryFailure();
    }
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

private:
    SettingsStore* m_store = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------

bool StringToBoolean(const QString& text)
{
    // Only these three exact texts count as true; "0", "False" and "true" are false.
    return text == u"1" || text == u"-1" || text == u"True";
}

QString BooleanToString(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<double> StoredReal(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Tried in the current locale first, then in the C locale with commas turned into points.
    double v = QLocale().toDouble(t, &ok);
    if (!ok) {
        QString c = t;
        c.replace(QLatin1Char(','), QLatin1Char('.'));
        v = QLocale::c().toDouble(c, &ok);
    }
    // NaN and infinities are refused as well as text that does not parse.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> StoredInteger(const QString& text)
{
    bool ok = false;
    // A plain integer is taken as it is. Otherwise the text is read as a real and rounded: "2.5"
    // gives 2 and "3.5" gives 4. Magnitudes above 9e15 are refused.
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        return n;
    const std::optional<double> real = StoredReal(text);
    if (!real || std::fabs(*real) > 9.0e15)
        return std::nullopt;
    return qint64(std::nearbyint(*real)); // the default rounding mode: halves to even
}

QString RealToStored(double value)
{
    // Uses the current locale without group separators and 15 significant digits, so StoredReal's
    // first attempt reads it back.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

QString ChooseHive()
{
    HiveState& s = hiveState();
    if (store(Hive::Machine).probeWritable()) {
        // The machine hive is preferred. sessionDepth is carried over, and clearing toldFor lets
        // the failure message show again after a writable choice.
        s = {Hive::Machine, true, QString(), s.sessionDepth};
    } else if (store(Hive::User).probeWritable()) {
        s = {Hive::User, true, QString(), s.sessionDepth};
    } else {
        // Nothing takes a write, but what is there still reads: the user's own file before the
        // machine's. The failure is told when something is actually saved.
        s.hive = QFileInfo(storeFile(Hive::User)).isFile() ? Hive::User : Hive::Machine;
        s.writable = false;
    }
    return HiveName(s.hive);
}

QString CurrentHive()
{
    return HiveName(hiveState().hive);
}

namespace {

// The stored text, or nothing; defaultText only shows in the trace.
std::optional<QString> readStored(const QString& key, const QString& name, const QString& defaultText)
{
    mendwick::ErrorTrace trace("basCommonRoutines", "ReadOption");
    return mendwick::Guard(trace, [&]() -> std::optional<QString> {
        chooseHiveForAccess();
        trace.Stage("Read registry for key = ", key + QLatin1Char('\\') + name);
        QString k = key;
        // Doubled backslashes are collapsed before the key is looked up.
        k.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        const QString hive = CurrentHive();
        QString value;
        if (Regtools().GetKeyValue(hive, k, name, value)) {
            trace.Stage("ReadOption('",
                        hive + QLatin1Char('\\') + k + QLatin1String("', '") + name + QLatin1String("', '") +
                            value,
                        "') OK");
            return value;
        }
        trace.Stage("ReadOption('",
                    hive + QLatin1Char('\\') + k + QLatin1String("', '") + name +
                        QLatin1String("', '') Failed. Default '") + defaultText,
                    " ' assumed");
        return std::nullopt;
    });
}

} // namespace

QString ReadOption(const QString& key, const QString& name, const QString& defaultValue)
{
    // A missing value gives the default.
    return readStored(key, name, defaultValue).value_or(defaultValue);
}

bool ReadOption(const QString& key, const QString& name, bool defaultValue)
{
    const std::optional<QString> text = readStored(key, name, BooleanToString(defaultValue));
    return text ? StringToBoolean(*text) : defaultValue;
}

void SaveOption(const QString& key, const QString& name, const QString& value)
{
    mendwick::ErrorTrace trace("basCommonRoutines", "SaveOption");
    mendwick::Guard(trace, [&] {
        chooseHiveForAccess();
        // Nothing can be written anywhere: the value is lost, and the user told (once).
        if (!hiveState().writable) {
            tellRegistryFailure();
            return;
        }
        // Inside a session a failed write is not told here; the session's endBatch reports the
        // failure.
        if (!Regtools().UpdateKey(CurrentHive(), key, name, value) && hiveState().sessionDepth == 0)
            tellRegistryFailure();
    });
}

void SaveOption(const QString& key, const QString& name, bool value)
{
    SaveOption(key, name, BooleanToString(value));
}

void SaveOption(const QString& key, const QString& name, double value)
{
    SaveOption(key, name, RealToStored(value));
}

void ReadFont(const QString& key, const QString& tokenClass, const QString& name, int16_t size, int32_t color,
              bool bold, bool italic, bool underline)
{
    mendwick::ErrorTrace trace("clsOptions", "ReadFont");
    mendwick::Guard(trace, [&] {
        trace.Stage("Read font ", tokenClass);
        clsOptions& o = Options();
        // operator[] creates the record when the class has none yet.
        clsFont& font = o.Fonts[tokenClass];
        const clsFont defaults{name, size, color, bold, italic, underline};
        readFields<clsFont>(key + QLatin1Char('\\') + tokenClass, kFontFields, font, defaults);
        // Applied after reading, whether or not the value was stored: size 72 or 0 becomes 8, and
        // a negative colour becomes 0x800000.
        if (font.Size < 1 || font.Size > 71)
            font.Size = 8;
        if (font.Color < 0)
            font.Color = 0x800000;
    });
}

void SaveFont(const QString& key, const QString& tokenClass)
{
    mendwick::ErrorTrace trace("clsOptions", "SaveFont");
    mendwick::Guard(trace, [&] {
        trace.Stage("Save font ", tokenClass);
        saveFields<clsFont>(key + QLatin1Char('\\') + tokenClass, kFontFields, Options().Font(tokenClass));
    });
}

void ReadLanguageOptions(int32_t language)
{
    mendwick::ErrorTrace trace("clsOptions", "ReadLanguageOptions");
    mendwick::Guard(trace, [&] {
        trace.Stage("Read language options ", qint64(language));
        readFields<L>(languageKey(language), kLanguageFields, Options().LanguageOptions(language), L{});
    });
}

void SaveLanguageOptions(int32_t language)
{
    mendwick::ErrorTrace trace("clsOptions", "SaveLanguageOptions");
    mendwick::Guard(trace, [&] {
        trace.Stage("Save language options ", qint64(language));
        saveFields<L>(languageKey(language), kLanguageFields, Options().LanguageOptions(language));
    });
}

namespace {

void readAllFonts()
{
    // Defaults come from a fresh object holding all twelve classes, so the lookup below finds each
    // one.
    const clsOptions d = freshDefaults();
    const QString key = subkey("Fonts");
    for (const QString* tokenClass : kFontLoadOrder) {
        const clsFont& f = d.Fonts.at(*tokenClass);
        ReadFont(key, *tokenClass, f.Name, f.Size, f.Color, f.Bold, f.Italic, f.Underline);
    }
}

} // namespace

void ResetStoredFontDefaults()
{
    mendwick::ErrorTrace trace("clsOptions", "ResetFontDefaults");
    mendwick::Guard(trace, [&] {
        // The delete and the reads share one hive and one batch.
        StoreSession session;
        trace.Stage("Delete fonts key");
        // The stored fonts are deleted first, so readAllFonts finds no values and takes the
        // defaults.
        if (hiveState().writable)
            Regtools().DeleteKey(CurrentHive(), subkey("Fonts"));
        else
            tellRegistryFailure();
        trace.Stage("Read font defaults");
        readAllFonts();
    });
}

void LoadOptionsFromStore(const OptionsValidator& validate)
{
    mendwick::ErrorTrace trace("clsOptions", "LoadOptions");
    mendwick::Guard(trace, [&] {
        clsOptions& o = Options();
        const clsOptions d = freshDefaults();
        {
            StoreSession session;
            trace.Stage("Read root key");
            for (const char* name : kRootLoadOrder) {
                // The entry is copied and its name replaced by the load spelling, which may differ
                // in case from the written one.
                StoredField<O> f = rootField(name);
                f.name = name;
                readField(OptionsRootKey, f, o, d);
            }
            trace.Stage("Read bitmaps and margins");
            readFields<O>(subkey("Bitmaps"), kBitmapFields, o, d);
            readFields<O>(subkey("Margins"), kMarginFields, o, d);

            trace.Stage("Read header codes");
            // The two header records are rebuilt from the defaults before reading, so a part that
            // is not stored keeps its default.
            o.HeaderCodes.clear();
            for (const char* key : kHeaderKeys) {
                const clsHeaderCode& h = d.HeaderCodes.at(QLatin1String(key));
                o.AddHeader(QLatin1String(key), h.Left, h.Centre, h.Right);
            }
            for (const char* key : kHeaderKeys)
                readFields<clsHeaderCode>(subkey(key), kHeaderFields, o.HeaderCodes.at(QLatin1String(key)),
                                          d.HeaderCodes.at(QLatin1String(key)));

            trace.Stage("Read main window");
            readFields<O>(subkey("Main Window"), kMainWindowSizeFields, o, d);
            // The splitter defaults use the window size just read: a width of 20000 gives a
            // vertical default of 7000.
            clsOptions splitterDefaults;
            splitterDefaults.MainWindowWidth = o.MainWindowWidth;
            splitterDefaults.MainWindowHeight = o.MainWindowHeight;
            splitterDefaults.ApplySplitterDefaults();
            readFields<O>(subkey("Main Window"), kSplitterFields, o, splitterDefaults);

            trace.Stage("Read source panel");
            readFields<O>(subkey("Source"), kSourceFields, o, d);

            trace.Stage("Read fonts");
            readAllFonts();

            trace.Stage("Read language options");
            for (int32_t language : kLanguageOrder)
                ReadLanguageOptions(language);
        }
        // Validation runs after the session has closed.
        trace.Stage("Validate options");
        if (validate)
            validate();
    });
}

void SaveOptionsToStore(const OptionsValidator& validate)
{
    mendwick::ErrorTrace trace("clsOptions", "SaveOptions");
    mendwick::Guard(trace, [&] {
        trace.Stage("Validate options");
        // Validation runs before anything is written, so the values saved are the validated ones.
        if (validate)
            validate();
        clsOptions& o = Options();
        {
            StoreSession session;
            trace.Stage("Save root key");
            saveFields<O>(OptionsRootKey, kRootFields, o);
            trace.Stage("Save source panel, bitmaps and margins");
            saveFields<O>(subkey("Source"), kSourceFields, o);
            saveFields<O>(subkey("Bitmaps"), kBitmapFields, o);
            saveFields<O>(subkey("Margins"), kMarginFields, o);

            trace.Stage("Save header codes");
            for (const char* key : kHeaderKeys) {
                auto it = o.HeaderCodes.find(QLatin1String(key));
                if (it != o.HeaderCodes.end())
                    saveFields<clsHeaderCode>(subkey(key), kHeaderFields, it->second);
            }

            trace.Stage("Save fonts");
            for (const QString* tokenClass : kFontSaveOrder) {
                // Classes missing from the table are skipped, since SaveFont's lookup would throw
                // for them.
                if (o.Fonts.contains(*tokenClass))
                    SaveFont(subkey("Fonts"), *tokenClass);
            }

            trace.Stage("Save main window");
            saveFields<O>(subkey("Main Window"), kMainWindowSizeFields, o);
            saveFields<O>(subkey("Main Window"), kSplitterFields, o);

            trace.Stage("Save language options");
            for (int32_t language : kLanguageOrder)
                SaveLanguageOptions(language);
        }
        trace.Stage("Save tag profiles");
        // Tag profiles are saved after the session has ended, outside its batch.
        SaveTagProfileDocument();
    });
}

} // namespace folionix
