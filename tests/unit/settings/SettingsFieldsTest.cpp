/*
 * Tests access to clsOptions settings by dotted text path. SetSettingByName writes a value and
 * SettingValueByName reads it back as text. SettingNames lists every path, and SettingRangeFor
 * with InRange bounds what a set may store. Each case starts from a fresh clsOptions after
 * ApplyDefaults, so no case sees another's writes. A rejected set must fill the error text and
 * leave the stored value as it was, and an accepted one must leave the error empty.
 */
#include <SettingsFields.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace folionix;

namespace {

// Paths match without regard to case ("columns"). readBack is the stored form, not the input: "-1"
// for LineNumbersRequired reads back "1", and "0x80000008" for SourceFontColor reads back as its
// signed 32-bit value -2147483640.
TEST(SettingsFields, SetByNameTable)
{
    struct Case
    {
        const char* path;
        const char* value;
        bool ok;
        const char* readBack; // value as read back when ok
    };
    // Rejected rows include a whole record ("VBScriptOptions"), an unknown font attribute and an
    // unknown font name. These must fail as a whole rather than write part of a value.
    const Case cases[] = {
        {"Columns", "2", true, "2"},
        {"columns", "3", true, "3"},
        {"LineNumberStep", "5", true, "5"},
        {"LineNumberStep", "40000", false, nullptr}, // beyond 16 bits
        {"LineNumbersRequired", "no", true, "0"},
        {"LineNumbersRequired", "-1", true, "1"},
        {"LineNumbersRequired", "maybe", false, nullptr},
        {"LineNumbersFromSource", "1", true, "1"},
        {"LineNumbersFromSource", "off", true, "0"},
        {"LineNumbersFromSource", "2", false, nullptr},
        {"MarginLeft", "1.25", true, "1.25"},
        {"MarginLeft", "wide", false, nullptr},
        {"MeasuringSystem", "cm", true, "cm"},
        {"SourceFontColor", "0x80000008", true, "-2147483640"},
        {"VBScriptOptions.TabSize", "4", true, "4"},
        {"JScriptOptions.PrintScriptIndicator", "0", true, "0"},
        {"Fonts.Keywords.Bold", "1", true, "1"},
        {"Fonts.Line Numbers.Size", "10", true, "10"},
        {"Fonts.Keywords.Colour", "1", false, nullptr},
        {"Fonts.Nothing.Bold", "1", false, nullptr},
        {"HeaderCodes.Footer Codes.Centre", "{Blank}", true, "{Blank}"},
        {"NoSuchSetting", "1", false, nullptr},
        {"VBScriptOptions", "1", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new object per case keeps an earlier accepted value from changing what "before"
        // captures.
        clsOptions o;
        o.ApplyDefaults(QSize(28800, 16200));
        QString error;
        // For an unknown path this is an empty optional, so the unchanged check after a rejection
        // also holds for names like "NoSuchSetting".
        const auto before = SettingValueByName(o, QString::fromLatin1(c.path));
        EXPECT_EQ(SetSettingByName(o, QString::fromLatin1(c.path), QString::fromLatin1(c.value), &error),
                  c.ok);
        if (c.ok) {
            EXPECT_TRUE(error.isEmpty());
            // value_or turns a missing value into empty text, so a failure prints as two strings.
            EXPECT_EQ(SettingValueByName(o, QString::fromLatin1(c.path)).value_or(QString()),
                      QLatin1String(c.readBack));
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(SettingValueByName(o, QString::fromLatin1(c.path)), before); // unchanged
        }
    }
}

// The three language records share field names, so a path must pick exactly one record; the other
// two keep their default of 2.
TEST(SettingsFields, ChangesOnlyTheNamedRecord)
{
    clsOptions o;
    o.ApplyDefaults(QSize(28800, 16200));
    ASSERT_TRUE(SetSettingByName(o, QStringLiteral("VBScriptOptions.TabSize"), QStringLiteral("4"), nullptr));
    EXPECT_EQ(o.VBScriptOptions.TabSize, 4);
    EXPECT_EQ(o.JScriptOptions.TabSize, 2);
    EXPECT_EQ(o.HTMLOptions.TabSize, 2);
}

TEST(SettingsFields, EveryListedNameReadsBack)
{
    clsOptions o;
    o.ApplyDefaults(QSize(28800, 16200));
    const QStringList names = SettingNames(o);
    // The expected total is 173, so adding or removing a setting must also update this count.
    EXPECT_EQ(names.size(), 59 + 3 * 12 + 12 * 6 + 2 * 3);
    for (const QString& name : names)
        EXPECT_TRUE(SettingValueByName(o, name).has_value()) << name.toStdString();
}

} // namespace

namespace {

// --set takes a value only within its setting's range; a rejected value names the setting and range.
TEST(SettingsRanges, SetAcceptsOnlyValuesInRange)
{
    struct Case
    {
        const char* path;
        const char* value;
        const char* rejection; // the whole message; nullptr when the value is taken
    };
    // These messages are shared by several rows, and each must match the whole error text exactly.
    const char* const columns = "Columns must be a whole number from 1 to 5";
    const char* const margin = "MarginLeft must be a number from 0 to 20";
    const char* const paper = "PaperSize must be a whole number from 1 to 47, 50 to 68 or 256";
    const char* const colour = "SourceFontColor must be a colour from 0x000000 to 0xFFFFFF (0x00BBGGRR) or a "
                               "system colour from 0x80000000 to 0x8000001E";
    const char* const encoding = "SourceEncoding must be auto or the name of an encoding this system can "
                                 "decode, such as UTF-8 or windows-1252";
    // "2147483648" and "4294967297" check that the range test runs on the full parsed number
    // before any narrowing to 32 bits. "nan" compares false with both bounds, so it must still be
    // rejected. "-2147483640" is accepted because it is the stored form of a system colour, while
    // "-1" lies in neither colour range.
    const Case cases[] = {
        {"Columns", "1", nullptr},
        {"Columns", "5", nullptr},
        {"Columns", "0", columns},
        {"Columns", "6", columns},
        {"Columns", "-5", columns},
        {"Columns", "2147483648", columns}, // would wrap to -2147483648 in 32 bits
        {"Columns", "4294967297", columns}, // would wrap to 1
        {"Columns", "1.5", columns},
        {"columns", "two", columns},
        {"ScaleOutput", "10", nullptr},
        {"ScaleOutput", "400", nullptr},
        {"ScaleOutput", "100000", "ScaleOutput must be a whole number from 10 to 400"},
        {"VBScriptOptions.TabSize", "16", nullptr},
        {"VBScriptOptions.TabSize", "1000000", "VBScriptOptions.TabSize must be a whole number from 0 to 16"},
        {"HTMLOptions.CommentsIndentStyle", "3",
         "HTMLOptions.CommentsIndentStyle must be a whole number from 0 to 2"},
        {"PaperSize", "9", nullptr},
        {"PaperSize", "256", nullptr},
        {"PaperSize", "48", paper},
        {"PaperSize", "999", paper},
        {"PaperBin", "12", "PaperBin must be a whole number from 1 to 11, 14 to 15 or 256"},
        {"MarginLeft", "0", nullptr},
        {"MarginLeft", "2.5", nullptr},
        {"MarginLeft", "100", margin},
        {"MarginLeft", "-0.1", margin},
        {"MarginLeft", "1e308", margin},
        {"MarginLeft", "nan", margin},
        {"LineSpacing", "4", nullptr},
        {"LineSpacing", "1000", "LineSpacing must be a whole number from 1 to 4"},
        {"Fonts.Keywords.Size", "71", nullptr},
        {"Fonts.Keywords.Size", "72", "Fonts.Keywords.Size must be a whole number from 1 to 71"},
        {"Fonts.Keywords.Size", "0", "Fonts.Keywords.Size must be a whole number from 1 to 71"},
        {"LineNumberStep", "0", nullptr},
        {"LineNumberStep", "-1", "LineNumberStep must be a whole number from 0 to 1000"},
        {"ColorMode", "3", "ColorMode must be a whole number from 0 to 2"},
        {"PageBorder", "8", "PageBorder must be a whole number from 0 to 7"},
        {"bmPrintLocation", "2", "bmPrintLocation must be a whole number from 0 to 1"},
        {"ExportFormat", "99", nullptr},
        {"ExportFormat", "6", "ExportFormat must be a whole number from 0 to 5 or 99"},
        {"SourceFontColor", "0xFFFFFF", nullptr},
        {"SourceFontColor", "0x8000001E", nullptr},
        {"SourceFontColor", "-2147483640", nullptr}, // 0x80000008 as stored
        {"SourceFontColor", "0x1000000", colour},
        {"SourceFontColor", "0x8000001F", colour},
        {"SourceFontColor", "-1", colour},
        {"SourceEncoding", "auto", nullptr},
        {"SourceEncoding", "windows-1252", nullptr},
        {"SourceEncoding", "utf-8", nullptr},
        {"SourceEncoding", "NOPE", encoding},
        {"SourceEncoding", " ", encoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + "=" + c.value);
        clsOptions o;
        o.ApplyDefaults(QSize(28800, 16200));
        const auto before = SettingValueByName(o, QString::fromLatin1(c.path));
        QString error;
        const bool taken =
            SetSettingByName(o, QString::fromLatin1(c.path), QString::fromLatin1(c.value), &error);
        EXPECT_EQ(taken, c.rejection == nullptr);
        // An accepted value must leave error as a null QString, not just an equal-looking one.
        EXPECT_EQ(error, c.rejection ? QString::fromLatin1(c.rejection) : QString());
        if (!taken) {
            // Rejection is checked through the reader, so it covers the stored field itself, not
            // only the return value.
            EXPECT_EQ(SettingValueByName(o, QString::fromLatin1(c.path)), before);
        }
    }
}

// Every number has a range, its default lies inside it, and a whole-number range fits its field, so
// that no accepted value can wrap.
TEST(SettingsRanges, EveryNumberHasARangeHoldingItsDefault)
{
    clsOptions o;
    o.ApplyDefaults(QSize(28800, 16200));
    int numbers = 0;
    // A generic lambda takes each field by reference. Strings are checked only when they have a
    // range, bools are skipped, and every other type counts as a number that must have a range.
    const auto check = [&](const QString& path, auto& field) {
        using T = std::remove_cvref_t<decltype(field)>;
        SCOPED_TRACE(path.toStdString());
        const SettingRange* range = SettingRangeFor(path);
        if constexpr (std::is_same_v<T, QString>) {
            if (range) {
                EXPECT_TRUE(InRange(*range, field));
            }
        } else if constexpr (!std::is_same_v<T, bool>) {
            ++numbers;
            ASSERT_NE(range, nullptr);
            EXPECT_TRUE(InRange(*range, double(field)));
            // Colours are left out because their allowed system range reaches 0x8000001E, above
            // the maximum of a signed 32-bit field. Their stored form is signed instead, as in the
            // table above.
            if (std::is_integral_v<T> && range->kind != ValueKind::Colour) {
                EXPECT_EQ(range->kind, ValueKind::Whole);
                for (const Interval& i : range->allowed) {
                    // Each interval must fit the field's own type. This way an in-range value can
                    // be stored without wrapping, whatever width T has.
                    EXPECT_GE(i.low, double(std::numeric_limits<T>::min()));
                    EXPECT_LE(i.high, double(std::numeric_limits<T>::max()));
                }
            }
        }
        // Mapping the field's address back to a path must give the same path, making name-to-field
        // a round trip.
        EXPECT_EQ(SettingPathOf(o, &field), path);
    };
    forEachScalarSetting(o, [&](const char* name, auto& f) { check(QString::fromLatin1(name), f); });
    forEachLanguageRecord(o, [&](const char* record, clsLanguageOptions& l) {
        forEachLanguageField(l, [&](const char* name, auto& f) {
            check(QString::fromLatin1(record) + u'.' + QString::fromLatin1(name), f);
        });
    });
    // Font paths take the map key between "Fonts." and the field name, so keys with spaces such as
    // "Line Numbers" appear as is.
    for (auto& [key, font] : o.Fonts)
        forEachFontField(font, [&](const char* name, auto& f) {
            check(QStringLiteral("Fonts.") + key + u'.' + QString::fromLatin1(name), f);
        });
    // 34 + 12 + 24 = 70 numeric fields. A new numeric field changes this count and must get a
    // range row.
    EXPECT_EQ(numbers, 34 + 3 * 4 + 12 * 2);
    // Every row of the table names a setting.
    const QStringList names = SettingNames(o);
    // Every range row must be the row some listed name resolves to. Comparing addresses catches a
    // row whose path is misspelled or names no setting.
    for (const SettingRange& r : SettingRanges())
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) {
            return SettingRangeFor(n) == &r;
        })) << r.path;
}

} // namespace
