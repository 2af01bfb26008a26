// A libFuzzer target for the settings file: the input is written as the INI file of the hive that is
// read (the machine's, in a temporary XDG folder), and the settings are loaded as start-up does
// (LoadOptions: every stored value, then the printer check). Asserted:
//
// - Every setting with a range (SettingRanges) holds a value within it after the load, and the
//   measuring system is "in" or "cm" after the printer check.
// - A value that is not taken is said: the load shows no other messages than "stored setting …
//   ignored" and "settings file … could not be read and was ignored", and reports nothing through the
//   tracer.
// - What was loaded survives a save: after SaveOptions the file loads again without a message into
//   the same settings. Numbers are compared to 12 significant digits (fractions are written with 15);
//   an empty text may come back as one blank, which is how the stores write empty text.
#include "FuzzSupport.h"

#include <Options.h>
#include <OptionsValidation.h>
#include <Persistence.h>
#include <SettingsFields.h>
#include <SettingsStore.h>

#include <QFile>

#include <cmath>
#include <cstdint>
#include <map>
#include <type_traits>
#include <variant>

namespace {

using folionix::clsOptions;
using folionix::fuzz::check;
using folionix::fuzz::fail;
using folionix::fuzz::said;

using Value = std::variant<bool, qint64, double, QString>;
using Snapshot = std::map<QString, Value>;

template <typename T> Value valueOf(const T& field)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString> || std::is_same_v<T, double>)
        return field;
    else
        return qint64(field);
}

// Every setting by its path, as SettingNames spells it.
Snapshot snapshot(clsOptions& o)
{
    Snapshot s;
    folionix::forEachScalarSetting(
        o, [&](const char* name, auto& f) { s[QString::fromLatin1(name)] = valueOf(f); });
    folionix::forEachLanguageRecord(o, [&](const char* record, folionix::clsLanguageOptions& l) {
        folionix::forEachLanguageField(l, [&](const char* name, auto& f) {
            s[QString::fromLatin1(record) + u'.' + QString::fromLatin1(name)] = valueOf(f);
        });
    });
    for (auto& font : o.Fonts) {
        const QString prefix = QStringLiteral("Fonts.") + font.first + u'.';
        folionix::forEachFontField(font.second, [&](const char* name, auto& f) {
            s[prefix + QString::fromLatin1(name)] = valueOf(f);
        });
    }
    for (auto& codes : o.HeaderCodes) {
        const QString prefix = QStringLiteral("HeaderCodes.") + codes.first + u'.';
        folionix::forEachHeaderField(codes.second, [&](const char* name, auto& f) {
            s[prefix + QString::fromLatin1(name)] = valueOf(f);
        });
    }
    return s;
}

QString show(const Value& v)
{
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, QString>)
                return u'\'' + folionix::fuzz::visible(x) + u'\'';
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(x, 'g', 17);
            else
                return QString::number(x);
        },
        v);
}

void checkRanges(const Snapshot& s)
{
    for (const auto& [path, value] : s) {
        const folionix::SettingRange* range = folionix::SettingRangeFor(path);
        if (!range)
            continue;
        bool in = false;
        if (const auto* text = std::get_if<QString>(&value))
            in = folionix::InRange(*range, *text);
        else if (const auto* whole = std::get_if<qint64>(&value))
            in = folionix::InRange(*range, double(*whole));
        else if (const auto* number = std::get_if<double>(&value))
            in = folionix::InRange(*range, *number);
        check(in, "a loaded setting is out of its range", path + QStringLiteral(" = ") + show(value));
    }
    const QString& measure = std::get<QString>(s.at(QStringLiteral("MeasuringSystem")));
    check(measure == u"in" || measure == u"cm", "the measuring system is neither in nor cm", measure);
}

bool same(const Value& first, const Value& again)
{
    if (first.index() != again.index())
        return false;
    if (const auto* a = std::get_if<double>(&first)) {
        const double b = std::get<double>(again);
        return std::fabs(*a - b) <= 1e-12 * std::max(1.0, std::fabs(*a));
    }
    if (const auto* a = std::get_if<QString>(&first)) {
        const QString& b = std::get<QString>(again);
        return *a == b || (a->isEmpty() && b == u" ");
    }
    return first == again;
}

void checkSaid(const char* when)
{
    for (const QString& message : said().messages) {
        const bool ignoredValue = message.startsWith(QLatin1String("stored setting "));
        const bool ignoredFile = message.startsWith(QLatin1String("settings file ")) &&
                                 message.contains(QLatin1String("could not be read and was ignored"));
        check(ignoredValue || ignoredFile, when, message);
    }
    check(said().reports.isEmpty(), "the settings reported an error", said().reports.join(u'\n'));
}

QString machineFolder()
{
    return folionix::fuzz::worldPath(QStringLiteral("machine"));
}

QString userFolder()
{
    return folionix::fuzz::worldPath(QStringLiteral("user"));
}

// Fresh stores over the folders: nothing of the last input is cached.
void pointStores()
{
    folionix::setStoreFolders(machineFolder(), userFolder());
}

void load()
{
    folionix::Options().ApplyDefaults(folionix::DefaultScreenTwips());
    pointStores();
    folionix::LoadOptions();
}

void writeIni(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("the settings file could not be written", path);
}

// Seeds for bench/run-fuzz: the settings file the program writes with its defaults, and one with many
// settings changed.
void writeSeeds(const QString& folder)
{
    const auto saveAs = [&](const char* name) {
        QFile::remove(folionix::storeFile(folionix::Hive::Machine));
        pointStores();
        folionix::SaveOptions();
        const QString target = QDir(folder).filePath(QString::fromLatin1(name));
        QFile::remove(target);
        if (!QFile::copy(folionix::storeFile(folionix::Hive::Machine), target))
            fail("a seed could not be written", target);
    };
    clsOptions& o = folionix::Options();
    o.ApplyDefaults(folionix::DefaultScreenTwips());
    saveAs("defaults.ini");
    o.Columns = 3;
    o.MarginLeft = 1.25;
    o.MeasuringSystem = QStringLiteral("cm");
    o.SourceEncoding = QStringLiteral("GB18030");
    o.CoverSheetFileName = QStringLiteral("/tmp/cover sheet.rtf");
    o.RecentHomeSites = QStringLiteral("/srv/www, /home/site;/var/www");
    o.VBScriptOptions.TabSize = 8;
    o.HTMLOptions.ScriptTagsFillColor = int32_t(0x80000005);
    for (auto& [name, font] : o.Fonts) {
        font.Size = 11;
        font.Color = 0x336699;
        font.Bold = true;
    }
    for (auto& [name, codes] : o.HeaderCodes)
        codes.Centre = QStringLiteral("Page <Page> of <Pages> \u2013 <FileName>");
    saveAs("changed.ini");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return folionix::fuzz::writeSeedsIfAsked(writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folionix::fuzz::start();
    pointStores();
    QFile::remove(folionix::storeFile(folionix::Hive::User));
    writeIni(folionix::storeFile(folionix::Hive::Machine),
             QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    load();
    checkSaid("a message of another kind while loading");
    const Snapshot first = snapshot(folionix::Options());
    checkRanges(first);

    said().clear();
    folionix::SaveOptions();
    check(said().nothing(), "saving the settings said something", said().messages.join(u'|'));
    load();
    check(said().nothing(), "the saved settings did not load cleanly", said().messages.join(u'|'));
    const Snapshot again = snapshot(folionix::Options());
    for (const auto& [path, value] : first) {
        const auto it = again.find(path);
        check(it != again.end(), "a setting is gone after a save", path);
        check(same(value, it->second), "a setting changed through a save and a load",
              path + QStringLiteral(": ") + show(value) + QStringLiteral(" became ") + show(it->second));
    }
    return 0;
}
