#include "CodeProcessor.h"
#include "PrinterSetup.h"

#include <ErrorTrace.h>
#include <Options.h>
#include <PrintSurface.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace folionix {

namespace {

const QString kContinuationMark = QStringLiteral("\u00BB");
const QString kContinuationFont = QStringLiteral("Times New Roman");
const QString kX = QStringLiteral("X");

// Counts the times the token styles were defined from the settings: what the renderer keeps of the
// fonts is read again when it has changed.
unsigned g_tokenStylesGeneration = 1;

// Whether a run of script text starts a line that has no script indicator yet: drawn on the line,
// page and column where it was last drawn is drawn. Asked before every run of text, so it is inlined.
[[gnu::always_inline]] inline bool indicatorDue(int32_t page, int32_t column)
{
    if (g_iCurrentLanguage != LangJScript && g_iCurrentLanguage != LangVBScript)
        return false;
    const PrintSurface& s = Surface();
    return g_lIndicatorLine != s.LineOnPage() || page != s.CurrentPage() || column != s.CurrentColumn();
}

// Extent of the text unit (one code point) that starts at i.
qsizetype unitLength(QStringView text, qsizetype i)
{
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

// Position of the first line end in text from from on (CR, LF, FF, VT, NEL, line and paragraph
// separator), or -1. Asked of every run of text: most characters are ruled out by one comparison.
qsizetype lineEndIndex(QStringView text, qsizetype from = 0)
{
    const char16_t* chars = text.utf16();
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t c = chars[i];
        if (c > u'\r' && c != 0x85 && (c & 0xFFFE) != 0x2028) [[likely]]
            continue;
        if ((c >= u'\n' && c <= u'\r') || c == 0x85 || c == 0x2028 || c == 0x2029)
            return i;
    }
    return -1;
}

// Appends a line number as the gutter prints it: five digits at least, zero-padded. Inlined: it is
// asked for every line of the listing.
[[gnu::always_inline]] inline void appendLineNumber(char16_t* out, qsizetype& length, int32_t number)
{
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    const qsizetype count = end - digits;
    for (qsizetype pad = count; pad < 5; ++pad)
        out[length++] = u'0';
    for (qsizetype i = 0; i < count; ++i)
        out[length++] = char16_t(digits[i]);
}

} // namespace

void clsCodeProcessor::OutputLineNumber()
{
    mendwick::GuardUntraced("clsCodeProcessor", "OutputLineNumber", [&] {
        PrintSurface& s = Surface();
        const clsOptions& o = Options();
        g_lLineNumberWidth = 0;
        s.styles().Apply(tokenclass::LineNumbers);
        // The gutter is built in place for every line: " ", the number (five digits at least) or five
        // blanks, two blanks for the script indicator; two more blanks are measured after it.
        char16_t gutter[40];
        qsizetype length = 0;
        gutter[length++] = u' ';
        if (o.LineNumbersRequired) {
            s.setMeasureLineText(QStringLiteral("Tg"));
            if (s.CurrentY() + s.MeasuredTextHeight() > s.PageHeight() - s.MarginBottom()) {
                if (s.Columns() < 2) {
                    s.NewPage();
                    s.setCurrentX(s.MarginLeft());
                } else {
                    s.NewColumn();
                }
            }
            const int32_t step = o.LineNumberStep == 0 ? 1 : o.LineNumberStep;
            if (m_numberedSource) [[unlikely]] {
                // The number's room is kept; the line's first printed text tells its source line.
                for (int i = 0; i < m_sourceDigits; ++i)
                    gutter[length++] = u' ';
            } else if (g_lLineNumber % step == 0) {
                appendLineNumber(gutter, length, g_lLineNumber);
            } else {
                for (int i = 0; i < 5; ++i)
                    gutter[length++] = u' ';
            }
        }
        if (o.JScriptOptions.PrintScriptIndicator || o.VBScriptOptions.PrintScriptIndicator) {
            gutter[length++] = u' ';
            gutter[length++] = u' ';
        }
        if (!(g_bLineEmpty && g_iCurrentLanguage == LangHTML && g_lLineNumber != 1)) {
            g_bLineEmpty = true;
            s.AddParagraph(QString());
            // The gutter's width with two more blanks: its own advance and two blanks', summed in the
            // order a measurement sums them, when the gutter stayed on the line in the same font. Text
            // that starts a new page or column runs the page's handlers, which may change the font:
            // then it is measured.
            const QStringView text(gutter, length);
            double advance = 0;
            s.TextWidth(text, advance);
            const int page = s.CurrentPage();
            const int column = s.CurrentColumn();
            s.AddText(text, advance);
            if (page == s.CurrentPage() && column == s.CurrentColumn()) {
                const double blank = s.TextWidth(u" ");
                g_lLineNumberWidth = advance + blank + blank;
            } else {
                gutter[length] = u' ';
                gutter[length + 1] = u' ';
                g_lLineNumberWidth = s.TextWidth(QStringView(gutter, length + 2));
            }
            if (m_numberedSource) [[unlikely]]
                keepRoomForSourceNumber(o.LineNumbersRequired);
        } else if (o.LineNumbersRequired) {
            // A line that gets no gutter keeps the room of the widest number.
            g_lLineNumberWidth = s.TextWidth(u"999999999");
        }
        ++g_lLineNumber;
    });
}

void clsCodeProcessor::OutputLineBreaks(int32_t count)
{
    for (int32_t i = 0; i < count && !g_bLineEmpty; ++i)
        OutputLineNumber();
}

void clsCodeProcessor::beginContinuationLine()
{
    PrintSurface& s = Surface();
    m_sourceGutterOnLine = false;
    s.AddParagraph(QString());
    // Measured in the line's own font, which is back in force after the mark.
    const double mark = s.TextWidth(kContinuationMark);
    s.setCurrentX(s.TextAreaLeft() + g_lLineNumberWidth - 2 * mark);
    const PrintSurface::FontState saved = s.SaveFont();
    s.setFontName(kContinuationFont);
    s.setFontSize(8);
    s.setTextColor(0);
    s.AddText(kContinuationMark);
    s.RestoreFont(saved);
    s.setCurrentX(s.CurrentX() + mark);
}

void clsCodeProcessor::DrawText(QStringView text)
{
    if (text.isEmpty())
        return;
    bool linesInside = false;
    mendwick::GuardUntraced("clsCodeProcessor", "DrawText", [&] {
        if (m_numberedSource) [[unlikely]] {
            // The source position follows the text drawn: a text holding line ends goes line by line.
            if (lineEndIndex(text) >= 0) {
                linesInside = true;
                return;
            }
            followSourceText(text);
        }
        if (indicatorDue(m_indicatorPage, m_indicatorColumn))
            drawScriptIndicatorBox();
        if (g_bCancelled)
            return;
        PrintSurface& s = Surface();
        // Measured once: the surface takes the advance for the run it adds. A text of printable ASCII
        // alone, nearly every token, holds no line end; any other is looked through for one.
        double advance = 0;
        bool printableAscii = false;
        const double width = s.TextWidth(text, advance, printableAscii);
        if (!printableAscii && lineEndIndex(text) >= 0) [[unlikely]] {
            linesInside = true;
            return;
        }
        const double right = s.TextAreaRight();
        if (width <= right - s.CurrentX()) {
            s.AddText(text, advance);
            g_bLineEmpty = false;
            return;
        }
        const double lineWidth = (right - s.TextAreaLeft()) - g_lLineNumberWidth;
        if (width < lineWidth) {
            beginContinuationLine();
            s.AddText(text, advance);
        } else {
            drawWrapped(text);
        }
        g_bLineEmpty = false;
    });
    if (linesInside)
        drawLines(text);
}

void clsCodeProcessor::drawLines(QStringView text)
{
    qsizetype from = 0;
    for (qsizetype end = lineEndIndex(text); end >= 0 && !g_bCancelled; end = lineEndIndex(text, from)) {
        DrawText(text.mid(from, end - from));
        // The gutter of the next line is drawn in its own style; the text goes on in the one it had.
        PrintSurface& s = Surface();
        const PrintSurface::FontState font = s.SaveFont();
        OutputLineBreaks(1);
        s.RestoreFont(font);
        if (g_iCurrentLanguage == LangHTML)
            IndentHTML();
        else if (g_iCurrentLanguage == LangJScript)
            IndentJScript();
        else
            IndentVBScript();
        from = end + 1;
    }
    DrawText(text.mid(from));
}

void clsCodeProcessor::beginSourceNumbering(const SourceBuffer& buffer)
{
    endSourceNumbering();
    const clsOptions& o = Options();
    if (!o.LineNumbersFromSource || !o.LineNumbersRequired)
        return;
    m_sourceLines.reset(buffer.slice(0, buffer.totalLength()));
    m_numberedSource = &buffer;
    // Room for the file's last number: as many digits as numbering the listing would take there.
    int digits = 1;
    for (qsizetype lines = m_sourceLines.lineCount(); lines >= 10; lines /= 10)
        ++digits;
    m_sourceDigits = std::max(5, digits);
}

void clsCodeProcessor::endSourceNumbering()
{
    m_numberedSource = nullptr;
    m_sourceLines.clear();
    m_sourceLinePending = false;
    m_sourceGutterOnLine = false;
    m_sourceDigits = 5;
}

// A line begun with room for its number, which waits for the line's first text. Digits wider than
// blanks (a proportional font) take the room they take on a line numbered as printed, so the code
// starts where it would there.
void clsCodeProcessor::keepRoomForSourceNumber(bool numbered)
{
    m_sourceLinePending = numbered;
    m_sourceGutterOnLine = numbered;
    if (!numbered)
        return;
    static constexpr char16_t kZeros[] = u"00000000000000000000";
    static constexpr char16_t kBlanks[] = u"                    ";
    PrintSurface& s = Surface();
    const qsizetype digits = std::min<qsizetype>(m_sourceDigits, std::size(kZeros) - 1);
    const double wider = s.TextWidth(QStringView(kZeros, digits)) - s.TextWidth(QStringView(kBlanks, digits));
    if (wider > 0) {
        s.setCurrentX(s.CurrentX() + wider);
        g_lLineNumberWidth += wider;
    }
}

void clsCodeProcessor::followSourceText(QStringView text)
{
    const qsizetype consumed = m_numberedSource->position();
    if (!m_sourceLinePending) {
        m_sourceLines.follow(text, consumed);
        return;
    }
    const int32_t printedBefore = m_sourceLines.lastPrintedLine();
    const qsizetype at = m_sourceLines.follow(text, consumed);
    if (at >= 0)
        numberFromSource(m_sourceLines.lineAt(at), printedBefore);
}

// The line's first text has shown on which source line the line begins. A line that goes on with a
// source line printed before gets no number; the others follow the step as printed numbers do.
void clsCodeProcessor::numberFromSource(int32_t line, int32_t printedBefore)
{
    m_sourceLinePending = false;
    const clsOptions& o = Options();
    const int32_t step = o.LineNumberStep == 0 ? 1 : o.LineNumberStep;
    if (line <= printedBefore || line % step != 0 || !m_sourceGutterOnLine)
        return;
    // The number goes into the room its gutter kept: the line's first run, wherever a taller run may
    // have moved the line since.
    PrintSurface& s = Surface();
    const std::vector<TextRun>& runs = s.document().pages().back().runs;
    auto gutter = runs.rbegin();
    while (gutter != runs.rend() && !(gutter->lineStart && gutter->role == ItemRole::Body))
        ++gutter;
    if (gutter == runs.rend())
        return;
    const double gutterX = gutter->x;
    char16_t digits[16];
    qsizetype length = 0;
    appendLineNumber(digits, length, line);
    const PrintSurface::FontState saved = s.SaveFont();
    const double x = s.CurrentX();
    s.styles().Apply(tokenclass::LineNumbers);
    s.setCurrentX(gutterX + s.TextWidth(u" "));
    s.AddText(QStringView(digits, length));
    s.RestoreFont(saved);
    s.setCurrentX(x);
}

// A text wider than a whole line, printed as if character by character: every character goes on
// the current line while it fits, otherwise on a continuation line. Characters that share a line are
// added as one run, which gives the same page with far fewer runs for very long lines.
void clsCodeProcessor::drawWrapped(QStringView text)
{
    PrintSurface& s = Surface();
    const QStringView all(text);
    qsizetype chunkStart = 0;
    double chunkWidth = 0;
    auto flush = [&](qsizetype end) {
        if (end > chunkStart) {
            DrawScriptIndicator();
            s.AddText(text.mid(chunkStart, end - chunkStart));
        }
        chunkStart = end;
        chunkWidth = 0;
    };
    for (qsizetype i = 0; i < all.size();) {
        if (g_bCancelled)
            return;
        const qsizetype n = unitLength(all, i);
        const double w = s.TextWidth(all.mid(i, n));
        const double room = s.TextAreaRight() - (s.CurrentX() + chunkWidth);
        if (w > room) {
            flush(i);
            const double lineWidth = (s.TextAreaRight() - s.TextAreaLeft()) - g_lLineNumberWidth;
            if (w < lineWidth || s.CurrentX() > s.TextAreaLeft() + g_lLineNumberWidth) {
                beginContinuationLine();
            }
            if (w >= lineWidth) {
                // A single character wider than a whole line stands alone on its line.
                chunkWidth = w;
                i += n;
                flush(i);
                continue;
            }
        }
        chunkWidth += w;
        i += n;
    }
    flush(all.size());
}

void clsCodeProcessor::SetFonts(const QString& tokenClass, bool procedureHeader)
{
    mendwick::QuietlyUntraced("clsCodeProcessor", "SetFonts", [&] {
        PrintSurface& s = Surface();
        if (!procedureHeader) {
            s.styles().Apply(tokenClass);
            return;
        }
        s.styles().Apply(tokenclass::ProcedureHeaders);
        s.setTextColor(Options().ColorMode == 2 ? WinColor(Options().Font(tokenClass).Color) : 0);
    });
}

void DefineTokenStyles()
{
    ++g_tokenStylesGeneration;
    for (const QString& tokenClass : TokenClassStyleOrder())
        mendwick::Quietly([&] { DefineTokenStyle(tokenClass); });
}

void clsCodeProcessor::DrawScriptIndicator()
{
    if (indicatorDue(m_indicatorPage, m_indicatorColumn))
        drawScriptIndicatorBox();
}

[[gnu::noinline]] void clsCodeProcessor::drawScriptIndicatorBox()
{
    PrintSurface& s = Surface();
    g_lIndicatorLine = s.LineOnPage();
    m_indicatorPage = s.CurrentPage();
    m_indicatorColumn = s.CurrentColumn();

    const clsOptions& o = Options();
    const bool jscript = g_iCurrentLanguage == LangJScript;
    const clsLanguageOptions& lang = jscript ? o.JScriptOptions : o.VBScriptOptions;
    if (!lang.PrintScriptIndicator || (jscript && InStyleSheet))
        return;
    // The box is as tall and as wide as an "X" of the line's font; the letter is in the line-number
    // font, at the left edge of the text area.
    const double x0 = s.CurrentX();
    const double h = std::round(s.TextHeight(kX));
    const double w = std::round(s.TextWidth(kX));
    s.setCurrentX(s.TextAreaLeft());
    const bool colour = o.ColorMode == 2;
    s.setPenColor(colour ? WinColor(lang.ScriptTagsBorderColor) : 0);
    s.setBrushColor(colour ? WinColor(lang.ScriptTagsFillColor) : 0xFFFFFF);
    const double x = s.CurrentX();
    const double y = s.CurrentY();
    s.DrawRoundedBox(x - 20, y + h / 8, x + w + 10, y + h - 10, 20, 20);

    IndicatorFont& font = m_indicatorFont;
    if (font.generation != g_tokenStylesGeneration) {
        const clsFont& numbers = o.Font(tokenclass::LineNumbers);
        font.name = numbers.Name;
        font.size = numbers.Size;
        font.bold = numbers.Bold;
        font.italic = numbers.Italic;
        font.color = numbers.Color;
        font.generation = g_tokenStylesGeneration;
    }
    const PrintSurface::FontState saved = s.SaveFont();
    s.setFontName(font.name);
    s.setFontSize(font.size);
    s.setFontBold(font.bold);
    s.setFontItalic(font.italic);
    s.setTextColor(WinColor(font.color));
    s.AddText(jscript ? u"J" : u"V");
    s.RestoreFont(saved);
    s.setCurrentX(x0);
}

void clsCodeProcessor::DrawDelimiterBox(const QString& token, int32_t penColor, int32_t brushColor)
{
    PrintSurface& s = Surface();
    const double h = std::round(s.TextHeight(token));
    const double w = std::round(s.TextWidth(token));
    s.setPenColor(WinColor(penColor));
    s.setBrushColor(WinColor(brushColor));
    const double x = s.CurrentX();
    const double y = s.CurrentY();
    s.DrawRoundedBox(x - 20, y + h / 8, x + w + 10, y + h - 10, 20, 20);
}

qint64 clsCodeProcessor::indentCap()
{
    PrintSurface& s = Surface();
    const double lineWidth = (s.TextAreaRight() - s.TextAreaLeft()) - g_lLineNumberWidth;
    const double blank = s.TextWidth(u" ");
    return blank > 0 ? std::max<qint64>(1, qint64(lineWidth / 2 / blank)) : 1;
}

void clsCodeProcessor::drawIndentBlanks(qint64 blanks, qint64 cap)
{
    if (blanks <= 0)
        return;
    const qsizetype count = qsizetype(std::min(blanks, cap));
    static const QString kBlanks(256, u' ');
    if (count <= kBlanks.size())
        DrawText(QStringView(kBlanks).left(count));
    else
        DrawText(QString(count, u' '));
    if (blanks <= cap)
        return;
    // Deeper levels still count, but the code starts no further right than half the line: a small
    // grey chevron before it says that the indentation is cut short here.
    PrintSurface& s = Surface();
    const double blank = s.TextWidth(u" ");
    const double h = s.TextHeight(kX);
    const double x = s.CurrentX();
    const double middle = s.CurrentY() + h / 2;
    const WinColor pen = s.PenColor();
    s.setPenColor(0x808080);
    s.DrawLine(x - blank * 0.75, middle - h / 5, x - blank * 0.25, middle);
    s.DrawLine(x - blank * 0.25, middle, x - blank * 0.75, middle + h / 5);
    s.setPenColor(pen);
}

void clsCodeProcessor::drawIndent(int32_t tabSize)
{
    const qint64 blanks = qint64(tabSize) * g_iIndentLevel;
    if (blanks > 0)
        drawIndentBlanks(blanks, indentCap());
}

void clsCodeProcessor::IndentHTML()
{
    drawIndent(Options().HTMLOptions.TabSize);
}

void clsCodeProcessor::IndentJScript()
{
    drawIndent(Options().JScriptOptions.TabSize);
}

void clsCodeProcessor::IndentVBScript()
{
    drawIndent(Options().VBScriptOptions.TabSize);
}

QString clsCodeProcessor::NextToken(const TokenList& tokens, int& cursor)
{
    ++cursor;
    return cursor >= 0 && cursor < tokens.size() ? tokens.at(cursor) : QStringLiteral("\r");
}

QString clsCodeProcessor::PeekToken(const TokenList& tokens, int cursor)
{
    const int next = cursor + 1;
    return next >= 0 && next < tokens.size() ? tokens.at(next) : QStringLiteral("\r");
}

} // namespace folionix
