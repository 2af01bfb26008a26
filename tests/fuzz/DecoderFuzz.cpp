// A libFuzzer target for the source decoder (decodeSource): arbitrary bytes in, text out. Each input
// is decoded with "auto" and once more with a named encoding, picked by the input's last byte from
// kOverrides. What is exactly true, and asserted:
//
// 1. No name is refused: auto and every override name here decode without an error and report the
//    encoding they used.
// 2. Nothing becomes nothing: when the bytes hold more than a byte order mark of the encoding used,
//    the text is not empty.
// 3. What auto reports is what it did: decoding the same bytes with the reported name as an override
//    gives the same text, so a folder that remembers the name reads its files alike.
// 4. No byte lost without U+FFFD, where the decoder is a plain one (UTF-8, UTF-16LE/BE, UTF-32LE/BE,
//    windows-1252): cut the text at each U+FFFD into pieces s0 … sk and encode each piece again in the
//    encoding used (E). The bytes, after a byte order mark of that encoding, are then exactly
//    E(s0) g1 E(s1) … gk E(sk), where every gap gi is at least one byte: each U+FFFD stands for bytes
//    the encoding could not read (or for a U+FFFD written in the file), and everything else comes back
//    byte for byte. windows-1252 reads every byte as a character of its own, so there k is 0 and the
//    bytes come back whole.
// 5. Whole characters: apart from UTF-16, whose unpaired surrogates come through as they are (and so
//    come back under 4), the text holds no unpaired surrogate.
//
// Not asserted, because it is not true of the legacy code pages read through ICU: that their bytes
// come back. Several byte sequences read as one character there (Shift_JIS 87 90 and 81 E0 both read
// U+2252, Big5 A2 CC and A4 51 both read U+5341), and stateful forms carry bytes that are no text (the
// escapes of ISO-2022-JP, "~" and a line feed in HZ, which joins two lines).
#include "FuzzSupport.h"

#include <SourceReader.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

using folionix::fuzz::check;
using folionix::fuzz::fail;

constexpr std::array<const char*, 16> kOverrides = {
    "UTF-8",        "UTF-16LE",   "UTF-16BE",  "UTF-32LE", "UTF-32BE",    "windows-1252",
    "GB18030",      "Big5",       "Shift_JIS", "EUC-JP",   "windows-949", "windows-1251",
    "windows-1253", "ISO-8859-8", "IBM437",    "KOI8-R",
};

struct Plain
{
    const char* name;
    QByteArrayView bom;
};

// The plain decoders and the byte order mark of each.
constexpr std::array<Plain, 6> kPlain = {{
    {"UTF-8", QByteArrayView("\xEF\xBB\xBF", 3)},
    {"UTF-16LE", QByteArrayView("\xFF\xFE", 2)},
    {"UTF-16BE", QByteArrayView("\xFE\xFF", 2)},
    {"UTF-32LE", QByteArrayView("\xFF\xFE\x00\x00", 4)},
    {"UTF-32BE", QByteArrayView("\x00\x00\xFE\xFF", 4)},
    {"windows-1252", QByteArrayView()},
}};

std::optional<Plain> plainDecoder(const QString& name)
{
    for (const Plain& plain : kPlain)
        if (name == QLatin1String(plain.name))
            return plain;
    return std::nullopt;
}

// The byte order mark a decoding by name passes over: its own encoding's, for the Unicode forms.
QByteArrayView bomOf(const QString& name)
{
    const std::optional<Plain> plain = plainDecoder(name);
    return plain ? plain->bom : QByteArrayView();
}

QByteArrayView afterBom(QByteArrayView bytes, const QString& name)
{
    const QByteArrayView bom = bomOf(name);
    return !bom.isEmpty() && bytes.startsWith(bom) ? bytes.sliced(bom.size()) : bytes;
}

// The first 200 bytes, enough to see what went wrong; the input itself is kept whole.
QString hex(QByteArrayView bytes)
{
    const QString shown =
        QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 200)).toByteArray().toHex(' '));
    return bytes.size() > 200 ? shown + QStringLiteral(" …") : shown;
}

QString describe(const char* mode, const QString& encoding, QByteArrayView bytes, const QString& text)
{
    return QStringLiteral("decoding %1, used %2\nbytes: %3\ntext:  %4")
        .arg(QLatin1String(mode), encoding, hex(bytes),
             folionix::fuzz::visible(QStringView(text).first(std::min<qsizetype>(text.size(), 200))));
}

// Property 4: the pieces of text between U+FFFDs, encoded again, are the bytes in order, with at
// least one byte between two pieces for each U+FFFD. Each piece is placed at its earliest place,
// which leaves the most room for the rest; the last one must end the bytes.
bool bytesComeBack(QByteArrayView bytes, const QString& text, const QString& encoding)
{
    QStringEncoder encoder(encoding.toLatin1().constData());
    if (!encoder.isValid())
        fail("no encoder for a plain decoder's name", encoding);
    const QList<QStringView> pieces = QStringView(text).split(QChar::ReplacementCharacter);
    const QByteArray all = bytes.toByteArray();
    qsizetype at = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray piece = encoder.encode(pieces[i]);
        if (encoder.hasError())
            return false;
        if (i == 0) {
            if (!all.startsWith(piece))
                return false;
            at = piece.size();
            continue;
        }
        at += 1; // the U+FFFD before this piece stands for one byte at least
        if (at > all.size())
            return false;
        if (i == pieces.size() - 1) {
            if (all.size() - at < piece.size() || !all.endsWith(piece))
                return false;
            at = all.size();
            continue;
        }
        const qsizetype found = all.indexOf(piece, at);
        if (found < 0)
            return false;
        at = found + piece.size();
    }
    return at == all.size();
}

bool wellFormed(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

void checkDecoding(const char* mode, QByteArrayView bytes, const QString& text, const QString& encoding,
                   const QString& error)
{
    const auto why = [&] { return describe(mode, encoding, bytes, text); };
    check(error.isEmpty() && !encoding.isEmpty(), "a decoding failed or named no encoding", why() + error);
    check(!text.isEmpty() || afterBom(bytes, encoding).isEmpty(), "bytes decoded to no text", why());
    const bool utf16 = encoding.startsWith(QLatin1String("UTF-16"));
    check(utf16 || wellFormed(text), "the text holds an unpaired surrogate", why());
    if (plainDecoder(encoding)) {
        check(bytesComeBack(afterBom(bytes, encoding), text, encoding),
              "bytes were lost or changed without U+FFFD", why());
    }
}

// The re-encoding of property 4 for windows-1252 must itself give every byte back.
void checkWindows1252Oracle()
{
    static const bool checked = [] {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        QString used;
        const QString text = folionix::decodeSource(all, QStringLiteral("windows-1252"), &used, nullptr);
        QStringEncoder encoder("windows-1252");
        if (text.size() != 256 || encoder.encode(text) != all || encoder.hasError())
            fail("the windows-1252 encoder does not give the decoder's bytes back", text);
        return true;
    }();
    (void)checked;
}

// Seeds for bench/run-fuzz: a page in each of the encodings the decoder is most often asked to tell
// apart, with and without a declaration or byte order mark.
void writeSeeds(const QString& folder)
{
    const QString western =
        QStringLiteral("<p>Caf\u00E9 cr\u00E8me br\u00FBl\u00E9e \u2013 \u201Cna\u00EFve\u201D</p>\r\n");
    const QString russian =
        QStringLiteral("<p>\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440</p>\r\n");
    const QString chinese = QStringLiteral("<p>\u4E2D\u6587\u7F51\u9875\uFF0C\u4F60\u597D</p>\r\n");
    const QString japanese = QStringLiteral("<p>\u65E5\u672C\u8A9E\u306E\u30DA\u30FC\u30B8</p>\r\n");
    const QString mixed = western + russian + chinese + QStringLiteral("<p>\U0001F600</p>\r\n");
    struct Seed
    {
        const char* file;
        const char* encoding;
        QByteArray prefix;
        QString text;
    };
    const Seed seeds[] = {
        {"utf8.asp", "UTF-8", {}, mixed},
        {"utf8-bom.asp", "UTF-8", "\xEF\xBB\xBF", mixed},
        {"utf16le-bom.asp", "UTF-16LE", "\xFF\xFE", mixed},
        {"utf16be-bom.asp", "UTF-16BE", "\xFE\xFF", mixed},
        {"utf16le.asp", "UTF-16LE", {}, QStringLiteral("<html><body>") + western},
        {"utf32le-bom.asp", "UTF-32LE", QByteArray("\xFF\xFE\x00\x00", 4), mixed},
        {"gbk-meta.asp", "GB18030", "<meta charset=\"gb2312\">\r\n", chinese},
        {"gbk.asp", "GB18030", {}, chinese + chinese},
        {"big5.asp", "Big5", "<%@ CodePage=950 %>\r\n", QStringLiteral("<p>\u7E41\u9AD4\u4E2D\u6587</p>")},
        {"sjis.asp", "Shift_JIS", "<% Response.Charset = \"shift_jis\" %>\r\n", japanese},
        {"cp1251.asp", "windows-1251", {}, russian + russian},
        {"cp1252.asp", "windows-1252", {}, western},
    };
    for (const Seed& seed : seeds) {
        QStringEncoder encoder(seed.encoding);
        QFile file(QDir(folder).filePath(QString::fromLatin1(seed.file)));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.prefix + encoder.encode(seed.text)) < 0)
            fail("a seed could not be written", file.fileName());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return folionix::fuzz::writeSeedsIfAsked(writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folionix::fuzz::start();
    checkWindows1252Oracle();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    QString used;
    QString error;
    const QString text = folionix::decodeSource(bytes, QStringLiteral("auto"), &used, &error);
    checkDecoding("auto", bytes, text, used, error);
    QString again;
    const QString same = folionix::decodeSource(bytes, used, &again, &error);
    check(same == text, "the reported encoding reads the bytes otherwise",
          describe("auto", used, bytes, text) +
              QStringLiteral("\nas %1: %2").arg(used, folionix::fuzz::visible(same)));

    const char* name = kOverrides[size > 0 ? data[size - 1] % kOverrides.size() : 0];
    const QString named = folionix::decodeSource(bytes, QString::fromLatin1(name), &used, &error);
    checkDecoding(name, bytes, named, used, error);
    return 0;
}
