/*
 * Builds and runs the page layout preferences dialog: four tabs of controls that show the stored
 * print options and write each change straight back into Options(), most changes followed by a
 * preview. The constructor builds the tabs and then connects the handlers. FormLoad fills the
 * lists, loads the sample printer surface, and then calls DeviceChanged and ShowOptions to
 * position every control. The member flag m_loading is the shared switch: while it is set,
 * handlers still fire but store nothing, so filling or positioning controls never changes a
 * setting. DeviceChanged rebuilds the paper size and bin lists from what the sample surface
 * reports it supports, and ConfigureTabOrder orders and re-enables the controls of the current
 * tab.
 */
#include "PageLayoutPreferences.h"

#include "CommonDialogs.h"
#include "PageView.h"
#include "TabOrder.h"
#include "WindowRoutines.h"

#include <ColorPicker.h>
#include <CurrentSurface.h>
#include <ErrorTrace.h>
#include <Frame.h>
#include <Options.h>
#include <PrinterSetup.h>

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace folionix {

namespace {

// The component name given to every ErrorTrace in this file and to the base dialog, so trace
// stages here are reported under it.
constexpr char Component[] = "frmPageLayoutPreferences";

// Windows paper names by code, from 1; codes 48 and 49 have none.
const char* const PaperNames1[] = {
    "Letter 8 1/2 x 11 in",
    "Letter Small 8 1/2 x 11 in",
    "Tabloid 11 x 17 in",
    "Ledger 17 x 11 in",
    "Legal 8 1/2 x 14 in",
    "Statement 5 1/2 x 8 1/2 in",
    "Executive 7 1/4 x 10 1/2 in",
    "A3 297 x 420 mm",
    "A4 210 x 297 mm",
    "A4 Small 210 x 297 mm",
    "A5 148 x 210 mm",
    "B4 (JIS) 250 x 354",
    "B5 (JIS) 182 x 257 mm",
    "Folio 8 1/2 x 13 in",
    "Quarto 215 x 275 mm",
    "10x14 in",
    "11x17 in",
    "Note 8 1/2 x 11 in",
    "Envelope #9 3 7/8 x 8 7/8",
    "Envelope #10 4 1/8 x 9 1/2",
    "Envelope #11 4 1/2 x 10 3/8",
    "Envelope #12 4 \\276 x 11",
    "Envelope #14 5 x 11 1/2",
    "C size sheet",
    "D size sheet",
    "E size sheet",
    "Envelope DL 110 x 220mm",
    "Envelope C5 162 x 229 mm",
    "Envelope C3  324 x 458 mm",
    "Envelope C4  229 x 324 mm",
    "Envelope C6  114 x 162 mm",
    "Envelope C65 114 x 229 mm",
    "Envelope B4  250 x 353 mm",
    "Envelope B5  176 x 250 mm",
    "Envelope B6  176 x 125 mm",
    "Envelope 110 x 230 mm",
    "Envelope Monarch 3.875 x 7.5 in",
    "6 3/4 Envelope 3 5/8 x 6 1/2 in",
    "US Std Fanfold 14 7/8 x 11 in",
    "German Std Fanfold 8 1/2 x 12 in",
    "German Legal Fanfold 8 1/2 x 13 in",
    "B4 (ISO) 250 x 353 mm",
    "Japanese Postcard 100 x 148 mm",
    "9 x 11 in",
    "10 x 11 in",
    "15 x 11 in",
    "Envelope Invite 220 x 220 mm",
};
// From code 50.
const char* const PaperNames50[] = {
    "Letter Extra 9 \\275 x 12 in",
    "Legal Extra 9 \\275 x 15 in",
    "Tabloid Extra 11.69 x 18 in",
    "A4 Extra 9.27 x 12.69 in",
    "Letter Transverse 8 \\275 x 11 in",
    "A4 Transverse 210 x 297 mm",
    "Letter Extra Transverse 9\\275 x 12 in",
    "SuperA/SuperA/A4 227 x 356 mm",
    "SuperB/SuperB/A3 305 x 487 mm",
    "Letter Plus 8.5 x 12.69 in",
    "A4 Plus 210 x 330 mm",
    "A5 Transverse 148 x 210 mm",
    "B5 (JIS) Transverse 182 x 257 mm",
    "A3 Extra 322 x 445 mm",
    "A5 Extra 174 x 235 mm",
    "B5 (ISO) Extra 201 x 276 mm",
    "A2 420 x 594 mm",
    "A3 Transverse 297 x 420 mm",
    "A3 Extra Transverse 322 x 445 mm",
};
// Bin names in code order: paperBinName maps code 1 to the first entry and code 12 to the last.
const char* const BinNames[] = {"Upper",    "Lower",     "Middle",         "Manual",
                                "Envelope", "EnvManual", "Auto(Default)",  "Tractor",
                                "SmallFmt", "LargeFmt",  "Large Capacity", "Cassete"};

// Border names in the order of the stored PageBorder value: FormLoad adds them in this order and
// the borders handler stores the list index itself, so entry 0 is stored as 0.
const char* const BorderNames[] = {
    "None", "Bottom", "Top", "Top & Bottom", "Box Around", "Columns", "Columns, Top & Bottom", "All"};
// Every header and footer list gets these seven entries; the lists are editable, so any other text
// can stand in place of them.
const char* const HeaderCodeEntries[] = {"{Filename}", "{Filename - No Path}", "{Date}", "{Time}",
                                         "{Datetime}", "{Page Number}",        "{Blank}"};
// Offered in the bitmap extension list; a stored extension that is not among them is put into the
// edit field instead (see FormLoad).
const char* const BitmapExtensions[] = {"GIF", "BMP", "DIB", "JPG", "WWF", "EMF", "ICO", "CUR"};

// The header and footer lists: record key, part, trace stage.
struct CodeList
{
    // Object name of the combo box that buildHeadersTab makes for this entry.
    const char* objectName;
    // Key into the HeaderCodes map: the three header lists share one record and the three footer
    // lists share another, each list owning one part of it.
    const char* record;
    int part; // 0 left, 1 centre, 2 right
    // Prefix of the trace stage written when this list's text is stored.
    const char* stage;
};
// Order matters: entry i belongs to m_codes[i], built as which * 3 + part, so header parts fill 0
// to 2 and footer parts 3 to 5; headerCodeChanged and ShowOptions index both arrays with the same
// i.
const CodeList CodeLists[] = {
    {"cmbHeaderLeft", "Header Codes", 0, "Set Left Header Codes = "},
    {"cmbHeaderCentre", "Header Codes", 1, "Set Centre Header Codes = "},
    {"cmbHeaderRight", "Header Codes", 2, "Set Right Header Codes = "},
    {"cmbFooterLeft", "Footer Codes", 0, "Set Left Footer Codes = "},
    {"cmbFooterCentre", "Footer Codes", 1, "Set Centre Footer Codes = "},
    {"cmbFooterRight", "Footer Codes", 2, "Set Right Footer Codes = "},
};

// Returns a reference into the record, so callers can both read and assign a part; any part other
// than 0 or 1 picks Right.
QString& codePart(clsHeaderCode& code, int part)
{
    return part == 0 ? code.Left : part == 1 ? code.Centre : code.Right;
}

// A small sheet of paper with lines of text, upright or on its side.
QPixmap orientationPicture(bool landscape, qreal dpr)
{
    // Landscape gives a 44 by 32 sheet, placed at (2, 8) inside the 48 by 48 picture; portrait
    // gives a 32 by 44 sheet placed at (8, 2).
    const QSize size = landscape ? QSize(44, 32) : QSize(32, 44);
    // The pixmap holds 48 times dpr physical pixels per side. With the ratio set, it is still
    // drawn in 48 logical units, so it stays sharp on high density screens.
    QPixmap pixmap(QSize(48, 48) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet(QPointF((48 - size.width()) / 2.0, (48 - size.height()) / 2.0), size);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.setBrush(Qt::white);
    // Pulling the rectangle in by half a unit puts the one pixel outline on pixel centres, inside
    // the sheet.
    painter.drawRect(sheet.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 1.5));
    // Lines start 6 below the top and repeat every 4 units, stopping 4 above the bottom. A row
    // whose whole y is a multiple of 3 ends 9 short of the right edge instead of 5. Portrait gives
    // nine lines, at 8, 12 and so on up to 40. Landscape gives six, from 14 to 34: the line at 14
    // (14 % 3 is 2) ends 5 short, and the one at 18 ends 9 short.
    for (qreal y = sheet.top() + 6; y < sheet.bottom() - 4; y += 4)
        painter.drawLine(QPointF(sheet.left() + 5, y), QPointF(sheet.right() - (int(y) % 3 == 0 ? 9 : 5), y));
    return pixmap;
}

void setClearedAndDisabled(QButtonGroup* buttons)
{
    // An exclusive group keeps one button checked, so unchecking the checked one would not take
    // effect; exclusivity is off while every button is cleared and comes back on after.
    buttons->setExclusive(false);
    for (QAbstractButton* button : buttons->buttons()) {
        button->setChecked(false);
        button->setEnabled(false);
    }
    buttons->setExclusive(true);
}

void checkOption(QButtonGroup* buttons, int id)
{
    // An id with no button in the group is ignored, leaving the current check as it is.
    if (QAbstractButton* button = buttons->button(id))
        button->setChecked(true);
}

} // namespace

QString paperSizeName(int code)
{
    // Codes 1 to 47 index PaperNames1 from 0, and 50 to 68 index PaperNames50 from 0: code 9 gives
    // PaperNames1[8], code 52 gives PaperNames50[2]. Codes 48, 49 and anything else except 256
    // give an empty string, which DeviceChanged uses to skip the code.
    if (code >= 1 && code <= 47)
        return QString::fromLatin1(PaperNames1[code - 1]);
    if (code >= 50 && code <= 68)
        return QString::fromLatin1(PaperNames50[code - 50]);
    if (code == 256)
        return QStringLiteral("Custom");
    return {};
}

QString paperBinName(int code)
{
    // Empty for any code outside 1 to 12.
    return code >= 1 && code <= 12 ? QString::fromLatin1(BinNames[code - 1]) : QString();
}

// The tabs are added in the order 0 Page Layout, 1 Advanced, 2 Headers/Footers, 3 General, which
// ConfigureTabOrder's switch relies on. The handlers are connected only after all four tabs exist,
// since they reach into controls on every tab.
PageLayoutPreferences::PageLayoutPreferences(QWidget* parent)
    : PreferenceDialog(Component, QStringLiteral("frmPageLayoutPreferences"),
                       QStringLiteral(" - Page Layout Preferences"), parent)
{
    tabs()->setObjectName(QStringLiteral("tbMain"));
    tabs()->addTab(buildPageLayoutTab(), QStringLiteral("Page Layout"));
    tabs()->addTab(buildAdvancedTab(), QStringLiteral("Advanced"));
    tabs()->addTab(buildHeadersTab(), QStringLiteral("Headers/Footers"));
    tabs()->addTab(buildGeneralTab(), QStringLiteral("General"));
    connectHandlers();
    setCaption();
}

QWidget* PageLayoutPreferences::buildPageLayoutTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* row = new QHBoxLayout;
    auto* borders = group(QStringLiteral("Borders:"), page);
    m_borders = new QComboBox(borders);
    m_borders->setObjectName(QStringLiteral("cmbBorders"));
    m_borders->setAccessibleName(QStringLiteral("Borders"));
    (new QVBoxLayout(borders))->addWidget(m_borders);
    row->addWidget(borders, 2);
    auto* columns = group(QStringLiteral("Columns:"), page);
    m_columns = new NumberBox(1, 3, columns);
    m_columns->setObjectName(QStringLiteral("txtcolumns"));
    m_columns->setAccessibleName(QStringLiteral("Columns"));
    (new QVBoxLayout(columns))->addWidget(m_columns);
    row->addWidget(columns, 1);
    layout->addLayout(row);

    auto* margins = group(QStringLiteral("Margins:"), page);
    auto* grid = new QGridLayout(margins);
    m_measuring = new QComboBox(margins);
    m_measuring->setObjectName(QStringLiteral("cboMeasuringSystem"));
    m_measuring->setAccessibleName(QStringLiteral("Measuring system"));
    grid->addWidget(m_measuring, 0, 0, 1, 4);
    const char* const captions[] = {"&Top:", "Botto&m:", "Le&ft:", "Ri&ght:"};
    const char* const names[] = {"Top margin", "Bottom margin", "Left margin", "Right margin"};
    for (int i = 0; i < 4; ++i) {
        // Each margin starts limited to MaxMarginInches; ShowOptions and measuringSystemClick
        // later set the maximum to match the unit in use.
        auto* box = new RealNumberBox(0, MaxMarginInches, margins);
        box->setObjectName(QStringLiteral("txtMargins%1").arg(i));
        box->setAccessibleName(QString::fromLatin1(names[i]));
        auto* label = new QLabel(QString::fromLatin1(captions[i]), margins);
        label->setBuddy(box);
        // Two margins per row: i 0 and 1 fill row 1, and i 2 and 3 fill row 2. Each takes a label
        // column and then a box column, so Top sits in columns 0 and 1 and Bottom in 2 and 3.
        grid->addWidget(label, 1 + i / 2, (i % 2) * 2);
        grid->addWidget(box, 1 + i / 2, (i % 2) * 2 + 1);
        // The array order top, bottom, left, right is the order in which the margin handler and
        // ShowOptions pair the boxes with MarginTop, MarginBottom, MarginLeft and MarginRight.
        m_margins[size_t(i)] = box;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(margins);

    auto* paper = group(QStringLiteral("Paper Size:"), page);
    m_paperSizes = new QComboBox(paper);
    m_paperSizes->setObjectName(QStringLiteral("cmbPaperSizes"));
    m_paperSizes->setAccessibleName(QStringLiteral("Paper size"));
    m_paperSizes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_paperSizes->setMinimumContentsLength(22);
    (new QVBoxLayout(paper))->addWidget(m_paperSizes);
    layout->addWidget(paper);

    auto* orientation = group(QStringLiteral("Orientation:"), page);
    auto* orientationRow = new QHBoxLayout(orientation);
    auto* options = new QVBoxLayout;
    // The handlers and ShowOptions take id 0 as portrait and 1 as landscape;
    // showOrientationPicture draws landscape for 1 only.
    m_orientation =
        optionGroup(orientation, options, {QStringLiteral("P&ortrait"), QStringLiteral("&Landscape")}, 0,
                    QStringLiteral("optOrientation"));
    orientationRow->addLayout(options, 1);
    m_orientationPicture = new QLabel(orientation);
    m_orientationPicture->setObjectName(QStringLiteral("imgOrientation"));
    // Fixed to the 48 by 48 logical size that orientationPicture draws.
    m_orientationPicture->setFixedSize(48, 48);
    orientationRow->addWidget(m_orientationPicture);
    layout->addWidget(orientation);
    layout->addStretch(1);
    return page;
}

QWidget* PageLayoutPreferences::buildAdvancedTab()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* quality = group(QStringLiteral("Print Quality:"), page);
    // ShowOptions and the quality handler treat these buttons as ids 1 to 4, and the handler
    // stores the id negated as PrintQuality.
    m_quality = optionGroup(
        quality, new QVBoxLayout(quality),
        {QStringLiteral("Draft"), QStringLiteral("Low"), QStringLiteral("Meduim"), QStringLiteral("High")}, 1,
        QStringLiteral("optPrintQuality"));
    layout->addWidget(quality, 0, 0);

    auto* spacing = group(QStringLiteral("Line Spacing:"), page);
    m_spacing = optionGroup(spacing, new QVBoxLayout(spacing),
                            {QStringLiteral("Single line spacing"), QStringLiteral("1.5 line spacing"),
                             QStringLiteral("Double line spacing"), QStringLiteral(".5 line spacing")},
                            1, QStringLiteral("optLineSpacing"));
    layout->addWidget(spacing, 0, 1);

    auto* duplex = group(QStringLiteral("Duplex:"), page);
    auto* duplexLayout = new QVBoxLayout(duplex);
    // The duplex handlers and ShowOptions use ids 1 to 3, and several methods test button 1 to
    // learn whether the group is enabled.
    m_duplex =
        optionGroup(duplex, duplexLayout,
                    {QStringLiteral("Simplex"), QStringLiteral("Horizontal"), QStringLiteral("Vertical")}, 1,
                    QStringLiteral("optDuplex"));
    duplexLayout->addStretch(1);
    layout->addWidget(duplex, 1, 0);

    auto* right = new QVBoxLayout;
    auto* scaling = group(QStringLiteral("Scaling:"), page);
    auto* scalingRow = new QHBoxLayout(scaling);
    m_scale = new NumberBox(25, 150, scaling);
    m_scale->setObjectName(QStringLiteral("txtScaleOutput"));
    m_scale->setAccessibleName(QStringLiteral("Scaling in percent"));
    scalingRow->addWidget(m_scale);
    scalingRow->addWidget(new QLabel(QStringLiteral("%"), scaling));
    scalingRow->addStretch(1);
    right->addWidget(scaling);
    auto* bins = group(QStringLiteral("Paper Bin:"), page);
    m_paperBins = new QComboBox(bins);
    m_paperBins->setObjectName(QStringLiteral("cmbPaperBins"));
    m_paperBins->setAccessibleName(QStringLiteral("Paper bin"));
    // Shown when no bin is selected, which happens when DeviceChanged finds the surface's bin
    // among none of the listed codes.
    m_paperBins->setPlaceholderText(QStringLiteral("(None)"));
    (new QVBoxLayout(bins))->addWidget(m_paperBins);
    right->addWidget(bins);
    right->addStretch(1);
    layout->addLayout(right, 1, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

QWidget* PageLayoutPreferences::buildHeadersTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const char* const partCaptions[] = {"Left:", "Centre:", "Right:"};
    for (int which = 0; which < 2; ++which) {
        auto* frame = group(which == 0 ? QStringLiteral("Header:") : QStringLiteral("Footer:"), page);
        auto* form = new QFormLayout(frame);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (int part = 0; part < 3; ++part) {
            const CodeList& entry = CodeLists[which * 3 + part];
            auto* list = new QComboBox(frame);
            list->setObjectName(QString::fromLatin1(entry.objectName));
            // Editable without insertion: typed text becomes the part's text but is never added to
            // the list, which keeps just the seven codes.
            list->setEditable(true);
            list->setInsertPolicy(QComboBox::NoInsert);
            // For example "Centre:" loses its colon and is lowered, giving the accessible name
            // "Header centre".
            list->setAccessibleName((which == 0 ? QStringLiteral("Header ") : QStringLiteral("Footer ")) +
                                    QString::fromLatin1(partCaptions[part]).chopped(1).toLower());
            list->setToolTip(QStringLiteral("A code from the list, or any text to print as it is"));
            auto* label = new QLabel(QString::fromLatin1(partCaptions[part]), frame);
            label->setBuddy(list);
            form->addRow(label, list);
            m_codes[size_t(which * 3 + part)] = list;
        }
        layout->addWidget(frame);
    }

    auto* fonts = group(QStringLiteral("Fonts:"), page);
    m_font =
        FontControls::make(fonts, new QGridLayout(fonts), 0, 0, QStringLiteral("Header and footer font"));
    layout->addWidget(fonts);
    layout->addStretch(1);
    return page;
}

QWidget* PageLayoutPreferences::buildGeneralTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* bitmaps = group(QStringLiteral("Bitmaps:"), page);
    auto* grid = new QGridLayout(bitmaps);
    m_includeBitmaps = new QCheckBox(QStringLiteral("Include bitmap files"), bitmaps);
    m_includeBitmaps->setObjectName(QStringLiteral("chkIncludeBitmaps"));
    grid->addWidget(m_includeBitmaps, 0, 0, 1, 3);
    auto* directoryLabel = new QLabel(QStringLiteral("Bitmaps Directory:"), bitmaps);
    m_bitmapsDirectory = new QLineEdit(bitmaps);
    m_bitmapsDirectory->setObjectName(QStringLiteral("txtBitmapsDirectory"));
    directoryLabel->setBuddy(m_bitmapsDirectory);
    m_browseBitmaps = new QPushButton(QStringLiteral("..."), bitmaps);
    m_browseBitmaps->setObjectName(QStringLiteral("cmdBrowseBitmaps"));
    m_browseBitmaps->setAccessibleName(QStringLiteral("Choose the bitmaps directory"));
    m_browseBitmaps->setToolTip(QStringLiteral("Choose the bitmaps directory"));
    // The width fits four dots plus padding; fileRow below copies it, so all three browse buttons
    // match.
    m_browseBitmaps->setFixedWidth(m_browseBitmaps->fontMetrics().horizontalAdvance(QStringLiteral("....")) +
                                   16);
    grid->addWidget(directoryLabel, 1, 0, 1, 3);
    grid->addWidget(m_bitmapsDirectory, 2, 0, 1, 2);
    grid->addWidget(m_browseBitmaps, 2, 2);
    auto* extensionLabel = new QLabel(QStringLiteral("Bitmap File Extension:"), bitmaps);
    m_bitmapExtension = new QComboBox(bitmaps);
    m_bitmapExtension->setObjectName(QStringLiteral("cmbBitmapExtension"));
    m_bitmapExtension->setEditable(true);
    m_bitmapExtension->setInsertPolicy(QComboBox::NoInsert);
    extensionLabel->setBuddy(m_bitmapExtension);
    grid->addWidget(extensionLabel, 3, 0);
    grid->addWidget(m_bitmapExtension, 3, 1, 1, 2);
    auto* locations = new QVBoxLayout;
    m_bitmapLocation = optionGroup(
        bitmaps, locations,
        {QStringLiteral("Print at the beginning of file"), QStringLiteral("Print at the end of file")}, 0,
        QStringLiteral("optBitmapLocation"));
    grid->addLayout(locations, 4, 0, 2, 3);
    auto* alignmentLabel = new QLabel(QStringLiteral("Bitmap alignment on page:"), bitmaps);
    m_alignment = new QToolBar(bitmaps);
    m_alignment->setObjectName(QStringLiteral("tbrBitmapAlignment"));
    m_alignment->setAccessibleName(QStringLiteral("Bitmap alignment on page"));
    m_alignment->setIconSize(QSize(16, 16));
    auto* alignments = new QActionGroup(m_alignment);
    const struct
    {
        const char* key;
        const char* icon;
        const char* tip;
    } aligns[] = {{"LeftAlign", "format-justify-left", "Left"},
                  {"Centered", "format-justify-center", "Centred"},
                  {"RightAlign", "format-justify-right", "Right"}};
    // Stays true only while every theme icon is found: one missing icon switches the whole toolbar
    // to text, so no button is left blank.
    bool themed = true;
    for (const auto& align : aligns) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(align.icon));
        themed = themed && !icon.isNull();
        QAction* action = m_alignment->addAction(icon, QString::fromLatin1(align.tip));
        action->setObjectName(QString::fromLatin1(align.key));
        action->setCheckable(true);
        action->setToolTip(QString::fromLatin1(align.tip));
        alignments->addAction(action);
    }
    if (!themed)
        m_alignment->setToolButtonStyle(Qt::ToolButtonTextOnly);
    alignmentLabel->setBuddy(m_alignment);
    grid->addWidget(alignmentLabel, 6, 0);
    grid->addWidget(m_alignment, 6, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addWidget(bitmaps);

    // Builds one framed file name row with a browse button and hands the new controls back through
    // the two reference parameters, which are the members passed in.
    const auto fileRow = [&](const QString& caption, const char* boxName, const char* buttonName,
                             const QString& what, QLineEdit*& box, QPushButton*& button) {
        auto* frame = group(caption, page);
        auto* row = new QHBoxLayout(frame);
        auto* label = new QLabel(QStringLiteral("Filename:"), frame);
        box = new QLineEdit(frame);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setAccessibleName(what);
        label->setBuddy(box);
        button = new QPushButton(QStringLiteral("..."), frame);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setAccessibleName(QStringLiteral("Choose the ") + what.toLower());
        button->setToolTip(QStringLiteral("Choose the ") + what.toLower());
        // m_browseBitmaps already has its fixed width, and width() returns that width even before
        // the dialog is shown.
        button->setFixedWidth(m_browseBitmaps->width());
        row->addWidget(label);
        row->addWidget(box, 1);
        row->addWidget(button);
        layout->addWidget(frame);
    };
    fileRow(QStringLiteral("Watermark:"), "txtWatermark", "cmdBrowseWatermark",
            QStringLiteral("Watermark file"), m_watermark, m_browseWatermark);
    fileRow(QStringLiteral("Coversheet:"), "txtCoverSheet", "cmdBrowseCoverSheet",
            QStringLiteral("Cover sheet file"), m_coverSheet, m_browseCoverSheet);
    layout->addStretch(1);
    return page;
}

void PageLayoutPreferences::connectHandlers()
{
    // Every handler below captures this reference and writes through it into the options object.
    clsOptions& options = Options();
    connect(m_borders, &QComboBox::currentIndexChanged, this, [this, &options](int index) {
        // Index -1 comes when the list is cleared; it is ignored, as is any change made while
        // loading.
        if (m_loading || index < 0)
            return;
        traced("cmbBorders_Click", [&](auto&) {
            options.PageBorder = index;
            preview();
        });
    });
    connect(m_paperSizes, &QComboBox::currentIndexChanged, this, [this, &options](int index) {
        // Filling the lists never stores: opening the dialog changes no setting.
        if (m_loading || index < 0)
            return;
        traced("cmbPaperSizes_Click", [&](auto&) {
            options.PaperSize = m_paperSizes->itemData(index).toInt();
            preview();
        });
    });
    connect(m_paperBins, &QComboBox::currentIndexChanged, this, [this, &options](int index) {
        if (m_loading || index < 0)
            return;
        traced("cmbPaperBins_Click", [&](mendwick::ErrorTrace& trace) {
            const int code = m_paperBins->itemData(index).toInt();
            trace.Stage("Set PaperBins = ", qint64(code));
            options.PaperBin = code;
        });
    });
    // The picture follows every check, also while loading, so it matches the orientation
    // ShowOptions sets; only the storing waits for loading to end.
    connect(m_orientation, &QButtonGroup::idToggled, this, [this, &options](int id, bool checked) {
        if (!checked)
            return;
        showOrientationPicture(id);
        if (m_loading)
            return;
        traced("optOrientation_Click", [&](auto&) {
            options.PageOrientation = id;
            preview();
        });
    });
    connect(m_quality, &QButtonGroup::idToggled, this, [this, &options](int id, bool checked) {
        if (!checked || m_loading)
            return;
        traced("optPrintQuality_Click", [&](auto&) {
            // Ids 1 to 4 are stored negated, so id 3 is stored as -3; ShowOptions turns -1 to -4
            // back into ids 1 to 4.
            options.PrintQuality = -id;
            preview();
        });
    });
    connect(m_spacing, &QButtonGroup::idToggled, this, [this, &options](int id, bool checked) {
        if (!checked || m_loading)
            return;
        traced("optLineSpacing_Click", [&](mendwick::ErrorTrace& trace) {
            trace.Stage("Save LineSpacing = ", qint64(id));
            options.LineSpacing = id;
            preview();
        });
    });
    // Only the newly checked button of a user's change reaches duplexClick, which compares it with
    // the sample surface before doing anything.
    connect(m_duplex, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !m_loading)
            duplexClick(id);
    });
    connect(m_font.monochrome, &QCheckBox::toggled, this, [this, &options](bool ticked) {
        if (m_loading)
            return;
        traced("chkMonochromePrinting_Click", [&](auto&) {
            // Ticked stores colour mode 1 and unticked stores 2; FormLoad ticks the box only for
            // 1.
            options.ColorMode = ticked ? 1 : 2;
            preview();
        });
    });

    // The "Page Headers" font. While the controls show the stored font nothing is stored either.
    const auto fontChange = [this](const char* member, auto&& apply) {
        // Both flags must be clear. m_loading covers the load, and showingFonts() covers
        // ShowFontsFor putting the stored font into the controls, which would otherwise write each
        // control's value back as it is set.
        if (m_loading || showingFonts())
            return;
        traced(member, [&](auto&) {
            // Every font control writes into the PageHeaders font, whatever font ShowFontsFor last
            // showed.
            apply(Options().Font(tokenclass::PageHeaders));
            preview();
        });
    };
    connect(m_font.name, &QComboBox::currentIndexChanged, this, [this, fontChange](int index) {
        if (index >= 0)
            fontChange("cboFontName_Click", [&](clsFont& font) { font.Name = m_font.name->currentText(); });
    });
    connect(m_font.size, &QComboBox::currentIndexChanged, this, [this, fontChange](int index) {
        if (index >= 0)
            fontChange("cboFontSize_Click",
                       [&](clsFont& font) { font.Size = int16_t(m_font.size->currentText().toInt()); });
    });
    connect(m_font.color, &tintwell::ColorPicker::Click, this, [this, fontChange] {
        fontChange("clrpForground_Click",
                   [&](clsFont& font) { font.Color = int32_t(m_font.color->Color()); });
    });
    for (QAction* action : {m_font.bold, m_font.italic, m_font.underline})
        connect(action, &QAction::toggled, this, [this, fontChange, action](bool pressed) {
            fontChange("tbrFormat_ButtonClick", [&](clsFont& font) {
                // One handler serves all three actions; the captured action pointer picks which
                // attribute takes the pressed state.
                if (action == m_font.bold)
                    font.Bold = pressed;
                else if (action == m_font.italic)
                    font.Italic = pressed;
                else
                    font.Underline = pressed;
            });
        });

    // Index i matches CodeLists[i]; currentTextChanged fires both when a code is picked and on
    // each key typed into the edit field.
    for (int i = 0; i < 6; ++i)
        connect(m_codes[size_t(i)], &QComboBox::currentTextChanged, this,
                [this, i] { headerCodeChanged(i); });

    connect(m_columns, &QSpinBox::valueChanged, this, [this, &options](int value) {
        if (m_loading)
            return;
        traced("txtcolumns_Change", [&](auto&) {
            options.Columns = value;
            preview();
        });
    });
    for (int i = 0; i < 4; ++i)
        connect(m_margins[size_t(i)], &QDoubleSpinBox::valueChanged, this, [this, i, &options](double value) {
            if (m_loading)
                return;
            traced("txtMargins_Change", [&](auto&) {
                // The pointer array picks the field by box index, so m_margins[i] writes the i-th
                // of top, bottom, left and right.
                double* const margins[] = {&options.MarginTop, &options.MarginBottom, &options.MarginLeft,
                                           &options.MarginRight};
                *margins[i] = value;
                preview();
            });
        });
    connect(m_scale, &QSpinBox::valueChanged, this, [this, &options](int value) {
        if (!m_loading)
            traced("txtScaleOutput_Change", [&](auto&) { options.ScaleOutput = value; });
    });
    connect(m_measuring, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            measuringSystemClick();
    });

    // No loading check here: includeBitmapsClick makes its own and must still enable or disable
    // the controls while loading.
    connect(m_includeBitmaps, &QCheckBox::toggled, this, [this] { includeBitmapsClick(); });
    connect(m_bitmapsDirectory, &QLineEdit::textChanged, this, [this, &options](const QString& text) {
        if (!m_loading)
            options.bmDirectory = text;
    });
    connect(m_browseBitmaps, &QPushButton::clicked, this, &PageLayoutPreferences::browseBitmapsClick);
    connect(m_bitmapExtension, &QComboBox::currentTextChanged, this, [this, &options](const QString& text) {
        if (!m_loading)
            options.bmFileExtension = text;
    });
    connect(m_bitmapLocation, &QButtonGroup::idToggled, this, [this, &options](int id, bool checked) {
        if (!checked || m_loading)
            return;
        traced("optBitmapLocation_Click", [&](mendwick::ErrorTrace& trace) {
            // Id 0, print at the beginning, stores 0; id 1 stores 1.
            options.bmPrintLocation = id == 0 ? 0 : 1;
            trace.Stage("Set BmPrintLocation ", QStringLiteral("True"));
        });
    });
    connect(m_watermark, &QLineEdit::textChanged, this, [this, &options](const QString& text) {
        if (!m_loading)
            options.WatermarkBitmapFile = text;
    });
    connect(m_browseWatermark, &QPushButton::clicked, this, &PageLayoutPreferences::browseWatermarkClick);
    connect(m_coverSheet, &QLineEdit::textChanged, this, [this, &options](const QString& text) {
        // The cover sheet name is stored trimmed, while the watermark name is stored as typed.
        if (!m_loading)
            options.CoverSheetFileName = text.trimmed();
    });
    connect(m_browseCoverSheet, &QPushButton::clicked, this, &PageLayoutPreferences::browseCoverSheetClick);
    // Each tab has its own order, so switching tabs rebuilds it.
    connect(tabs(), &QTabWidget::currentChanged, this, [this] { ConfigureTabOrder(); });
}

void PageLayoutPreferences::FormLoad()
{
    mendwick::ErrorTrace trace(Component, "Form_Load");
    mendwick::Guard(trace, [&] {
        // Set before anything is filled, so every handler that the filling sets off returns
        // without storing.
        m_loading = true;
        const clsOptions& options = Options();
        for (const char* name : BorderNames)
            m_borders->addItem(QString::fromLatin1(name));
        // The lists are filled here rather than in the constructor; the measuring list starts on
        // Inches until ShowOptions positions it from the stored unit.
        m_font.fill();
        m_measuring->addItems({QStringLiteral("Inches"), QStringLiteral("Centimeters")});
        m_measuring->setCurrentIndex(0);
        for (QComboBox* list : m_codes)
            for (const char* code : HeaderCodeEntries)
                list->addItem(QString::fromLatin1(code));
        for (const char* extension : BitmapExtensions)
            m_bitmapExtension->addItem(QString::fromLatin1(extension));

        m_includeBitmaps->setChecked(options.bmIncludeFormBitmaps);
        enableBitmapControls(options.bmIncludeFormBitmaps);
        // On a negative result, the stored extension is written into the editable field as text.
        if (PositionItemInControl(m_bitmapExtension, options.bmFileExtension) < 0)
            m_bitmapExtension->setEditText(options.bmFileExtension);
        m_bitmapsDirectory->setText(options.bmDirectory);
        // Any stored location other than 0 checks the second button.
        checkOption(m_bitmapLocation, options.bmPrintLocation == 0 ? 0 : 1);
        // Alignment 1 to 3 checks the toolbar action at index 0 to 2, in the order Left, Centre,
        // Right; other values leave all three unchecked.
        if (options.bmAlignment >= 1 && options.bmAlignment <= 3)
            m_alignment->actions().at(options.bmAlignment - 1)->setChecked(true);
        m_watermark->setText(options.WatermarkBitmapFile);
        m_coverSheet->setText(options.CoverSheetFileName);
        m_font.monochrome->setChecked(options.ColorMode == 1);

        // The sample surface takes the stored printer, paper and bin before the lists are filled
        // from it, so that the lists show the stored choices.
        trace.Stage("Calling DeviceChanged");
        {
            // The global printer pointer is saved and put back around InitialisePrinter, so after
            // this block it points where it did before, whatever the call does to it.
            PrintSurface* current = g_vsPrinter;
            InitialisePrinter(sampleSurface());
            g_vsPrinter = current;
        }
        // The stored bin goes onto the sample surface before DeviceChanged reads the surface's bin
        // to position the bin list.
        mendwick::Quietly([&] { sampleSurface().setPaperBin(options.PaperBin); });
        // Runs while m_loading is still set, so it fills and positions the paper and bin lists
        // without storing anything and without touching the duplex buttons.
        DeviceChanged();
        trace.Stage("Show the Options on the form");
        ShowOptions();
        trace.Stage("Update preview window");
        m_loading = false;
        tabs()->setCurrentIndex(0);
        // Called directly because setCurrentIndex(0) emits no change signal when tab 0 is already
        // current.
        ConfigureTabOrder();
    });
    // Cleared again after the guarded block, so that a block which stopped early does not leave
    // every handler ignoring the user's edits.
    m_loading = false;
}

void PageLayoutPreferences::FormActivate()
{
    mendwick::ErrorTrace trace(Component, "Form_Activate");
    mendwick::Guard(trace, [&] {
        trace.Stage("Bring the Options window to the top");
        raise();
        // Each activation puts the stored header font back into the controls and redraws the
        // preview, so both show the current options.
        ShowFontsFor(tokenclass::PageHeaders);
        preview();
        setCaption();
    });
}

void PageLayoutPreferences::ShowOptions()
{
    mendwick::ErrorTrace trace(Component, "ShowOptions");
    // The previous flag is put back at the end, so a call from inside FormLoad leaves loading on,
    // while a later call leaves it off.
    const bool wasLoading = m_loading;
    m_loading = true;
    const clsOptions& o = Options();
    mendwick::Quietly([&] { SetDevice(o.Device.trimmed()); });
    mendwick::Quietly([&] { SetPaperBin(o.PaperBin); });
    mendwick::Quietly([&] { m_columns->setValue(o.Columns); });
    mendwick::Quietly([&] { SetPageBorder(o.PageBorder); });
    mendwick::Quietly([&] { SetPaperSize(o.PaperSize); });
    mendwick::Quietly([&] { m_scale->setValue(o.ScaleOutput); });
    // A stored -1 to -4 checks ids 1 to 4 (-2 checks id 2); any other value checks id 4.
    mendwick::Quietly(
        [&] { checkOption(m_quality, o.PrintQuality >= -4 && o.PrintQuality <= -1 ? -o.PrintQuality : 4); });
    // A line spacing outside 1 to 4 falls back to id 1.
    mendwick::Quietly(
        [&] { checkOption(m_spacing, o.LineSpacing >= 1 && o.LineSpacing <= 4 ? o.LineSpacing : 1); });
    mendwick::Quietly([&] {
        checkOption(m_orientation, o.PageOrientation >= 0 && o.PageOrientation <= 1 ? o.PageOrientation : 0);
    });
    mendwick::Quietly([&] {
        // A duplex group that is disabled is left cleared; otherwise a value outside 1 to 3 checks
        // id 3.
        if (m_duplex->button(1)->isEnabled())
            checkOption(m_duplex, o.Duplex >= 1 && o.Duplex <= 3 ? o.Duplex : 3);
    });
    mendwick::Quietly([&] { m_watermark->setText(o.WatermarkBitmapFile); });
    mendwick::Quietly([&] {
        // Only "in" counts as inches; any other stored unit is shown in centimetres.
        const bool inches = o.MeasuringSystem == u"in";
        const double maximum = inches ? MaxMarginInches : MaxMarginCm;
        const double values[] = {o.MarginTop, o.MarginBottom, o.MarginLeft, o.MarginRight};
        for (int i = 0; i < 4; ++i) {
            // The maximum is set before the value, so a centimetre margin is not clamped to the
            // inch limit.
            m_margins[size_t(i)]->setMaximum(maximum);
            m_margins[size_t(i)]->setValue(values[i]);
        }
        // Changing the unit list here stores nothing: m_loading is set, so measuringSystemClick is
        // not called.
        m_measuring->setCurrentIndex(inches ? 0 : 1);
    });
    mendwick::Quietly([&] {
        for (int i = 0; i < 6; ++i) {
            const auto found = o.HeaderCodes.find(QString::fromLatin1(CodeLists[i].record));
            // A record that is not stored leaves its three lists showing what they had.
            if (found == o.HeaderCodes.end())
                continue;
            clsHeaderCode code = found->second;
            m_codes[size_t(i)]->setEditText(codePart(code, CodeLists[i].part));
        }
    });
    // Restored before the font is shown; during that step the font handlers are kept quiet by
    // showingFonts() instead.
    m_loading = wasLoading;
    mendwick::Quietly([&] { ShowFontsFor(tokenclass::PageHeaders); });
}

void PageLayoutPreferences::ShowFontsFor(const QString& tokenClass)
{
    mendwick::ErrorTrace trace(Component, "ShowFontsFor");
    bool& showing = showingFonts();
    // The flag is raised only for the time the stored font is put into the controls, so the font
    // handlers ignore the changes that this makes.
    showing = true;
    mendwick::Guard(trace, [&] { m_font.show(Options().Font(tokenClass)); });
    showing = false;
}

void PageLayoutPreferences::DeviceChanged()
{
    mendwick::ErrorTrace trace(Component, "DeviceChanged");
    mendwick::Guard(trace, [&] {
        PrintSurface& vp = sampleSurface();
        fillDevices();
        // The lists describe the printer chosen: the sample surface takes it first. While loading,
        // the surface already has the stored printer and the list is not yet positioned on it.
        const QString chosen = deviceList()->currentText();
        // Only a user's change moves the surface to the listed printer, and only when the name
        // differs from the surface's current device.
        if (!m_loading && !chosen.isEmpty() && chosen != vp.Device())
            mendwick::Quietly([&] { vp.setDevice(chosen); });

        const bool wasLoading = m_loading;
        // The lists are cleared and refilled with m_loading set, so the index changes from
        // clearing and refilling store nothing.
        m_loading = true;
        m_paperSizes->clear();
        // Codes without a name, such as 48 and 49, are skipped before the surface is asked; code
        // 256 is asked about separately and goes last, as "Custom".
        for (int code = 1; code <= 68; ++code) {
            const QString name = paperSizeName(code);
            if (!name.isEmpty() && vp.IsPaperSizeSupported(code))
                m_paperSizes->addItem(name, code);
        }
        if (vp.IsPaperSizeSupported(256))
            m_paperSizes->addItem(paperSizeName(256), 256);
        // findData gives -1 when the surface's paper is not listed, and setting index -1 leaves no
        // paper selected.
        m_paperSizes->setCurrentIndex(m_paperSizes->findData(vp.PaperSize()));

        m_paperBins->clear();
        for (int code = 1; code <= 12; ++code)
            if (vp.IsPaperBinSupported(code))
                m_paperBins->addItem(paperBinName(code), code);
        const int bin = m_paperBins->findData(vp.PaperBin());
        m_paperBins->setCurrentIndex(bin);
        // When the surface's bin is not in the list, the list has no selection and is disabled;
        // ConfigureTabOrder keeps it that way.
        m_paperBins->setEnabled(bin >= 0);
        m_loading = wasLoading;

        if (!m_loading) {
            // Another printer may print on both sides: the duplex options are offered again.
            if (!m_duplex->button(1)->isEnabled()) {
                m_loading = true;
                for (QAbstractButton* button : m_duplex->buttons())
                    button->setEnabled(true);
                checkOption(m_duplex, Options().Duplex >= 1 && Options().Duplex <= 3 ? Options().Duplex : 3);
                m_loading = wasLoading;
            }
            // The printer chosen now has the paper and bin the lists show.
            if (m_paperSizes->currentIndex() >= 0)
                Options().PaperSize = m_paperSizes->currentData().toInt();
            if (bin >= 0)
                Options().PaperBin = m_paperBins->currentData().toInt();
        }
    });
}

void PageLayoutPreferences::SetPaperSize(int code)
{
    // An unlisted code falls back to the first paper; with an empty list nothing changes.
    const int index = m_paperSizes->findData(code);
    if (index >= 0)
        m_paperSizes->setCurrentIndex(index);
    else if (m_paperSizes->count() > 0)
        m_paperSizes->setCurrentIndex(0);
}

void PageLayoutPreferences::SetPaperBin(int code)
{
    // The first bin is chosen as a fallback only when the list is enabled, so a list that
    // DeviceChanged disabled keeps no selection.
    const int index = m_paperBins->findData(code);
    if (index >= 0)
        m_paperBins->setCurrentIndex(index);
    else if (m_paperBins->count() > 0 && m_paperBins->isEnabled())
        m_paperBins->setCurrentIndex(0);
}

void PageLayoutPreferences::SetPageBorder(int index)
{
    // An out-of-range value leaves the current border as it is.
    if (index >= 0 && index < m_borders->count())
        m_borders->setCurrentIndex(index);
}

void PageLayoutPreferences::ConfigureTabOrder()
{
    mendwick::ErrorTrace trace(Component, "ConfigureTabOrder");
    mendwick::Guard(trace, [&] {
        // Controls are added in tab order: the current tab's controls first, then the device list,
        // sample view, buttons and tab bar shared by every tab.
        TabOrder order;
        const auto addGroup = [&](QButtonGroup* buttons) {
            for (QAbstractButton* button : buttons->buttons())
                order.Add(button);
        };
        switch (tabs()->currentIndex()) {
        case 0:
            order.Add(m_borders);
            order.Add(m_columns);
            order.Add(m_measuring);
            for (RealNumberBox* box : m_margins)
                order.Add(box);
            order.Add(m_paperSizes);
            addGroup(m_orientation);
            break;
        case 1:
            addGroup(m_quality);
            addGroup(m_spacing);
            addGroup(m_duplex);
            order.Add(m_scale);
            order.Add(m_paperBins);
            break;
        case 2:
            for (QComboBox* list : m_codes)
                order.Add(list);
            order.Add(m_font.name);
            order.Add(m_font.size);
            order.Add(m_font.format);
            order.Add(m_font.color);
            order.Add(m_font.monochrome);
            break;
        // Index 3, the General tab.
        default:
            order.Add(m_includeBitmaps);
            order.Add(m_bitmapsDirectory);
            order.Add(m_browseBitmaps);
            order.Add(m_bitmapExtension);
            addGroup(m_bitmapLocation);
            order.Add(m_alignment);
            order.Add(m_watermark);
            order.Add(m_browseWatermark);
            order.Add(m_coverSheet);
            order.Add(m_browseCoverSheet);
            break;
        }
        order.Add(deviceList());
        order.Add(sampleView());
        order.Add(okButton());
        order.Add(cancelButton());
        order.Add(tabs());
        // Read before SetTabOrder, which enables what it lists, so that these states can be put
        // back after it.
        const bool duplexes = m_duplex->button(1)->isEnabled();
        const bool binOffered = m_paperBins->currentIndex() >= 0;
        order.SetTabOrder();
        // Ordering enables what it lists; what stands disabled for a reason stays so: the bitmap
        // controls without "Include bitmap files", the duplex options of a printer without duplex,
        // the bin list when the printer offers none of the stored bin.
        enableBitmapControls(m_includeBitmaps->isChecked());
        for (QAbstractButton* button : m_duplex->buttons())
            button->setEnabled(duplexes);
        m_paperBins->setEnabled(binOffered);
    });
}

void PageLayoutPreferences::measuringSystemClick()
{
    traced("cboMeasuringSystem_Click", [&](auto&) {
        clsOptions& options = Options();
        // Any text other than "Inches" counts as centimetres.
        const QString unit =
            m_measuring->currentText() == u"Inches" ? QStringLiteral("in") : QStringLiteral("cm");
        // Picking the unit that is already stored converts nothing.
        if (unit == options.MeasuringSystem)
            return;
        options.MeasuringSystem = unit;
        const bool cm = unit == u"cm";
        const bool wasLoading = m_loading;
        // m_loading stops each box's own margin handler from storing during the conversion; all
        // four values are stored together afterwards.
        m_loading = true;
        for (RealNumberBox* box : m_margins) {
            // The value is converted before the limit changes, so that no margin is cut at the old one.
            const double converted = box->value() * (cm ? 2.54 : 0.394);
            box->setMaximum(cm ? MaxMarginCm : MaxMarginInches);
            box->setValue(converted);
        }
        m_loading = wasLoading;
        // Stored from the boxes, so any value the new maximum clamped is stored clamped.
        options.MarginTop = m_margins[0]->value();
        options.MarginBottom = m_margins[1]->value();
        options.MarginLeft = m_margins[2]->value();
        options.MarginRight = m_margins[3]->value();
        preview();
    });
}

void PageLayoutPreferences::duplexClick(int option)
{
    traced("optDuplex_Click", [&](mendwick::ErrorTrace& trace) {
        PrintSurface& vp = sampleSurface();
        // Picking the duplex the surface already has does nothing, not even a store.
        if (vp.Duplex() == option)
            return;
        vp.setDuplex(option);
        // Error code 7 from the surface after setDuplex clears and disables the whole group; the
        // chosen option is still stored below.
        if (vp.ErrorCode() == 7)
            // The printer cannot print on both sides.
            setClearedAndDisabled(m_duplex);
        trace.Stage("Save Duplex = ", qint64(option));
        Options().Duplex = option;
        preview();
    });
}

void PageLayoutPreferences::includeBitmapsClick()
{
    const bool ticked = m_includeBitmaps->isChecked();
    // The controls are enabled to match the tick even while loading, but the setting is stored
    // only for a user's click.
    if (!m_loading)
        Options().bmIncludeFormBitmaps = ticked;
    enableBitmapControls(ticked);
}

void PageLayoutPreferences::enableBitmapControls(bool enabled)
{
    // The alignment toolbar is disabled as a whole, the location buttons one by one.
    for (QWidget* control :
         {static_cast<QWidget*>(m_bitmapsDirectory), static_cast<QWidget*>(m_browseBitmaps),
          static_cast<QWidget*>(m_bitmapExtension), static_cast<QWidget*>(m_alignment)})
        control->setEnabled(enabled);
    for (QAbstractButton* button : m_bitmapLocation->buttons())
        button->setEnabled(enabled);
}

void PageLayoutPreferences::browseBitmapsClick()
{
    traced("cmdBrowseBitmaps_Click", [&](auto&) {
        const QString previous = m_bitmapsDirectory->text();
        const QString chosen =
            BrowseForFolder(this, QStringLiteral("Select a directory for Form bitmap files")).trimmed();
        // A cancelled or empty choice keeps the previous directory; setText then stores the text
        // through the directory's textChanged handler.
        m_bitmapsDirectory->setText(chosen.isEmpty() ? previous : chosen);
    });
}

void PageLayoutPreferences::browseWatermarkClick()
{
    traced("cmdBrowseWatermark_Click", [&](auto&) {
        clsOpenSave dialog;
        dialog.setHwnd(this);
        dialog.setFlags(4);
        dialog.setFilter(QStringLiteral(
            "All Files (*.*)|*.*|CompuServe Graphics Interchange (*.gif)|*.gif|JPREG - JFIF Compliant "
            "(*.jpg;*.jif;*.jpeg)|*.jpg;*.jif;*.jpeg|Windows or OS/2 Bitmap (*.bmp)|*.bmp"));
        dialog.setFilterIndex(2);
        dialog.setFilename(QString());
        // A cancelled dialog changes nothing.
        if (!dialog.ShowOpen())
            return;
        // Stored directly and then shown; the text change also reaches the watermark handler,
        // which stores the same name again.
        Options().WatermarkBitmapFile = dialog.Filename();
        m_watermark->setText(dialog.Filename());
    });
}

void PageLayoutPreferences::browseCoverSheetClick()
{
    traced("cmdBrowseCoverSheet_Click", [&](auto&) {
        clsOpenSave dialog;
        dialog.setHwnd(this);
        dialog.setFlags(4);
        dialog.setFilter(
            QStringLiteral("All Files (*.*)|*.*|RTF File (*.Rtf)|*.rtf|Text File (*.txt)|*.txt"));
        dialog.setFilterIndex(2);
        dialog.setFilename(QString());
        if (!dialog.ShowOpen())
            return;
        QString chosen = dialog.Filename().trimmed();
        // Trimmed and stripped of NUL characters before it is stored and shown.
        chosen.remove(QChar(u'\0'));
        Options().CoverSheetFileName = chosen;
        m_coverSheet->setText(chosen);
    });
}

void PageLayoutPreferences::headerCodeChanged(int index)
{
    // Edit text set or lists filled while loading store nothing.
    if (m_loading)
        return;
    traced("cmbHeaderCodes_Change", [&](mendwick::ErrorTrace& trace) {
        const CodeList& entry = CodeLists[index];
        const QString text = m_codes[size_t(index)]->currentText();
        trace.Stage(entry.stage, text);
        // operator[] on the map supplies a record when the key is missing, so the first edit of
        // any part creates the record, with the other two parts as the record's defaults.
        codePart(Options().HeaderCodes[QString::fromLatin1(entry.record)], entry.part) = text;
        preview();
    });
}

void PageLayoutPreferences::showOrientationPicture(int orientation)
{
    // Id 1 draws landscape, and any other id, 0 included, draws portrait, at the widget's device
    // pixel ratio.
    m_orientationPicture->setPixmap(orientationPicture(orientation == 1, devicePixelRatioF()));
    m_orientationPicture->setAccessibleName(orientation == 1 ? QStringLiteral("Landscape page")
                                                             : QStringLiteral("Portrait page"));
}

} // namespace folionix
