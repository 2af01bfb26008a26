/*
 * Drives the settings persistence layer end to end against two INI-backed stores, a machine hive
 * and a user hive, placed in a temporary folder. The stores are used through Regtools,
 * SettingsStore, ReadOption/SaveOption and the whole-object LoadOptionsFromStore and
 * SaveOptionsToStore. The fixture points both hives and the data folders into that folder,
 * collects user messages instead of showing them, and resets the shared Options() object before
 * and after each test. Most tests plant raw text with Regtools and call restart() so the next read
 * comes from disk. They then load and compare snapshot() maps of every named setting, so one
 * comparison covers all fields. Others check the fallback to the user hive, how often a write
 * failure is told, range warnings, unreadable files and keys spelled in more than one letter case.
 */
#include <DataFiles.h>
#include <Persistence.h>
#include <Regtools.h>
#include <SettingsFields.h>
#include <SettingsStore.h>
#include <UserMessages.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <functional>
#include <gtest/gtest.h>

using namespace folionix;

namespace {

// Hive names as Regtools takes them; RegtoolsTest shows it also takes them in lower case but
// refuses the short form "HKLM" and the HKEY_USERS hive.
const QString HKLM = QStringLiteral("HKEY_LOCAL_MACHINE");
const QString HKCU = QStringLiteral("HKEY_CURRENT_USER");

// Joins a suffix to OptionsRootKey with a backslash, the separator Regtools key paths use:
// sub("Margins") is OptionsRootKey followed by \Margins, and a suffix may hold more backslashes
// for deeper keys.
QString sub(const char* suffix)
{
    return OptionsRootKey + QLatin1Char('\\') + QLatin1String(suffix);
}

// Every setting as text, by the names the settings table knows.
QMap<QString, QString> snapshot(clsOptions o)
{
    QMap<QString, QString> values;
    for (const QString& name : SettingNames(o))
        values.insert(name, SettingValueByName(o, name).value_or(QStringLiteral("<none>")));
    return values;
}

// Defaults for the same DefaultScreenTwips size the fixture uses, so the screen-relative window
// and splitter sizes match those of a freshly reset Options().
clsOptions defaultsNow()
{
    clsOptions d;
    d.ApplyDefaults(DefaultScreenTwips());
    return d;
}

QStringList entriesOf(const QString& dir)
{
    // Hidden entries are listed too, so even a dot-file left in a hive folder makes the folder
    // count as written.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each test gets a fresh temporary folder holding the machine and user hive folders and the three
// data folders; messages and their icons are collected in order for the assertions.
class PersistenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        machineDir = tmp.filePath(QStringLiteral("machine"));
        userDir = tmp.filePath(QStringLiteral("user"));
        QDir().mkpath(machineDir);
        QDir().mkpath(userDir);
        // Both hives point into the temporary folder before any store is used, so no test reads or
        // writes a real settings file.
        setStoreFolders(machineDir, userDir);
        setDataFolders(tmp.filePath(QStringLiteral("program")), tmp.filePath(QStringLiteral("share")),
                       tmp.filePath(QStringLiteral("data")));
        setMessageHandler([this](const QString& text, MessageIcon icon) {
            messages << text;
            icons << icon;
        });
        // Options() hands every test the same object, so it is brought back to defaults before
        // each test and again in TearDown.
        Options().ApplyDefaults(DefaultScreenTwips());
    }
    void TearDown() override
    {
        // Folders and handler are put back so later tests do not write into this test's temporary
        // folder, which QTemporaryDir deletes with the fixture.
        resetStoreFolders();
        resetDataFolders();
        setMessageHandler({});
        Options().ApplyDefaults(DefaultScreenTwips());
    }

    // A hive folder that can never be written: it lies below a plain file (holds for root too).
    QString blockedDir()
    {
        // mkpath cannot create a folder below a plain file, whatever the permissions, so any write
        // into this path fails even for root.
        testsupport::writeFile(tmp, QStringLiteral("blocker"), "x");
        return tmp.filePath(QStringLiteral("blocker/hive"));
    }

    // As a new process would find the stores: nothing cached, the settings object at its defaults.
    void restart()
    {
        // reload drops what each store holds in memory, so the next read comes from its file as in
        // a new process; without it a test could pass on values that never reached disk.
        store(Hive::Machine).reload();
        store(Hive::User).reload();
        Options().ApplyDefaults(DefaultScreenTwips());
    }

    void putRaw(const QString& key, const QString& name, const QString& text)
    {
        // Writes the text as it stands into the machine hive through Regtools, past the settings
        // rules, so a test can plant values that loading must then judge.
        ASSERT_TRUE(Regtools().UpdateKey(HKLM, key, name, text));
    }

    QTemporaryDir tmp;
    QString machineDir;
    QString userDir;
    QStringList messages;
    QList<MessageIcon> icons;
};

TEST_F(PersistenceTest, FirstStartWithEmptyStoreGivesDefaultsAndWritesNothing)
{
    // Fields, fonts and header codes are spoiled first, so matching the defaults afterwards shows
    // that loading from an empty store resets every setting and refills the emptied maps.
    clsOptions& o = Options();
    o.Columns = 4;
    o.ExportPath = QStringLiteral("somewhere");
    o.MarginTop = 3;
    o.VBScriptOptions.TabSize = 9;
    o.Fonts.clear();
    o.HeaderCodes.clear();
    int validations = 0;
    // The callback counts calls: loading runs the validation step exactly once, even with nothing
    // stored.
    LoadOptionsFromStore([&] { ++validations; });
    clsOptions expected = defaultsNow();
    EXPECT_EQ(snapshot(o), snapshot(expected));
    EXPECT_EQ(validations, 1);
    // Loading with no stored data creates no file or folder in either hive, and the current hive
    // stays the machine one.
    EXPECT_TRUE(entriesOf(machineDir).isEmpty()) << entriesOf(machineDir).join(u',').toStdString();
    EXPECT_TRUE(entriesOf(userDir).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(CurrentHive(), HKLM);
}

// Gives every stored field a value unlike its default, within the ranges loading keeps.
void changeEverything(clsOptions& o)
{
    // Changes a field by its type: text gains "x,y" so a comma must survive the store, a flag
    // flips, a real gains 1.25, and any integer type gains 3 and is cast back to its own type; a
    // tab size of 2 becomes 5.
    auto change = [](const char*, auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<T, QString>)
            field += QStringLiteral("x,y");
        else if constexpr (std::is_same_v<T, bool>)
            field = !field;
        else if constexpr (std::is_same_v<T, double>)
            field += 1.25;
        else
            field = T(field + 3);
    };
    // Visits every scalar setting, then every field of each language record.
    forEachScalarSetting(o, change);
    forEachLanguageRecord(o, [&](const char*, clsLanguageOptions& l) { forEachLanguageField(l, change); });
    // Each font gets its own size (10, 11, 12, …) and colour (0x010203 × 1, × 2, …), so a font
    // loaded into the wrong class shows up as a mismatch.
    int n = 0;
    for (auto& [name, font] : o.Fonts) {
        forEachFontField(font, change);
        font.Size = int16_t(10 + n);
        font.Color = 0x010203 * ++n;
    }
    for (auto& [name, header] : o.HeaderCodes)
        forEachHeaderField(header, change);
    // The blanket +3 turns all three default tab sizes of 2 into 5; giving VBScript and JScript
    // their own values makes a record loaded into the wrong slot visible.
    o.VBScriptOptions.TabSize = 5;
    o.JScriptOptions.TabSize = 6;
    // A change that left its setting's range comes back inside it, still unlike the default.
    clsOptions defaults = defaultsNow();
    // For each ranged setting whose changed value is refused, it tries "UTF-8" and then each
    // interval's ends written with 15 significant digits. It keeps the first candidate that is
    // accepted and differs from the default, and fails the test if none does.
    for (const QString& name : SettingNames(o)) {
        const SettingRange* range = SettingRangeFor(name);
        // Setting a value to itself tells whether that value is in range; an accepted value stays
        // as it is.
        if (!range || SetSettingByName(o, name, SettingValueByName(o, name).value_or(QString()), nullptr))
            continue;
        QStringList candidates{QStringLiteral("UTF-8")};
        for (const Interval& i : range->allowed)
            candidates << QString::number(i.low, 'g', 15) << QString::number(i.high, 'g', 15);
        const QString before = SettingValueByName(defaults, name).value_or(QString());
        bool changed = false;
        for (const QString& candidate : candidates)
            if (!changed && candidate != before)
                changed = SetSettingByName(o, name, candidate, nullptr);
        ASSERT_TRUE(changed) << name.toStdString();
    }
}

// Runs once in the C locale and once in German, where reals are written with a comma; each pass
// changes every setting, saves, restarts and loads, then compares all settings by name.
TEST_F(PersistenceTest, SaveThenLoadRoundTripsEverySetting)
{
    for (const char* locale : {"C", "de_DE"}) {
        SCOPED_TRACE(locale);
        // A default-constructed QLocale is the current default, kept so the pass can restore it.
        const QLocale before;
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        Options().ApplyDefaults(DefaultScreenTwips());
        changeEverything(Options());
        clsOptions saved = Options();
        SaveOptionsToStore({});
        restart();
        LoadOptionsFromStore({});
        QMap<QString, QString> expected = snapshot(saved);
        QMap<QString, QString> loaded = snapshot(Options());
        // Never stored: every run starts at 0. Written, never read back: every run starts at 0.
        for (const QString& startsAtZero :
             {QStringLiteral("bmPrintLocation"), QStringLiteral("AlwaysShowCustomWindow")}) {
            expected.remove(startsAtZero);
            loaded.remove(startsAtZero);
        }
        EXPECT_EQ(loaded, expected);
        // These two fields are checked apart from the rest: after a load each holds 0, yet
        // AlwaysShowCustomWindow's saved non-zero value is in the store under the root key.
        EXPECT_EQ(Options().bmPrintLocation, 0);
        EXPECT_EQ(Options().AlwaysShowCustomWindow, 0);
        QString written;
        EXPECT_TRUE(Regtools().GetKeyValue(HKLM, OptionsRootKey, QStringLiteral("Always Show Custom Window"),
                                           written));
        EXPECT_EQ(written, QString::number(saved.AlwaysShowCustomWindow));
        EXPECT_NE(saved.AlwaysShowCustomWindow, 0);
        QString margin;
        // The changed top margin is stored as 1.75 in the C locale and as 1,75 in German, so the
        // separator follows the locale in force when saving.
        ASSERT_TRUE(Regtools().GetKeyValue(HKLM, sub("Margins"), QStringLiteral("Top"), margin));
        EXPECT_EQ(margin, QLatin1String(locale) == QLatin1String("C") ? QStringLiteral("1.75")
                                                                      : QStringLiteral("1,75"));
        QLocale::setDefault(before);
    }
    // Both passes saved to the machine hive only; the user file is never created while the machine
    // folder takes writes.
    EXPECT_TRUE(QFile::exists(storeFile(Hive::Machine)));
    EXPECT_FALSE(QFile::exists(storeFile(Hive::User)));
    EXPECT_TRUE(messages.isEmpty());
}

// One planted value: where it is stored, its name and raw text, and a check on the loaded
// settings.
struct StoredCase
{
    const char* what;
    const char* key; // below the root key; empty for the root itself
    const char* name;
    const char* stored;
    std::function<bool(const clsOptions&)> holds;
};

TEST_F(PersistenceTest, StoredTextsLoadAsTheRulesSay)
{
    // Some texts are trimmed and others are not. A font size of 0 or 72 falls back to 8, while 71
    // is kept. Only "1", "-1" and "True" read as true. Letters or oversized numbers give the
    // field's default. Key and value names match in any letter case. A loaded width of 9000 also
    // sets the vertical splitter to 9000 × 0.35 = 3150.
    const std::vector<StoredCase> cases = {
        {"blank ExportPath stays a blank", "", "ExportPath", " ",
         [](const clsOptions& o) { return o.ExportPath == u" "; }},
        {"watermark file is trimmed", "", "Watermark Bitmap File", "  a.bmp ",
         [](const clsOptions& o) { return o.WatermarkBitmapFile == u"a.bmp"; }},
        {"device is not trimmed", "", "Device", " lp ",
         [](const clsOptions& o) { return o.Device == u" lp "; }},
        {"font size 0 becomes 8", "Fonts\\Keywords", "Size", "0",
         [](const clsOptions& o) { return o.Font(tokenclass::Keywords).Size == 8; }},
        {"font size 72 becomes 8", "Fonts\\Strings", "Size", "72",
         [](const clsOptions& o) { return o.Font(tokenclass::Strings).Size == 8; }},
        {"font size 71 stays", "Fonts\\Text", "Size", "71",
         [](const clsOptions& o) { return o.Font(tokenclass::Text).Size == 71; }},
        {"font colour 0 stays black", "Fonts\\Keywords", "Color", "0",
         [](const clsOptions& o) { return o.Font(tokenclass::Keywords).Color == 0; }},
        {"system font colour becomes dark blue", "Fonts\\Comments", "Color", "-2147483640",
         [](const clsOptions& o) { return o.Font(tokenclass::Comments).Color == 0x800000; }},
        {"\"true\" reads as false", "", "View Exported File", "true",
         [](const clsOptions& o) { return !o.ViewExportedFile; }},
        {"\"-1\" reads as true", "", "Toolbar Visible", "-1",
         [](const clsOptions& o) { return o.ToolbarVisible; }},
        {"source line numbers", "", "Line Numbers From Source", "-1",
         [](const clsOptions& o) { return o.LineNumbersFromSource; }},
        {"\"True\" reads as true", "Bitmaps", "New Page After", "True",
         [](const clsOptions& o) { return o.bmNewPageAfter; }},
        {"letters in Columns give the default", "", "Columns", "three",
         [](const clsOptions& o) { return o.Columns == 1; }},
        {"letters in Zoom give the default", "", "Zoom", "big",
         [](const clsOptions& o) { return o.Zoom == 100; }},
        {"a number too big for its field gives the default", "", "Line Number Step", "70000",
         [](const clsOptions& o) { return o.LineNumberStep == 1; }},
        {"value names ignore case", "Header Codes", "center", "Mid",
         [](const clsOptions& o) {
             // The field is Centre, but the value is named "center" in the store and still loads
             // into it.
             return o.HeaderCodes.at(QStringLiteral("Header Codes")).Centre == u"Mid";
         }},
        {"key names ignore case", "main window", "WIDTH", "9000",
         [](const clsOptions& o) { return o.MainWindowWidth == 9000 && o.VerticalSplitterPosition == 3150; }},
        {"language tab size", "LanguagePreferences\\JScript", "Tab Size", "7",
         [](const clsOptions& o) { return o.JScriptOptions.TabSize == 7 && o.VBScriptOptions.TabSize == 2; }},
    };
    // Every case starts from a reset object and an empty Software key, so only its own value and
    // the scripting-language value are stored.
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        Regtools().DeleteKey(HKLM, QStringLiteral("Software"));
        // *c.key is false for an empty key, which addresses the root itself.
        putRaw(*c.key ? sub(c.key) : OptionsRootKey, QLatin1String(c.name), QLatin1String(c.stored));
        // Read after everything else on the root: shows that loading went on past a bad value.
        putRaw(OptionsRootKey, QStringLiteral("Client Side Scripting Language"), QStringLiteral("2"));
        int validations = 0;
        LoadOptionsFromStore([&] { ++validations; });
        EXPECT_TRUE(c.holds(Options()));
        // The value planted after the case's own is still read, so a bad value does not stop
        // loading, and validation still runs once.
        EXPECT_EQ(Options().ClientSideScriptingLanguage, 2);
        EXPECT_EQ(validations, 1);
    }
}

TEST_F(PersistenceTest, EmptyExportPathIsSavedAsOneBlankAndLoadsBackAsIt)
{
    // An empty ExportPath is written as one blank and loads back as that blank, not as an empty
    // text.
    Options().ExportPath.clear();
    SaveOptionsToStore({});
    QString stored;
    ASSERT_TRUE(Regtools().GetKeyValue(HKLM, OptionsRootKey, QStringLiteral("ExportPath"), stored));
    EXPECT_EQ(stored, u" ");
    restart();
    LoadOptionsFromStore({});
    EXPECT_EQ(Options().ExportPath, u" ");
}

TEST_F(PersistenceTest, HeaderCentreIsStoredAsCenter)
{
    Options().HeaderCodes.at(QStringLiteral("Header Codes")).Centre = QStringLiteral("{Page Number}");
    SaveOptionsToStore({});
    QString stored;
    // The field is spelled Centre in memory but saved under the value name Center; no Centre value
    // is written.
    EXPECT_TRUE(Regtools().GetKeyValue(HKLM, sub("Header Codes"), QStringLiteral("Center"), stored));
    EXPECT_EQ(stored, u"{Page Number}");
    EXPECT_FALSE(Regtools().GetKeyValue(HKLM, sub("Header Codes"), QStringLiteral("Centre"), stored));
}

TEST_F(PersistenceTest, PrintTocWrittenAndReadUnderOneName)
{
    // A value stored in other letters is overwritten in place, not doubled.
    putRaw(OptionsRootKey, QStringLiteral("printtoc"), QStringLiteral("1"));
    Options().PrintToc = false;
    SaveOptionsToStore({});
    // QSettings reads the file directly and tells spellings apart, so every spelling of printtoc
    // under any key is counted.
    QSettings raw(storeFile(Hive::Machine), QSettings::IniFormat);
    int tocEntries = 0;
    for (const QString& k : raw.allKeys())
        tocEntries += k.endsWith(QLatin1String("/printtoc"), Qt::CaseInsensitive) ? 1 : 0;
    EXPECT_EQ(tocEntries, 1);
    restart();
    LoadOptionsFromStore({});
    EXPECT_FALSE(Options().PrintToc);
}

TEST_F(PersistenceTest, ResettingFontsRemovesTheFontsKeyWithAllSubkeys)
{
    // Keywords' size is saved as 20, then a deeper subkey and an unknown class are planted by
    // hand. Resetting must restore the in-memory fonts and delete the whole Fonts key, all
    // children and unknown names included, while other values under the root stay.
    Options().Font(tokenclass::Keywords).Size = 20;
    SaveOptionsToStore({});
    putRaw(sub("Fonts\\Keywords\\Extra\\Deeper"), QStringLiteral("Name"), QStringLiteral("x"));
    putRaw(sub("Fonts\\Unknown Class"), QStringLiteral("Size"), QStringLiteral("12"));
    ResetStoredFontDefaults();
    EXPECT_EQ(Options().Font(tokenclass::Keywords).Size, 8);
    // Nothing but a font was changed, so after the reset the whole object equals fresh defaults.
    EXPECT_EQ(snapshot(Options()), snapshot(defaultsNow()));
    restart();
    // Checked after restart, so the deletion reached the file.
    EXPECT_FALSE(store(Hive::Machine).keyExists(sub("Fonts")));
    EXPECT_TRUE(store(Hive::Machine).subkeys(sub("Fonts")).isEmpty());
    QString kept;
    EXPECT_TRUE(Regtools().GetKeyValue(HKLM, OptionsRootKey, QStringLiteral("Columns"), kept));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PersistenceTest, WithoutMachineAccessEverythingGoesToTheUserHive)
{
    // The machine folder cannot be created, so the save falls back to the user hive without a
    // message and the current hive becomes HKEY_CURRENT_USER; the later load finds the value
    // there.
    setStoreFolders(blockedDir(), userDir);
    Options().Columns = 3;
    SaveOptionsToStore({});
    EXPECT_EQ(CurrentHive(), HKCU);
    EXPECT_TRUE(QFile::exists(storeFile(Hive::User)));
    restart();
    LoadOptionsFromStore({});
    EXPECT_EQ(Options().Columns, 3);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PersistenceTest, NeitherHiveWritableIsToldOnce)
{
    // The user folder also lies below the plain file, so neither hive can be written.
    setStoreFolders(blockedDir(), tmp.filePath(QStringLiteral("blocker/user")));
    LoadOptionsFromStore({});
    SaveOptionsToStore({});
    SaveOption(OptionsRootKey, QStringLiteral("Columns"), 2);
    EXPECT_EQ(ReadOption(OptionsRootKey, QStringLiteral("File Filter"), QStringLiteral("d")), u"d");
    // Load, full save and a single SaveOption all failed, yet the user is told once, with an error
    // icon. The read gives its default, the current hive stays the machine one and the settings
    // stay at defaults.
    ASSERT_EQ(messages, QStringList{QStringLiteral("Failure to update registry")});
    EXPECT_EQ(icons.first(), MessageIcon::Error);
    EXPECT_EQ(CurrentHive(), HKLM);
    EXPECT_EQ(snapshot(Options()), snapshot(defaultsNow()));
    // Once a hive takes writes again, a later failure is told again.
    setStoreFolders(machineDir, userDir);
    // This write succeeds and re-arms the report, so the failing write after it is told again: two
    // messages in all.
    SaveOption(OptionsRootKey, QStringLiteral("Columns"), 2);
    setStoreFolders(blockedDir(), tmp.filePath(QStringLiteral("blocker/user")));
    SaveOption(OptionsRootKey, QStringLiteral("Columns"), 2);
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(PersistenceTest, ReadOptionAndSaveOptionConventions)
{
    // Flags are stored as "1" and "0", an empty text as one blank, and numbers as plain decimal
    // text; value names match in any letter case when read.
    SaveOption(OptionsRootKey, QStringLiteral("Flag"), true);
    SaveOption(OptionsRootKey, QStringLiteral("Off"), false);
    SaveOption(OptionsRootKey, QStringLiteral("Empty"), QString());
    SaveOption(OptionsRootKey, QStringLiteral("Number"), -4);
    // The literal holds two backslashes and the read below uses one, so an empty step in a key
    // path is dropped and both name the same key.
    SaveOption(sub("Deep\\\\Key"), QStringLiteral("Text"), QStringLiteral("a,b"));
    EXPECT_EQ(ReadOption(OptionsRootKey, QStringLiteral("FLAG"), QStringLiteral("?")), u"1");
    EXPECT_EQ(ReadOption(OptionsRootKey, QStringLiteral("off"), QStringLiteral("?")), u"0");
    EXPECT_EQ(ReadOption(OptionsRootKey, QStringLiteral("Empty"), QStringLiteral("?")), u" ");
    EXPECT_EQ(ReadOption(OptionsRootKey, QStringLiteral("Number"), QStringLiteral("?")), u"-4");
    EXPECT_EQ(ReadOption(sub("Deep\\Key"), QStringLiteral("Text"), QStringLiteral("?")), u"a,b");
    // Read as a flag, "1" is true and the blank is false; a missing value gives the default passed
    // in, for flags and texts alike.
    EXPECT_TRUE(ReadOption(OptionsRootKey, QStringLiteral("Flag"), false));
    EXPECT_FALSE(ReadOption(OptionsRootKey, QStringLiteral("Empty"), true));
    EXPECT_TRUE(ReadOption(OptionsRootKey, QStringLiteral("Missing"), true));
    EXPECT_EQ(ReadOption(OptionsRootKey, QStringLiteral("Missing"), QStringLiteral("dflt")), u"dflt");
    // What was written is in the file, not only in memory.
    restart();
    // After restart, and named in lower case, the value comes from the file.
    EXPECT_EQ(ReadOption(sub("deep\\key"), QStringLiteral("text"), QStringLiteral("?")), u"a,b");
}

struct TextCase
{
    const char* text;
    // Empty where StoredInteger must refuse the text.
    std::optional<qint64> integer;
    bool boolean;
};

TEST(StoredConversions, IntegersAndBooleans)
{
    // StoredInteger trims blanks, rounds halves to even (2.5 gives 2, 3.5 gives 4) and refuses
    // letters, "True" and the empty text. StringToBoolean is true only for "1", "-1" and "True" in
    // exactly that spelling, so "100", "true" and "TRUE" are false.
    const TextCase cases[] = {
        {"100", 100, false},
        {"-4", -4, false},
        {" 7 ", 7, false},
        {"1", 1, true},
        {"-1", -1, true},
        {"True", std::nullopt, true},
        {"true", std::nullopt, false},
        {"TRUE", std::nullopt, false},
        {"2.5", 2, false},
        {"3.5", 4, false},
        {"abc", std::nullopt, false},
        {"", std::nullopt, false},
        {"0", 0, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StoredInteger(QLatin1String(c.text)), c.integer);
        EXPECT_EQ(StringToBoolean(QLatin1String(c.text)), c.boolean);
    }
    // Flags are written back as "1" and "0", both of which StringToBoolean reads as the same flag.
    EXPECT_EQ(BooleanToString(true), u"1");
    EXPECT_EQ(BooleanToString(false), u"0");
}

TEST(StoredConversions, RealsReadInEitherSeparator)
{
    const QLocale before;
    // In German reals are written with a comma and no digit grouping (12345,5), but StoredReal
    // takes either separator under either locale, so a file written in one locale loads in the
    // other; a text that is no number gives no value.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(RealToStored(0.5), u"0,5");
    EXPECT_EQ(RealToStored(12345.5), u"12345,5");
    EXPECT_EQ(StoredReal(QStringLiteral("0,5")), 0.5);
    EXPECT_EQ(StoredReal(QStringLiteral("0.5")), 0.5);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(RealToStored(0.5), u"0.5");
    EXPECT_EQ(StoredReal(QStringLiteral("0,5")), 0.5);
    EXPECT_EQ(StoredReal(QStringLiteral("x")), std::nullopt);
    QLocale::setDefault(before);
}

// Same folders and message handler as PersistenceTest, for tests of Regtools and SettingsStore
// themselves.
class RegtoolsTest : public PersistenceTest
{};

TEST_F(RegtoolsTest, HiveNamesAndValues)
{
    Regtools r;
    QString v = QStringLiteral("untouched");
    // The hive name matches in any letter case; the empty text is stored as one blank and read
    // back with key and value named in lower case.
    EXPECT_TRUE(r.UpdateKey(QStringLiteral("hkey_current_user"), QStringLiteral("A\\B"), QStringLiteral("N"),
                            QString()));
    EXPECT_TRUE(r.GetKeyValue(HKCU, QStringLiteral("a\\b"), QStringLiteral("n"), v));
    EXPECT_EQ(v, u" ");
    EXPECT_FALSE(r.UpdateKey(QStringLiteral("HKEY_USERS"), QStringLiteral("A"), QStringLiteral("N"),
                             QStringLiteral("x")));
    // The short name HKLM is not taken as a hive name, and HKEY_USERS is refused like it.
    EXPECT_FALSE(
        r.UpdateKey(QStringLiteral("HKLM"), QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("x")));
    v = QStringLiteral("untouched");
    // On failure GetKeyValue leaves the output text as it was.
    EXPECT_FALSE(r.GetKeyValue(HKLM, QStringLiteral("A\\B"), QStringLiteral("N"), v));
    EXPECT_EQ(v, u"untouched");
    // With a value name, DeleteKey removes only that value; deleting it a second time, or deleting
    // a key that does not exist, returns false.
    EXPECT_TRUE(r.DeleteKey(HKCU, QStringLiteral("A\\B"), QStringLiteral("N")));
    EXPECT_FALSE(r.DeleteKey(HKCU, QStringLiteral("A\\B"), QStringLiteral("N")));
    EXPECT_FALSE(r.DeleteKey(HKCU, QStringLiteral("No\\Such\\Key")));
}

TEST_F(RegtoolsTest, DeletingAKeyTakesEverySubkey)
{
    Regtools r;
    for (const char* key : {"Top\\One", "Top\\One\\Two\\Three", "Top\\Other", "Topping"})
        ASSERT_TRUE(r.UpdateKey(HKLM, QLatin1String(key), QStringLiteral("V"), QStringLiteral("1")));
    // subkeys lists direct children only, in their stored spelling though asked in lower case:
    // Top\One\Two is not listed, and Topping, which merely starts with the same letters, is no
    // child.
    EXPECT_EQ(store(Hive::Machine).subkeys(QStringLiteral("top")),
              (QStringList{QStringLiteral("Top\\One"), QStringLiteral("Top\\Other")}));
    // Deleting Top takes every level below it, checked after reloading from the file, while the
    // sibling key Topping keeps its value.
    EXPECT_TRUE(r.DeleteKey(HKLM, QStringLiteral("TOP")));
    store(Hive::Machine).reload();
    EXPECT_FALSE(store(Hive::Machine).keyExists(QStringLiteral("Top\\One\\Two")));
    EXPECT_FALSE(store(Hive::Machine).keyExists(QStringLiteral("Top")));
    QString v;
    EXPECT_TRUE(r.GetKeyValue(HKLM, QStringLiteral("Topping"), QStringLiteral("V"), v));
}

TEST_F(RegtoolsTest, AFailedWriteIsDetected)
{
    // A store on its own file, apart from the hive stores the settings layer uses.
    SettingsStore s(QDir(machineDir).filePath(QStringLiteral("Quorvane/Folionix.ini")));
    EXPECT_TRUE(s.probeWritable());
    ASSERT_TRUE(s.setValue(QStringLiteral("K"), QStringLiteral("N"), QStringLiteral("1")));
    // The folder turns into a plain file: neither the temporary file nor the rename can succeed.
    ASSERT_TRUE(QDir(QDir(machineDir).filePath(QStringLiteral("Quorvane"))).removeRecursively());
    testsupport::writeFile(tmp, QStringLiteral("machine/Quorvane"), "x");
    // Once the store's folder is a plain file, probeWritable and setValue both return false.
    EXPECT_FALSE(s.probeWritable());
    EXPECT_FALSE(s.setValue(QStringLiteral("K"), QStringLiteral("N"), QStringLiteral("2")));
}

TEST_F(RegtoolsTest, ABatchReachesTheFileInOneWrite)
{
    SettingsStore s(QDir(machineDir).filePath(QStringLiteral("Quorvane/Folionix.ini")));
    // Between beginBatch and endBatch, setValue changes memory only: no file exists yet, though
    // value already sees the change in any letter case. endBatch writes both values, as a second
    // store on the same file shows.
    s.beginBatch();
    ASSERT_TRUE(s.setValue(QStringLiteral("K"), QStringLiteral("A"), QStringLiteral("1")));
    ASSERT_TRUE(s.setValue(QStringLiteral("K"), QStringLiteral("B"), QStringLiteral("2")));
    EXPECT_FALSE(QFile::exists(s.filePath()));
    EXPECT_EQ(s.value(QStringLiteral("k"), QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_TRUE(s.endBatch());
    SettingsStore again(s.filePath());
    EXPECT_EQ(again.value(QStringLiteral("K"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(again.value(QStringLiteral("K"), QStringLiteral("B")), QStringLiteral("2"));
}

} // namespace

namespace {

// A stored value its setting cannot take loads as the default, with one warning naming the setting.
TEST_F(PersistenceTest, StoredValuesOutOfRangeTakeTheirDefaultWithOneWarning)
{
    struct Case
    {
        const char* key; // below the root key; empty for the root itself
        const char* name;
        const char* stored;
        // The setting's name as the settings table gives it, which the warning must contain.
        const char* setting;
    };
    // Each stored text is beyond what its setting takes: 1e308 or a negative number as a margin,
    // an unknown encoding, 2147483648 (one past the largest 32-bit int), a negative column count,
    // 16777216 (one past 0xFFFFFF) as a colour, and a word as a number.
    const Case cases[] = {
        {"Margins", "Left", "1e308", "MarginLeft"},
        {"Margins", "Top", "-1", "MarginTop"},
        {"", "Source Encoding", "NOPE", "SourceEncoding"},
        {"", "Columns", "2147483648", "Columns"},
        {"", "Columns", "-5", "Columns"},
        {"", "Scale Output", "100000", "ScaleOutput"},
        {"", "Paper Size", "999", "PaperSize"},
        {"", "Line Spacing", "1000", "LineSpacing"},
        {"LanguagePreferences\\VBScript", "Tab Size", "1000000", "VBScriptOptions.TabSize"},
        {"Fonts\\Keywords", "Size", "72", "Fonts.Keywords.Size"},
        {"Source", "Font Color", "16777216", "SourceFontColor"},
        {"", "Line Number Step", "seven", "LineNumberStep"},
    };
    // Defaults are taken once; each case must load exactly these, apart from the
    // scripting-language value planted after the bad one.
    const QMap<QString, QString> defaults = snapshot(defaultsNow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        restart();
        messages.clear();
        Regtools().DeleteKey(HKLM, QStringLiteral("Software"));
        putRaw(*c.key ? sub(c.key) : OptionsRootKey, QLatin1String(c.name), QLatin1String(c.stored));
        putRaw(OptionsRootKey, QStringLiteral("Client Side Scripting Language"), QStringLiteral("2"));
        LoadOptionsFromStore({});
        QMap<QString, QString> loaded = snapshot(Options());
        // take removes the planted value from the loaded map, and it is dropped from the expected
        // map too, so every remaining setting must be at its default.
        EXPECT_EQ(loaded.take(QStringLiteral("ClientSideScriptingLanguage")), u"2"); // loading went on
        QMap<QString, QString> expected = defaults;
        expected.remove(QStringLiteral("ClientSideScriptingLanguage"));
        EXPECT_EQ(loaded, expected);
        // Exactly one warning per bad value, naming the setting and quoting the stored text.
        ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.first().contains(QLatin1String(c.setting))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().contains(QLatin1String(c.stored))) << messages.first().toStdString();
        EXPECT_EQ(icons.last(), MessageIcon::Warning);
    }
}

// Values inside their ranges load as stored and say nothing, the edges and system colours included.
TEST_F(PersistenceTest, StoredValuesInRangeLoadAsStored)
{
    struct Case
    {
        const char* key;
        const char* name;
        const char* stored;
        const char* setting;
    };
    // Edge values that must pass: a margin of 20, five columns, paper size 256, a named encoding,
    // a negative system colour and 16777215, the largest plain colour.
    const Case cases[] = {
        {"Margins", "Left", "20", "MarginLeft"},
        {"", "Columns", "5", "Columns"},
        {"", "Paper Size", "256", "PaperSize"},
        {"", "Source Encoding", "windows-1252", "SourceEncoding"},
        {"Source", "Background Color", "-2147483646", "SourceBackColor"},
        {"LanguagePreferences\\HTML", "Script Tags Fill Color", "16777215",
         "HTMLOptions.ScriptTagsFillColor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        restart();
        messages.clear();
        Regtools().DeleteKey(HKLM, QStringLiteral("Software"));
        putRaw(*c.key ? sub(c.key) : OptionsRootKey, QLatin1String(c.name), QLatin1String(c.stored));
        LoadOptionsFromStore({});
        // The loaded value, written back as text, equals the stored text exactly, so nothing was
        // changed or rounded.
        EXPECT_EQ(SettingValueByName(Options(), QLatin1String(c.setting)), QLatin1String(c.stored));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
}

// A settings file that cannot be parsed is ignored whole, with one message naming it.
TEST_F(PersistenceTest, AnUnparseableSettingsFileIsIgnoredWithOneMessage)
{
    QDir().mkpath(QFileInfo(storeFile(Hive::Machine)).absolutePath());
    QFile file(storeFile(Hive::Machine));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The section header lacks its closing bracket, so the whole file is dropped and even
    // Columns=3 does not load.
    file.write("[Software\nQuorvane\\Folionix\\Columns=3\n");
    file.close();
    restart();
    LoadOptionsFromStore({});
    EXPECT_EQ(snapshot(Options()), snapshot(defaultsNow()));
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    // The message names the file by its native path.
    EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(storeFile(Hive::Machine))));
    EXPECT_TRUE(messages.first().contains(QLatin1String("could not be read and was ignored")));
}

// A file QSettings parses only on the first read of its keys (a lone NUL byte) is ignored all the same,
// and the next save replaces it with a readable one, keeping the old one beside it for the user.
TEST_F(PersistenceTest, AnUnparseableSettingsFileIsReplacedByTheNextSave)
{
    // A lone NUL byte, and a file whose last line has no equals sign.
    const QByteArray contents[] = {
        QByteArray("\0", 1),
        QByteArray("[Software]\nQuorvane\\Folionix\\Columns=3\nQuorvane\\Folionix\\Line%20Spacing1u\n"),
    };
    for (const QByteArray& broken : contents) {
        SCOPED_TRACE(broken.toHex().toStdString());
        QDir().mkpath(QFileInfo(storeFile(Hive::Machine)).absolutePath());
        // Removing an earlier copy makes the check below see only this case's file.
        QFile::remove(storeFile(Hive::Machine) + QStringLiteral(".unreadable"));
        QFile file(storeFile(Hive::Machine));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
        file.close();
        restart();
        messages.clear();
        LoadOptionsFromStore({});
        EXPECT_EQ(snapshot(Options()), snapshot(defaultsNow()));
        ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.first().contains(QLatin1String("could not be read and was ignored")));

        messages.clear();
        Options().Columns = 4;
        SaveOptionsToStore({});
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        // The save goes through without a message and keeps the broken bytes unchanged beside the
        // new file, under the .unreadable suffix.
        EXPECT_EQ(testsupport::readFile(storeFile(Hive::Machine) + QStringLiteral(".unreadable")), broken);

        restart();
        // The replacement file reads without a message and holds the saved value.
        LoadOptionsFromStore({});
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(Options().Columns, 4);
    }
}

// A hand-edited file may spell one key in two letter cases. A save leaves only the spelling it writes,
// and deleting a key takes every spelling of it: otherwise the other one is read back next time.
TEST_F(PersistenceTest, WritesAndDeletesReachEveryLetterCaseOfAKey)
{
    QDir().mkpath(QFileInfo(storeFile(Hive::Machine)).absolutePath());
    QFile file(storeFile(Hive::Machine));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Columns and the Text font size are stored under two letter cases of the same key, and the
    // source font colour is out of range, which gives the one warning on load.
    file.write("[Software]\n"
               "Quorvane\\FoLionix\\Columns=2\n"
               "Quorvane\\Folionix\\Columns=3\n"
               "Quorvane\\Folionix\\Source\\Font%20Color=-210\n"
               "Quorvane\\FoLionix\\Fonts\\Text\\Size=20\n"
               "Quorvane\\Folionix\\Fonts\\Text\\Size=30\n");
    file.close();
    restart();
    messages.clear();
    LoadOptionsFromStore({});
    // Only the out-of-range colour is warned about; two spellings of a key give no message.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.first().startsWith(QLatin1String("stored setting SourceFontColor ")));

    Options().Columns = 4;
    messages.clear();
    // The save keeps one spelling of Columns and removes the other, so the next load reads the
    // saved 4 rather than a stale 2 or 3; the colour stays at its default.
    SaveOptionsToStore({});
    restart();
    LoadOptionsFromStore({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(Options().Columns, 4);
    EXPECT_EQ(Options().SourceFontColor, defaultsNow().SourceFontColor);
    {
        // Scoped so this QSettings object is gone before restart reads the file.
        QSettings raw(storeFile(Hive::Machine), QSettings::IniFormat);
        QStringList columns;
        for (const QString& key : raw.allKeys())
            if (key.compare(QLatin1String("Software/Quorvane/Folionix/Columns"), Qt::CaseInsensitive) == 0)
                columns << key;
        EXPECT_EQ(columns.size(), 1) << columns.join(u'|').toStdString();
        // A second spelling of the fonts' key, put in by hand; resetting the fonts deletes both.
        raw.setValue(QStringLiteral("Software/Quorvane/FOLIONIX/Fonts/Text/Size"), QStringLiteral("30"));
        // Writes the hand-made spelling to disk before the store reloads.
        raw.sync();
    }
    restart();
    // The reset follows a restart, so the store sees the hand-made spelling, and the load after
    // the next restart must find no stored font size in any spelling.
    ResetStoredFontDefaults();
    restart();
    LoadOptionsFromStore({});
    EXPECT_EQ(Options().Fonts.at(QStringLiteral("Text")).Size,
              defaultsNow().Fonts.at(QStringLiteral("Text")).Size);
}

// Neither hive writable: the user's file is still read, and nothing is said until something is saved.
TEST_F(PersistenceTest, WithoutWriteAccessTheUsersFileStillReads)
{
    // The user's file is written while its folder takes writes, then both hives are pointed where no
    // probe can write: the machine's below a plain file, the user's at the same file read elsewhere.
    setStoreFolders(blockedDir(), userDir);
    // Saved while the user folder takes writes, so the user file exists before the hives are
    // frozen.
    Options().Columns = 3;
    SaveOptionsToStore({});
    ASSERT_TRUE(QFile::exists(storeFile(Hive::User)));
    const QString frozen = tmp.filePath(QStringLiteral("frozen"));
    QDir().mkpath(frozen + QStringLiteral("/Quorvane"));
    ASSERT_TRUE(QFile::copy(storeFile(Hive::User), frozen + QStringLiteral("/Quorvane/Folionix.ini")));
    // The copy is made read-only for its owner; if it is still writable, this user writes
    // read-only files and the test is skipped, since no probe would fail.
    if (QFileInfo(frozen + QStringLiteral("/Quorvane/Folionix.ini")).isWritable())
        QFile::setPermissions(frozen + QStringLiteral("/Quorvane/Folionix.ini"), QFile::ReadOwner);
    if (QFileInfo(frozen + QStringLiteral("/Quorvane/Folionix.ini")).isWritable())
        GTEST_SKIP() << "this user writes read-only files (root); the batch exporter's shell test covers it";
    // The machine hive is blocked and the user hive points at the read-only copy.
    setStoreFolders(blockedDir(), frozen);
    restart();
    messages.clear();
    // Loading reads Columns from the user file, makes the user hive current and says nothing,
    // though neither hive can be written.
    LoadOptionsFromStore({});
    EXPECT_EQ(Options().Columns, 3);
    EXPECT_EQ(CurrentHive(), HKCU);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // Only the save reports, with the single failure message.
    SaveOptionsToStore({});
    EXPECT_EQ(messages, QStringList{QStringLiteral("Failure to update registry")});
}

} // namespace
