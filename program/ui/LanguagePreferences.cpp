/*
 * A preferences dialog for printing source code: per-token-class fonts, line numbering, HTML tag
 * layout, and JScript/VBScript formatting. Each tab is built once in the constructor and then
 * wired to handlers that write straight into the shared Options() store, into the per-language
 * record that m_language points at, or into TagProfiles(), and then call preview(). The m_loading
 * flag, plus the showingFonts() flag for the font controls, is raised whenever the code itself
 * fills the controls, so the signals this causes store nothing. tabChanged chooses the language
 * record and loads that tab's controls, and ConfigureTabOrder rebuilds keyboard order and enabling
 * for the visible tab.
 */
#include "LanguagePreferences.h"

#include "PageView.h"
#include "TabOrder.h"
#include "WindowRoutines.h"

#include <ColorPicker.h>
#include <DataFiles.h>
#include <ErrorTrace.h>
#include <Frame.h>
#include <Options.h>
#include <Persistence.h>
#include <TagFiles.h>
#include <UserMessages.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace folionix {

namespace {

// Name passed to every ErrorTrace in this file and to the base dialog, so traces from all handlers
// carry one component name.
constexpr char Component[] = "frmLanguagePreferences";

// The token classes the dialog offers: all but the table of contents.
const QStringList& listedClasses()
{
    // Built on the first call as a function-local static, so every caller gets a reference to the
    // same eleven-entry list.
    static const QStringList classes = {
        tokenclass::Attributes,       tokenclass::Comments, tokenclass::Constants,   tokenclass::Elements,
        tokenclass::Identifiers,      tokenclass::Keywords, tokenclass::LineNumbers, tokenclass::PageHeaders,
        tokenclass::ProcedureHeaders, tokenclass::Strings,  tokenclass::Text};
    return classes;
}

// The object name is converted from Latin-1, and the parent takes ownership of the box.
QCheckBox* checkBox(const QString& caption, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// "caption1 [box] caption2" on one line, the box in the gap between the words.
QHBoxLayout* boxInSentence(QWidget* lead, QWidget* box, const QString& after, QWidget* parent)
{
    // The row is returned without a parent; the caller adds it to a layout, which then owns it.
    // The final stretch packs the three widgets to the left instead of spreading them across the
    // width.
    auto* row = new QHBoxLayout;
    row->addWidget(lead);
    row->addWidget(box);
    row->addWidget(new QLabel(after, parent));
    row->addStretch(1);
    return row;
}

// The script indicator as it is printed: a letter in a bordered box.
QLabel* indicatorSample(const QString& letter, QColor background, bool bold, QWidget* parent)
{
    // The sample is fixed at 18 by 18 pixels and styled through a style sheet, so it looks the
    // same whatever the platform style.
    auto* label = new QLabel(letter, parent);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(18, 18);
    label->setAutoFillBackground(true);
    // QColor::name() gives the colour as "#rrggbb", which is the form the style sheet's background
    // property accepts.
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; border: 1px solid black; }")
                             .arg(background.name()));
    label->setAccessibleName(QStringLiteral("Script indicator sample"));
    return label;
}

} // namespace

// Gives a body the same guarded run as the traced handlers, but the trace names only the
// component, with an empty member name.
template <typename F> void LanguagePreferences::untraced(F&& body)
{
    mendwick::ErrorTrace trace(Component, "");
    mendwick::Guard(trace, [&] { body(); });
}

// Tabs are added in the order Fonts, Line Numbers, HTML, JScript, VBScript, and the indices they
// get must match FontsTab, HtmlTab, JScriptTab and VBScriptTab as compared in tabChanged and
// ConfigureTabOrder.
LanguagePreferences::LanguagePreferences(QWidget* parent)
    : PreferenceDialog(Component, QStringLiteral("frmLanguagePreferences"),
                       QStringLiteral(" - Language Preferences"), parent)
{
    tabs()->setObjectName(QStringLiteral("tabMain"));
    tabs()->addTab(buildFontsTab(), QStringLiteral("Fonts"));
    tabs()->addTab(buildLineNumbersTab(), QStringLiteral("Line Numbers"));
    tabs()->addTab(buildHtmlTab(), QStringLiteral("HTML"));
    tabs()->addTab(buildScriptTab(false), QStringLiteral("JScript"));
    tabs()->addTab(buildScriptTab(true), QStringLiteral("VBScript"));
    // Connecting comes only after all five tabs are built, because the handlers take the member
    // widget pointers the build functions create, including the VBScript-only ones.
    connectHandlers();
    setCaption();
}

QWidget* LanguagePreferences::buildFontsTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* fonts = group(QStringLiteral("Fonts:"), page);
    auto* grid = new QGridLayout(fonts);
    // Extended selection lets several classes be picked at once; a font change then applies to
    // each selected class (see changeSelectedFonts).
    m_classes = new QListWidget(fonts);
    m_classes->setObjectName(QStringLiteral("lstFontFor"));
    m_classes->setAccessibleName(QStringLiteral("Token classes"));
    m_classes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, row 0 is the alphabetically first class, not the first entry of
    // listedClasses, and FormLoad relies on row 0 for its first display.
    m_classes->setSortingEnabled(true);
    // The list spans rows 0 to 5 of column 0, while FontControls::make lays the font controls out
    // from row 0 in column 1 onward.
    grid->addWidget(m_classes, 0, 0, 6, 1);

    m_font = FontControls::make(fonts, grid, 0, 1, QStringLiteral("Font"));
    m_defaults = new QPushButton(QStringLiteral("Defaults"), fonts);
    m_defaults->setObjectName(QStringLiteral("cmdResetDefaultFonts"));
    m_defaults->setToolTip(QStringLiteral("Set default font attributes"));
    // Row 4 takes the spare height, which pushes the Defaults button in row 5 to the bottom-right
    // corner.
    grid->addWidget(m_defaults, 5, 1, 1, 4, Qt::AlignRight | Qt::AlignBottom);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 3);
    layout->addWidget(fonts);
    return page;
}

QWidget* LanguagePreferences::buildLineNumbersTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_lineNumbers = checkBox(QStringLiteral("Print line numbers every"), "chkLineNumbersRequired", page);
    // Built with 1 and 32 as its bounds, so the step that valueChanged later stores as int16_t
    // always fits.
    m_step = new NumberBox(1, 32, page);
    m_step->setObjectName(QStringLiteral("txtLineNumberStep"));
    m_step->setAccessibleName(QStringLiteral("Print line numbers every so many lines"));
    layout->addLayout(boxInSentence(m_lineNumbers, m_step, QStringLiteral("lines"), page));
    m_fromSource =
        checkBox(QStringLiteral("Number lines as in the &source file"), "chkLineNumbersFromSource", page);
    m_fromSource->setAccessibleName(QStringLiteral("Number lines as in the source file"));
    m_fromSource->setToolTip(
        QStringLiteral("Each line shows the number of the source file's line it begins on, as server error "
                       "messages name them"));
    layout->addWidget(m_fromSource);

    auto* restart = group(QStringLiteral("Restart Numbering:"), page);
    auto* options = new QVBoxLayout(restart);
    // The button ids in this group are the values stored in ResetLineNumbersOn: FormLoad checks
    // the button whose id equals the stored value, and the idToggled handler stores the id.
    m_restart = optionGroup(restart, options,
                            {QStringLiteral("At the beginning of each page"), QStringLiteral("Never ")}, 1,
                            QStringLiteral("OptRestartLineNumbers"));
    layout->addWidget(restart);
    layout->addStretch(1);
    return page;
}

QWidget* LanguagePreferences::buildHtmlTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* tags = group(QStringLiteral("Tag Preferences:"), page);
    auto* grid = new QGridLayout(tags);
    m_elements = new QListWidget(tags);
    m_elements->setObjectName(QStringLiteral("lstHTMLElements"));
    m_elements->setAccessibleName(QStringLiteral("HTML elements"));
    m_elements->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_elements->setSortingEnabled(true);
    grid->addWidget(m_elements, 0, 0, 4, 1);

    auto* breaks = group(QStringLiteral("Line Breaks:"), tags);
    auto* row = new QHBoxLayout(breaks);
    // The names and spoken captions are indexed alike, and index i must match the profile field
    // order Before, InsideStart, InsideEnd, After used in showElementProfile and
    // lineBreaksChanged.
    const char* const names[] = {"txtHTMLLineBreaksBefore", "txtHTMLLineBreaksInsideStart",
                                 "txtHTMLLineBreaksInsideEnd", "txtHTMLLineBreaksAfter"};
    const char* const spoken[] = {"Line breaks before the start tag", "Line breaks after the start tag",
                                  "Line breaks before the end tag", "Line breaks after the end tag"};
    // Each bracket is drawn bold at 1.6 times the label's default point size, for example 9 pt
    // becomes 14.4 pt.
    const auto bracket = [breaks](const QString& glyph) {
        auto* label = new QLabel(glyph, breaks);
        QFont big = label->font();
        big.setPointSizeF(big.pointSizeF() * 1.6);
        big.setBold(true);
        label->setFont(big);
        return label;
    };
    // The brackets go in before box 1 and before box 3, giving the row "Before < InsideStart
    // InsideEnd > After", so the inner boxes sit inside the drawn tag.
    for (int i = 0; i < 4; ++i) {
        if (i == 1)
            row->addWidget(bracket(QStringLiteral("<")));
        if (i == 3)
            row->addWidget(bracket(QStringLiteral(">")));
        auto* box = new NumberBox(0, 10, breaks);
        box->setObjectName(QString::fromLatin1(names[i]));
        box->setAccessibleName(QString::fromLatin1(spoken[i]));
        box->setToolTip(QString::fromLatin1(spoken[i]));
        row->addWidget(box);
        m_breaks[size_t(i)] = box;
    }
    row->addStretch(1);
    grid->addWidget(breaks, 0, 1);
    m_indentTag = checkBox(QStringLiteral("Indent tag"), "chkHTMIndent", tags);
    grid->addWidget(m_indentTag, 1, 1);
    m_resetTags = new QPushButton(QStringLiteral("Reset All Preferences "), tags);
    m_resetTags->setObjectName(QStringLiteral("cmdLoadDefaults"));
    grid->addWidget(m_resetTags, 3, 1, Qt::AlignLeft | Qt::AlignBottom);
    // Row 2 stretches so the reset button in row 3 sits at the bottom of the group.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    // Stretch factor 1 gives the tag group all the spare height of the page, leaving the
    // checkboxes and indent row below at their natural size.
    layout->addWidget(tags, 1);

    m_tagsUpper =
        checkBox(QStringLiteral("Output all tags in uppercase"), "chkHTMLOutputTagsInUpperCase", page);
    m_attributesUpper = checkBox(QStringLiteral("Output all attributes in uppercase"),
                                 "chkHTMLOutputAttributesInUpperCase", page);
    layout->addWidget(m_tagsUpper);
    layout->addWidget(m_attributesUpper);
    m_htmlIndent = new NumberBox(1, 32, page);
    m_htmlIndent->setObjectName(QStringLiteral("txtHTMLIndentBy"));
    m_htmlIndent->setAccessibleName(QStringLiteral("Indent all tags by so many spaces"));
    auto* lead = new QLabel(QStringLiteral("Indent all tags by"), page);
    lead->setBuddy(m_htmlIndent);
    layout->addLayout(boxInSentence(lead, m_htmlIndent, QStringLiteral("spaces"), page));
    return page;
}

QWidget* LanguagePreferences::buildScriptTab(bool vbscript)
{
    // Index 0 is JScript and 1 is VBScript in every per-script member array (m_indent, m_tab,
    // m_highlight, m_fill, m_border, m_indicator).
    const size_t which = vbscript ? 1 : 0;
    const QString prefix = vbscript ? QStringLiteral("VBScript") : QStringLiteral("JScript");
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* format = group(QStringLiteral("Format Source:"), page);
    auto* formatLayout = new QVBoxLayout(format);
    m_indent[which] =
        checkBox(QStringLiteral("Indent source code by"),
                 vbscript ? "chkVBScriptIndentSourceCode" : "chkJscriptIndentSourceCode", format);
    m_tab[which] = new NumberBox(1, 32, format);
    m_tab[which]->setObjectName(vbscript ? QStringLiteral("txtVBScriptTab")
                                         : QStringLiteral("txtJScriptTab"));
    m_tab[which]->setAccessibleName(QStringLiteral("Indent source code by so many spaces"));
    formatLayout->addLayout(boxInSentence(m_indent[which], m_tab[which], QStringLiteral("spaces"), format));
    // m_connections, m_formatKeywords and m_comments exist only once the VBScript tab has been
    // built, and connectHandlers connects them without a check.
    if (vbscript) {
        m_connections = checkBox(QStringLiteral("Print statement block connections"),
                                 "chkVBScriptPrintConnections", format);
        m_formatKeywords =
            checkBox(QStringLiteral("Format Keywords like Visual Basic"), "chkFormatKeywords", format);
        formatLayout->addWidget(m_connections);
        formatLayout->addWidget(m_formatKeywords);
    }
    layout->addWidget(format);

    if (vbscript) {
        auto* comments = group(QStringLiteral("Comments:"), page);
        auto* commentLayout = new QVBoxLayout(comments);
        // The button ids of this group are the CommentsIndentStyle values: tabChanged checks the
        // button with the stored id, and the handler stores the toggled id.
        m_comments = optionGroup(comments, commentLayout,
                                 {QStringLiteral("Align to the first line of code in procedure"),
                                  QStringLiteral("Align with code that follows comment"),
                                  QStringLiteral("Do not indent comments")},
                                 0, QStringLiteral("optVBScriptCommentIndentStyle"));
        layout->addWidget(comments);
    }

    auto* tags = group(QStringLiteral("Script Tags:"), page);
    auto* grid = new QGridLayout(tags);
    m_highlight[which] =
        checkBox(QStringLiteral("Highlight Script Tags"),
                 vbscript ? "chkVBScriptHighlightScriptTags" : "chkJScriptHighlightScriptTags", tags);
    grid->addWidget(m_highlight[which], 0, 0, 1, 4);
    // The object names are the language prefix plus a fixed suffix, for example
    // "VBScriptScriptTagsFillColor".
    m_fill[which] = new tintwell::ColorPicker(tags);
    m_fill[which]->setObjectName(prefix + QStringLiteral("ScriptTagsFillColor"));
    m_fill[which]->setAccessibleName(QStringLiteral("Script tag fill colour"));
    m_border[which] = new tintwell::ColorPicker(tags);
    m_border[which]->setObjectName(prefix + QStringLiteral("ScriptTagsBorderColor"));
    m_border[which]->setAccessibleName(QStringLiteral("Script tag border colour"));
    auto* fillLabel = new QLabel(QStringLiteral("Fill Color"), tags);
    fillLabel->setBuddy(m_fill[which]);
    auto* borderLabel = new QLabel(QStringLiteral("Border Color"), tags);
    borderLabel->setBuddy(m_border[which]);
    grid->addWidget(fillLabel, 1, 0);
    grid->addWidget(m_fill[which], 1, 1);
    grid->addWidget(borderLabel, 1, 2);
    grid->addWidget(m_border[which], 1, 3);
    m_indicator[which] =
        checkBox(QStringLiteral("Print Script Indicator"),
                 vbscript ? "chkVBScriptPrintScriptIndicator" : "chkJScriptPrintScriptIndicator", tags);
    auto* indicatorRow = new QHBoxLayout;
    indicatorRow->addWidget(m_indicator[which]);
    // The indicator's colours as the program prints them (0xBBGGRR 0xC0E0FF and 0xC0FFFF).
    indicatorRow->addWidget(vbscript
                                ? indicatorSample(QStringLiteral("V"), QColor(0xFF, 0xFF, 0xC0), false, tags)
                                : indicatorSample(QStringLiteral("J"), QColor(0xFF, 0xE0, 0xC0), true, tags));
    indicatorRow->addStretch(1);
    grid->addLayout(indicatorRow, 2, 0, 1, 4);
    // An empty column 4 absorbs the extra width, keeping the labels and pickers in columns 0 to 3
    // packed together.
    grid->setColumnStretch(4, 1);
    layout->addWidget(tags);
    layout->addStretch(1);
    return page;
}

void LanguagePreferences::connectHandlers()
{
    clsOptions& options = Options();

    // Fonts are shown only when exactly one class is selected; with several selected, the controls
    // keep their values so that the next change is applied to all of them.
    connect(m_classes, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_loading)
            return;
        const QList<QListWidgetItem*> selected = m_classes->selectedItems();
        if (selected.size() != 1)
            return;
        traced("lstFontFor_Click", [&](mendwick::ErrorTrace& trace) {
            trace.Stage("Show fonts for ", selected.front()->text());
            ShowFontsFor(selected.front()->text());
        });
    });
    // currentIndexChanged reports -1 when the combo is emptied or cleared, and that must not
    // become a font name.
    connect(m_font.name, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            changeSelectedFonts("cboFontName_Click",
                                [this](clsFont& font) { font.Name = m_font.name->currentText(); });
    });
    connect(m_font.size, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            changeSelectedFonts("cboFontSize_Click", [this](clsFont& font) {
                // Text that is not a number converts to 0, which is then stored as the size.
                font.Size = int16_t(m_font.size->currentText().toInt());
            });
    });
    connect(m_font.color, &tintwell::ColorPicker::Click, this, [this] {
        changeSelectedFonts("clrpForground_Click",
                            [this](clsFont& font) { font.Color = int32_t(m_font.color->Color()); });
    });
    // One handler serves all three format actions; the else branch is reached for anything that is
    // neither bold nor italic, which here means underline.
    for (QAction* action : {m_font.bold, m_font.italic, m_font.underline})
        connect(action, &QAction::toggled, this, [this, action](bool pressed) {
            changeSelectedFonts("tbrFormat_ButtonClick", [this, action, pressed](clsFont& font) {
                if (action == m_font.bold)
                    font.Bold = pressed;
                else if (action == m_font.italic)
                    font.Italic = pressed;
                else
                    font.Underline = pressed;
            });
        });
    connect(m_font.monochrome, &QCheckBox::toggled, this, [this, &options](bool ticked) {
        if (m_loading)
            return;
        traced("chkMonochromePrinting_Click", [&](auto&) {
            // Ticked stores 1, unticked stores 2; FormLoad ticks the box only for 1, so any other
            // stored mode shows unticked and becomes 2 at the next toggle.
            options.ColorMode = ticked ? 1 : 2;
            preview();
        });
    });
    connect(m_defaults, &QPushButton::clicked, this, &LanguagePreferences::resetFontsClick);

    connect(m_lineNumbers, &QCheckBox::toggled, this, &LanguagePreferences::lineNumbersClick);
    connect(m_fromSource, &QCheckBox::toggled, this, [this, &options](bool ticked) {
        if (m_loading)
            return;
        traced("chkLineNumbersFromSource_Click", [&](auto&) {
            options.LineNumbersFromSource = ticked;
            preview();
        });
    });
    connect(m_restart, &QButtonGroup::idToggled, this, [this, &options](int id, bool checked) {
        // idToggled fires once for the button turned off and once for the one turned on, so only
        // the checked call stores the new id.
        if (!checked || m_loading)
            return;
        traced("OptRestartLineNumbers_Click", [&](auto&) {
            options.ResetLineNumbersOn = id;
            preview();
        });
    });
    connect(m_step, &QSpinBox::valueChanged, this, [this, &options](int value) {
        if (m_loading)
            return;
        traced("txtLineNumberStep_Change", [&](auto&) {
            options.LineNumberStep = int16_t(value);
            preview();
        });
    });

    // No m_loading check is needed here, because showing a profile stores nothing.
    connect(m_elements, &QListWidget::currentItemChanged, this,
            [this] { traced("lstHTMLElements_Click", [&](auto&) { showElementProfile(); }); });
    for (int i = 0; i < 4; ++i)
        connect(m_breaks[size_t(i)], &QSpinBox::valueChanged, this, [this, i] { lineBreaksChanged(i); });
    connect(m_indentTag, &QCheckBox::toggled, this, [this](bool ticked) {
        if (m_loading || !m_elements->currentItem())
            return;
        untraced([&] {
            // The profile is looked up by the current item's text; a name missing from TagProfiles
            // changes nothing.
            const auto found = TagProfiles().find(m_elements->currentItem()->text());
            if (found != TagProfiles().end())
                found->second.Indent = ticked;
        });
    });
    connect(m_resetTags, &QPushButton::clicked, this, &LanguagePreferences::resetTagPreferencesClick);

    // The options of the record edited (HTML, JScript or VBScript).
    const auto recordChange = [this](const char* member, auto&& apply) {
        // Nothing is stored before tabChanged has chosen a language record, or while controls are
        // being filled. Which record gets written depends on the tab last loaded, and that matches
        // the visible tab because only its widgets can be clicked.
        if (m_loading || !m_language)
            return;
        const auto body = [&] {
            apply(*m_language);
            preview();
        };
        // A member name runs the change traced under that name; nullptr runs it untraced.
        if (member)
            traced(member, [&](auto&) { body(); });
        else
            untraced(body);
    };
    // Each connection copies recordChange by value, so the helper outlives connectHandlers.
    connect(m_tagsUpper, &QCheckBox::toggled, this, [recordChange](bool ticked) {
        recordChange(nullptr, [&](clsLanguageOptions& record) { record.ElementUpperCase = ticked; });
    });
    connect(m_attributesUpper, &QCheckBox::toggled, this, [recordChange](bool ticked) {
        recordChange(nullptr, [&](clsLanguageOptions& record) { record.AttibuteUpperCase = ticked; });
    });
    // The HTML indent box and both script tab boxes all write TabSize, each into whichever record
    // is current.
    const std::pair<NumberBox*, const char*> tabBoxes[] = {{m_htmlIndent, "txtHTMLIndentBy_Change"},
                                                           {m_tab[0], "txtJScriptTab_Change"},
                                                           {m_tab[1], "txtVBScriptTab_Change"}};
    for (const auto& [box, member] : tabBoxes)
        connect(box, &QSpinBox::valueChanged, this, [recordChange, member](int value) {
            recordChange(member, [&](clsLanguageOptions& record) { record.TabSize = value; });
        });
    for (size_t which = 0; which < 2; ++which) {
        connect(m_highlight[which], &QCheckBox::toggled, this, [recordChange, which](bool ticked) {
            // Only the VBScript box is traced under a member name; the JScript box runs untraced.
            recordChange(which == 1 ? "chkVBScriptHighlightScriptTags_Click" : nullptr,
                         [&](clsLanguageOptions& record) { record.HighlightScriptTags = ticked; });
        });
        connect(m_indicator[which], &QCheckBox::toggled, this, [recordChange](bool ticked) {
            recordChange(nullptr, [&](clsLanguageOptions& record) { record.PrintScriptIndicator = ticked; });
        });
        connect(m_fill[which], &tintwell::ColorPicker::Click, this, [this, recordChange, which] {
            recordChange(nullptr, [&](clsLanguageOptions& record) {
                record.ScriptTagsFillColor = int32_t(m_fill[which]->Color());
            });
        });
        connect(m_border[which], &tintwell::ColorPicker::Click, this, [this, recordChange, which] {
            recordChange(nullptr, [&](clsLanguageOptions& record) {
                record.ScriptTagsBorderColor = int32_t(m_border[which]->Color());
            });
        });
    }
    // The JScript indent box is stored too, though only VBScript is re-indented.
    connect(m_indent[0], &QCheckBox::toggled, this, [recordChange](bool ticked) {
        recordChange("chkJscriptIndentSourceCode_Click",
                     [&](clsLanguageOptions& record) { record.IndentSourceCode = ticked; });
    });
    connect(m_indent[1], &QCheckBox::toggled, this, [this, recordChange](bool ticked) {
        recordChange("chkIndentSourceCode_Click", [&](clsLanguageOptions& record) {
            record.IndentSourceCode = ticked;
            // Only the VBScript tab size follows its indent box; the JScript tab box stays enabled
            // whatever its checkbox says.
            m_tab[1]->setEnabled(ticked);
        });
    });
    connect(m_connections, &QCheckBox::toggled, this, [this, recordChange](bool ticked) {
        recordChange("chkPrintConnections_Click", [&](clsLanguageOptions& record) {
            record.PrintConnections = ticked;
            if (ticked) {
                // Connections are drawn between indented blocks: indentation comes with them.
                record.IndentSourceCode = true;
                // Blocking signals stops the indent box's own handler from writing the record and
                // previewing a second time. Unticking connections leaves indentation as it is.
                const QSignalBlocker blocker(m_indent[1]);
                m_indent[1]->setChecked(true);
                m_tab[1]->setEnabled(true);
            }
        });
    });
    connect(m_formatKeywords, &QCheckBox::toggled, this, [recordChange](bool ticked) {
        recordChange(nullptr, [&](clsLanguageOptions& record) { record.FormatKeywords = ticked; });
    });
    connect(m_comments, &QButtonGroup::idToggled, this, [this, recordChange](int id, bool checked) {
        if (!checked || m_loading || !m_language)
            return;
        traced("optVBScriptCommentIndentStyle_Click", [&](mendwick::ErrorTrace& trace) {
            trace.Stage("Set CommentsIndentStyle =  ", qint64(id));
            m_language->CommentsIndentStyle = id;
            preview();
        });
    });
    // Connected last, after every control it loads already has its handler.
    connect(tabs(), &QTabWidget::currentChanged, this, &LanguagePreferences::tabChanged);
}

void LanguagePreferences::FormLoad()
{
    mendwick::ErrorTrace trace(Component, "Form_Load");
    mendwick::Guard(trace, [&] {
        // Every handler checks this flag, so filling the controls below stores nothing back into
        // Options.
        m_loading = true;
        const clsOptions& options = Options();
        trace.Stage("Load Font names list");
        m_classes->addItems(listedClasses());
        // This selection change is ignored by the selection handler while loading, so fonts are
        // shown explicitly a few steps later.
        m_classes->setCurrentRow(0);
        trace.Stage("Load fonts list for the correct printer driver");
        // The font name and size lists have to be filled before ShowFontsFor, which positions the
        // combos on the stored name and size.
        m_font.fill();
        trace.Stage("Load Font size list");
        const QString first = m_classes->item(0)->text();
        trace.Stage("ShowFontsFor ", first);
        ShowFontsFor(first);

        m_lineNumbers->setChecked(options.LineNumbersRequired);
        m_fromSource->setChecked(options.LineNumbersFromSource);
        lineNumbersClick(); // its enabling runs while loading too
        // A stored value that matches no button id leaves the radio buttons as they are.
        if (QAbstractButton* button = m_restart->button(options.ResetLineNumbersOn))
            button->setChecked(true);
        m_step->setValue(options.LineNumberStep);
        m_font.monochrome->setChecked(options.ColorMode == 1);

        trace.Stage("Show the Options on the form");
        DeviceChanged();
        ShowOptions();
        raise();
        // The flag is cleared before switching tabs; tabChanged saves and restores the flag
        // itself.
        m_loading = false;
        trace.Stage("Update preview window");
        // If the Fonts tab is already current, no currentChanged is emitted and tabChanged does
        // not run, so tab order is configured explicitly just after.
        tabs()->setCurrentIndex(FontsTab);
        ConfigureTabOrder();
    });
    // Cleared again after the guarded body, so the flag does not stay raised when the body stops
    // before its own reset.
    m_loading = false;
}

void LanguagePreferences::FormActivate()
{
    mendwick::ErrorTrace trace(Component, "Form_Activate");
    mendwick::Guard(trace, [&] {
        trace.Stage("Bring the Options window to the top");
        raise();
        // The controls are refreshed from the stored font of the current class, since values may
        // have changed while the dialog was inactive.
        if (QListWidgetItem* current = m_classes->currentItem())
            ShowFontsFor(current->text());
        preview();
        setCaption();
    });
}

void LanguagePreferences::ShowOptions()
{
    mendwick::ErrorTrace trace(Component, "ShowOptions");
    // The stored device name is trimmed of surrounding whitespace before it is passed to
    // SetDevice.
    mendwick::Guard(trace, [&] { SetDevice(Options().Device.trimmed()); });
}

void LanguagePreferences::DeviceChanged()
{
    mendwick::ErrorTrace trace(Component, "DeviceChanged");
    mendwick::Guard(trace, [&] { fillDevices(); });
}

void LanguagePreferences::ShowFontsFor(const QString& tokenClass)
{
    mendwick::ErrorTrace trace(Component, "ShowFontsFor");
    // Positioning the combos and buttons below fires their change signals; while this flag is set,
    // changeSelectedFonts ignores them.
    bool& showing = showingFonts();
    showing = true;
    mendwick::Guard(trace, [&] {
        trace.Stage("Get font object for font ", tokenClass);
        const clsFont& font = Options().Font(tokenClass);
        trace.Stage("Show font name ", font.Name, " in the font name combobox");
        PositionItemInControl(m_font.name, font.Name);
        trace.Stage("Show font size ", qint64(font.Size), " in the font size combobox");
        PositionItemInControl(m_font.size, QString::number(font.Size));
        trace.Stage("Configure font controls");
        m_font.show(font);
    });
    // Cleared after the guarded body, so a failed display cannot leave font editing switched off.
    showing = false;
}

void LanguagePreferences::setLanguage(int32_t language)
{
    // Keeps a pointer into the Options language record; the record handlers write through it and
    // tabChanged reads through it.
    m_language = &Options().LanguageOptions(language);
}

QStringList LanguagePreferences::selectedClasses() const
{
    QStringList classes;
    // With no current item, the empty list means a font change is applied to no class at all.
    if (!m_classes->currentItem())
        return classes;
    for (const QListWidgetItem* item : m_classes->selectedItems())
        classes << item->text();
    return classes;
}

void LanguagePreferences::changeSelectedFonts(const char* member, const std::function<void(clsFont&)>& apply)
{
    // Showing a class's font stores nothing: the controls only take what is stored.
    if (m_loading || showingFonts())
        return;
    // Each selected class's stored font is changed in place, then the preview is refreshed once
    // for the whole batch.
    traced(member, [&](mendwick::ErrorTrace& trace) {
        for (const QString& tokenClass : selectedClasses())
            apply(Options().Font(tokenClass));
        // Only these two members add the "Update preview window" stage to the trace; the other
        // members preview without it.
        if (std::string_view(member) == "cboFontSize_Click" ||
            std::string_view(member) == "tbrFormat_ButtonClick")
            trace.Stage("Update preview window");
        preview();
    });
}

void LanguagePreferences::resetFontsClick()
{
    untraced([&] {
        if (!AskYesNo(QStringLiteral("Are you sure that you want to reset all the default font attributes?")))
            return;
        ResetStoredFontDefaults();
        // For example, with three classes selected, the selection is reduced to row 0 alone, under
        // the loading flag so that the selection handler does not also show fonts.
        if (m_classes->selectedItems().size() != 1) {
            m_loading = true;
            m_classes->clearSelection();
            m_classes->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            m_loading = false;
        }
        if (QListWidgetItem* current = m_classes->currentItem())
            ShowFontsFor(current->text());
        preview();
    });
}

void LanguagePreferences::lineNumbersClick()
{
    traced("chkLineNumbersRequired_Click", [&](auto&) {
        const bool ticked = m_lineNumbers->isChecked();
        // While loading, the stored value is only read into the box, so only the enabling below
        // takes effect.
        if (!m_loading)
            Options().LineNumbersRequired = ticked;
        // The step, the source-numbering box and the restart buttons are usable only while
        // numbering is ticked.
        m_step->setEnabled(ticked);
        m_fromSource->setEnabled(ticked);
        for (QAbstractButton* button : m_restart->buttons())
            button->setEnabled(ticked);
        preview();
    });
}

void LanguagePreferences::showElementProfile()
{
    QListWidgetItem* current = m_elements->currentItem();
    if (!current)
        return;
    // Unknown element names show nothing, and the boxes keep their previous values.
    const auto found = TagProfiles().find(current->text());
    if (found == TagProfiles().end())
        return;
    const clsHTMLElementProfile& profile = found->second;
    const int values[] = {profile.Before, profile.InsideStart, profile.InsideEnd, profile.After};
    // Showing a profile stores nothing: a stored count above the boxes' limit stays as it is, and
    // is shown as it is.
    for (int i = 0; i < 4; ++i) {
        NumberBox* box = m_breaks[size_t(i)];
        const QSignalBlocker blocker(box);
        // For example, a stored 14 raises the limit to 14 and shows 14; the next profile with all
        // counts at 10 or below sets the limit back to 10.
        box->setMaximum(std::max(10, values[i]));
        box->setValue(values[i]);
    }
    const QSignalBlocker blocker(m_indentTag);
    m_indentTag->setChecked(profile.Indent);
}

void LanguagePreferences::lineBreaksChanged(int box)
{
    if (m_loading || !m_elements->currentItem())
        return;
    untraced([&] {
        const QString name = m_elements->currentItem()->text();
        const auto found = TagProfiles().find(name);
        if (found == TagProfiles().end())
            return;
        clsHTMLElementProfile& profile = found->second;
        int* const fields[] = {&profile.Before, &profile.InsideStart, &profile.InsideEnd, &profile.After};
        *fields[box] = m_breaks[size_t(box)]->value();
        // The changed field is written into the profile in place, and the element name is then
        // passed on for that profile's breaks to be written.
        WriteTagProfileBreaks(name);
    });
}

void LanguagePreferences::fillElementList()
{
    // The previous flag is restored rather than cleared, because tabChanged calls this while it is
    // itself loading.
    const bool wasLoading = m_loading;
    m_loading = true;
    m_elements->clear();
    for (const auto& entry : TagProfiles())
        m_elements->addItem(entry.first);
    // Items come in TagProfiles order, but the list sorts them, so row 0 is the alphabetically
    // first element. With no profiles there is no current item, and the display below returns at
    // once.
    m_elements->setCurrentRow(0);
    m_loading = wasLoading;
    // Called after the flag is restored; it stores nothing, so it needs no suppression.
    showElementProfile();
}

void LanguagePreferences::resetTagPreferencesClick()
{
    untraced([&] {
        if (!AskYesNo(QStringLiteral("Do you really want to load default tag preferences?")))
            return;
        // An empty path means the factory file was not found.
        const QString factory = dataFileForReading(OriginalTagProfilesFile);
        if (factory.isEmpty()) {
            // Without the factory file there is nothing to reset to: the current profiles stay.
            ShowMessage(QStringLiteral("The default tag preferences file '") + OriginalTagProfilesFile +
                            QStringLiteral("' cannot be found. The current tag preferences are kept."),
                        MessageIcon::Warning);
            return;
        }
        // The list is emptied before the profiles are replaced; fillElementList then rebuilds it
        // from the loaded profiles.
        m_elements->clear();
        LoadTagPreferences(factory);
        fillElementList();
    });
}

void LanguagePreferences::tabChanged()
{
    mendwick::ErrorTrace trace(Component, "tabMain_Click");
    const bool wasLoading = m_loading;
    // Raised so that the setChecked and setValue calls below do not write back into the record
    // they are read from.
    m_loading = true;
    mendwick::Guard(trace, [&] {
        switch (tabs()->currentIndex()) {
        // Only the three language tabs choose a record; on the Fonts and Line Numbers tabs,
        // m_language keeps pointing at the last one loaded.
        case HtmlTab:
            setLanguage(LangHTML);
            fillElementList();
            m_tagsUpper->setChecked(m_language->ElementUpperCase);
            m_attributesUpper->setChecked(m_language->AttibuteUpperCase);
            m_htmlIndent->setValue(m_language->TabSize);
            break;
        case JScriptTab:
            setLanguage(LangJScript);
            m_indent[0]->setChecked(m_language->IndentSourceCode);
            m_tab[0]->setValue(m_language->TabSize);
            m_highlight[0]->setChecked(m_language->HighlightScriptTags);
            m_fill[0]->setColor(tintwell::OleColor(m_language->ScriptTagsFillColor));
            m_border[0]->setColor(tintwell::OleColor(m_language->ScriptTagsBorderColor));
            m_indicator[0]->setChecked(m_language->PrintScriptIndicator);
            break;
        case VBScriptTab:
            setLanguage(LangVBScript);
            // Connections imply indentation, so the record itself is corrected here even though
            // loading is in progress.
            if (m_language->PrintConnections)
                m_language->IndentSourceCode = true;
            m_indent[1]->setChecked(m_language->IndentSourceCode);
            m_tab[1]->setEnabled(m_language->IndentSourceCode);
            // An id that matches no button leaves the comment options unchanged.
            if (QAbstractButton* button = m_comments->button(m_language->CommentsIndentStyle))
                button->setChecked(true);
            m_connections->setChecked(m_language->PrintConnections);
            m_formatKeywords->setChecked(m_language->FormatKeywords);
            m_highlight[1]->setChecked(m_language->HighlightScriptTags);
            m_fill[1]->setColor(tintwell::OleColor(m_language->ScriptTagsFillColor));
            m_border[1]->setColor(tintwell::OleColor(m_language->ScriptTagsBorderColor));
            m_indicator[1]->setChecked(m_language->PrintScriptIndicator);
            m_tab[1]->setValue(m_language->TabSize);
            break;
        default:
            break;
        }
        ConfigureTabOrder();
    });
    m_loading = wasLoading;
}

void LanguagePreferences::ConfigureTabOrder()
{
    mendwick::ErrorTrace trace(Component, "ConfigureTabOrder");
    mendwick::Guard(trace, [&] {
        // The shared controls are re-enabled on every tab change.
        for (QWidget* control : {static_cast<QWidget*>(deviceList()), static_cast<QWidget*>(sampleView()),
                                 static_cast<QWidget*>(okButton()), static_cast<QWidget*>(cancelButton()),
                                 static_cast<QWidget*>(tabs())})
            control->setEnabled(true);
        TabOrder order;
        // Adds each button of a group in the order the group lists them.
        const auto addGroup = [&](QButtonGroup* buttons) {
            for (QAbstractButton* button : buttons->buttons())
                order.Add(button);
        };
        // The default branch covers the VBScript tab.
        switch (tabs()->currentIndex()) {
        case FontsTab:
            order.Add(m_classes);
            order.Add(m_font.name);
            order.Add(m_font.size);
            order.Add(m_font.color);
            order.Add(m_font.format);
            order.Add(m_font.monochrome);
            order.Add(m_defaults);
            break;
        case LineNumbersTab:
            order.Add(m_lineNumbers);
            order.Add(m_step);
            order.Add(m_fromSource);
            addGroup(m_restart);
            break;
        case HtmlTab:
            order.Add(m_elements);
            for (NumberBox* box : m_breaks)
                order.Add(box);
            order.Add(m_indentTag);
            order.Add(m_tagsUpper);
            order.Add(m_attributesUpper);
            order.Add(m_htmlIndent);
            break;
        case JScriptTab:
            order.Add(m_indent[0]);
            order.Add(m_tab[0]);
            order.Add(m_highlight[0]);
            order.Add(m_fill[0]);
            order.Add(m_border[0]);
            order.Add(m_indicator[0]);
            break;
        default:
            order.Add(m_indent[1]);
            order.Add(m_tab[1]);
            order.Add(m_connections);
            addGroup(m_comments);
            order.Add(m_highlight[1]);
            order.Add(m_fill[1]);
            order.Add(m_border[1]);
            order.Add(m_indicator[1]);
            break;
        }
        // The shared controls always come after the tab's own controls, so keyboard focus moves
        // from the page to the device list, the sample, OK, Cancel and the tabs.
        order.Add(deviceList());
        order.Add(sampleView());
        order.Add(okButton());
        order.Add(cancelButton());
        order.Add(tabs());
        // Read before ordering, because the enabling done by SetTabOrder is overridden from these
        // states just after.
        const bool numbering = m_lineNumbers->isChecked();
        const bool vbIndent = m_indent[1]->isChecked();
        order.SetTabOrder();
        // Ordering enables what it lists; what stands disabled for a reason stays so.
        m_step->setEnabled(numbering);
        m_fromSource->setEnabled(numbering);
        for (QAbstractButton* button : m_restart->buttons())
            button->setEnabled(numbering);
        m_tab[1]->setEnabled(vbIndent);
    });
}

} // namespace folionix
