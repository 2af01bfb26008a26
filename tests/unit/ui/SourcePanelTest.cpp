/*
 * Tests for the source panel, which shows a file's path and decoded text. They cover joining
 * folder and name, decoding from the encoding setting or from markers in the file, the encoding
 * list tied to Options().SourceEncoding, the read limit, splitting overlong lines, and opening the
 * shown file through the document opener. A large file is also timed. Files are written to a
 * QTemporaryDir, and messages and opened paths are captured by replaced handlers. setReadLimit is
 * static, so TearDown restores its 64 MB default along with the encoding and the handlers.
 */
#include "SourcePanel.h"

#include <CommonRoutines.h>
#include <Options.h>
#include <SourceReader.h>
#include <UserMessages.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdio>

namespace folionix {
namespace {

// A panel on its own, ready, over files in a temporary folder; messages and opened files are recorded.
class SourcePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        savedEncoding = Options().SourceEncoding;
        // "auto" lets markers in the file, such as a BOM or a CodePage directive, choose the
        // decoding.
        Options().SourceEncoding = QStringLiteral("auto");
        setMessageHandler([this](const QString& text, MessageIcon icon) { messages.append({text, icon}); });
        setDocumentOpener([this](const QUrl& url) {
            opened.append(url.toLocalFile());
            return true;
        });
        // The readiness check always passes here.
        panel.setReadyCheck([] { return true; });
        panel.fillFontLists();
        panel.resize(600, 400);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    void TearDown() override
    {
        // Restored because several tests lower the static limit, and it would otherwise carry into
        // later tests.
        SourcePanel::setReadLimit(qint64(64) * 1024 * 1024);
        Options().SourceEncoding = savedEncoding;
        setMessageHandler({});
        resetDocumentOpener();
    }

    // EXPECT rather than ASSERT, so a failed write is reported without ending the helper; the
    // QFile is closed when it leaves scope, before ShowFile reads it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(tmp.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }

    QString label() const { return panel.fileNameLabel()->text(); }
    QString text() const { return panel.sourceText()->toPlainText(); }

    QTemporaryDir tmp;
    QString savedEncoding;
    SourcePanel panel;
    QList<std::pair<QString, MessageIcon>> messages;
    QStringList opened;
};

TEST_F(SourcePanelTest, AFileShowsItsPathAndTextAMissingOneOnlyItsPath)
{
    write(QStringLiteral("default.asp"), "<% Response.Write \"Hello\" %>\r\n<p>Hi</p>\r\n");
    const QString path = tmp.filePath(QStringLiteral("default.asp"));
    // With or without a trailing slash on the folder, the label must hold exactly one separator.
    for (const QString& folder : {tmp.path(), tmp.path() + u'/'}) {
        SCOPED_TRACE(folder.toStdString());
        panel.sourceText()->setPlainText(QStringLiteral("before"));
        panel.ShowFile(folder, QStringLiteral("default.asp"));
        EXPECT_EQ(label(), path) << "one separator between folder and name";
        EXPECT_EQ(panel.shownPath(), path);
        // CRLF line ends are shown as plain LF.
        EXPECT_EQ(text(), QStringLiteral("<% Response.Write \"Hello\" %>\n<p>Hi</p>\n"));
    }
    // A missing file only updates the label; the earlier text stays, and no message is given.
    panel.ShowFile(tmp.path(), QStringLiteral("gone.asp"));
    EXPECT_EQ(label(), tmp.filePath(QStringLiteral("gone.asp")));
    EXPECT_TRUE(text().startsWith(QStringLiteral("<% Response.Write"))) << "the text stays";
    // "/" plus the temp path without its leading slash rebuilds the temp folder itself, which must
    // be treated like a missing file.
    panel.ShowFile(QStringLiteral("/"), tmp.path().mid(1));
    EXPECT_EQ(label(), tmp.path()) << "a folder is no file";
    EXPECT_TRUE(text().startsWith(QStringLiteral("<% Response.Write")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SourcePanelTest, TextIsDecodedAsTheListingsDecodeIt)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* encoding;
        QString expected;
    };
    const QByteArray zhongwen("\xD6\xD0\xCE\xC4"); // "中文" in GBK
    // Under "auto", a CodePage=936 directive selects GBK, a UTF-8 BOM is dropped, and BOM-less
    // UTF-8 is still read as UTF-8; a windows-1252 setting overrides, turning é's two bytes into
    // two characters.
    const Case cases[] = {
        {"gbk.asp", "<%@ CodePage=936 %>\r\n<p>" + zhongwen + "</p>", "auto",
         QStringLiteral("<%@ CodePage=936 %>\n<p>中文</p>")},
        {"bom.asp", "\xEF\xBB\xBF<p>caf\xC3\xA9</p>", "auto", QStringLiteral("<p>café</p>")},
        {"utf8.asp", "<p>\xE2\x82\xAC 5</p>", "auto", QStringLiteral("<p>€ 5</p>")},
        {"override.asp", "<p>caf\xC3\xA9</p>", "windows-1252", QStringLiteral("<p>cafÃ©</p>")},
        {"nul.asp", QByteArray("<p>a</p>\0<p>b</p>\0\0", 19), "auto",
         QString::fromUtf16(u"<p>a</p>\0<p>b</p>\0\0", 19)},
        {"html.asp", "<b>bold</b>{\\rtf1 \\b x}", "auto", QStringLiteral("<b>bold</b>{\\rtf1 \\b x}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options().SourceEncoding = QLatin1String(c.encoding);
        write(QLatin1String(c.name), c.bytes);
        panel.ShowFile(tmp.path(), QLatin1String(c.name));
        EXPECT_EQ(text(), c.expected);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// The encoding list: "Automatic" and the usual encodings; a choice is the setting at once and reads
// the file shown again; a stored name shows as chosen, one not in the list yet is added.
TEST_F(SourcePanelTest, TheEncodingChosenIsTheSettingAndReadsTheFileShownAgain)
{
    QComboBox* list = panel.encodingList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("cboSourceEncoding"));
    EXPECT_FALSE(list->accessibleName().isEmpty());
    EXPECT_EQ(list->itemText(0), QStringLiteral("Automatic"));
    for (const char* name : {"UTF-8", "windows-1252", "GB18030", "Big5", "Shift_JIS", "EUC-KR",
                             "windows-1251", "windows-1250", "windows-1256", "ISO-8859-2", "ISO-8859-15"})
        EXPECT_GE(list->findData(QLatin1String(name)), 1) << name;
    // Every name in the list is one the reader knows.
    for (int i = 0; i < list->count(); ++i) {
        QString error;
        decodeSource("abc", list->itemData(i).toString(), nullptr, &error);
        EXPECT_TRUE(error.isEmpty()) << list->itemData(i).toString().toStdString();
    }

    write(QStringLiteral("page.asp"), "<p>Gr\xC3\xB6\xC3\x9F"
                                      "e</p>");
    panel.ShowFile(tmp.path(), QStringLiteral("page.asp"));
    EXPECT_EQ(text(), QString::fromUtf8("<p>Größe</p>"));
    // Unlike the preview window's lists, a programmatic index change is enough here for the
    // setting to change and the file to be read again.
    list->setCurrentIndex(list->findData(QStringLiteral("windows-1252")));
    EXPECT_EQ(Options().SourceEncoding, QStringLiteral("windows-1252"));
    // Read as windows-1252, each two-byte UTF-8 letter becomes two characters.
    EXPECT_EQ(text(), QString::fromUtf8("<p>GrÃ¶ÃŸe</p>")) << "the file shown is read again";
    list->setCurrentIndex(0);
    EXPECT_EQ(Options().SourceEncoding, QStringLiteral("auto"));
    EXPECT_EQ(text(), QString::fromUtf8("<p>Größe</p>"));

    const struct
    {
        const char* stored;
        const char* shown;
    } stored[] = {{"auto", "Automatic"}, {"gb18030", "GB18030"}, {"KOI8-R", "KOI8-R"}, {"", "Automatic"}};
    for (const auto& c : stored) {
        Options().SourceEncoding = QLatin1String(c.stored);
        panel.showFormatSettings();
        EXPECT_EQ(list->currentText(), QLatin1String(c.shown)) << c.stored;
        EXPECT_EQ(Options().SourceEncoding, QLatin1String(c.stored)) << "showing changes nothing";
    }
    // KOI8-R stays the last item and appears once, even though the list was shown again for the
    // empty name afterwards.
    EXPECT_EQ(list->findData(QStringLiteral("KOI8-R")), list->count() - 1) << "added once";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SourcePanelTest, OfAFileAboveTheLimitOnlyTheFirstPartIsShownAndTheLabelSaysSo)
{
    QByteArray lines;
    for (int i = 1; i <= 20; ++i)
        lines += QByteArray("line ") + QByteArray::number(1000 + i) + '\n'; // 10 bytes each
    write(QStringLiteral("lines.asp"), lines);
    write(QStringLiteral("flat.bin"), QByteArray(200, 'x'));
    write(QStringLiteral("exact.asp"), lines.left(95));
    SourcePanel::setReadLimit(95);

    panel.ShowFile(tmp.path(), QStringLiteral("lines.asp"));
    EXPECT_EQ(label(),
              tmp.filePath(QStringLiteral("lines.asp")) + QStringLiteral("  (first 95 bytes shown)"));
    // With a 95-byte limit, the text is cut back to the last line end inside it, at 90 bytes,
    // while the label names the 95 read.
    EXPECT_EQ(text(), QString::fromLatin1(lines.left(90))) << "up to the last whole line";
    EXPECT_EQ(panel.shownPath(), tmp.filePath(QStringLiteral("lines.asp")));

    panel.ShowFile(tmp.path(), QStringLiteral("flat.bin"));
    // With no line end inside the limit, the text is cut at exactly 95 bytes.
    EXPECT_EQ(text(), QString(95, u'x')) << "no line ends: cut at the limit";

    panel.ShowFile(tmp.path(), QStringLiteral("exact.asp"));
    // A file of exactly the limit is not truncated and gets no size note.
    EXPECT_EQ(label(), tmp.filePath(QStringLiteral("exact.asp"))) << "a file at the limit is read whole";
    EXPECT_EQ(text(), QString::fromLatin1(lines.left(95)));

    const qint64 megabyte = 1024 * 1024;
    SourcePanel::setReadLimit(megabyte);
    // A single line of 1 MB + 1 bytes goes over both the read limit and LongestShownLine, so both
    // notes are expected in that order.
    write(QStringLiteral("big.asp"), QByteArray(megabyte + 1, 'y'));
    panel.ShowFile(tmp.path(), QStringLiteral("big.asp"));
    // One line of a megabyte: cut for showing as well, and the label says both.
    EXPECT_EQ(label(), tmp.filePath(QStringLiteral("big.asp")) + QStringLiteral("  (first 1 MB shown)") +
                           QStringLiteral("  (lines over %L1 characters shown in pieces)")
                               .arg(SourcePanel::LongestShownLine));
    // Only 'y' is counted, because the breaks added between pieces are newlines.
    EXPECT_EQ(text().count(u'y'), megabyte);
}

TEST_F(SourcePanelTest, LinesLongerThanTheLimitAreShownInPieces)
{
    const qsizetype limit = SourcePanel::LongestShownLine;
    const QString a(limit, u'a');
    // U+1F600 takes two UTF-16 units, so it can straddle the limit.
    const QString smile = QStringLiteral("\U0001F600");
    struct Case
    {
        const char* name;
        QString file;
        QString shown;
        bool pieces; // the label says the lines were cut for showing
    };
    // A line of exactly the limit is not split; one extra character or two full lengths start new
    // pieces; CR line ends become LF and do not count as long; a pair across the limit is kept
    // whole, so that piece is limit + 1 units.
    const Case cases[] = {
        {"at the limit", a + u'\n' + a, a + u'\n' + a, false},
        {"one more", a + u'b' + u'\n' + u'c', a + u'\n' + u'b' + u'\n' + u'c', true},
        {"three pieces", a + a + u'b', a + u'\n' + a + u'\n' + u'b', true},
        {"CR line ends", a + u'\r' + a + u'\r', a + u'\n' + a + u'\n', false},
        {"a pair across the limit", a.left(limit - 1) + smile + u'z',
         a.left(limit - 1) + smile + u'\n' + u'z', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("long.asp"), c.file.toUtf8());
        panel.ShowFile(tmp.path(), QStringLiteral("long.asp"));
        EXPECT_EQ(text(), c.shown);
        EXPECT_EQ(label().contains(QStringLiteral("shown in pieces")), c.pieces);
    }
}

TEST_F(SourcePanelTest, ViewInBrowserOpensTheFileShownOrSaysThereIsNone)
{
    QPushButton* button = panel.findChild<QPushButton*>(QStringLiteral("cmdShowInBrowser"));
    ASSERT_NE(button, nullptr);
    // The mouse click here and the direct slot call below are two ways into the same check.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, QStringLiteral("File ' ") + label() + QStringLiteral("' does not exist"));
    // With nothing shown yet, the label is empty, so only the message's own space appears between
    // the quotes.
    EXPECT_EQ(messages[0].first, QStringLiteral("File ' ' does not exist")) << "nothing shown yet";
    EXPECT_EQ(messages[0].second, MessageIcon::Information);
    EXPECT_TRUE(opened.isEmpty());

    messages.clear();
    const QString gone = tmp.filePath(QStringLiteral("gone.asp"));
    panel.ShowFile(tmp.path(), QStringLiteral("gone.asp"));
    panel.cmdShowInBrowser_Click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, QStringLiteral("File ' ") + gone + QStringLiteral("' does not exist"));
    EXPECT_TRUE(opened.isEmpty());

    messages.clear();
    const QString page = write(QStringLiteral("page.asp"), QByteArray(300, 'p'));
    SourcePanel::setReadLimit(100);
    panel.ShowFile(tmp.path(), QStringLiteral("page.asp"));
    // After truncation the label holds the size note, yet the opener must get the bare file path,
    // with no message.
    ASSERT_NE(label(), page) << "the label carries the size note";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{page});
    EXPECT_TRUE(messages.isEmpty());
}

// A 20 MB file with a 10 MB line and NUL bytes shows whole (the long line in pieces, as the label
// says) and scrolls; the time is printed for the record, never asserted.
TEST_F(SourcePanelTest, ALargeFileWithAVeryLongLineShowsQuicklyAndScrolls)
{
    QByteArray bytes;
    bytes.reserve(21 * 1024 * 1024);
    bytes += QByteArray(10 * 1024 * 1024, 'a');
    bytes += '\n';
    const QByteArray line =
        QByteArray("<td><%= rs(\"Name\") %></td>") + QByteArray(3, '\0') + QByteArray(50, 'b') + '\n';
    while (bytes.size() < 20 * 1024 * 1024)
        bytes += line;
    write(QStringLiteral("large.asp"), bytes);

    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
        // Each pass reads the file again with the word-wrap setting under test.
        Options().SourceWordWrap = wrap;
        QElapsedTimer timer;
        timer.start();
        panel.ShowFile(tmp.path(), QStringLiteral("large.asp"));
        // Processing events lets the first layout happen within the timed span.
        QApplication::processEvents();
        const qint64 shown = timer.elapsed();
        QScrollBar* bar = panel.sourceText()->verticalScrollBar();
        // Scrolling to the end and back to the start makes the view lay out the whole document.
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        panel.sourceText()->moveCursor(QTextCursor::Start);
        QApplication::processEvents();
        const qint64 total = timer.elapsed();
        std::printf(
            "[   INFO   ] 20 MB file (%s): shown after %lld ms, scrolled to the end and back after %lld ms\n",
            wrap ? "wrapped" : "not wrapped", (long long)shown, (long long)total);
        // characterCount includes the document's final paragraph separator, hence the minus 1;
        // each piece break in the 10 MB line adds one character.
        EXPECT_EQ(panel.sourceText()->document()->characterCount() - 1,
                  bytes.size() + 10 * 1024 * 1024 / SourcePanel::LongestShownLine)
            << "every character, the long line in pieces";
        EXPECT_TRUE(panel.fileNameLabel()->text().contains(QStringLiteral("shown in pieces")));
    }
}

} // namespace
} // namespace folionix
