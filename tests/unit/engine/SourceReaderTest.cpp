/*
 * Checks how source files become text: readSourceFile reads a path into a SourceText holding ok,
 * error, the encoding name used, the raw byte count and the text, and decodeSource does the same
 * decoding on bytes alone, with optional out parameters for the name used and any error. Expected
 * text comes from running the same page builder over UTF-8 phrases and reading the result with
 * fromUtf8, so a legacy page passes only if it equals its UTF-8 twin. FolderEncodings is the
 * memory one run shares, so that thin files can follow earlier files in their folder, or else the
 * files beside them.
 */
#include "SourceReader.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include <sys/stat.h>

using folionix::decodeSource;
using folionix::FolderEncodings;
using folionix::readSourceFile;
using folionix::SourceText;

namespace {

// A few KB of classic ASP with the phrases dropped into titles, links and messages. The markup is
// ASCII, so the page built from UTF-8 phrases and read with fromUtf8 is what decoding the legacy page
// must give.
QByteArray aspPage(const QList<QByteArray>& phrases)
{
    // phrase(i) wraps the index by the list's size, so every slot gets a phrase even from a
    // shorter list; with six phrases, slot i takes phrase i.
    const auto phrase = [&](int i) { return phrases.at(i % phrases.size()); };
    // The head mixes an ASP directive, CSS, an HTML comment, and VBScript with doubled quotes
    // inside a string, so detection sees ASCII markup of the kind a real page has around the
    // phrases.
    QByteArray page = "<%@ LANGUAGE=\"VBScript\" %>\r\n<html>\r\n<head>\r\n<title>" + phrase(0) +
                      "</title>\r\n<style>\r\nbody { font-family: Arial; font-size: 9pt }\r\n"
                      ".nav { color: #336699; text-decoration: none }\r\n</style>\r\n</head>\r\n"
                      "<body bgcolor=\"#FFFFFF\" topmargin=0>\r\n<!-- navigation -->\r\n"
                      "<table width=\"100%\" border=0><tr>\r\n"
                      "\t<td><a class=nav href=\"products.asp\">" +
                      phrase(1) + "</a></td>\r\n\t<td><a class=nav href=\"contact.asp\">" + phrase(2) +
                      "</a></td>\r\n</tr></table>\r\n<%\r\nDim strUser, rs, i\r\n"
                      "strUser = Trim(Request.Form(\"user\"))\r\nIf strUser = \"\" Then\r\n"
                      "\tResponse.Write \"<p class=\"\"err\"\">" +
                      phrase(4) +
                      "</p>\"\r\nElse\r\n\tSession(\"user\") = strUser\r\nEnd If\r\n"
                      "Set rs = Server.CreateObject(\"ADODB.Recordset\")\r\n"
                      "rs.Open \"SELECT id, name, price FROM products ORDER BY id\", Application(\"dsn\")\r\n"
                      "%>\r\n<p>" +
                      phrase(3) + "</p>\r\n<table border=1 cellpadding=2 bordercolor=\"#C0C0C0\">\r\n";
    // Thirty rows of ASCII with inline script, ids 101, 108, and so on up to 29 * 7 + 101 = 304,
    // make the page a few KB long, so the phrases are weighed against a realistic amount of
    // markup.
    for (int row = 0; row < 30; ++row) {
        const QByteArray id = QByteArray::number(row * 7 + 101);
        page += "<tr><td><a href=\"item.asp?id=" + id + "\">Item " + id +
                "</a></td><td align=right><%= FormatNumber(rs(\"price\"), 2) %></td>"
                "<td><% If rs(\"stock\") > 0 Then Response.Write \"yes\" Else Response.Write \"no\" %>"
                "</td></tr>\r\n";
    }
    // A JavaScript block and the footer close the page; phrase(5) is the last slot filled.
    page += "</table>\r\n<script language=\"JavaScript\">\r\nfunction check(f) {\r\n"
            "\tif (f.user.value == \"\") { alert(\"?\"); return false; }\r\n\treturn true;\r\n}\r\n"
            "</script>\r\n<div class=\"footer\">" +
            phrase(5) + "</div>\r\n</body>\r\n</html>\r\n";
    return page;
}

// Builds expected text from UTF-8 literals written in this source.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Not fromUtf16: that would take a leading U+FEFF for a byte order mark and drop it.
QString u16(const char16_t* text)
{
    // The view copies each UTF-16 unit as written, so a leading U+FEFF stays in the expected text,
    // as BomUtf8SecondMarkIsText needs.
    return QStringView(text).toString();
}

// The UTF-8 and legacy lists pair by index: entry i of kSimplifiedGbk must be entry i of
// kSimplifiedUtf8 in the other encoding, because GbkPage expects the GBK page to decode to
// fromUtf8 of the UTF-8 page built the same way.
const QList<QByteArray> kSimplifiedUtf8 = {
    "欢迎光临本公司网站",
    "产品介绍",
    "联系我们",
    "新闻中心：公司今年的销售业绩再创新高，感谢广大客户的支持。",
    "用户名或密码错误，请重新输入！",
    "版权所有北京某某科技有限公司",
};
const QList<QByteArray> kSimplifiedGbk = {
    "\xBB\xB6\xD3\xAD\xB9\xE2\xC1\xD9\xB1\xBE\xB9\xAB\xCB\xBE\xCD\xF8\xD5\xBE",
    "\xB2\xFA\xC6\xB7\xBD\xE9\xC9\xDC",
    "\xC1\xAA\xCF\xB5\xCE\xD2\xC3\xC7",
    "\xD0\xC2\xCE\xC5\xD6\xD0\xD0\xC4\xA3\xBA\xB9\xAB\xCB\xBE\xBD\xF1\xC4\xEA\xB5\xC4\xCF\xFA\xCA\xDB\xD2\xB5"
    "\xBC\xA8\xD4\xD9\xB4\xB4\xD0\xC2\xB8\xDF\xA3\xAC\xB8\xD0\xD0\xBB\xB9\xE3\xB4\xF3\xBF\xCD\xBB\xA7\xB5\xC4"
    "\xD6\xA7\xB3\xD6\xA1\xA3",
    "\xD3\xC3\xBB\xA7\xC3\xFB\xBB\xF2\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4"
    "\xC8\xEB\xA3\xA1",
    "\xB0\xE6\xC8\xA8\xCB\xF9\xD3\xD0\xB1\xB1\xBE\xA9\xC4\xB3\xC4\xB3\xBF\xC6\xBC\xBC\xD3\xD0\xCF\xDE\xB9\xAB"
    "\xCB\xBE",
};
// Paired by index with kTraditionalBig5 in the same way; Big5Page and the Big5 short pages depend
// on that pairing.
const QList<QByteArray> kTraditionalUtf8 = {
    "歡迎光臨本公司網站",
    "產品介紹",
    "聯絡我們",
    "最新消息：本公司今年的營業額再創新高，感謝各位客戶的支持。",
    "帳號或密碼錯誤，請重新輸入！",
    "版權所有台北某某科技股份有限公司",
};
// Entry 2 also serves as the Big5 words of the short declared pages, next to
// kTraditionalUtf8.at(2) as their expected text.
const QList<QByteArray> kTraditionalBig5 = {
    "\xC5\x77\xAA\xEF\xA5\xFA\xC1\x7B\xA5\xBB\xA4\xBD\xA5\x71\xBA\xF4\xAF\xB8",
    "\xB2\xA3\xAB\x7E\xA4\xB6\xB2\xD0",
    "\xC1\x70\xB5\xB8\xA7\xDA\xAD\xCC",
    "\xB3\xCC\xB7\x73\xAE\xF8\xAE\xA7\xA1\x47\xA5\xBB\xA4\xBD\xA5\x71\xA4\xB5\xA6\x7E\xAA\xBA\xC0\xE7\xB7\x7E"
    "\xC3\x42\xA6\x41\xB3\xD0\xB7\x73\xB0\xAA\xA1\x41\xB7\x50\xC1\xC2\xA6\x55\xA6\xEC\xAB\xC8\xA4\xE1\xAA\xBA"
    "\xA4\xE4\xAB\xF9\xA1\x43",
    "\xB1\x62\xB8\xB9\xA9\xCE\xB1\x4B\xBD\x58\xBF\xF9\xBB\x7E\xA1\x41\xBD\xD0\xAD\xAB\xB7\x73\xBF\xE9\xA4\x4A"
    "\xA1\x49",
    "\xAA\xA9\xC5\x76\xA9\xD2\xA6\xB3\xA5\x78\xA5\x5F\xAC\x59\xAC\x59\xAC\xEC\xA7\xDE\xAA\xD1\xA5\xF7\xA6\xB3"
    "\xAD\xAD\xA4\xBD\xA5\x71",
};

// A page in English with the legacy phrase as its only non-ASCII text.
QByteArray westernPage(const QByteArray& phrase)
{
    // Only slot 3 carries the phrase under test and every other slot is ASCII, so any non-ASCII
    // byte in the page comes from that phrase.
    return aspPage({"Order form", "Products", "Contact us", phrase, "Please enter your name.", "(c) 2001"});
}

// A short page whose only non-ASCII text is a font name and a few words: too little for the detector
// to judge, as in the include files of a Chinese site. head goes first, where declarations stand.
QByteArray shortPage(const QByteArray& head, const QByteArray& font, const QByteArray& words)
{
    // head comes before <html>, so a declaration in it is the first thing the reader can find; an
    // empty head gives a page with no declaration at all.
    return head + "<html>\r\n<head><title>Admin</title></head>\r\n<body>\r\n<font face=\"" + font + "\">" +
           words + "</font>\r\n</body>\r\n</html>\r\n";
}

const QByteArray kSongtiGbk = "\xCB\xCE\xCC\xE5";                        // 宋体
const QByteArray kRetryGbk = "\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB"; // 请重新输入
const QByteArray kDeleteGbk = "\xC9\xBE\xB3\xFD"; // 删除: its first two bytes are valid UTF-8

// gbkPage and gbkPageText run shortPage over the same head, once with GBK bytes and once with
// their UTF-8 text, so a case passes only if the chosen encoding reads those bytes as that text.
QByteArray gbkPage(const QByteArray& head)
{
    return shortPage(head, kSongtiGbk, kRetryGbk);
}

QString gbkPageText(const QByteArray& head)
{
    return QString::fromUtf8(shortPage(head, "宋体", "请重新输入"));
}

// Text of the Basic Multilingual Plane as UTF-16 without a byte order mark.
QByteArray utf16Bytes(const QString& text, bool littleEndian)
{
    // Each 16-bit unit becomes two bytes in the chosen order, so ASCII text gets a zero byte after
    // every letter in little-endian order and before it in big-endian order; the WithoutBom cases
    // rely on those zero bytes.
    QByteArray bytes;
    for (const QChar c : text) {
        // For U+4E2D the low byte is 0x2D and the high byte 0x4E, which gives 2D 4E little-endian
        // and 4E 2D big-endian.
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1}
                              : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

// One decoding case. requested is the name passed to the reader: "auto", "", or an encoding name
// in any letter case, possibly with blanks. expectedEncoding is the name the reader must report,
// and expectedText is the whole decoded text.
struct DecodeCase
{
    const char* name;
    QByteArray bytes;
    const char* requested;
    QString expectedEncoding;
    QString expectedText;
};

// Lets GoogleTest print a failing parameter as its case name rather than as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<DecodeCase> decodeCases()
{
    // The literal is split after hex escapes because a following hex letter would be swallowed
    // into the escape: "\x93Caf" would be one escape, not 0x93 followed by "Caf".
    const QByteArray cafe1252 = "<p>Welcome to the \x93"
                                "Caf\xE9 M\xFCller\x94 \x96 fresh cr\xE8me br\xFBl\xE9"
                                "e daily.</p>";
    const char* cafeUtf8 = "<p>Welcome to the “Café Müller” – fresh crème brûlée daily.</p>";
    // The same splitting keeps "\xE1" apart from "belsk", "\xF3" apart from "dy", and "\xE1" apart
    // from "ch".
    const QByteArray czech1250 = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
                                 "belsk\xE9 \xF3"
                                 "dy. V\xEDtejte na str\xE1nk\xE1"
                                 "ch na\x9A\xED spole\xE8nosti.";
    const char* czechUtf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy. Vítejte na stránkách naší společnosti.";
    const QByteArray russian1251 =
        "\xC4\xEE\xE1\xF0\xEE \xEF\xEE\xE6\xE0\xEB\xEE\xE2\xE0\xF2\xFC \xED\xE0 "
        "\xED\xE0\xF8 \xF1\xE0\xE9\xF2. \xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xE8\xEC\xFF "
        "\xEF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xE5\xEB\xFF \xE8 \xEF\xE0\xF0\xEE\xEB\xFC.";
    const char* russianUtf8 = "Добро пожаловать на наш сайт. Введите имя пользователя и пароль.";
    // The explicit length 23 keeps the embedded NULs: 11 bytes of script, two NULs, "<p>a", one
    // NUL and "b</p>". Built from a plain C string, the array would end at the first NUL.
    const QByteArray withNul("<% x = 1 %>\0\0<p>a\0b</p>", 23);

    // The cases fix an order of precedence. An explicit name decides whatever the bytes are. With
    // "auto" or "", a byte order mark decides first, then a declaration the bytes bear out, where
    // a server-side declaration outranks a meta tag wherever each stands, then detection. An
    // ISO-8859-1 answer is reported as windows-1252.
    return {
        // Byte order marks decide, and the mark is not text.
        {"BomUtf8",
         "\xEF\xBB\xBF<% Response.Write \"Gr\xC3\xBC\xC3\x9F"
         "e\" %>\r\n",
         "auto", "UTF-8", utf8("<% Response.Write \"Grüße\" %>\r\n")},
        {"BomUtf8SecondMarkIsText", "\xEF\xBB\xBF\xEF\xBB\xBFx", "auto", "UTF-8", u16(u"\uFEFFx")},
        {"BomUtf8InvalidByte", "\xEF\xBB\xBFok\xFFok", "auto", "UTF-8", u16(u"ok\uFFFDok")},
        {"BomUtf16LE", QByteArray("\xFF\xFE<\0%\0\r\0\n\0\xE4\0\x2D\x4E", 14), "auto", "UTF-16LE",
         u16(u"<%\r\n\u00E4\u4E2D")},
        {"BomUtf16BE", QByteArray("\xFE\xFF\0<\0%\0\r\0\n\0\xE4\x4E\x2D", 14), "auto", "UTF-16BE",
         u16(u"<%\r\n\u00E4\u4E2D")},
        {"BomUtf16LEOddLength",
         QByteArray("\xFF\xFE"
                    "a\0b",
                    5),
         "auto", "UTF-16LE", u16(u"a\uFFFD")},
        {"BomUtf32LE",
         QByteArray("\xFF\xFE\0\0"
                    "A\0\0\0\x00\xF6\x01\0",
                    12),
         "auto", "UTF-32LE", u16(u"A\U0001F600")},
        // No byte vanishes without a U+FFFD in its place: a UTF-32 value that is no character, a last
        // unit cut short, and a lone byte where a UTF-16 unit should be.
        {"BomUtf32LEValuePastLastCharacter",
         QByteArray("\xFF\xFE\0\0"
                    "\0\0\x11\0"
                    "A\0\0\0",
                    12),
         "auto", "UTF-32LE", u16(u"\uFFFDA")},
        {"BomUtf32LESurrogateValue", QByteArray("\xFF\xFE\0\0\0\xD8\0\0", 8), "auto", "UTF-32LE",
         u16(u"\uFFFD")},
        {"BomUtf32BEUnfinishedUnit", QByteArray("\0\0\xFE\xFF\0\0\0A\0", 9), "auto", "UTF-32BE",
         u16(u"A\uFFFD")},
        {"OverrideUtf32UnfinishedUnit", "t", "UTF-32BE", "UTF-32BE", u16(u"\uFFFD")},
        {"BomUtf16LEAndLoneByte",
         "\xFF\xFE"
         "A",
         "auto", "UTF-16LE", u16(u"\uFFFD")},
        {"OverrideUtf16LoneByte", "2", "UTF-16BE", "UTF-16BE", u16(u"\uFFFD")},
        // Valid UTF-8, pure ASCII and an empty file are UTF-8; line ends stay as they are.
        {"PlainUtf8",
         "<p>Gr\xC3\xBC\xC3\x9F"
         "e \xE4\xBD\xA0\xE5\xA5\xBD</p>\r\n",
         "auto", "UTF-8", utf8("<p>Grüße 你好</p>\r\n")},
        {"Ascii", "<% If a Then %>\r\nb\rc\n\td\r\n", "", "UTF-8", "<% If a Then %>\r\nb\rc\n\td\r\n"},
        {"Empty", "", "auto", "UTF-8", ""},
        {"NulBytesKept", withNul, "auto", "UTF-8", QStringView(u"<% x = 1 %>\0\0<p>a\0b</p>", 23).toString()},
        // Legacy code pages found by detection.
        {"GbkPage", aspPage(kSimplifiedGbk), "auto", "GB18030", QString::fromUtf8(aspPage(kSimplifiedUtf8))},
        {"Big5Page", aspPage(kTraditionalBig5), "AUTO", "Big5", QString::fromUtf8(aspPage(kTraditionalUtf8))},
        {"Windows1252Page", westernPage(cafe1252), "auto", "windows-1252",
         QString::fromUtf8(westernPage(cafeUtf8))},
        {"Windows1252OneAccent", westernPage("Caf\xE9"), "auto", "windows-1252",
         QString::fromUtf8(westernPage("Café"))},
        {"Windows1252SmartQuotesOnly", westernPage("\x93Quoted\x94 and \x93quoted\x94"), "auto",
         "windows-1252", QString::fromUtf8(westernPage("“Quoted” and “quoted”"))},
        {"Iso88591AnswerBecomesWindows1252",
         westernPage("Gr\xFC\xDF"
                     "e aus M\xFCnchen, sch\xF6ne \xDC"
                     "bersicht"),
         "auto", "windows-1252", QString::fromUtf8(westernPage("Grüße aus München, schöne Übersicht"))},
        // Near misses of UTF-8 are not UTF-8: overlong forms and surrogates.
        {"Utf8OverlongIsNotUtf8", westernPage("x\xC1\xBFy"), "auto", "windows-1252",
         QString::fromUtf8(westernPage("xÁ¿y"))},
        {"Utf8Overlong3IsNotUtf8", westernPage("x\xE0\x9F\xBFy"), "auto", "windows-1252",
         QString::fromUtf8(westernPage("xàŸ¿y"))},
        {"Utf8SurrogateIsNotUtf8", westernPage("x\xED\xA0\x80y"), "auto", "windows-1252",
         QString::fromUtf8(westernPage("xí\u00A0€y"))},
        {"Windows1250CzechStaysCzech", westernPage(czech1250), "auto", "windows-1250",
         QString::fromUtf8(westernPage(czechUtf8))},
        {"Windows1251RussianStaysRussian", westernPage(russian1251), "auto", "windows-1251",
         QString::fromUtf8(westernPage(russianUtf8))},
        // The page's own declaration decides short GBK text that detection reads as windows-1252.
        {"DirectiveCodePage", gbkPage("<%@ CodePage=936 %>\r\n"), "auto", "GB18030",
         gbkPageText("<%@ CodePage=936 %>\r\n")},
        {"DirectiveLanguageAndQuotedCodePage", gbkPage("<%@ Language=\"VBScript\" CodePage=\"936\" %>\r\n"),
         "auto", "GB18030", gbkPageText("<%@ Language=\"VBScript\" CodePage=\"936\" %>\r\n")},
        {"DirectiveAnyCaseAnyOrder", gbkPage("<%@codepage = '936' LANGUAGE=VBScript%>\r\n"), "auto",
         "GB18030", gbkPageText("<%@codepage = '936' LANGUAGE=VBScript%>\r\n")},
        {"ResponseCodePage", gbkPage("<%\r\nResponse.CodePage = 936\r\n%>\r\n"), "auto", "GB18030",
         gbkPageText("<%\r\nResponse.CodePage = 936\r\n%>\r\n")},
        {"ResponseCharset", gbkPage("<% Response.Charset = \"gb2312\" %>\r\n"), "auto", "GB18030",
         gbkPageText("<% Response.Charset = \"gb2312\" %>\r\n")},
        {"MetaCharset", gbkPage("<meta charset=gb2312>\r\n"), "auto", "GB18030",
         gbkPageText("<meta charset=gb2312>\r\n")},
        {"MetaHttpEquiv",
         gbkPage("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">\r\n"), "auto",
         "GB18030",
         gbkPageText("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">\r\n")},
        {"CssCharset", "@charset \"GBK\";\r\nbody { font-family: \"" + kSongtiGbk + "\"; }\r\n", "auto",
         "GB18030", utf8("@charset \"GBK\";\r\nbody { font-family: \"宋体\"; }\r\n")},
        {"DirectiveBig5", shortPage("<%@ CodePage=950 %>\r\n", "Arial", kTraditionalBig5.at(2)), "auto",
         "Big5", QString::fromUtf8(shortPage("<%@ CodePage=950 %>\r\n", "Arial", kTraditionalUtf8.at(2)))},
        {"MetaShiftJis",
         shortPage("<meta charset=\"Shift_JIS\">\r\n", "Arial", "\x89\xEF\x8E\xD0\x8A\x54\x97\x76"), "auto",
         "Shift_JIS", QString::fromUtf8(shortPage("<meta charset=\"Shift_JIS\">\r\n", "Arial", "会社概要"))},
        // What the server is told outranks what the browser is told, wherever each stands; Big5 would
        // read these bytes too.
        {"DirectiveOutranksMeta", gbkPage("<%@ CodePage=936 %>\r\n<meta charset=big5>\r\n"), "auto",
         "GB18030", gbkPageText("<%@ CodePage=936 %>\r\n<meta charset=big5>\r\n")},
        {"ResponseOutranksEarlierMeta", gbkPage("<meta charset=big5>\r\n<% Response.CodePage = 936 %>\r\n"),
         "auto", "GB18030", gbkPageText("<meta charset=big5>\r\n<% Response.CodePage = 936 %>\r\n")},
        // A name no decoder knows is passed over for the next declaration, or for detection.
        {"UnknownCharsetThenKnown", gbkPage("<meta charset=\"x-klingon\">\r\n<meta charset=\"gbk\">\r\n"),
         "auto", "GB18030", gbkPageText("<meta charset=\"x-klingon\">\r\n<meta charset=\"gbk\">\r\n")},
        {"UnknownCharsetAlone", westernPage("<meta charset=\"x-klingon\">Caf\xE9"), "auto", "windows-1252",
         QString::fromUtf8(westernPage("<meta charset=\"x-klingon\">Café"))},
        // A declaration the bytes do not bear out is passed over: UTF-8 over GBK, GBK over Western text,
        // UTF-16 written in 8-bit text.
        {"Utf8DeclaredOnGbk", shortPage("<meta charset=\"utf-8\">\r\n", "Arial", kDeleteGbk), "auto",
         "GB18030", QString::fromUtf8(shortPage("<meta charset=\"utf-8\">\r\n", "Arial", "删除"))},
        {"GbkDeclaredOnWesternText", westernPage("<meta charset=gb2312>Caf\xE9 M\xFCller"), "auto",
         "windows-1252", QString::fromUtf8(westernPage("<meta charset=gb2312>Café Müller"))},
        {"Utf16DeclaredIn8BitText", westernPage("<% Response.CodePage = 1200 %>Caf\xE9"), "auto",
         "windows-1252", QString::fromUtf8(westernPage("<% Response.CodePage = 1200 %>Café"))},
        // Only a declaration counts: a script variable or the words in text are not one.
        // "Größe" reads as GBK too (F6 DF), so only a real declaration would make it Chinese.
        {"CharsetInTextIsNoDeclaration",
         shortPage("<% CodePage = 936 %>\r\n<p>Use charset=gb2312.</p>\r\n", "Arial",
                   "Gr\xF6\xDF"
                   "e"),
         "auto", "windows-1252",
         QString::fromUtf8(
             shortPage("<% CodePage = 936 %>\r\n<p>Use charset=gb2312.</p>\r\n", "Arial", "Größe"))},
        {"BomOutranksDeclaration", "\xEF\xBB\xBF<meta charset=gb2312>\xE5\xAE\x8B", "auto", "UTF-8",
         utf8("<meta charset=gb2312>宋")},
        // GBK that detection takes for UTF-8 is not printed as U+FFFD.
        {"GbkTakenForUtf8", shortPage("", "Arial", kDeleteGbk), "auto", "GB18030",
         QString::fromUtf8(shortPage("", "Arial", "删除"))},
        // A few stray bytes in an otherwise plain file cost only themselves.
        {"Utf8WithStrayByte", aspPage(kSimplifiedUtf8) + "Caf\xE9", "auto", "UTF-8",
         QString::fromUtf8(aspPage(kSimplifiedUtf8)) + u16(u"Caf\uFFFD")},
        {"GbkCutShort", aspPage(kSimplifiedGbk) + "\xC4", "auto", "GB18030",
         QString::fromUtf8(aspPage(kSimplifiedUtf8)) + u16(u"\uFFFD")},
        // UTF-16 without a byte order mark, by its zero bytes; ASCII in UTF-16 is valid UTF-8 as well.
        {"Utf16LEWithoutBom", utf16Bytes(u16(u"<% x = 1 %>\r\n<p>Caf\u00E9 \u4E2D</p>"), true), "auto",
         "UTF-16LE", u16(u"<% x = 1 %>\r\n<p>Caf\u00E9 \u4E2D</p>")},
        {"Utf16LEAsciiWithoutBom", utf16Bytes(QStringLiteral("<% Response.Write \"x\" %>\r\n"), true), "auto",
         "UTF-16LE", QStringLiteral("<% Response.Write \"x\" %>\r\n")},
        {"Utf16BEWithoutBom", utf16Bytes(u16(u"<p>\u00C4rger</p>\r\n"), false), "auto", "UTF-16BE",
         u16(u"<p>\u00C4rger</p>\r\n")},
        {"OverrideOutranksDeclaration", gbkPage("<%@ CodePage=936 %>\r\n"), "windows-1252", "windows-1252",
         QString::fromUtf8(shortPage("<%@ CodePage=936 %>\r\n", "ËÎÌå", "ÇëÖØÐÂÊäÈë"))},
        // An explicit encoding wins over detection, whatever the bytes look like.
        {"OverrideWindows1252OnUtf8", "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D", "windows-1252", "windows-1252",
         u16(u"Caf\u00C3\u00A9 \u00E2\u20AC\u0153q\u00E2\u20AC\u009D")},
        {"OverrideShiftJis", "<p>\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD</p>", "Shift_JIS", "Shift_JIS",
         utf8("<p>こんにちは</p>")},
        {"OverrideNameIsTrimmedAndCaseBlind", QByteArray("a\0\xE4\0", 4), " utf-16le ", "UTF-16LE",
         u16(u"a\u00E4")},
        {"OverrideUtf8SkipsBom", "\xEF\xBB\xBFx\xC3\xA9", "UTF-8", "UTF-8", u16(u"x\u00E9")},
        {"OverrideTrailingLeadByteKept", "ab\xC4", "GB18030", "GB18030", u16(u"ab\uFFFD")},
        {"OverrideBig5TrailingLeadByteKept", "\xA4\xA4\xA4", "Big5", "Big5", u16(u"\u4E2D\uFFFD")},
    };
}

// A stateless fixture; each DecodeCase runs through both tests below.
class SourceReaderDecode : public ::testing::TestWithParam<DecodeCase>
{};

TEST_P(SourceReaderDecode, DecodesFileAsExpected)
{
    const DecodeCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The bytes go through a real file, so reading is tested as well as decoding.
    const QString path = testsupport::writeFile(dir, QStringLiteral("page.asp"), c.bytes);

    const SourceText source = readSourceFile(path, QString::fromUtf8(c.requested));

    ASSERT_TRUE(source.ok) << source.error.toStdString();
    EXPECT_TRUE(source.error.isEmpty());
    EXPECT_EQ(source.encoding, c.expectedEncoding);
    // bytes counts the file as stored, including a byte order mark and undecodable bytes, so it
    // equals the input size even when the text is shorter.
    EXPECT_EQ(source.bytes, c.bytes.size());
    EXPECT_EQ(source.text, c.expectedText) << source.text.toStdString();
}

TEST_P(SourceReaderDecode, ReportedEncodingDecodesTheSame)
{
    // Naming the encoding that was reported must reproduce the text, so the name is the one really used.
    const DecodeCase& c = GetParam();
    QString used;
    QString error;
    // used receives the name actually applied, which can differ from the request, as "AUTO" and "
    // utf-16le " show.
    const QString text = decodeSource(c.bytes, QString::fromUtf8(c.requested), &used, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    QString again;
    // Decoding again under the reported name must give the same text. For the BOM cases this means
    // an explicit UTF-8 or UTF-16 name must also drop the mark. For
    // Iso88591AnswerBecomesWindows1252 it means the reported windows-1252 must read the page the
    // same way.
    EXPECT_EQ(decodeSource(c.bytes, used, &again, &error), text);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// The generator names each instance after its case, so case names must be unique and use only
// letters, digits and underscores, as GoogleTest requires of test names.
INSTANTIATE_TEST_SUITE_P(Cases, SourceReaderDecode, ::testing::ValuesIn(decodeCases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// Deterministic noise so a failure can be replayed.
QByteArray noise(quint32 seed, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Each byte is the top eight bits of a 32-bit xorshift state started from the seed, so a given
    // seed gives the same bytes on every run.
    quint32 state = seed * 2654435761U + 1;
    for (char& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = char(state >> 24);
    }
    return bytes;
}

TEST(SourceReader, BinaryFilesDecodeToSomething)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Binary
    {
        const char* name;
        QByteArray bytes;
    };
    // Inputs of different kinds: noise of three sizes; 7 bytes, which fill neither whole UTF-16
    // nor whole UTF-32 units; a PNG header with NULs and CR LF; 1000 zero bytes; and 512 bytes of
    // 0xFF, a byte that occurs in no UTF-8 sequence.
    const std::vector<Binary> binaries = {
        {"noise1", noise(1, 4096)},
        {"noise2", noise(2, 65536)},
        {"noise3", noise(3, 7)},
        {"png",
         QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1F\xF3\xFF\x61", 33)},
        {"zeros", QByteArray(1000, '\0')},
        {"highBytes", QByteArray(512, '\xFF')},
    };
    for (const Binary& b : binaries) {
        SCOPED_TRACE(b.name);
        const QString path = testsupport::writeFile(dir, QString::fromLatin1(b.name), b.bytes);
        const SourceText source = readSourceFile(path, QStringLiteral("auto"));
        ASSERT_TRUE(source.ok) << source.error.toStdString();
        EXPECT_FALSE(source.encoding.isEmpty());
        EXPECT_EQ(source.bytes, b.bytes.size());
        // Every byte turns into at least part of a character: nothing silently vanishes.
        EXPECT_GE(source.text.size(), b.bytes.size() / 4);
        // The reported name must reproduce the text even with both out parameters left null.
        EXPECT_EQ(decodeSource(b.bytes, source.encoding, nullptr, nullptr), source.text);
    }
}

TEST(SourceReader, FailuresNameTheFileAndTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A real folder and a readable page are made, so those cases fail for the stated reason and
    // not because the path is missing.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString page = testsupport::writeFile(dir, QStringLiteral("default.asp"), "<% x %>");

    struct Failure
    {
        const char* name;
        QString path;
        QString encoding;
        QString reason;
    };
    // Each path comes with a word its error must contain: a missing file, a folder, /dev/null (a
    // device that exists but is not a regular file), an empty path, and a readable page asked for
    // in an encoding no decoder has, whose error must name that encoding.
    const std::vector<Failure> failures = {
        {"missing", QDir(dir.path()).filePath(QStringLiteral("nothing.asp")), "auto", "does not exist"},
        {"folder", folder, "auto", "folder"},
        {"device", QStringLiteral("/dev/null"), "auto", "not a regular file"},
        {"emptyPath", QString(), "auto", "no file name"},
        {"unknownEncoding", page, "klingon-8", "klingon-8"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        const SourceText source = readSourceFile(f.path, f.encoding);
        EXPECT_FALSE(source.ok);
        EXPECT_TRUE(source.text.isEmpty());
        // The error must show the path with the platform's own separators.
        EXPECT_TRUE(source.error.contains(QDir::toNativeSeparators(f.path))) << source.error.toStdString();
        EXPECT_TRUE(source.error.contains(f.reason)) << source.error.toStdString();
    }
}

TEST(SourceReader, UnreadableFileFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = testsupport::writeFile(dir, QStringLiteral("secret.asp"), "<% x %>");
    // An empty permission set clears every read bit. A user who can still open the file, such as
    // root, would make the test meaningless, so the test is skipped in that case.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "permissions do not stop this user from reading";

    const SourceText source = readSourceFile(path, QStringLiteral("auto"));
    EXPECT_FALSE(source.ok);
    EXPECT_TRUE(source.error.contains(path)) << source.error.toStdString();
}

TEST(SourceReader, DecodeSourceReportsUnknownEncoding)
{
    // used starts out non-empty, to show that a failed decode clears it instead of leaving an
    // older value.
    QString used = QStringLiteral("stale");
    QString error;
    EXPECT_TRUE(decodeSource("abc", QStringLiteral("no-such-code-page"), &used, &error).isEmpty());
    EXPECT_TRUE(used.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-code-page"))) << error.toStdString();

    // The out parameters are optional.
    EXPECT_TRUE(decodeSource("abc", QStringLiteral("no-such-code-page"), nullptr, nullptr).isEmpty());
    // An empty name is no error: plain ASCII decodes as itself, matching the Ascii case that
    // passes "".
    EXPECT_EQ(decodeSource("abc", QString(), nullptr, nullptr), QStringLiteral("abc"));
}

// windows-1252 is decoded by the program itself: every byte alone reads as the code page has it (ICU's
// table where ICU has one, the C1 control of the same value for the five bytes it leaves out), and a
// text reads as its bytes one by one, wherever its non-ASCII bytes fall among runs of ASCII.
TEST(SourceReader, Windows1252ReadsEveryByteAsItsCharacter)
{
    const QString name = QStringLiteral("windows-1252");
    // The library's decoder serves only as a reference; when it is not valid for this name, only
    // the byte-by-byte rules below are checked.
    QStringDecoder icu(name.toLatin1().constData());
    QString single[256];
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        single[b] = decodeSource(byte, name, nullptr, nullptr);
        // Each byte on its own must give exactly one UTF-16 unit, never none and never a pair.
        ASSERT_EQ(single[b].size(), 1) << b;
        const char16_t c = single[b].front().unicode();
        // Bytes below 0x80 and from 0xA0 up map to the same code point. The five listed bytes of
        // the 0x80 row map to the C1 control of the same value, and the rest of that row to a
        // character above U+00FF.
        if (b < 0x80 || b >= 0xA0)
            EXPECT_EQ(c, char16_t(b)) << b;
        else if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            EXPECT_EQ(c, char16_t(b)) << b;
        else
            EXPECT_GE(c, 0x100) << b; // every other byte of the row is a sign beyond Latin-1
        if (icu.isValid()) {
            const QString theirs = QStringDecoder(name.toLatin1().constData()).decode(byte);
            // Only a single real character from the library is compared: when the library gives
            // U+FFFD or U+001A for a byte, that answer is not held against the program's own
            // table.
            if (theirs.size() == 1 && theirs.front() != QChar::ReplacementCharacter &&
                theirs.front() != u'\x1A') {
                EXPECT_EQ(single[b], theirs) << b;
            }
        }
    }
    // For each run length k from 0 to 17, byte b lands at offset b * (k + 1) + k, so the non-ASCII
    // bytes fall at different places within eight-byte words from one run length to the next; run
    // 0 puts all 256 bytes side by side.
    for (int run = 0; run <= 17; ++run) {
        QByteArray bytes;
        QString expected;
        for (int b = 0; b < 256; ++b) {
            for (int k = 0; k < run; ++k) {
                // The filler letters cycle from a to z by b + k, so a run is not all one letter.
                const char ascii = char('a' + (b + k) % 26);
                bytes += ascii;
                expected += QChar(char16_t(ascii));
            }
            bytes += char(b);
            expected += single[b];
        }
        EXPECT_EQ(decodeSource(bytes, name, nullptr, nullptr), expected) << run;
        // Since every byte gives one unit, dropping the last three bytes must drop exactly the
        // last three units of the expected text.
        EXPECT_EQ(decodeSource(bytes.left(bytes.size() - 3), name, nullptr, nullptr), expected.chopped(3))
            << run;
    }
    // Empty input gives empty text under this name too.
    EXPECT_TRUE(decodeSource(QByteArray(), name, nullptr, nullptr).isEmpty());
}

// The scan for declarations passes over bytes eight at a time: a declaration is found wherever it
// starts, in either letter case, and whichever of its bytes share a word with the page before it.
TEST(SourceReader, DeclarationsAreFoundAtEveryOffset)
{
    // Four spellings are tried: an unquoted meta charset, a quoted one in capitals,
    // Response.CodePage inside script, and an upper-case directive.
    for (const QByteArray& declaration :
         {QByteArray("<meta charset=gb2312>"), QByteArray("<META CHARSET=\"GBK\">"),
          QByteArray("<% Response.CodePage = 936 %>"), QByteArray("<%@ CODEPAGE=936 %>")}) {
        // Padding of 0 to 16 blanks starts each declaration at every offset within an eight-byte
        // word at least twice. A GB18030 answer shows the declaration was found, because without
        // one this short GBK page is read otherwise.
        for (int pad = 0; pad <= 16; ++pad) {
            const QByteArray head = QByteArray(pad, ' ') + declaration + "\r\n";
            QString used;
            EXPECT_EQ(decodeSource(gbkPage(head), QStringLiteral("auto"), &used, nullptr), gbkPageText(head))
                << declaration.constData() << " after " << pad;
            EXPECT_EQ(used, QStringLiteral("GB18030")) << declaration.constData() << " after " << pad;
        }
    }
}

// Pages of a few words, each printed on its own: a title, a message box, a font name. The detector has
// next to nothing to go on and guesses a single-byte code page (windows-1252, windows-1256, a DOS code
// page); double-byte text must still come out as such, and Western text must not turn into it.
QByteArray titlePage(const QByteArray& title)
{
    // Apart from the ASCII frame, the title is the only text, so its bytes are all the detector
    // has to judge.
    return "<html>\r\n<head><title>" + title +
           "</title></head>\r\n<body>\r\n<p>Welcome</p>\r\n</body>\r\n</html>\r\n";
}

QByteArray alertPage(const QByteArray& message)
{
    // The message sits inside a VBScript alert in a script block, with no HTML around it.
    return "<script language=\"VBScript\">\r\nSub CheckForm()\r\n  If document.form1.user.value = \"\" "
           "Then\r\n"
           "    alert(\"" +
           message + "\")\r\n  End If\r\nEnd Sub\r\n</script>\r\n";
}

QByteArray styleSheet(const QByteArray& font)
{
    // A style sheet with no markup at all, whose only non-ASCII text is the font name.
    return "body { font-family: " + font +
           "; font-size: 12px; color: #333333 }\r\n.title { font-weight: bold }\r\na:hover { color: #FF0000 "
           "}\r\n";
}

QByteArray paragraphPage(const QByteArray& head, const QByteArray& text)
{
    // head goes before the page, so a declaration can be tried with the same paragraph.
    return head + "<html><body><p>" + text + "</p></body></html>\r\n";
}

struct ShortPage
{
    const char* name;
    QByteArray bytes;
    QString expectedEncoding;
    QString expectedText;
};

void PrintTo(const ShortPage& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ShortPage> shortPages()
{
    // gbk builds a case by running one page builder twice, over GBK bytes and over their UTF-8
    // text, and expects GB18030.
    const auto gbk = [](const char* name, QByteArray (*page)(const QByteArray&), const QByteArray& bytes,
                        const char* text) {
        return ShortPage{name, page(bytes), QStringLiteral("GB18030"), QString::fromUtf8(page(text))};
    };
    // western puts Latin text in a paragraph page with no head and expects windows-1252, however
    // little text there is.
    const auto western = [](const char* name, const QByteArray& bytes, const char* text) {
        return ShortPage{name, paragraphPage("", bytes), QStringLiteral("windows-1252"),
                         QString::fromUtf8(paragraphPage("", text))};
    };
    // The last two cases show a declared windows-1256 taken as it stands, once as a meta tag and
    // once as a directive.
    return {
        gbk("GbkThreeCharacterTitle", titlePage, "\xC2\xFA\xCC\xEC\xD0\xC7", "满天星"),
        gbk("GbkAlertInVBScript", alertPage, "\xB2\xCE\xCA\xFD\xB4\xED\xCE\xF3", "参数错误"),
        gbk("GbkTwoCharacterTitle", titlePage, "\xB5\xE7\xBB\xB0", "电话"),
        gbk("GbkTitleWithSecondLevelCharacter", titlePage, "\xE4\xAF\xC0\xC0", "浏览"),
        gbk("GbkFontInEnglishStyleSheet", styleSheet, kSongtiGbk, "宋体"),
        {"Big5Title", titlePage("\xB2\xA3\xAB\x7E\xA4\xB6\xB2\xD0"), "Big5",
         QString::fromUtf8(titlePage("產品介紹"))},
        {"ShiftJisTitle", titlePage("\x89\xEF\x8E\xD0\x8A\x54\x97\x76"), "Shift_JIS",
         QString::fromUtf8(titlePage("会社概要"))},
        western("FrenchOneAccent", "Caf\xE9 au lait", "Café au lait"),
        western("GermanOneAccent", "Herr M\xFCller", "Herr Müller"),
        western("FrenchThreeAccents", "\xE9 \xE0 \xE7", "é à ç"),
        western("GermanTwoAccentsSideBySide",
                "Gr\xF6\xDF"
                "e",
                "Größe"),
        western("GermanCapitalUmlaut", "\xC4hre", "Ähre"),
        western("FrenchAccentsBetweenLetters", "No\xEBl \xE0 Z\xFCrich", "Noël à Zürich"),
        western("CopyrightLine", "\xA9 2003 Example Ltd.", "© 2003 Example Ltd."),
        // Taken for a DOS or Mac code page by the detector on little text.
        western("SignAfterAccent", "na\xEFve \xB1 2003", "naïve ± 2003"),
        western("PilcrowAfterUmlaut",
                "\xDC"
                "bersetzung \xB6",
                "Übersetzung ¶"),
        {"Windows1256Declared",
         paragraphPage("<meta charset=\"windows-1256\">\r\n", "\xE3\xD1\xCD\xC8\xC7 \xC8\xDF\xE3"),
         "windows-1256",
         QString::fromUtf8(paragraphPage("<meta charset=\"windows-1256\">\r\n", "مرحبا بكم"))},
        {"Windows1256CodePage", paragraphPage("<%@ CodePage=1256 %>\r\n", "\xE3\xD1\xCD\xC8\xC7"),
         "windows-1256", QString::fromUtf8(paragraphPage("<%@ CodePage=1256 %>\r\n", "مرحبا"))},
    };
}

class SourceReaderShortPage : public ::testing::TestWithParam<ShortPage>
{};

TEST_P(SourceReaderShortPage, PrintedAloneReadsAsWritten)
{
    const ShortPage& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = testsupport::writeFile(dir, QStringLiteral("page.asp"), c.bytes);
    // A fresh memory, and only this file in the temporary folder: no neighbour in the run and no
    // file beside the page can vote, so the page is judged on its own bytes.
    FolderEncodings memory; // a run of this one file

    const SourceText source = readSourceFile(path, QStringLiteral("auto"), &memory);

    ASSERT_TRUE(source.ok) << source.error.toStdString();
    EXPECT_EQ(source.encoding, c.expectedEncoding);
    EXPECT_EQ(source.text, c.expectedText) << source.text.toStdString();
    // The same without a run around it, and the reported name reads the bytes the same way.
    QString used;
    // Without a memory the reader must reach the same answer, and the reported name must read the
    // bytes the same way.
    EXPECT_EQ(decodeSource(c.bytes, QStringLiteral("auto"), &used, nullptr), c.expectedText);
    EXPECT_EQ(used, c.expectedEncoding);
    EXPECT_EQ(decodeSource(c.bytes, used, nullptr, nullptr), c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceReaderShortPage, ::testing::ValuesIn(shortPages()),
                         [](const ::testing::TestParamInfo<ShortPage>& info) { return info.param.name; });

TEST(FolderEncodings, RanksByFilesThenByFirstSeen)
{
    // ranked lists a folder's encodings by how many files recorded each, with ties going to the
    // encoding seen first; an unknown folder gives an empty list.
    FolderEncodings memory;
    EXPECT_TRUE(memory.ranked(QStringLiteral("/site")).isEmpty());
    memory.record(QStringLiteral("/site"), QStringLiteral("GB18030"));
    memory.record(QStringLiteral("/site"), QStringLiteral("Big5"));
    memory.record(QStringLiteral("/site"), QStringLiteral("Big5"));
    memory.record(QStringLiteral("/other"), QStringLiteral("windows-1252"));
    // After GB18030 once and Big5 twice, Big5 leads 2 to 1; /other is counted separately.
    EXPECT_EQ(memory.ranked(QStringLiteral("/site")), QStringList({"Big5", "GB18030"}));
    memory.record(QStringLiteral("/site"), QStringLiteral("GB18030"));
    // A second GB18030 makes the count 2 to 2, and the tie goes to GB18030 because it was recorded
    // first.
    EXPECT_EQ(memory.ranked(QStringLiteral("/site")), QStringList({"GB18030", "Big5"}));
    EXPECT_EQ(memory.ranked(QStringLiteral("/other")), QStringList({"windows-1252"}));
    // reset forgets every folder, not only one.
    memory.reset();
    EXPECT_TRUE(memory.ranked(QStringLiteral("/site")).isEmpty());
    EXPECT_TRUE(memory.ranked(QStringLiteral("/other")).isEmpty());
}

// Files read in turn with one memory, as a run reads them; each is checked as it is read.
struct FolderFile
{
    const char* path; // folder/name under the run's root
    QByteArray bytes;
    QString expectedEncoding;
    QString expectedText;
};

struct FolderCase
{
    const char* name;
    std::vector<FolderFile> files;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<FolderCase> folderCases()
{
    // A GBK page and a Big5 page that each state their encoding in a directive, so their answers
    // are certain and are recorded for the folder.
    const QByteArray declaredGbk = gbkPage("<%@ CodePage=936 %>\r\n");
    const QString declaredGbkText = gbkPageText("<%@ CodePage=936 %>\r\n");
    const QByteArray declaredBig5 = shortPage("<%@ CodePage=950 %>\r\n", "Arial", kTraditionalBig5.at(2));
    const QString declaredBig5Text =
        QString::fromUtf8(shortPage("<%@ CodePage=950 %>\r\n", "Arial", kTraditionalUtf8.at(2)));
    // Reads cleanly as GBK and as Big5: the folder must decide.
    const QByteArray ambiguous = shortPage("", "Arial", "\xA4\xA4\xA4\xE5");
    const QString ambiguousAsGbk = QString::fromUtf8(shortPage("", "Arial", "いゅ"));
    const QString ambiguousAsBig5 = QString::fromUtf8(shortPage("", "Arial", "中文"));
    // Read alone, these bytes are Big5 "中文" rather than GBK kana.
    const QByteArray thin = ambiguous;
    // thin is the same page as ambiguous, named for its role: a file read after a declared
    // neighbour, or with none.
    const QString thinAsGbk = ambiguousAsGbk;
    const QString thinAlone = ambiguousAsBig5;
    // A German page whose accented bytes also read as GBK, used to show that a folder's majority
    // does not pull in Western text.
    const QByteArray german = westernPage("Gr\xF6\xDF"
                                          "e");
    const QString germanText = QString::fromUtf8(westernPage("Größe"));

    // Memory is kept per folder, and site/inc is a different folder from site. In GbkMajority the
    // three declared files leave GB18030 at 2 and Big5 at 1, so d.asp reads as GBK; Big5Majority
    // reverses the count.
    return {
        {"ThinFileFollowsDeclaredNeighbour",
         {{"site/default.asp", declaredGbk, "GB18030", declaredGbkText},
          {"site/top.asp", thin, "GB18030", thinAsGbk}}},
        {"NoNeighbourNoMemory", {{"site/top.asp", thin, "Big5", thinAlone}}},
        {"OtherFolderIsNoNeighbour",
         {{"site/default.asp", declaredGbk, "GB18030", declaredGbkText},
          {"site/inc/top.asp", thin, "Big5", thinAlone}}},
        {"GbkMajority",
         {{"site/a.asp", declaredGbk, "GB18030", declaredGbkText},
          {"site/b.asp", declaredBig5, "Big5", declaredBig5Text},
          {"site/c.asp", declaredGbk, "GB18030", declaredGbkText},
          {"site/d.asp", ambiguous, "GB18030", ambiguousAsGbk}}},
        {"Big5Majority",
         {{"site/a.asp", declaredGbk, "GB18030", declaredGbkText},
          {"site/b.asp", declaredBig5, "Big5", declaredBig5Text},
          {"site/c.asp", declaredBig5, "Big5", declaredBig5Text},
          {"site/d.asp", ambiguous, "Big5", ambiguousAsBig5}}},
        // A file the folder decided does not vote: otherwise GBK would tie with Big5 and, seen first, win.
        {"FolderDecidedFilesDoNotVote",
         {{"site/a.asp", declaredGbk, "GB18030", declaredGbkText},
          {"site/b.asp", ambiguous, "GB18030", ambiguousAsGbk},
          {"site/c.asp", declaredBig5, "Big5", declaredBig5Text},
          {"site/d.asp", declaredBig5, "Big5", declaredBig5Text},
          {"site/e.asp", ambiguous, "Big5", ambiguousAsBig5}}},
        // GBK reads "Größe" too, as one rare character; a Western page keeps its own reading.
        {"WesternPageInChineseFolder",
         {{"site/a.asp", declaredGbk, "GB18030", declaredGbkText},
          {"site/shop.asp", german, "windows-1252", germanText}}},
    };
}

class SourceReaderFolders : public ::testing::TestWithParam<FolderCase>
{};

TEST_P(SourceReaderFolders, AmbiguousFilesTakeTheFolderMajority)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One memory serves the whole case, so each file sees what the files before it recorded, in
    // list order.
    FolderEncodings memory;
    for (const FolderFile& file : GetParam().files) {
        SCOPED_TRACE(file.path);
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(file.path));
        // Nested names such as site/inc/top.asp need their folder made first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file.bytes), file.bytes.size());
        out.close();

        // Each file is checked as soon as it is read, before the next file can record anything.
        const SourceText source = readSourceFile(path, QStringLiteral("auto"), &memory);
        ASSERT_TRUE(source.ok) << source.error.toStdString();
        EXPECT_EQ(source.encoding, file.expectedEncoding);
        EXPECT_EQ(source.text, file.expectedText) << source.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceReaderFolders, ::testing::ValuesIn(folderCases()),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

// An include file whose only non-ASCII text is a comment banner in GBK box drawing around a few words.
// Box drawing sits in GB2312's symbol rows and most of it reads as frequent Big5, so alone it comes
// out as Big5: only the files beside it can tell.
QByteArray bannerPage(const QByteArray& corners, const QByteArray& line, const QByteArray& side,
                      const QByteArray& words)
{
    // part(i) takes quarter i of corners, which works because the four corner symbols have equal
    // byte lengths: the 8 GBK bytes give 2 per part, and the four box characters in UTF-8 give 3
    // bytes each.
    const auto part = [&](int i) { return corners.mid(i * corners.size() / 4, corners.size() / 4); };
    // Three VBScript comment lines, each starting with a quote mark, frame the words; the
    // connection lines after them are plain ASCII.
    return "<%\r\n'" + part(0) + line.repeated(10) + part(1) + "\r\n'" + side + " " + words + " " + side +
           "\r\n'" + part(2) + line.repeated(10) + part(3) +
           "\r\nSet conn = Server.CreateObject(\"ADODB.Connection\")\r\nconn.Open \"dsn=site\"\r\n%>\r\n";
}

// kBannerGbk and kBannerText are one banner built from GBK bytes and from UTF-8 text, so a GBK
// reading of the first must equal the second.
const QByteArray kBannerGbk = bannerPage("\xA9\xB0\xA9\xB4\xA9\xB8\xA9\xBC", "\xA9\xA4", "\xA9\xA6",
                                         "\xCA\xFD\xBE\xDD\xBF\xE2\xC1\xAC\xBD\xD3");
const QString kBannerText = QString::fromUtf8(bannerPage("┌┐└┘", "─", "│", "数据库连接"));

struct Sibling
{
    // File is written with its bytes, Fifo is made as a named pipe, and LinkToFifo as a symbolic
    // link to the sibling made just before it.
    enum Kind
    {
        File,
        Fifo,
        LinkToFifo, // to the sibling before it
    };
    const char* name;
    QByteArray bytes;
    Kind kind = File;
};

struct SiblingCase
{
    const char* name;
    const char* page; // file name of the page read
    QByteArray bytes;
    std::vector<Sibling> siblings;
    QString expectedEncoding; // empty: what the page reads as on its own
    QString expectedText;
};

void PrintTo(const SiblingCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<SiblingCase> siblingCases()
{
    // Three ways for GBK siblings to show their encoding: a directive, a meta tag, and enough text
    // for detection alone.
    const QByteArray declaredGbk = gbkPage("<%@ CodePage=936 %>\r\n");
    const QByteArray metaGbk = gbkPage("<meta charset=gb2312>\r\n");
    const QByteArray detectedGbk = aspPage(kSimplifiedGbk);
    const QByteArray declaredBig5 = shortPage("<%@ CodePage=950 %>\r\n", "Arial", kTraditionalBig5.at(2));
    const QString gb18030 = QStringLiteral("GB18030");
    // Only siblings with a page suffix such as .asp, or the page's own suffix (.tpl beside .tpl),
    // vote, matched without regard to letter case. .txt, .bak, .xml and a bare name "asp" do not
    // vote, and neither do siblings whose reading offers no evidence. Pipes, a link to a pipe and
    // a folder named c.asp are passed over. In OnlyTheFirstEightAreAsked, eight a*.asp files
    // without evidence fill all eight places, so the declaration in z.asp is never reached.
    return {
        {"GbkSiblingsDecide",
         "top.inc",
         kBannerGbk,
         {{"default.asp", declaredGbk}, {"list.htm", metaGbk}, {"news.asp", detectedGbk}},
         gb18030,
         kBannerText},
        {"AloneKeepsItsOwnReading", "top.inc", kBannerGbk, {}, {}, {}},
        {"OtherKindsDoNotVote",
         "top.inc",
         kBannerGbk,
         {{"notes.txt", declaredGbk}, {"default.asp.bak", detectedGbk}, {"data.xml", metaGbk}},
         {},
         {}},
        // Big5 "中文" on its own, GBK kana in a folder of mostly GBK pages.
        {"MajorityOfSiblingsDecides",
         "top.inc",
         shortPage("", "Arial", "\xA4\xA4\xA4\xE5"),
         {{"a.asp", declaredBig5}, {"b.asp", declaredGbk}, {"c.asp", detectedGbk}},
         gb18030,
         QString::fromUtf8(shortPage("", "Arial", "いゅ"))},
        {"OwnKindVotes", "top.tpl", kBannerGbk, {{"list.tpl", declaredGbk}}, gb18030, kBannerText},
        {"SuffixInCapitalsVotes",
         "top.inc",
         kBannerGbk,
         {{"DEFAULT.ASP", declaredGbk}},
         gb18030,
         kBannerText},
        {"NameWithoutSuffixDoesNotVote", "top.inc", kBannerGbk, {{"asp", declaredGbk}}, {}, {}},
        {"SiblingsWithoutEvidenceDoNotVote",
         "top.inc",
         kBannerGbk,
         {{"a.asp", "<% Response.Write \"plain\" %>\r\n"}, {"b.asp", gbkPage("")}},
         {},
         {}},
        {"FifosAndFoldersArePassedOver",
         "top.inc",
         kBannerGbk,
         {{"a.asp", {}, Sibling::Fifo},
          {"b.asp", {}, Sibling::LinkToFifo},
          {"c.asp/x", "x"},
          {"d.asp", declaredGbk}},
         gb18030,
         kBannerText},
        {"OnlyTheFirstEightAreAsked",
         "top.inc",
         kBannerGbk,
         {{"a1.asp", "a"},
          {"a2.asp", "a"},
          {"a3.asp", "a"},
          {"a4.asp", "a"},
          {"a5.asp", "a"},
          {"a6.asp", "a"},
          {"a7.asp", "a"},
          {"a8.asp", "a"},
          {"z.asp", declaredGbk}},
         {},
         {}},
        {"WesternPageAmongGbkSiblings",
         "shop.asp",
         westernPage("Gr\xF6\xDF"
                     "e"),
         {{"default.asp", declaredGbk}, {"news.asp", detectedGbk}},
         QStringLiteral("windows-1252"),
         QString::fromUtf8(westernPage("Größe"))},
    };
}

class SourceReaderSiblings : public ::testing::TestWithParam<SiblingCase>
{};

// A page read on its own, with no neighbour in the run, asks the files beside it.
TEST_P(SourceReaderSiblings, ThinPageAsksItsFolder)
{
    const SiblingCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // previous holds the path of the sibling just made, which is the target of a LinkToFifo.
    QString previous;
    for (const Sibling& sibling : c.siblings) {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(sibling.name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        // mkfifo returns 0 once the named pipe exists at path.
        if (sibling.kind == Sibling::Fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << sibling.name;
        else if (sibling.kind == Sibling::LinkToFifo)
            ASSERT_TRUE(QFile::link(previous, path)) << sibling.name;
        else
            ASSERT_EQ(testsupport::writeFile(dir, QString::fromLatin1(sibling.name), sibling.bytes), path);
        previous = path;
    }
    const QString page = testsupport::writeFile(dir, QString::fromLatin1(c.page), c.bytes);
    // A fresh memory means no neighbour in the run, so the reader turns to the files beside the
    // page.
    FolderEncodings memory;

    const SourceText source = readSourceFile(page, QStringLiteral("auto"), &memory);

    ASSERT_TRUE(source.ok) << source.error.toStdString();
    // With no expected encoding, the page must read exactly as decodeSource reads it alone, and
    // that reading must not be GB18030, which shows the siblings were not counted.
    if (c.expectedEncoding.isEmpty()) {
        QString own;
        EXPECT_EQ(source.text, decodeSource(c.bytes, QStringLiteral("auto"), &own, nullptr));
        EXPECT_EQ(source.encoding, own);
        EXPECT_NE(source.encoding, QStringLiteral("GB18030"));
    } else {
        EXPECT_EQ(source.encoding, c.expectedEncoding);
        EXPECT_EQ(source.text, c.expectedText) << source.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceReaderSiblings, ::testing::ValuesIn(siblingCases()),
                         [](const ::testing::TestParamInfo<SiblingCase>& info) { return info.param.name; });

// The folder is asked once in a run, however many of its pages need it; a new run asks again.
TEST(SourceReader, SiblingVoteIsTakenOncePerRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two banner include files, each too thin to read as GBK on its own.
    const QString first = testsupport::writeFile(dir, QStringLiteral("top.inc"), kBannerGbk);
    const QString second = testsupport::writeFile(dir, QStringLiteral("bottom.inc"), kBannerGbk);
    FolderEncodings memory;
    const SourceText before = readSourceFile(first, QStringLiteral("auto"), &memory);
    ASSERT_TRUE(before.ok);
    // Alone in its folder, the first file comes out as something other than GB18030.
    ASSERT_NE(before.encoding, QStringLiteral("GB18030"));

    // The declared GBK page appears only after the folder has been asked.
    testsupport::writeFile(dir, QStringLiteral("default.asp"), gbkPage("<%@ CodePage=936 %>\r\n"));
    // With the same memory, the second file gets the earlier answer: the folder is not asked again
    // in this run, so the new page goes unseen.
    EXPECT_EQ(readSourceFile(second, QStringLiteral("auto"), &memory).encoding, before.encoding);

    // reset starts a new run, so the folder is asked again, and the declaration in default.asp now
    // makes the banner GB18030.
    memory.reset();
    const SourceText after = readSourceFile(second, QStringLiteral("auto"), &memory);
    EXPECT_EQ(after.encoding, QStringLiteral("GB18030"));
    EXPECT_EQ(after.text, kBannerText);
}

TEST(SourceReader, OverrideNeitherConsultsNorFeedsTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FolderEncodings memory;
    const QString declared =
        testsupport::writeFile(dir, QStringLiteral("a.asp"), gbkPage("<%@ CodePage=936 %>\r\n"));
    const QString thin = testsupport::writeFile(dir, QStringLiteral("b.asp"), gbkPage(""));

    // An explicit name is used as given and records nothing for the folder.
    EXPECT_EQ(readSourceFile(declared, QStringLiteral("Big5"), &memory).encoding, QStringLiteral("Big5"));
    EXPECT_TRUE(memory.ranked(QDir(dir.path()).absolutePath()).isEmpty());
    // A detected read of the declared page records GB18030 for the folder.
    readSourceFile(declared, QStringLiteral("auto"), &memory);
    // An explicit windows-1252 on the thin page ignores that record: the GBK bytes come out as one
    // character per byte.
    const SourceText overridden = readSourceFile(thin, QStringLiteral("windows-1252"), &memory);
    EXPECT_EQ(overridden.encoding, QStringLiteral("windows-1252"));
    EXPECT_EQ(overridden.text, QString::fromUtf8(shortPage("", "ËÎÌå", "ÇëÖØÐÂÊäÈë")));
}

} // namespace
