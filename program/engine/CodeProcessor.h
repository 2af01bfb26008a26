#pragma once

#include "EngineHost.h"
#include "EngineState.h"
#include "SourceBuffer.h"
#include "SourceLines.h"
#include "SourceReader.h"

#include <PageSink.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace folionix {

class PrintSurface;

// An entry of the file list: ticked or not, the file name and the folder that holds it.
struct FileListItem
{
    bool Checked = false;
    QString Text;
    QString Tag;
};

// The folder and file name joined, with one separator between them.
QString FullFileName(const QString& folder, const QString& fileName);

// The processing engine: runs ticked files through the per-file pipeline onto the current surface.
// The navigation bar of each page of a paged HTML export (HtmlNavigationBar(0) of the surface).
extern const QString kHtmlNavigationBar;

// In the tokens of preformatted HTML text, a run of line ends of the source (one character each):
// the normalised buffer holds no LF, so it cannot be confused with text.
inline constexpr char16_t kPreformattedLineBreak = u'\n';

// Whether text begins with what a browser (or, for "<%", the server) takes as the start of a tag:
// "<" before an ASCII letter, "/" and a letter, "!", "?" or "%". Any other "<" is text.
bool opensHtmlItem(QStringView text);

class clsCodeProcessor
{
public:
    // Where a start tag's attributes stand, as a browser reads them.
    enum class TagState : uint8_t
    {
        BeforeName,
        Name,
        AfterName,
        BeforeValue,
        UnquotedValue,
        AfterValue
    };

    bool InStyleSheet = false;
    int32_t StatementCount = 0;

    // The surroundings of a run; must be set before ProcessFiles or ProcessFile.
    void setHost(EngineHost* host) { m_host = host; }
    EngineHost* host() const { return m_host; }

    // Pipeline
    void ProcessFiles(const std::vector<FileListItem>& items, bool preview);
    void ProcessFile(const QString& fileName);
    void ParseNext(SourceBuffer& buffer);
    void ParseStyleSheet(SourceBuffer& buffer);
    // A whole script file (.js, .vbs) in one language: every line printed by that language's
    // statement parser and output, with no HTML around it.
    void ParseScriptFile(SourceBuffer& buffer, int32_t language);
    static QString TrimLeadingWhitespace(const QString& text);
    void StartNewPageOrColumn(bool forceNewPage);

    // Rendering
    void OutputLineNumber();
    void OutputLineBreaks(int32_t count);
    void DrawText(QStringView text);
    void SetFonts(const QString& tokenClass, bool procedureHeader = false);
    void DrawScriptIndicator();
    // Forgets what the renderer keeps of the font settings: it is read again when next needed.
    void forgetFontSettings() { m_indicatorFont.generation = 0; }
    // Forgets a tag a server block interrupted: the next HTML item starts afresh.
    void forgetOpenTag() { m_openTag = OpenTag(); }
    // The highlight box behind a script delimiter, in the given colours.
    void DrawDelimiterBox(const QString& token, int32_t penColor, int32_t brushColor);
    void IndentHTML();
    void IndentJScript();
    void IndentVBScript();
    static QString NextToken(const TokenList& tokens, int& cursor);
    static QString PeekToken(const TokenList& tokens, int cursor);

    // Region parsers (HTML, VBScript, JScript).
    TokenList ParseHTML(SourceBuffer& buffer, const QString& terminator);
    void OutputHTML(const TokenList& tokens);
    // Open-element records: an element with a tag profile (or a script) remembers the indentation
    // level in force before its start tag; its end tag restores it.
    void PushElementIndent(const QString& elementName);
    void PopElementIndent(const QString& elementName);
    void ParseVBScript(SourceBuffer& buffer, const QString& terminator);
    TokenList ParseVBScriptStatement(SourceBuffer& buffer, const QString& terminator);
    void OutputVBScriptStatement(const TokenList& tokens, const QString& terminator);
    // The first character of the buffer, taken off (a lone CR when it is empty) or only looked at
    // ("" when it is empty).
    static QString GetNextChar(SourceBuffer& buffer);
    static QString PeekNextChar(const SourceBuffer& buffer);
    void ParseJScript(SourceBuffer& buffer, const QString& terminator);
    TokenList ParseJScriptStatement(SourceBuffer& buffer, const QString& terminator);
    void OutputJScriptStatement(const TokenList& tokens);

    // Document extras: the cover sheet, a picture per source file, the RTF export's header line.
    void PrintCverSheet();
    void PrintFormBitmap(const QString& fileName);
    // Puts the picture file into the document at the current position; a file that is not a
    // readable picture raises error 481.
    void PrintBitmapFile(const QString& path);
    void ExportHeader(PrintSurface& surface, const QString& fileName);

    // The title of the last run's document: the listed file, or the folder the listed files share.
    const QString& runTitle() const { return m_runTitle; }

    // Lets the user interface breathe inside long loops, at most every 30 ms. Called for every token:
    // reading the clock costs more than a token, and a few dozen tokens take far less than 30 ms, so
    // the clock is asked every 64 calls only.
    void YieldToUi()
    {
        if ((++m_yieldCalls & 63) == 0)
            yieldIfDue();
    }

private:
    EngineHost& requireHost() const;
    // Lets the user interface breathe when 30 ms have passed since it last did.
    void yieldIfDue();
    void startRun(RunMode mode, const std::vector<FileListItem>& items);
    void finishRun(RunMode mode);
    void processBuffer(SourceBuffer& buffer, bool styleSheet);
    void reportFileProgress(bool force);
    // Whether the status line is due for the statement or item at hand: when the next yield is due
    // (the window shows the status as it stands then), with the clock read every few calls only.
    bool statusDue();
    void drawIndent(int32_t tabSize);
    // The box and letter of the script indicator, for a line that has none yet.
    void drawScriptIndicatorBox();
    // The most blanks an indentation may print: the code starts at most half a line right of the
    // gutter.
    qint64 indentCap();
    // Prints an indentation of blanks, cut at cap (from indentCap) with a mark where it is cut.
    void drawIndentBlanks(qint64 blanks, qint64 cap);
    void drawWrapped(QStringView text);
    // Text that holds line ends: each one ends the listing line, and what follows goes on the next
    // line at the region's indentation.
    void drawLines(QStringView text);
    void beginContinuationLine();
    // Numbering by the lines of the source file (LineNumbersFromSource): the buffer's lines are
    // indexed when the setting is on; every printed text is followed through the file, and the first
    // one of a line that shows decides its number.
    void beginSourceNumbering(const SourceBuffer& buffer);
    void endSourceNumbering();
    void keepRoomForSourceNumber(bool numbered);
    void followSourceText(QStringView text);
    void numberFromSource(int32_t line, int32_t printedBefore);
    // The HTML parser and output over token views; made holds the tokens that are not views of the
    // buffer.
    void parseHTML(SourceBuffer& buffer, TokenViews& tokens, std::vector<QString>& made);
    void outputHTML(const TokenViews& tokens);
    // Whether a server block's last statement leaves its line to the tag it interrupted, which goes
    // on after the "%>" on the same line.
    // Asked for every script statement; nearly always no tag is open.
    bool blockGoesOnInTag(const TokenViews& tokens) const
    {
        return m_openTag.open && closesBlockInTag(tokens);
    }
    bool closesBlockInTag(const TokenViews& tokens) const;
    // After an HTML item: a "<style>" tag, once whole, starts a style sheet region.
    void startStyleSheetAfterTag(SourceBuffer& buffer, const TokenViews& tokens);
    void outputTag(const TokenViews& tokens, int& cursor);
    void takeCommentPart(SourceBuffer& buffer, TokenViews& tokens);
    // The comment's text and its "-->" (which may be empty: cut by a server block or the file's end).
    void printCommentAndClose(QStringView text, QStringView close);
    void printWords(QStringView line, const QString& tokenClass, bool spaceAfterLast);
    void printQuotedValue(QStringView value);
    void printComment(QStringView text, bool spaceAfter = true);
    void printPreformattedBreaks(qsizetype count);
    void printWordByWord(QStringView token, const QString& tokenClass, bool procedureHeader);
    void printLabelAndIndent(TokenViews& tokens, QString& text);
    size_t printHtmlCommentInCode(const TokenViews& tokens, size_t i, bool connections);
    // The VBScript statement at hand, joined; kept from statement to statement for its capacity.
    QString m_vbsStatement;
    // The VBScript statement parser and output over token views; a label's tokens are taken out of
    // the statement before it is printed.
    void parseVBScriptStatement(SourceBuffer& buffer, TokenViews& tokens);
    void outputVBScriptStatement(TokenViews& tokens);
    // The same for JScript and style sheets; made holds the tokens that are not views of the buffer.
    void parseJScriptStatement(SourceBuffer& buffer, TokenViews& tokens, std::vector<QString>& made);
    void outputJScriptStatement(const TokenViews& tokens);
    void drawJScriptDelimiterBox(const QString& token);

    EngineHost* m_host = nullptr;
    // Where the pages of an export or print run go as the surface finishes them.
    std::unique_ptr<PageSink> m_runWriter;
    // The title of the run's document: the listed file, or the folder the listed files share.
    QString m_runTitle;
    QElapsedTimer m_sinceYield;
    unsigned m_yieldCalls = 0;
    unsigned m_statusCalls = 0;
    ProgressBarState m_site;
    ProgressBarState m_file;
    // Where the script indicator was last drawn: page, column and line, so that a line with the same
    // number on another page or column still gets its own indicator.
    int32_t m_indicatorPage = 0;
    int32_t m_indicatorColumn = 0;
    // The line-number font the indicator's letter is drawn in, as the settings held it when the token
    // styles were last defined (generation 0: not read yet).
    struct IndicatorFont
    {
        unsigned generation = 0;
        QString name;
        int16_t size = 8;
        bool bold = false;
        bool italic = false;
        int32_t color = 0;
    } m_indicatorFont;
    // The file numbered by its own lines, or none: a listing numbered as it is printed.
    const SourceBuffer* m_numberedSource = nullptr;
    SourceLines m_sourceLines;
    // The line begun last has its gutter's room for a number and waits for the text that decides it;
    // a continuation line since has left the gutter behind.
    bool m_sourceLinePending = false;
    bool m_sourceGutterOnLine = false;
    // Digits the gutter keeps room for: five, more for a file of more lines.
    int m_sourceDigits = 5;
    // The tokens of the HTML item being printed, kept from item to item for their storage.
    TokenViews m_itemTokens;
    std::vector<QString> m_itemMade;
    // Depth of open elements whose text keeps its line ends and blanks (pre, textarea, …).
    int m_preformatted = 0;
    // A start tag or comment that a server block interrupted: it goes on after the block's "%>", in
    // the state the block found it.
    struct OpenTag
    {
        bool open = false;
        bool comment = false;
        TagState state = TagState::BeforeName;
        char16_t quote = 0; // the quote of the value the block stands in, or 0
        QString name;       // the tag's name as written
    } m_openTag;
    // The tokens of the HTML item at hand that are parts of a quoted value printed as one: a value cut
    // by a server block, a value in single quotes.
    std::vector<size_t> m_valuePieces;
    // Whether the HTML item at hand is the rest of a tag or comment a server block interrupted.
    bool m_itemContinuesTag = false;
    bool m_itemContinuesComment = false;
    // What the files of each folder were decoded as in the current run.
    FolderEncodings m_folderEncodings;
};

// The cover sheet's text with its date and time placeholders (any letter case) and %variables%
// filled in, for the moment now.
QString CoverSheetText(const QString& text, const QDateTime& now);
// The picture that belongs to a source file: its base name with the bitmap extension, in the bitmap
// folder when one is set, else beside the source file.
QString FormBitmapFile(const QString& sourceFile);
// One RTF paragraph holding the picture as PNG, indented and aligned (0 left, 1 centre, 2 right).
QString RtfPictureParagraph(const QImage& picture, int indentLeft, int alignment, double widthTwips,
                            double heightTwips);
// The RTF header line of an export from "left|centre|right" header text; "%d" becomes a page field
// showing currentPage until the reader updates it.
QString RtfHeaderLine(const QString& headerText, int currentPage);

// The process-wide engine, created on first use.
clsCodeProcessor& CodeProcessor();

// Language of a script block starting at the front of text: 1 JScript, 2 VBScript, 0 another
// language. May record the first explicit language of a side as that side's default for the file.
int32_t GetScriptLanguage(const SourceBuffer& text);

// A label at the start of a VBScript line: a letter, then letters, digits 1 to 9 or "_", then ":".
bool IsLabel(const QString& text);

// One named surface style per token class from the font settings.
void DefineTokenStyles();

} // namespace folionix
