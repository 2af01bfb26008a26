#include "SourceReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QSysInfo>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folionix {
namespace {

using Flag = QStringConverter::Flag;

const QString kWindows1252 = QStringLiteral("windows-1252");

// ---------------------------------------------------------------------------------------------
// Byte order marks

struct Bom
{
    QByteArrayView mark;
    QStringConverter::Encoding encoding;
    const char* name;
};

std::optional<Bom> findBom(QByteArrayView bytes)
{
    // UTF-32LE before UTF-16LE: both start with FF FE.
    static const std::array<Bom, 5> boms = {{
        {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE, "UTF-32LE"},
        {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE, "UTF-32BE"},
        {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8, "UTF-8"},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE, "UTF-16LE"},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE, "UTF-16BE"},
    }};
    for (const Bom& bom : boms) {
        if (bytes.startsWith(bom.mark))
            return bom;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// UTF-8 validation: one pass, eight ASCII bytes at a time where it can.

// Length of the valid sequence that starts with the non-ASCII byte at p, or 0 when it is not one.
// The first trail byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
qsizetype utf8SequenceLength(const uchar* p, const uchar* end)
{
    const uchar lead = *p;
    int trail = 0;
    uchar lo = 0x80;
    uchar hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (end - p <= trail || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i <= trail; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return trail + 1;
}

struct Utf8Count
{
    qsizetype sequences = 0; // valid multi-byte sequences
    qsizetype strays = 0;    // bytes that start no valid sequence
};

// Stops counting strays at the first one when stopAtStray is set: then it is a plain validity test.
Utf8Count countUtf8(QByteArrayView bytes, bool stopAtStray)
{
    Utf8Count count;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        if (const qsizetype length = utf8SequenceLength(p, end)) {
            ++count.sequences;
            p += length;
            continue;
        }
        ++count.strays;
        if (stopAtStray)
            break;
        ++p;
    }
    return count;
}

bool isValidUtf8(QByteArrayView bytes)
{
    return countUtf8(bytes, true).strays == 0;
}

bool hasNonAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) >= 0x80; });
}

// ---------------------------------------------------------------------------------------------
// Windows-1252: the last resort, so it is decoded here and never depends on ICU being there.
// The five unassigned bytes map to the C1 controls of the same value, so no byte is lost.

constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeWindows1252(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString(0, Qt::Uninitialized);
    // Every byte as Latin-1 first, which Qt widens many bytes at a time; then the bytes 80-9F, where
    // windows-1252 differs, are put right. Runs of eight ASCII bytes are passed over whole.
    QString text = QString::fromLatin1(bytes.data(), bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        if (size - i >= 8) {
            quint64 word;
            std::memcpy(&word, p + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const uchar b = p[i];
        if (b >= 0x80 && b < 0xA0)
            out[i] = kCp1252High[b - 0x80];
        ++i;
    }
    return text;
}

bool isWindows1252Name(const QString& name)
{
    return name.compare(kWindows1252, Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("cp1252"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------------------------
// Decoding by name

// UTF-32 is read here: Qt 6.4's decoder turns a value past U+10FFFF into two stray surrogates, lets
// surrogate values through and drops an unfinished last unit even when stateless, each a loss without
// a U+FFFD. Every four bytes are one character; a value that is none, and bytes left over at the end,
// become U+FFFD. Without an endianness in the name a byte order mark decides, else the machine's order,
// as Qt has it; an initial mark is dropped unless flags keep it.
QString decodeUtf32(QByteArrayView bytes, QStringConverter::Encoding encoding, QStringConverter::Flags flags)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    bool bigEndian = encoding == QStringConverter::Utf32BE;
    if (encoding == QStringConverter::Utf32) {
        bigEndian = QSysInfo::ByteOrder == QSysInfo::BigEndian;
        if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
            bigEndian = false;
        else if (bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
            bigEndian = true;
    }
    QString text;
    text.reserve(size / 4 + 1);
    for (qsizetype i = 0; i + 4 <= size; i += 4) {
        const char32_t c =
            bigEndian ? char32_t(p[i]) << 24 | char32_t(p[i + 1]) << 16 | char32_t(p[i + 2]) << 8 | p[i + 3]
                      : char32_t(p[i + 3]) << 24 | char32_t(p[i + 2]) << 16 | char32_t(p[i + 1]) << 8 | p[i];
        if (i == 0 && c == 0xFEFF && !(flags & Flag::ConvertInitialBom))
            continue;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            text += QChar::ReplacementCharacter;
        } else if (c >= 0x10000) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(char16_t(c));
        }
    }
    if (size % 4 != 0)
        text += QChar::ReplacementCharacter;
    return text;
}

// Qt's own converters (UTF-8, UTF-16, Latin-1) replace an unfinished trailing sequence when stateless,
// except that Qt 6.4's UTF-16 decoder keeps a lone byte, all there is, for a unit still to come.
QString decodeBuiltin(QByteArrayView bytes, QStringConverter::Encoding encoding,
                      QStringConverter::Flags flags)
{
    if (encoding == QStringConverter::Utf32 || encoding == QStringConverter::Utf32LE ||
        encoding == QStringConverter::Utf32BE)
        return decodeUtf32(bytes, encoding, flags);
    if (bytes.size() == 1 && (encoding == QStringConverter::Utf16 || encoding == QStringConverter::Utf16LE ||
                              encoding == QStringConverter::Utf16BE))
        return QString(QChar::ReplacementCharacter);
    QStringDecoder decoder(encoding, flags | Flag::Stateless);
    return decoder.decode(bytes);
}

// Qt 6.4 drops an unfinished trailing sequence held inside ICU, even when stateless. Feeding a line
// feed afterwards pushes it out as U+FFFD; the probe tells what a lone line feed decodes to.
QString decodeWithIcu(QStringDecoder& decoder, QByteArrayView bytes, const QByteArray& name)
{
    QString text = decoder.decode(bytes);
    const QByteArrayView lineFeed("\n", 1);
    const QString probe = QStringDecoder(name.constData()).decode(lineFeed);
    const QString tail = decoder.decode(lineFeed);
    if (tail != probe)
        text += tail.endsWith(probe) ? tail.chopped(probe.size()) : QString(QChar::ReplacementCharacter);
    return text;
}

// Decodes with the named converter; nullopt when no converter of that name exists. Detection passes
// its own curated names, which read better than some ICU standard names ("KSC_5601" for windows-949).
std::optional<QString> decodeNamed(QByteArrayView bytes, const QString& name, QString* usedName,
                                   bool reportGivenName)
{
    if (isWindows1252Name(name)) {
        *usedName = kWindows1252;
        return decodeWindows1252(bytes);
    }
    const QByteArray latin = name.toLatin1();
    if (const auto builtin = QStringConverter::encodingForName(latin.constData())) {
        *usedName = QString::fromLatin1(QStringConverter::nameForEncoding(*builtin));
        return decodeBuiltin(bytes, *builtin, Flag::Default);
    }
    QStringDecoder decoder(latin.constData());
    if (!decoder.isValid())
        return std::nullopt;
    // Some ICU converters have no standard name to report; keep the caller's then.
    const char* standard = decoder.name();
    *usedName = !reportGivenName && standard && *standard ? QString::fromLatin1(standard) : name;
    return decodeWithIcu(decoder, bytes, latin);
}

// ---------------------------------------------------------------------------------------------
// Legacy code page detection

// Bytes that read as ordinary Western text in windows-1252: accented Latin letters, typographic
// punctuation and the common Latin-1 signs. A byte outside this set points to another code page.
constexpr std::array<bool, 256> makeWesternTable()
{
    std::array<bool, 256> table{};
    for (int b = 0xC0; b <= 0xFF; ++b)
        table[b] = b != 0xD7 && b != 0xF7;
    for (const int b : {0x80, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x89, 0x8A, 0x8B, 0x8C, 0x8E, 0x91, 0x92,
                        0x93, 0x94, 0x95, 0x96, 0x97, 0x99, 0x9A, 0x9B, 0x9C, 0x9E, 0x9F, 0xA0, 0xA1, 0xA2,
                        0xA3, 0xA5, 0xA7, 0xA9, 0xAA, 0xAB, 0xAE, 0xB0, 0xB4, 0xB7, 0xBA, 0xBB, 0xBF})
        table[b] = true;
    return table;
}
constexpr std::array<bool, 256> kWestern = makeWesternTable();

struct HighByteStats
{
    qsizetype high = 0;     // bytes 0x80-0xFF
    qsizetype letters = 0;  // bytes 0xA0-0xFF, where single-byte code pages put their letters
    bool c1Bytes = false;   // bytes 0x80-0x9F: control codes in every ISO-8859 part, so never ISO text
    bool allWestern = true; // every byte >= 0x80 is in kWestern
};

HighByteStats highByteStats(QByteArrayView bytes)
{
    HighByteStats stats;
    for (const char c : bytes) {
        const auto b = static_cast<uchar>(c);
        if (b < 0x80)
            continue;
        ++stats.high;
        if (b < 0xA0)
            stats.c1Bytes = true;
        else
            ++stats.letters;
        stats.allWestern = stats.allWestern && kWestern[b];
    }
    return stats;
}

bool isOneOf(const QByteArray& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// A single-byte code page guessed from fewer non-ASCII bytes than this is a guess, not an answer.
constexpr qsizetype kEnoughLetters = 64;

// uchardet judges single-byte pages from letter statistics, which a handful of accented letters or
// smart quotes cannot support: "Café" comes back as ISO-8859-2, curly quotes as windows-1258 or
// ISO-8859-7. Our legacy Western pages are windows-1252, so a thin, Western-looking sample goes there.
bool isWeakSingleByteGuess(const QByteArray& detected, const HighByteStats& stats)
{
    if (!stats.allWestern)
        return false;
    const bool latinScript =
        isOneOf(detected, {"ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-9", "ISO-8859-10",
                           "ISO-8859-13", "ISO-8859-15", "ISO-8859-16", "WINDOWS-1250", "WINDOWS-1254",
                           "WINDOWS-1257", "WINDOWS-1258", "MAC-CENTRALEUROPE", "IBM852", "VISCII"});
    if (latinScript && stats.letters < kEnoughLetters)
        return true;
    // An ISO-8859 answer for text that holds C1 control bytes cannot be right.
    return detected.startsWith("ISO-8859-") && stats.c1Bytes;
}

struct DetectorAnswer
{
    QString name;
    // No answer, or a single-byte code page guessed from a handful of bytes: short GBK text comes
    // back as windows-1252, windows-1256 or IBM852 and decodes without a single error.
    bool thin = false;
};

bool isMultiByteAnswer(const QString& name)
{
    return name.startsWith(QLatin1String("UTF-")) || name.startsWith(QLatin1String("ISO-2022-")) ||
           name == QLatin1String("GB18030") || name == QLatin1String("Big5") ||
           name == QLatin1String("Shift_JIS") || name == QLatin1String("windows-949") ||
           name == QLatin1String("EUC-JP") || name == QLatin1String("EUC-TW") ||
           name == QLatin1String("HZ-GB-2312");
}

// Maps uchardet's answer to a name QStringDecoder accepts, choosing supersets where one exists.
DetectorAnswer detectorAnswer(QByteArrayView bytes)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    if (!detector)
        return {kWindows1252, true};
    // uchardet takes a size_t length, so huge inputs go in slices.
    constexpr qsizetype kSlice = qsizetype(1) << 30;
    for (qsizetype at = 0; at < bytes.size(); at += kSlice) {
        const QByteArrayView slice = bytes.sliced(at, std::min(kSlice, bytes.size() - at));
        if (uchardet_handle_data(detector.get(), slice.data(), size_t(slice.size())) != 0)
            break;
    }
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    const QByteArray detected = QByteArray(charset ? charset : "").toUpper();

    // ASCII cannot be right for bytes that failed UTF-8 validation: that is no answer at all.
    if (detected.isEmpty() || detected == "ASCII")
        return {kWindows1252, true};
    const HighByteStats stats = highByteStats(bytes);
    QString name;
    if (detected == "ISO-8859-1") {
        // windows-1252 is the superset of ISO-8859-1 and what Western pages really used.
        name = kWindows1252;
    } else if (isOneOf(detected, {"GB18030", "GB2312", "GBK", "EUC-CN"})) {
        name = QStringLiteral("GB18030");
    } else if (isOneOf(detected, {"UHC", "EUC-KR", "CP949"})) {
        name = QStringLiteral("windows-949");
    } else if (detected == "TIS-620") {
        name = QStringLiteral("windows-874");
    } else if (detected == "BIG5") {
        name = QStringLiteral("Big5");
    } else if (detected == "SHIFT_JIS") {
        name = QStringLiteral("Shift_JIS");
    } else if (isWeakSingleByteGuess(detected, stats)) {
        name = kWindows1252;
    } else if (detected.startsWith("WINDOWS-")) {
        name = QStringLiteral("windows-") + QString::fromLatin1(detected.sliced(8));
    } else {
        name = QString::fromLatin1(detected);
    }
    return {name, !isMultiByteAnswer(name) && stats.high < kEnoughLetters};
}

// ---------------------------------------------------------------------------------------------
// Clean decoding: a candidate encoding is only taken when it reads every byte.

struct Decoding
{
    QString text;
    QString encoding;
};

// nullopt when no decoder has the name or the bytes hold a sequence it cannot read (an unfinished
// one at the end included). Decodes in slices so that a wrong candidate for a large file stops early.
std::optional<Decoding> decodeClean(QByteArrayView bytes, const QString& name)
{
    if (isWindows1252Name(name))
        return Decoding{decodeWindows1252(bytes), kWindows1252};
    const QByteArray latin = name.toLatin1();
    if (const auto builtin = QStringConverter::encodingForName(latin.constData())) {
        if (*builtin == QStringConverter::Utf8 && isValidUtf8(bytes))
            return Decoding{decodeBuiltin(bytes, *builtin, Flag::ConvertInitialBom), QStringLiteral("UTF-8")};
        if (*builtin == QStringConverter::Latin1)
            return Decoding{decodeBuiltin(bytes, *builtin, Flag::Default), QStringLiteral("ISO-8859-1")};
        // UTF-16 and UTF-32 are only read after their byte order mark or zero bytes were seen.
        return std::nullopt;
    }
    QStringDecoder decoder(latin.constData());
    if (!decoder.isValid())
        return std::nullopt;
    QString text;
    text.reserve(bytes.size());
    constexpr qsizetype kSlice = qsizetype(1) << 16;
    for (qsizetype at = 0; at < bytes.size(); at += kSlice) {
        text += decoder.decode(bytes.sliced(at, std::min(kSlice, bytes.size() - at)));
        if (decoder.hasError())
            return std::nullopt;
    }
    // A sequence left open at the end comes out when a line feed follows it.
    const QByteArrayView lineFeed("\n", 1);
    const QString tail = decoder.decode(lineFeed);
    if (tail != QString(QStringDecoder(latin.constData()).decode(lineFeed)) || decoder.hasError())
        return std::nullopt;
    return Decoding{std::move(text), name};
}

// ---------------------------------------------------------------------------------------------
// Declarations in the page: <%@ CodePage=936 %>, Response.CodePage = 936, Response.Charset = "gb2312",
// <meta charset=...>, <meta http-equiv=... content="...; charset=...">, CSS @charset "...";

// What a declared charset name meant in practice: pages saved on Windows under "gb2312" hold GBK,
// "euc-kr" pages hold windows-949 and "iso-8859-1" pages windows-1252, so the superset reads them.
struct CharsetAlias
{
    const char* name;
    const char* encoding;
};
constexpr CharsetAlias kCharsetAliases[] = {
    {"gb2312", "GB18030"},
    {"gbk", "GB18030"},
    {"gb18030", "GB18030"},
    {"gb_2312-80", "GB18030"},
    {"gb_2312", "GB18030"},
    {"x-gbk", "GB18030"},
    {"cp936", "GB18030"},
    {"ms936", "GB18030"},
    {"windows-936", "GB18030"},
    {"euc-cn", "GB18030"},
    {"x-euc-cn", "GB18030"},
    {"csgb2312", "GB18030"},
    {"chinese", "GB18030"},
    {"iso-ir-58", "GB18030"},
    {"csiso58gb231280", "GB18030"},
    {"big5", "Big5"},
    {"big-5", "Big5"},
    {"big-five", "Big5"},
    {"bigfive", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"x-big5", "Big5"},
    {"cp950", "Big5"},
    {"ms950", "Big5"},
    {"windows-950", "Big5"},
    {"shift_jis", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"csshiftjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"cp932", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"x-ms-cp932", "Shift_JIS"},
    {"euc-kr", "windows-949"},
    {"cseuckr", "windows-949"},
    {"ks_c_5601-1987", "windows-949"},
    {"ks_c_5601", "windows-949"},
    {"ksc5601", "windows-949"},
    {"ksc_5601", "windows-949"},
    {"iso-ir-149", "windows-949"},
    {"korean", "windows-949"},
    {"cp949", "windows-949"},
    {"ms949", "windows-949"},
    {"windows-949", "windows-949"},
    {"uhc", "windows-949"},
    {"windows-874", "windows-874"},
    {"tis-620", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"dos-874", "windows-874"},
    {"cp874", "windows-874"},
    {"windows-1252", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"l1", "windows-1252"},
    {"cp819", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"ascii", "windows-1252"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"unicode-1-1-utf-8", "UTF-8"},
};

// Windows code page numbers as <%@ CodePage %> and Response.CodePage give them.
struct CodePageName
{
    int number;
    const char* charset;
};
constexpr CodePageName kCodePages[] = {
    {437, "IBM437"},        {720, "ibm-720"},       {737, "ibm-737"},          {775, "IBM775"},
    {850, "IBM850"},        {852, "IBM852"},        {855, "IBM855"},           {857, "IBM857"},
    {858, "IBM00858"},      {860, "IBM860"},        {861, "IBM861"},           {862, "IBM862"},
    {863, "IBM863"},        {864, "IBM864"},        {865, "IBM865"},           {866, "IBM866"},
    {869, "IBM869"},        {874, "windows-874"},   {932, "shift_jis"},        {936, "gbk"},
    {949, "windows-949"},   {950, "big5"},          {1200, "UTF-16LE"},        {1201, "UTF-16BE"},
    {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},    {1253, "windows-1253"},
    {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},    {1257, "windows-1257"},
    {1258, "windows-1258"}, {10000, "macintosh"},   {10007, "x-mac-cyrillic"}, {20127, "us-ascii"},
    {20866, "KOI8-R"},      {20932, "EUC-JP"},      {20936, "gb2312"},         {21866, "KOI8-U"},
    {28591, "iso-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},     {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},     {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},    {38598, "ISO-8859-8"},
    {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"},    {51932, "EUC-JP"},
    {51936, "gb2312"},      {51949, "euc-kr"},      {54936, "gb18030"},        {65001, "utf-8"},
};

// The declaration itself was read as ASCII, so an encoding that reads ASCII otherwise (UTF-16,
// EBCDIC, UTF-7) cannot be the one the file is in.
bool readsAsciiAsAscii(const QByteArray& name)
{
    QByteArray probe("\t\r\n");
    for (char c = 0x20; c < 0x7F; ++c)
        probe += c;
    QStringDecoder decoder(name.constData(), Flag::Stateless);
    if (!decoder.isValid())
        return false;
    const QString text = decoder.decode(probe);
    return text == QLatin1String(probe) && !decoder.hasError();
}

// The decoder for a declared charset name; nullopt when none fits.
std::optional<QString> encodingForCharset(QByteArrayView declared)
{
    const QByteArray name = declared.toByteArray().toLower();
    for (const CharsetAlias& alias : kCharsetAliases) {
        if (name == alias.name)
            return QString::fromLatin1(alias.encoding);
    }
    if (QStringConverter::encodingForName(name.constData()) || !readsAsciiAsAscii(name))
        return std::nullopt;
    // Report ICU's own name where it has one, so the same page always reports the same encoding.
    const QStringDecoder decoder(name.constData());
    const char* standard = decoder.name();
    return QString::fromLatin1(standard && *standard ? QByteArray(standard) : name);
}

std::optional<QString> encodingForCodePage(QByteArrayView digits)
{
    bool ok = false;
    const int number = digits.toByteArray().toInt(&ok);
    if (!ok)
        return std::nullopt;
    for (const CodePageName& page : kCodePages) {
        if (page.number == number)
            return encodingForCharset(page.charset);
    }
    return std::nullopt;
}

bool isAsciiSpace(uchar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isWordByte(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the lower-case ASCII word starts at the position, letter case aside.
bool wordAt(QByteArrayView bytes, qsizetype at, std::string_view word)
{
    if (at < 0 || bytes.size() - at < qsizetype(word.size()))
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<uchar>(bytes[at + qsizetype(i)]);
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != static_cast<uchar>(word[i]))
            return false;
    }
    return true;
}

// Leading spaces are skipped only so far, which keeps every look at a declaration bounded.
constexpr qsizetype kMaxSpaces = 64;

qsizetype skipSpaces(QByteArrayView bytes, qsizetype at)
{
    const qsizetype limit = std::min(bytes.size(), at + kMaxSpaces);
    while (at < limit && isAsciiSpace(static_cast<uchar>(bytes[at])))
        ++at;
    return at;
}

// A charset name or code page number at the position, up to 40 characters.
QByteArrayView nameAt(QByteArrayView bytes, qsizetype at)
{
    constexpr qsizetype kMaxName = 40;
    qsizetype end = at;
    while (end < bytes.size() && end - at <= kMaxName) {
        const auto c = static_cast<uchar>(bytes[end]);
        if (!isWordByte(c) && c != '-' && c != '.' && c != ':')
            break;
        ++end;
    }
    return end == at || end - at > kMaxName ? QByteArrayView() : bytes.sliced(at, end - at);
}

// The value after a keyword: "= value", or "(value)" for a call; quotes are optional.
QByteArrayView assignedValue(QByteArrayView bytes, qsizetype at, bool callAllowed)
{
    at = skipSpaces(bytes, at);
    if (at >= bytes.size() || !(bytes[at] == '=' || (callAllowed && bytes[at] == '(')))
        return {};
    at = skipSpaces(bytes, at + 1);
    if (at < bytes.size() && (bytes[at] == '"' || bytes[at] == '\''))
        ++at;
    return nameAt(bytes, at);
}

// CSS: @charset "name";
QByteArrayView quotedValue(QByteArrayView bytes, qsizetype at)
{
    at = skipSpaces(bytes, at);
    if (at >= bytes.size() || !(bytes[at] == '"' || bytes[at] == '\''))
        return {};
    return nameAt(bytes, at + 1);
}

// Whether the keyword at the position is a property of the named object: "Response.CodePage".
bool isPropertyOf(QByteArrayView bytes, qsizetype keyword, std::string_view object)
{
    const qsizetype dot = keyword - 1;
    const qsizetype start = dot - qsizetype(object.size());
    return dot >= 0 && bytes[dot] == '.' && wordAt(bytes, start, object) &&
           (start == 0 || !isWordByte(static_cast<uchar>(bytes[start - 1])));
}

// Only "<", ">" and a "c" (either case) start anything the declaration scan looks at: the position of
// the next of them from i on, or size. Eight bytes are tested at a time: a byte is '<' or '>' when it is
// 0x3E with bit 1 set, 'c' or 'C' when it is 0x63 with bit 5 set, and a word holds such a byte when
// XORing those values in leaves a zero byte.
qsizetype nextLookedAt(const uchar* data, qsizetype size, qsizetype i)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    while (size - i >= 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        const quint64 angle = (word | (kOnes * 0x02)) ^ (kOnes * 0x3E);
        const quint64 letter = (word | (kOnes * 0x20)) ^ (kOnes * 0x63);
        if ((((angle - kOnes) & ~angle) | ((letter - kOnes) & ~letter)) & kHighs)
            break;
        i += 8;
    }
    static constexpr auto kLooked = [] {
        std::array<bool, 256> looked{};
        looked['<'] = looked['>'] = looked['c'] = looked['C'] = true;
        return looked;
    }();
    while (i < size && !kLooked[data[i]])
        ++i;
    return i;
}

struct Declaration
{
    int rank; // 0 the ASP directive, 1 a Response or Session property, 2 markup and CSS
    QByteArrayView value;
    bool codePage; // a Windows code page number rather than a charset name
};

// One pass over the bytes read as ASCII. The directive is how the server itself reads the page, so
// it ranks first; a property set in script next; <meta> and @charset, which tell the browser, last.
std::vector<Declaration> findDeclarations(QByteArrayView bytes)
{
    constexpr size_t kMaxDeclarations = 64;
    std::vector<Declaration> found;
    // The last "<" and ">" and the last "<%" and "%>" seen, to tell whether a keyword sits inside a
    // <meta> tag or a <%@ %> directive without looking back.
    qsizetype tagOpen = -1;
    qsizetype tagClose = -1;
    qsizetype scriptOpen = -1;
    qsizetype scriptClose = -1;
    const auto byteAt = [&](qsizetype i) { return static_cast<uchar>(bytes[i]); };
    const auto* const data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size && found.size() < kMaxDeclarations; ++i) {
        i = nextLookedAt(data, size, i);
        if (i == size)
            break;
        const uchar c = byteAt(i);
        if (c == '<') {
            tagOpen = i;
            if (i + 1 < bytes.size() && bytes[i + 1] == '%')
                scriptOpen = i;
            continue;
        }
        if (c == '>') {
            tagClose = i;
            if (i > 0 && bytes[i - 1] == '%')
                scriptClose = i;
            continue;
        }
        if ((c | 0x20) != 'c' || (i > 0 && isWordByte(byteAt(i - 1))))
            continue;
        if (wordAt(bytes, i, "codepage")) {
            const qsizetype after = i + 8;
            if (isPropertyOf(bytes, i, "response") || isPropertyOf(bytes, i, "session")) {
                found.push_back({1, assignedValue(bytes, after, false), true});
            } else if (scriptOpen > scriptClose) {
                const qsizetype at = skipSpaces(bytes, scriptOpen + 2);
                if (at < i && bytes[at] == '@')
                    found.push_back({0, assignedValue(bytes, after, false), true});
            }
        } else if (wordAt(bytes, i, "charset")) {
            const qsizetype after = i + 7;
            if (i > 0 && bytes[i - 1] == '@') {
                found.push_back({2, quotedValue(bytes, after), false});
            } else if (isPropertyOf(bytes, i, "response")) {
                found.push_back({1, assignedValue(bytes, after, true), false});
            } else if (tagOpen > tagClose && wordAt(bytes, tagOpen + 1, "meta") && tagOpen + 5 < i &&
                       (isAsciiSpace(byteAt(tagOpen + 5)) || bytes[tagOpen + 5] == '/')) {
                found.push_back({2, assignedValue(bytes, after, false), false});
            }
        }
        if (!found.empty() && found.back().value.isEmpty())
            found.pop_back();
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Declaration& a, const Declaration& b) { return a.rank < b.rank; });
    return found;
}

// The encodings the page declares, best first, each once; names no decoder knows are left out.
std::vector<QString> declaredEncodings(QByteArrayView bytes, size_t limit)
{
    std::vector<QString> names;
    for (const Declaration& declaration : findDeclarations(bytes)) {
        const auto name = declaration.codePage ? encodingForCodePage(declaration.value)
                                               : encodingForCharset(declaration.value);
        if (name && std::find(names.begin(), names.end(), *name) == names.end())
            names.push_back(*name);
        if (names.size() == limit)
            break;
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// UTF-16 without a byte order mark, and files with a few stray bytes

// Markup and Latin text in UTF-16 put a zero in every other byte: the odd ones in little-endian, the
// even ones in big-endian. Text in an 8-bit code page has hardly any zero bytes, so zeros on most of
// one side and almost none on the other decide; lone surrogates rule it out again.
std::optional<Decoding> decodeUtf16ByZeros(QByteArrayView bytes)
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return std::nullopt;
    std::array<qsizetype, 2> zeros = {0, 0};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        zeros[size_t(i & 1)] += bytes[i] == 0 ? 1 : 0;
    const qsizetype units = bytes.size() / 2;
    const auto mostly = [&](qsizetype count) { return count * 2 > units; };
    const auto hardly = [&](qsizetype count) { return count * 16 <= units; };
    bool littleEndian = false;
    if (mostly(zeros[1]) && hardly(zeros[0]))
        littleEndian = true;
    else if (!(mostly(zeros[0]) && hardly(zeros[1])))
        return std::nullopt;

    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    bool wantLow = false;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto unit = littleEndian ? char16_t(p[i] | p[i + 1] << 8) : char16_t(p[i] << 8 | p[i + 1]);
        const bool high = QChar::isHighSurrogate(unit);
        const bool low = QChar::isLowSurrogate(unit);
        if (low != wantLow)
            return std::nullopt;
        wantLow = high;
    }
    if (wantLow)
        return std::nullopt;
    const auto encoding = littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    return Decoding{decodeBuiltin(bytes, encoding, Flag::ConvertInitialBom),
                    QString::fromLatin1(littleEndian ? "UTF-16LE" : "UTF-16BE")};
}

// A few stray bytes in a file that is otherwise plainly in the encoding, as a paragraph pasted from
// another page or a file cut short leaves them: then only the strays become U+FFFD rather than the
// whole file turning into windows-1252. Text in another code page breaks at most of its non-ASCII
// characters, GBK taken for UTF-8 for one, and never gets this far.
std::optional<Decoding> decodeNearlyClean(QByteArrayView bytes, const QString& name)
{
    constexpr qsizetype kMinCharacters = 8;
    constexpr qsizetype kCharactersPerStray = 16;
    const auto fewStrays = [](qsizetype good, qsizetype strays) {
        return good >= kMinCharacters && strays * kCharactersPerStray <= good;
    };
    if (name == QLatin1String("UTF-8")) {
        const Utf8Count count = countUtf8(bytes, false);
        if (!fewStrays(count.sequences, count.strays))
            return std::nullopt;
        return Decoding{decodeBuiltin(bytes, QStringConverter::Utf8, Flag::ConvertInitialBom), name};
    }
    // UTF-16 and UTF-32 are only read after their byte order mark or zero bytes were seen.
    if (QStringConverter::encodingForName(name.toLatin1().constData()))
        return std::nullopt;
    QString usedName;
    auto text = decodeNamed(bytes, name, &usedName, true);
    if (!text)
        return std::nullopt;
    // ICU puts U+FFFD for a sequence it cannot read and U+001A for a byte its table leaves out.
    qsizetype good = 0;
    qsizetype strays = 0;
    for (const QChar c : std::as_const(*text)) {
        if (c.unicode() == 0xFFFD || c.unicode() == 0x1A)
            ++strays;
        else if (c.unicode() >= 0x80)
            ++good;
    }
    if (!fewStrays(good, strays))
        return std::nullopt;
    return Decoding{std::move(*text), usedName};
}

// ---------------------------------------------------------------------------------------------
// Chinese, Japanese and Korean double-byte code pages taken without the file's own word for it

bool isCjkDoubleByte(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("GB18030"),  QStringLiteral("GBK"),         QStringLiteral("GB2312"),
        QStringLiteral("Big5"),     QStringLiteral("Big5-HKSCS"),  QStringLiteral("Shift_JIS"),
        QStringLiteral("EUC-JP"),   QStringLiteral("windows-949"), QStringLiteral("EUC-KR"),
        QStringLiteral("KSC_5601"), QStringLiteral("EUC-TW"),
    };
    return names.contains(name, Qt::CaseInsensitive);
}

// Characters CJK text is made of: ideographs, kana, hangul, CJK and fullwidth punctuation, and the
// symbols the double-byte sets carry in their first rows. Private use characters are where these
// code pages put bytes they do not assign, and halfwidth katakana is what Latin-1 letters turn into
// in Shift_JIS, so neither counts.
bool isCjkTextCharacter(char16_t c)
{
    return (c >= 0x3000 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x2010 && c <= 0x203B) ||
           (c >= 0x2100 && c <= 0x21FF) || (c >= 0x2460 && c <= 0x26FF) || c == 0x00A4 || c == 0x00A7 ||
           c == 0x00A8 || c == 0x00B0 || c == 0x00B1 || c == 0x00B7 || c == 0x00D7 || c == 0x00F7;
}

// These code pages read nearly any pair of high bytes, one another's text and a German "Größe" (F6 DF)
// included, but everyday text keeps to a few rows: GB2312's symbols and first level (lead bytes A1-A9
// and B0-D7), Big5's symbols and frequent characters (A1-C6), Shift_JIS's kana and first-level kanji
// (81-9F). Nine in ten characters must come from there.
//
// A page with nothing but its own bytes to go by (alone) is held to more: every high byte must pair
// as the code page pairs them, and at least one character must be everyday text: GB2312's first
// level (B0-D7 with a trail byte from A1), Big5's frequent characters, Shift_JIS's kana and first-level
// kanji. Punctuation rows and second-level characters neither help nor hurt ("浏览" starts with one);
// the rest counts against the reading, the GB2312 kana, Greek, Cyrillic, pinyin and box rows (A4-A9,
// which "©®" reaches) included. So does a pair that sits inside a Latin word: "Ähre" is C4 68 72 65,
// frequent in Big5, "Œuvre" a kanji, "Größe" two second-level hanzi between r and e.
enum class Rows
{
    Gb2312,
    Big5,
    ShiftJis
};

std::optional<Rows> rowsOf(const QString& encoding)
{
    if (encoding == QLatin1String("GB18030"))
        return Rows::Gb2312;
    if (encoding == QLatin1String("Big5"))
        return Rows::Big5;
    if (encoding == QLatin1String("Shift_JIS"))
        return Rows::ShiftJis;
    return std::nullopt;
}

// How a character of the set weighs as everyday text.
enum class Weight
{
    Everyday, // first-level hanzi, frequent Big5 characters, kana and first-level kanji
    Common,   // punctuation and, on a page alone, the second level
    Rare,
};

bool isAsciiLetter(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the two bytes pair as one double-byte character of the set.
bool pairs(Rows rows, uchar lead, uchar trail)
{
    switch (rows) {
    case Rows::Gb2312:
        return lead >= 0x81 && lead <= 0xFE &&
               ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE));
    case Rows::Big5:
        return lead >= 0xA1 && lead <= 0xF9 &&
               ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
    case Rows::ShiftJis:
        return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
               ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC));
    }
    return false;
}

// Whether the pair at i sits in a Latin word as two Western letters would: its trail byte is a letter
// touching another, or letters stand on both sides of it ("Größe": F6 DF between r and e). The byte
// before counts only when it stands alone, not as the trail byte of the pair before.
bool readsAsLatinWord(const uchar* p, qsizetype size, qsizetype i, bool letterBefore)
{
    const bool after = i + 2 < size && isAsciiLetter(p[i + 2]);
    return isAsciiLetter(p[i + 1]) ? letterBefore || after : letterBefore && after;
}

Weight weightAlone(Rows rows, uchar lead, uchar trail)
{
    switch (rows) {
    case Rows::Gb2312:
        if (trail < 0xA1)
            return Weight::Rare;
        if (lead >= 0xB0 && lead <= 0xD7)
            return Weight::Everyday;
        return lead <= 0xA3 || (lead >= 0xD8 && lead <= 0xF7) ? Weight::Common : Weight::Rare;
    case Rows::Big5:
        if ((lead >= 0xA4 && lead <= 0xC5) || (lead == 0xC6 && trail <= 0x7E))
            return Weight::Everyday;
        return lead <= 0xA3 || lead >= 0xC9 ? Weight::Common : Weight::Rare;
    case Rows::ShiftJis:
        if (lead == 0x82 || lead == 0x83 || (lead >= 0x88 && lead <= 0x9F))
            return Weight::Everyday;
        return lead == 0x81 || (lead >= 0xE0 && lead <= 0xEA) ? Weight::Common : Weight::Rare;
    }
    return Weight::Rare;
}

Weight weightBacked(Rows rows, uchar lead, uchar trail)
{
    bool common = false;
    switch (rows) {
    case Rows::Gb2312:
        common = ((lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xD7)) && trail >= 0xA1;
        break;
    case Rows::Big5:
        common = lead >= 0xA1 && lead <= 0xC6;
        break;
    case Rows::ShiftJis:
        common = lead <= 0x9F;
        break;
    }
    return common ? Weight::Everyday : Weight::Rare;
}

bool mostlyCommonRows(QByteArrayView bytes, const QString& encoding, bool alone)
{
    const std::optional<Rows> rows = rowsOf(encoding);
    if (!rows)
        return true;
    qsizetype everyday = 0;
    qsizetype common = 0;
    qsizetype rare = 0;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    bool letterBefore = false;
    for (qsizetype i = 0; i < size;) {
        const uchar lead = p[i];
        if (lead < 0x80) {
            letterBefore = isAsciiLetter(lead);
            ++i;
            continue;
        }
        const bool letterBeforePair = std::exchange(letterBefore, false);
        // Halfwidth katakana, single bytes in Shift_JIS.
        if (*rows == Rows::ShiftJis && lead >= 0xA1 && lead <= 0xDF) {
            ++rare;
            ++i;
            continue;
        }
        const uchar trail = i + 1 < size ? p[i + 1] : 0;
        if (alone && !pairs(*rows, lead, trail))
            return false;
        // Bytes no set uses as a lead, and a lead with nothing after it.
        if (lead == 0x80 || lead == 0xFF || i + 1 == size) {
            ++rare;
            ++i;
            continue;
        }
        if (*rows == Rows::Gb2312 && trail >= 0x30 && trail <= 0x39) {
            ++rare; // a four-byte GB18030 sequence
            i += 4;
            continue;
        }
        Weight weight = alone ? weightAlone(*rows, lead, trail) : weightBacked(*rows, lead, trail);
        if (alone && readsAsLatinWord(p, size, i, letterBeforePair))
            weight = Weight::Rare;
        ++(weight == Weight::Everyday ? everyday : weight == Weight::Common ? common : rare);
        i += 2;
    }
    const qsizetype total = everyday + common + rare;
    return everyday > 0 && rare * 10 <= total;
}

// Whether text read with a CJK double-byte code page is made of CJK text: nine in ten of its non-ASCII
// characters must be.
bool isMostlyCjkText(const QString& text)
{
    qsizetype cjk = 0;
    qsizetype other = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            continue;
        if (isCjkTextCharacter(c.unicode()))
            ++cjk;
        else
            ++other;
    }
    return cjk > 0 && other * 10 <= cjk + other;
}

// Whether text read with a CJK double-byte code page looks like CJK text rather than other bytes
// that happened to pair up.
bool looksLikeCjk(QByteArrayView bytes, const Decoding& decoding, bool alone)
{
    return isMostlyCjkText(decoding.text) && mostlyCommonRows(bytes, decoding.encoding, alone);
}

// GB18030, Big5 or Shift_JIS taken without anyone naming them, GB18030 first as the commonest. The
// bytes must weigh as text of the code page on their own; when the detector was sure of an answer
// that then failed to read them, the looser weighing of text backed by a folder will do as well. The
// rows are weighed before anything is decoded, which rules most candidates out in one cheap pass.
std::optional<Decoding> doubleByteReading(QByteArrayView bytes, bool detectorWasSure)
{
    for (const char* name : {"GB18030", "Big5", "Shift_JIS"}) {
        const QString encoding = QString::fromLatin1(name);
        if (!mostlyCommonRows(bytes, encoding, true) &&
            !(detectorWasSure && mostlyCommonRows(bytes, encoding, false)))
            continue;
        auto decoding = decodeClean(bytes, encoding);
        if (decoding && isMostlyCjkText(decoding->text))
            return decoding;
    }
    return std::nullopt;
}

// The code pages of DOS windows (IBM437, IBM852, IBM866, cp850...) and of old Macs. A few high bytes
// of GBK or Western text come back from the detector as one of these now and then, as box drawing
// or Cyrillic, while a page really written in them is the rarest of all.
bool isDosOrMacCodePage(const QString& name)
{
    if (name.startsWith(QLatin1String("IBM"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("mac"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("x-mac"), Qt::CaseInsensitive))
        return true;
    if (!name.startsWith(QLatin1String("cp"), Qt::CaseInsensitive))
        return false;
    bool number = false;
    const int page = QStringView(name).sliced(2).toInt(&number);
    return number && page >= 437 && page < 900 && page != 874;
}

// ---------------------------------------------------------------------------------------------
// The order of decisions

struct Decided
{
    QString text;
    QString encoding;
    // Decided by the file's own bytes, so the folder may count it. UTF-16 and UTF-32 are left out:
    // they say nothing about how a neighbour's 8-bit bytes read. Pure ASCII says nothing either.
    bool evidence = false;
};

Decided decided(Decoding&& decoding, bool evidence)
{
    return {std::move(decoding.text), std::move(decoding.encoding), evidence};
}

// At most this many declared or remembered encodings are tried: each costs a pass over the bytes.
constexpr size_t kMaxCandidates = 4;

// Asked only when nothing of the page's own decides: the encodings of its folder, most files first.
using FolderLookup = std::function<QStringList()>;

Decided detect(QByteArrayView bytes, const FolderLookup& folder)
{
    if (const auto bom = findBom(bytes)) {
        // The mark is gone, so a second U+FEFF right after it is text and must stay.
        return {decodeBuiltin(bytes.sliced(bom->mark.size()), bom->encoding, Flag::ConvertInitialBom),
                QString::fromLatin1(bom->name), bom->encoding == QStringConverter::Utf8};
    }
    // The page's own declaration, when it reads the bytes: a page that says UTF-8 but is not falls
    // through to the next tests rather than turning into U+FFFD.
    const std::vector<QString> declared = declaredEncodings(bytes, kMaxCandidates);
    for (const QString& name : declared) {
        if (auto decoding = decodeClean(bytes, name))
            return decided(std::move(*decoding), true);
    }
    // Before the UTF-8 test, because ASCII text in UTF-16 is valid UTF-8 as well.
    if (auto decoding = decodeUtf16ByZeros(bytes))
        return decided(std::move(*decoding), false);
    if (isValidUtf8(bytes)) {
        return {decodeBuiltin(bytes, QStringConverter::Utf8, Flag::ConvertInitialBom),
                QStringLiteral("UTF-8"), hasNonAscii(bytes)};
    }
    const DetectorAnswer answer = detectorAnswer(bytes);
    if (!answer.thin) {
        if (auto decoding = decodeClean(bytes, answer.name))
            return decided(std::move(*decoding), true);
    }
    // Nothing of the file's own reads it cleanly; the declaration or a sure answer may still fit all
    // but a few bytes.
    for (const QString& name : declared) {
        if (auto decoding = decodeNearlyClean(bytes, name))
            return decided(std::move(*decoding), false);
    }
    if (!answer.thin) {
        if (auto decoding = decodeNearlyClean(bytes, answer.name))
            return decided(std::move(*decoding), false);
    }
    // What most files of the folder were read as. A double-byte code page must also give CJK text,
    // or a Western page with two accented letters in a row would turn Chinese in a Chinese folder.
    const QStringList folderEncodings = folder ? folder() : QStringList();
    for (qsizetype i = 0; i < folderEncodings.size() && size_t(i) < kMaxCandidates; ++i) {
        auto decoding = decodeClean(bytes, folderEncodings.at(i));
        if (decoding && (!isCjkDoubleByte(decoding->encoding) || looksLikeCjk(bytes, *decoding, false)))
            return decided(std::move(*decoding), false);
    }
    // Double-byte text the detector missed: it was sure, yet its answer does not read the bytes (short
    // GBK text taken for UTF-8), or it guessed a single-byte code page from a handful of bytes. Then a
    // three-character GBK title whose bytes pair as GBK and are everyday characters beats the guess,
    // and "Größe" does not.
    if (auto decoding = doubleByteReading(bytes, !answer.thin))
        return decided(std::move(*decoding), false);
    // A thin guess still beats windows-1252 when it reads the bytes: a short Russian page stays Russian.
    // DOS and Mac code pages are not taken on so little.
    if (answer.thin && !isDosOrMacCodePage(answer.name)) {
        if (auto decoding = decodeClean(bytes, answer.name))
            return decided(std::move(*decoding), false);
    }
    return {decodeWindows1252(bytes), kWindows1252, false};
}

// Reading needs the bytes plus up to two bytes of text per byte; refuse up front what the machine
// cannot hold instead of letting the kernel end the process halfway through.
bool fitsInMemory(qint64 size)
{
    if (size > std::numeric_limits<qsizetype>::max() / 4)
        return false;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return true;
    const auto physical = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    return static_cast<unsigned long long>(size) <= physical / 3;
}

// One sized read; a file that grows meanwhile still comes in whole.
std::optional<QByteArray> readWhole(QFile& file, qint64 size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < size) {
        const qint64 got = file.read(bytes.data() + filled, size - filled);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(qsizetype(filled));
    if (filled == size) {
        const QByteArray more = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        bytes += more;
    }
    return bytes;
}

bool isAuto(const QString& encoding)
{
    return encoding.isEmpty() || encoding.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0;
}

// nullopt only when the requested encoding has no decoder.
std::optional<Decided> decode(QByteArrayView bytes, const QString& encoding, const FolderLookup& folder)
{
    const QString requested = encoding.trimmed();
    if (isAuto(requested))
        return detect(bytes, folder);
    QString usedName;
    auto text = decodeNamed(bytes, requested, &usedName, false);
    if (!text)
        return std::nullopt;
    return Decided{std::move(*text), usedName, false};
}

} // namespace

QString decodeSource(const QByteArray& bytes, const QString& encoding, QString* usedEncoding, QString* error)
{
    std::optional<Decided> result = decode(bytes, encoding, FolderLookup());
    if (usedEncoding)
        *usedEncoding = result ? result->encoding : QString();
    if (error)
        *error = result ? QString() : QStringLiteral("Unknown encoding \"%1\".").arg(encoding.trimmed());
    return result ? std::move(result->text) : QString();
}

void FolderEncodings::count(std::vector<Tally>& tallies, const QString& encoding)
{
    const auto it = std::find_if(tallies.begin(), tallies.end(),
                                 [&](const Tally& tally) { return tally.encoding == encoding; });
    if (it != tallies.end())
        ++it->files;
    else
        tallies.push_back({encoding, 1});
}

QStringList FolderEncodings::mostFirst(std::vector<Tally> tallies)
{
    std::stable_sort(tallies.begin(), tallies.end(),
                     [](const Tally& a, const Tally& b) { return a.files > b.files; });
    QStringList names;
    for (const Tally& tally : tallies)
        names += tally.encoding;
    return names;
}

void FolderEncodings::record(const QString& folder, const QString& encoding)
{
    count(m_folders[folder], encoding);
}

QStringList FolderEncodings::ranked(const QString& folder) const
{
    return mostFirst(m_folders.value(folder));
}

namespace {

// A vote costs at most this many files and bytes from each: enough to hear from a folder of pages
// saved by one editor, little beside reading the page itself.
constexpr qsizetype kMaxVoters = 8;
constexpr qsizetype kMaxNamesTried = 16;
constexpr qint64 kVoterBytes = 64 * 1024;

const QStringList& pageExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("asp"), QStringLiteral("inc"), QStringLiteral("htm"), QStringLiteral("html"),
        QStringLiteral("css"), QStringLiteral("js"),  QStringLiteral("vbs"),
    };
    return extensions;
}

// Whether the leading encoding has won whatever the voters still to come say.
bool voteIsSettled(std::vector<int> files, qsizetype votesLeft)
{
    std::sort(files.begin(), files.end(), std::greater<>());
    return !files.empty() && files[0] > (files.size() > 1 ? files[1] : 0) + votesLeft;
}

// The first bytes of a regular file, cut after their last ASCII byte when the file goes on, so that
// no character is cut in two; nullopt when it cannot be read. Opened without waiting, so that a FIFO
// (or a link to one) among the pages is passed over rather than read from.
std::optional<QByteArray> readHead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    QByteArray bytes = file.read(kVoterBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.size() > kVoterBytes) {
        qsizetype end = kVoterBytes;
        while (end > 0 && static_cast<uchar>(bytes[end - 1]) >= 0x80)
            --end;
        bytes.truncate(end);
    }
    return bytes;
}

} // namespace

QStringList FolderEncodings::siblingVote(const QString& page)
{
    const QFileInfo info(page);
    const QString folder = info.absolutePath();
    const QString suffix = info.suffix().toLower();
    // Pages of the usual kinds vote for one another; a file of another kind hears its own kind too.
    const bool usual = suffix.isEmpty() || pageExtensions().contains(suffix);
    const QString key = usual ? folder : folder + QLatin1String("\n*.") + suffix;
    if (const auto it = m_votes.constFind(key); it != m_votes.cend())
        return *it;

    // The kinds are told by the name's last suffix, in any letter case. Name filters would do the
    // same through a pattern compiled for each, on every page printed alone.
    const auto votes = [&](const QString& name) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            return false;
        const QString kind = name.sliced(dot + 1).toLower();
        return pageExtensions().contains(kind) || (!usual && kind == suffix);
    };
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    std::vector<Tally> tallies;
    qsizetype voters = 0;
    qsizetype tried = 0;
    for (const QString& name : names) {
        if (voters == kMaxVoters || tried == kMaxNamesTried)
            break;
        if (name == info.fileName() || !votes(name))
            continue;
        ++tried;
        const auto head = readHead(dir.filePath(name));
        if (!head)
            continue;
        ++voters;
        // No folder is asked here: one folder's vote never waits on another's.
        const Decided sibling = detect(*head, {});
        if (!sibling.evidence)
            continue;
        count(tallies, sibling.encoding);
        std::vector<int> files;
        for (const Tally& tally : tallies)
            files.push_back(tally.files);
        if (voteIsSettled(std::move(files), kMaxVoters - voters))
            break;
    }
    QStringList vote = mostFirst(std::move(tallies));
    m_votes.insert(key, vote);
    return vote;
}

namespace {

QHash<QString, QByteArray>& rawFileNames()
{
    static QHash<QString, QByteArray> names;
    return names;
}

// Opens a file by the bytes of its name: checks as readSourceFile's own, then the open file.
QString openRaw(QFile& file, const QByteArray& raw)
{
    struct stat st;
    if (::stat(raw.constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("the file does not exist")
                               : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file");
    const int fd = ::open(raw.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return QString();
}

} // namespace

namespace {

QHash<QString, QByteArray>& sourceBytes()
{
    static QHash<QString, QByteArray> sources;
    return sources;
}

} // namespace

void RegisterSourceBytes(const QString& name, const QByteArray& bytes)
{
    sourceBytes().insert(name, bytes);
}

void RegisterRawFileName(const QString& path, const QByteArray& raw)
{
    rawFileNames().insert(QDir::cleanPath(path), raw);
}

SourceText readSourceFile(const QString& path, const QString& encoding, FolderEncodings* memory)
{
    SourceText result;
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString& reason) {
        result.ok = false;
        result.error = QStringLiteral("Cannot read \"%1\": %2.").arg(shown, reason);
        return result;
    };

    if (path.isEmpty())
        return fail(QStringLiteral("no file name was given"));
    if (const auto source = sourceBytes().constFind(path); source != sourceBytes().cend()) {
        result.bytes = source->size();
        auto decoded = decode(*source, encoding, {});
        if (!decoded)
            return fail(QStringLiteral("the encoding \"%1\" is not known").arg(encoding.trimmed()));
        result.encoding = std::move(decoded->encoding);
        result.text = std::move(decoded->text);
        result.ok = true;
        return result;
    }
    const QFileInfo info(path);
    QFile file;
    const QByteArray raw = rawFileNames().value(QDir::cleanPath(path));
    if (!raw.isEmpty()) {
        const QString problem = openRaw(file, raw);
        if (!problem.isEmpty())
            return fail(problem);
    } else {
        if (!info.exists())
            return fail(QStringLiteral("the file does not exist"));
        if (info.isDir())
            return fail(QStringLiteral("it is a folder, not a file"));
        if (!info.isFile())
            return fail(QStringLiteral("it is not a regular file"));
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.errorString());
    }
    result.bytes = file.size();
    const QString tooLarge = QStringLiteral("the file is too large to hold in memory (%1 bytes)");
    if (!fitsInMemory(result.bytes))
        return fail(tooLarge.arg(result.bytes));

    try {
        const auto bytes = readWhole(file, result.bytes);
        if (!bytes)
            return fail(file.errorString());
        result.bytes = bytes->size();
        const QString folder = memory ? info.absolutePath() : QString();
        // The run's own files of the folder first; when it has read none yet, the files beside it.
        FolderLookup lookup;
        if (memory) {
            lookup = [&] {
                const QStringList ranked = memory->ranked(folder);
                return ranked.isEmpty() ? memory->siblingVote(info.absoluteFilePath()) : ranked;
            };
        }
        auto decoded = decode(*bytes, encoding, lookup);
        if (!decoded)
            return fail(QStringLiteral("the encoding \"%1\" is not known").arg(encoding.trimmed()));
        if (memory && decoded->evidence)
            memory->record(folder, decoded->encoding);
        result.encoding = std::move(decoded->encoding);
        result.text = std::move(decoded->text);
    } catch (const std::bad_alloc&) {
        result.text.clear();
        return fail(tooLarge.arg(result.bytes));
    }
    result.ok = true;
    return result;
}

} // namespace folionix
