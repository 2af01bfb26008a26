#pragma once

#include "Document.h"
#include "PageSink.h"
#include "TextFlow.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

namespace folionix {

class PageGeometry;
class TextFlow;
class StyleTable;
class TextMetrics;

// A picture's own size in twips, from its stored resolution (96 dpi when it has none).
QSizeF PictureTwips(const QImage& picture);

// Page events, raised synchronously; handlers may call back into the surface.
class SurfaceEvents
{
public:
    virtual ~SurfaceEvents() = default;
    virtual void NewPage() {}      // a page has begun (also the first one, at StartDoc)
    virtual void EndPage() {}      // the current page is about to be finished
    virtual void NewColumn() {}    // the flow has moved to the next column of the page
    virtual void BeforeHeader() {} // header and footer are about to be drawn on the finished page
    virtual void BeforeFooter() {}
    virtual void Error() {} // ErrorCode holds the error
};

// Named print styles: font and colour remembered under a name.
class Styles
{
public:
    virtual ~Styles() = default;
    virtual void Clear() = 0;
    // Remembers the surface's current font and colour under name (flags: 1 = font and colour).
    virtual void Add(const QString& name, int flags) = 0;
    // Makes the named style current; an unknown name raises an error and changes nothing.
    virtual void Apply(const QString& name) = 0;
    virtual bool Contains(const QString& name) const = 0;
};

// The print-document surface: page set-up, text flow, styles, drawing, header and footer, counters and
// events over one recorded Document. Units are twips. Failing operations raise mendwick::AppError.
class PrintSurface
{
public:
    explicit PrintSurface(QString controlName = QStringLiteral("vsPrinter"));
    ~PrintSurface();
    PrintSurface(const PrintSurface&) = delete;
    PrintSurface& operator=(const PrintSurface&) = delete;

    // "Vp" marks a preference dialog's sample surface.
    const QString& controlName() const;
    void setEvents(SurfaceEvents* events);
    // Where finished pages go (an export's writer); none by default.
    void setPageSink(PageSink* sink);

    // Document
    void StartDoc();
    void EndDoc();
    void NewPage();
    void NewColumn();
    int DocumentState() const; // 0 empty, 1 being built, 2 finished
    bool PreviewMode() const;
    void setPreviewMode(bool on);
    const Document& document() const { return *m_document; }
    // A bookmark to the current page (a listed file's first page), for the outline of a PDF export.
    void AddBookmark(const QString& title);

    // Counters
    int PageCount() const;
    int CurrentPage() const { return int(m_document->pages().size()); }
    int CurrentColumn() const { return m_flow->column(); }
    int LineOnPage() const { return m_flow->lineOnPage(); }
    void setLineOnPage(int line);
    // Nothing has been added to the flow since the current page or column began.
    bool AtColumnTop() const { return m_flow->atColumnTop(); }
    int PreviewPage() const;
    void setPreviewPage(int page);

    // Set-up
    QString Device() const;
    void setDevice(const QString& name); // "" selects the default device; unknown names raise an error
    int DeviceCount() const;
    QString DeviceName(int index) const;
    int PaperSize() const;
    void setPaperSize(int code); // Windows paper size code; an unsupported code raises an error
    bool IsPaperSizeSupported(int code) const;
    int PaperBin() const;
    void setPaperBin(int code);
    bool IsPaperBinSupported(int code) const;
    int PageOrientation() const;
    void setPageOrientation(int orientation); // 0 portrait, 1 landscape
    int Duplex() const;
    void setDuplex(int duplex); // unsupported: ErrorCode 7, value unchanged
    int PrintQuality() const;
    void setPrintQuality(int quality);
    int Columns() const { return m_published.columns; }
    void setColumns(int columns);
    int ColumnSpacing() const;
    void setColumnSpacing(int twips);
    int MarginLeft() const;
    void setMarginLeft(int twips);
    int MarginTop() const;
    void setMarginTop(int twips);
    int MarginRight() const;
    void setMarginRight(int twips);
    int MarginBottom() const { return m_published.marginBottom; }
    void setMarginBottom(int twips);
    int ScaleOutput() const;
    void setScaleOutput(int percent); // 0 or less prints unscaled
    int LineSpacing() const;
    void setLineSpacing(int percent);
    int PageBorder() const;
    void setPageBorder(int style); // 0 None … 7 All
    int IndentLeft() const;
    void setIndentLeft(int twips);
    int SpaceAfter() const;
    void setSpaceAfter(int twips);
    WinColor BackColor() const;
    void setBackColor(WinColor color);
    WinColor EmptyColor() const;
    void setEmptyColor(WinColor color);
    int PageWidth() const; // logical twips: the paper at the orientation, divided by the output scale
    int PageHeight() const { return m_published.pageHeight; }

    // Position and measuring
    double CurrentX() const { return m_flow->x(); }
    void setCurrentX(double x);
    double CurrentY() const { return m_flow->y(); }
    void setCurrentY(double y);
    // The text area is kept up to date by whatever changes it: there is nothing to refresh.
    void RefreshTextArea() {}
    double TextAreaLeft() const { return m_published.columnLeft; }
    double TextAreaRight() const { return m_published.columnRight; }
    double TextAreaTop() const;
    double TextAreaBottom() const;
    double TextWidth(QStringView text) const; // current font; widest line of a multi-line text
    // TextWidth that also gives the sum of all advances, which AddText(text, advance) takes instead of
    // measuring the text again (measured again when the font has changed since).
    double TextWidth(QStringView text, double& advance) const;
    // The same, and whether every character is printable ASCII, as nearly every token is: such a text
    // is one line with no control character, known without a second look at it.
    double TextWidth(QStringView text, double& advance, bool& printableAscii) const;
    double TextHeight(const QString& text) const; // current font; all lines
    void setMeasureLineText(const QString& text);
    void setMeasureParagraphText(const QString& text); // wrapped to the current column
    double MeasuredTextHeight() const { return m_published.measuredHeight; }

    // Text
    void AddParagraph(const QString& text);         // text, then a line end; "" only ends the line
    void AddText(QStringView text);                 // at the current position; advances CurrentX
    void AddText(QStringView text, double advance); // text measured by TextWidth(text, advance)
    void DrawTextBox(const QString& text, double left, double top, double width, double height, bool wrap);
    // Renders RTF (fonts, sizes, bold, italic, underline, colours, paragraphs, tabs) at the current
    // position in the flow.
    void AddRtfText(const QString& rtf);
    int ParagraphAlignment() const;
    void setParagraphAlignment(int alignment);
    QString FontName() const;
    void setFontName(const QString& name);
    double FontSize() const;
    void setFontSize(double points);
    bool FontBold() const;
    void setFontBold(bool on);
    bool FontItalic() const;
    void setFontItalic(bool on);
    bool FontUnderline() const;
    void setFontUnderline(bool on);
    WinColor TextColor() const;
    void setTextColor(WinColor color);
    Styles& styles() { return *m_styles; }
    // The current font, colour and style name, to put back exactly after a one-character detour
    // (continuation marks, script indicators).
    struct FontState
    {
        QString name;
        double size = 8;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        WinColor color = 0;
        QString style;
    };
    FontState SaveFont() const;
    void RestoreFont(const FontState& state);

    // Drawing
    int PenWidth() const;
    void setPenWidth(int twips);
    WinColor PenColor() const;
    void setPenColor(WinColor color);
    WinColor BrushColor() const;
    void setBrushColor(WinColor color);
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawRoundedBox(double x1, double y1, double x2, double y2, double rx, double ry);
    // width/height below 0: the picture's own size in twips (at its stored resolution, else 96 dpi)
    void DrawPicture(const QImage& picture, double x, double y, double width = -1, double height = -1);
    // mode 0, 1, 2: the picture at its own proportions in a band of width from x, aligned left, centred
    // or right (shrunk to the band when wider); other modes stretch it to width and height.
    void DrawPicture(const QImage& picture, double x, double y, double width, double height, int mode);

    // Header and footer: "left|centre|right", "%d" is the page number; drawn on every page in the
    // top and bottom margins when the page is finished.
    QString HeaderText() const;
    void setHeaderText(const QString& text);
    QString FooterText() const;
    void setFooterText(const QString& text);
    QString HeaderFontName() const;
    void setHeaderFontName(const QString& name);
    double HeaderFontSize() const;
    void setHeaderFontSize(double points);
    bool HeaderFontBold() const;
    void setHeaderFontBold(bool on);
    bool HeaderFontItalic() const;
    void setHeaderFontItalic(bool on);
    bool HeaderFontUnderline() const;
    void setHeaderFontUnderline(bool on);
    WinColor HeaderColor() const;
    void setHeaderColor(WinColor color);
    bool HeaderFlag() const;
    void setHeaderFlag(bool on);

    // Preview
    double Zoom() const;
    void setZoom(double percent);
    double ZoomMin() const;
    void setZoomMin(double percent);
    double ZoomMax() const;
    void setZoomMax(double percent);
    double ZoomStep() const;
    void setZoomStep(double percent);
    int ZoomMode() const;
    void setZoomMode(int mode);

    // Export settings as the run set them; the writing itself is the page sink's.
    QString ExportFile() const;
    void setExportFile(const QString& file);
    int ExportFormat() const;
    void setExportFormat(int format);
    bool ExportMode() const;
    void setExportMode(bool on);
    int HtmlPaging() const;
    void setHtmlPaging(int paging);
    int ExportOptions() const;
    void setExportOptions(int options);
    QString HtmlNavigationBar(int index) const;
    void setHtmlNavigationBar(int index, const QString& html);
    QString RtfHeader() const;
    // While a document is being built the text is also kept at this point of the flow: the RTF export
    // writes it there.
    void setRtfHeader(const QString& rtf);
    QString ProgressText() const;
    void setProgressText(const QString& text);
    QString ProgressCaption() const;
    void setProgressCaption(const QString& text);

    int ErrorCode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    // What the engine asks for with every token and line, read inline: the flow, the document and the
    // styles live in d; the values derived from the set-up are copied here by whatever changes them (a
    // set-up property, the start of a page or column).
    const TextFlow* m_flow = nullptr;
    const Document* m_document = nullptr;
    Styles* m_styles = nullptr;
    struct Published
    {
        double columnLeft = 0; // the current column's edges
        double columnRight = 0;
        double textBottom = 0;
        int pageHeight = 0;
        int marginBottom = 0;
        int columns = 1;
        double measuredHeight = 0;
    } m_published;
};

} // namespace folionix
