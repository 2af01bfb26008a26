#include "SourcePanel.h"

#include "AppIcons.h"
#include "WindowRoutines.h"

#include <ColorPicker.h>
#include <ErrorTrace.h>
#include <FontSetup.h>
#include <Options.h>

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace folionix {

namespace {

const QStringList FontSizes = {
    QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"),
    QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
    QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28"),
};

tintwell::ColorPicker* makePicker(const char* name, const QString& tip)
{
    auto* picker = new tintwell::ColorPicker;
    picker->setObjectName(QLatin1String(name));
    picker->setAppearance(tintwell::ColorPicker::Flat);
    picker->setBackColor(tintwell::systemColor(15));
    picker->setFixedSize(600 / tintwell::ColorPicker::TwipsPerPixel, 315 / tintwell::ColorPicker::TwipsPerPixel);
    picker->setToolTip(tip);
    picker->setAccessibleName(tip);
    return picker;
}

} // namespace

SourcePanel::SourcePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picRight"));
    m_fileName = new QLabel;
    m_fileName->setObjectName(QStringLiteral("lblFileName"));
    m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fileName->setAccessibleName(tr("File shown"));
    m_source = new QPlainTextEdit;
    m_source->setObjectName(QStringLiteral("rtfSource"));
    m_source->setReadOnly(true);
    m_source->setAccessibleName(tr("Source text"));

    m_toolbar = new QToolBar;
    m_toolbar->setObjectName(QStringLiteral("tbSource"));
    m_toolbar->setAccessibleName(tr("Source preview tools"));
    m_toolbar->setIconSize(QSize(16, 16));
    m_showInBrowser = new QPushButton(tr("View in &Browser"));
    m_showInBrowser->setObjectName(QStringLiteral("cmdShowInBrowser"));
    m_showInBrowser->setToolTip(QStringLiteral("Source Preview Panel Text -  View in a Web Browser"));
    m_showInBrowser->setIcon(themedIcon("internet-web-browser", "browser"));
    m_background = makePicker("clrpBackground", QStringLiteral("Source Preview Panel Background Color"));
    m_fontName = new QComboBox;
    m_fontName->setObjectName(QStringLiteral("cboFontName"));
    m_fontName->setToolTip(QStringLiteral("Source Preview Panel Text -  Font Name"));
    m_fontName->setAccessibleName(tr("Font name"));
    m_fontName->setMinimumContentsLength(14);
    m_fontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_fontSize = new QComboBox;
    m_fontSize->setObjectName(QStringLiteral("cboFontSize"));
    m_fontSize->setToolTip(QStringLiteral("Source Preview Panel Text -  Font Size"));
    m_fontSize->setAccessibleName(tr("Font size"));
    m_foreground = makePicker("clrpForground", QStringLiteral("Source Preview Panel Text -  Font Color"));
    m_toolbar->addWidget(m_showInBrowser);
    m_toolbar->addWidget(m_background);
    m_toolbar->addWidget(m_fontName);
    m_toolbar->addWidget(m_fontSize);
    m_toolbar->addWidget(m_foreground);
    auto style = [&](const char* key, const char* theme, const char* fallback, const char* tip) {
        QAction* action = m_toolbar->addAction(themedIcon(theme, fallback), QLatin1String(key));
        action->setObjectName(QLatin1String(key));
        action->setData(QLatin1String(key));
        action->setCheckable(true);
        action->setToolTip(QLatin1String(tip));
        connect(action, &QAction::triggered, this, [this, action] {
            tbSourceButtonClick(action->data().toString());
        });
        return action;
    };
    m_bold = style("Bold", "format-text-bold", "bold", "Source Preview Panel Text -  Bold");
    m_italic = style("Italic", "format-text-italic", "italic", "Source Preview Panel Text -  Italic");
    m_wordWrap = style("WordWrap", "format-text-wrap", "wordwrap", "Source Preview Panel Text -  Word Wrapping");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_fileName);
    layout->addWidget(m_source, 1);
    layout->addWidget(m_toolbar);

    connect(m_fontName, &QComboBox::currentIndexChanged, this, &SourcePanel::fontNameChosen);
    connect(m_fontSize, &QComboBox::currentIndexChanged, this, &SourcePanel::fontSizeChosen);
    connect(m_foreground, &tintwell::ColorPicker::Click, this, &SourcePanel::ApplySourceTextFormat);
    connect(m_background, &tintwell::ColorPicker::Click, this, &SourcePanel::applyBackgroundColor);
    connect(m_showInBrowser, &QPushButton::clicked, this, &SourcePanel::showInBrowserRequested);
}

void SourcePanel::setReadyCheck(std::function<bool()> ready)
{
    m_ready = std::move(ready);
}

QAction* SourcePanel::styleButton(const QString& key) const
{
    for (QAction* action : {m_bold, m_italic, m_wordWrap})
        if (action->data().toString().compare(key, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

void SourcePanel::fillFontLists()
{
    QStringList names = QFontDatabase::families();
    names += substitutedFontNames();
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    m_fontName->clear();
    m_fontName->addItems(names);
    m_fontName->setCurrentIndex(names.size() > 1 ? 1 : 0);
    m_fontSize->clear();
    m_fontSize->addItems(FontSizes);
    // A size that is not in the list shows no size, rather than the first one.
    m_fontSize->setCurrentIndex(-1);
}

void SourcePanel::showWordWrapSetting()
{
    m_wordWrap->setChecked(Options().SourceWordWrap);
}

void SourcePanel::showFormatSettings()
{
    const clsOptions& options = Options();
    PositionItemInControl(m_fontName, options.SourceFontName);
    PositionItemInControl(m_fontSize, QString::number(options.SourceFontSize));
    m_bold->setChecked(options.SourceFontBold);
    m_italic->setChecked(options.SourceFontItalic);
    m_background->setColor(tintwell::OleColor(options.SourceBackColor));
    m_foreground->setColor(tintwell::OleColor(options.SourceFontColor));
}

void SourcePanel::ApplySourceTextFormat()
{
    if (!ready())
        return;
    clsOptions& options = Options();
    options.SourceFontColor = int32_t(m_foreground->Color());
    QFont font(m_fontName->currentText());
    bool sized = false;
    const int size = m_fontSize->currentText().toInt(&sized);
    // With no size chosen (a stored size the list lacks) the stored size still applies.
    font.setPointSize(sized && size > 0 ? size : std::max(1, int(options.SourceFontSize)));
    font.setBold(options.SourceFontBold);
    font.setItalic(options.SourceFontItalic);
    m_source->setFont(font);
    QPalette colours = m_source->palette();
    colours.setColor(QPalette::Text, tintwell::resolveColor(m_foreground->Color(), palette()));
    m_source->setPalette(colours);
    m_source->setLineWrapMode(options.SourceWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    emit formatApplied();
}

void SourcePanel::applyBackgroundColor()
{
    if (!ready())
        return;
    Options().SourceBackColor = int32_t(m_background->Color());
    QPalette colours = m_source->palette();
    colours.setColor(QPalette::Base, tintwell::resolveColor(m_background->Color(), palette()));
    m_source->setPalette(colours);
    emit formatApplied();
}

void SourcePanel::tbSourceButtonClick(const QString& key)
{
    if (!ready()) {
        // A click before the window is ready changes nothing, not even the button.
        if (QAction* button = styleButton(key))
            button->setChecked(!button->isChecked());
        return;
    }
    mendwick::ErrorTrace trace("frmMain", "tbSource_ButtonClick");
    mendwick::Guard(trace, [&] {
        clsOptions& options = Options();
        bool* setting = nullptr;
        if (key.compare(u"Bold", Qt::CaseInsensitive) == 0)
            setting = &options.SourceFontBold;
        else if (key.compare(u"Italic", Qt::CaseInsensitive) == 0)
            setting = &options.SourceFontItalic;
        else if (key.compare(u"WordWrap", Qt::CaseInsensitive) == 0)
            setting = &options.SourceWordWrap;
        if (setting) {
            *setting = !*setting;
            styleButton(key)->setChecked(*setting);
        }
        ApplySourceTextFormat();
    });
}

void SourcePanel::fontNameChosen()
{
    if (!ready())
        return;
    Options().SourceFontName = m_fontName->currentText();
    ApplySourceTextFormat();
}

void SourcePanel::fontSizeChosen()
{
    if (!ready() || m_fontSize->currentIndex() < 0)
        return;
    Options().SourceFontSize = int32_t(m_fontSize->currentText().toInt());
    ApplySourceTextFormat();
}

} // namespace folionix
