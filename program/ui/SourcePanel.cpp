#include "SourcePanel.h"

#include "AppIcons.h"
#include "WindowRoutines.h"

#include <ColorPicker.h>
#include <CommonRoutines.h>
#include <ErrorTrace.h>
#include <FontSetup.h>
#include <Options.h>
#include <SourceReader.h>
#include <UserMessages.h>

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace folionix {

namespace {

const QStringList FontSizes = {
    QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
    QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"),
    QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("24"),
    QStringLiteral("26"), QStringLiteral("28"),
};

qint64 s_readLimit = qint64(64) * 1024 * 1024;

// The folder and the name with one separator between them, however either was written.
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    const bool folderEnds = folder.endsWith(u'/');
    const bool nameStarts = name.startsWith(u'/');
    if (folderEnds && nameStarts)
        return folder + name.mid(1);
    if (folderEnds || nameStarts)
        return folder + name;
    return folder + u'/' + name;
}

QString sizeNote(qint64 limit)
{
    const qint64 megabyte = qint64(1024) * 1024;
    if (limit % megabyte == 0)
        return QStringLiteral("  (first %1 MB shown)").arg(limit / megabyte);
    return QStringLiteral("  (first %1 bytes shown)").arg(limit);
}

// Where to end the first part of a file: after the last line end near the limit, so that no line and
// no character of a multi-byte code page is cut in two. The trail bytes of the legacy Asian code
// pages are never a line feed; the zero byte after one is the rest of a UTF-16LE line feed. Data
// without line ends near the limit (a disk image) is cut at the limit.
qsizetype firstPartEnd(const QByteArray& bytes)
{
    const qsizetype window = std::min<qsizetype>(64 * 1024, bytes.size() / 2);
    const qsizetype lineFeed = bytes.lastIndexOf('\n');
    if (lineFeed < 0 || lineFeed < bytes.size() - window)
        return bytes.size();
    qsizetype end = lineFeed + 1;
    if (end < bytes.size() && bytes[end] == '\0')
        ++end;
    return end;
}

// A line of megabytes (minified script, an embedded picture, a binary file) takes the text box seconds
// to lay out, and longer the more it wraps, while pieces of it cost nothing until they are scrolled
// into view. Such a line is shown in pieces, each on a line of its own (the label says so); a piece
// never ends inside a surrogate pair. *broken tells whether any line was.
QString breakLongLines(QString text, bool* broken)
{
    const qsizetype limit = SourcePanel::LongestShownLine;
    qsizetype lineStart = 0;
    bool needed = false;
    for (qsizetype i = 0; i < text.size() && !needed; ++i) {
        if (text[i] == u'\n' || text[i] == u'\r')
            lineStart = i + 1;
        else if (i - lineStart >= limit)
            needed = true;
    }
    *broken = needed;
    if (!needed)
        return text;
    QString shown;
    shown.reserve(text.size() + text.size() / limit + 1);
    const QChar* chars = text.constData();
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = chars[i];
        if (c == u'\n' || c == u'\r') {
            length = 0;
        } else if (length >= limit && !c.isLowSurrogate()) {
            shown += u'\n';
            length = 0;
        }
        shown += c;
        if (c != u'\n' && c != u'\r')
            ++length;
    }
    return shown;
}

tintwell::ColorPicker* makePicker(const char* name, const QString& tip)
{
    auto* picker = new tintwell::ColorPicker;
    picker->setObjectName(QLatin1String(name));
    picker->setAppearance(tintwell::ColorPicker::Flat);
    picker->setBackColor(tintwell::systemColor(15));
    picker->setFixedSize(600 / tintwell::ColorPicker::TwipsPerPixel,
                         315 / tintwell::ColorPicker::TwipsPerPixel);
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
    // The text is only ever replaced whole; an undo history would keep a second copy of every file.
    m_source->setUndoRedoEnabled(false);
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
    m_encoding = new QComboBox;
    m_encoding->setObjectName(QStringLiteral("cboSourceEncoding"));
    m_encoding->setToolTip(QStringLiteral("Source Preview Panel Text -  Encoding of the source files"));
    m_encoding->setAccessibleName(tr("Source encoding"));
    m_encoding->addItem(tr("Automatic"), QStringLiteral("auto"));
    for (const char* name :
         {"UTF-8",        "windows-1252", "GB18030",      "Big5",        "Shift_JIS",  "EUC-KR",
          "windows-1251", "windows-1250", "windows-1256", "ISO-8859-1",  "ISO-8859-2", "ISO-8859-3",
          "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",  "ISO-8859-8", "ISO-8859-9",
          "ISO-8859-10",  "ISO-8859-11",  "ISO-8859-13",  "ISO-8859-14", "ISO-8859-15"})
        m_encoding->addItem(QLatin1String(name), QLatin1String(name));
    m_encoding->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* encodingLabel = new QLabel(tr("E&ncoding:"));
    encodingLabel->setObjectName(QStringLiteral("lblSourceEncoding"));
    encodingLabel->setBuddy(m_encoding);
    encodingLabel->setContentsMargins(6, 0, 2, 0);
    m_toolbar->addWidget(m_showInBrowser);
    m_toolbar->addWidget(encodingLabel);
    m_toolbar->addWidget(m_encoding);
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
        connect(action, &QAction::triggered, this,
                [this, action] { tbSourceButtonClick(action->data().toString()); });
        return action;
    };
    m_bold = style("Bold", "format-text-bold", "bold", "Source Preview Panel Text -  Bold");
    m_italic = style("Italic", "format-text-italic", "italic", "Source Preview Panel Text -  Italic");
    m_wordWrap =
        style("WordWrap", "format-text-wrap", "wordwrap", "Source Preview Panel Text -  Word Wrapping");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_fileName);
    layout->addWidget(m_source, 1);
    layout->addWidget(m_toolbar);

    connect(m_fontName, &QComboBox::currentIndexChanged, this, &SourcePanel::fontNameChosen);
    connect(m_fontSize, &QComboBox::currentIndexChanged, this, &SourcePanel::fontSizeChosen);
    connect(m_encoding, &QComboBox::currentIndexChanged, this, &SourcePanel::encodingChosen);
    connect(m_foreground, &tintwell::ColorPicker::Click, this, &SourcePanel::ApplySourceTextFormat);
    connect(m_background, &tintwell::ColorPicker::Click, this, &SourcePanel::applyBackgroundColor);
    connect(m_showInBrowser, &QPushButton::clicked, this, &SourcePanel::cmdShowInBrowser_Click);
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

// The stored encoding chosen in the list; a name set elsewhere (the exporter's --set, a hand edit)
// and not in the list yet is added to it, so the list always says what the sources are read in.
void SourcePanel::showEncodingSetting()
{
    const QString stored = Options().SourceEncoding.trimmed();
    int index = 0;
    if (!stored.isEmpty() && stored.compare(u"auto", Qt::CaseInsensitive) != 0) {
        index = -1;
        for (int i = 1; i < m_encoding->count() && index < 0; ++i)
            if (m_encoding->itemData(i).toString().compare(stored, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0) {
            m_encoding->addItem(stored, stored);
            index = m_encoding->count() - 1;
        }
    }
    const QSignalBlocker quiet(m_encoding);
    m_encoding->setCurrentIndex(index);
}

void SourcePanel::encodingChosen()
{
    if (!ready() || m_encoding->currentIndex() < 0)
        return;
    Options().SourceEncoding = m_encoding->currentData().toString();
    // The file shown is read again in it; the next run reads its files in it too.
    if (!m_path.isEmpty()) {
        const QFileInfo shown(m_path);
        ShowFile(shown.path(), shown.fileName());
    }
}

void SourcePanel::showFormatSettings()
{
    showEncodingSetting();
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

qint64 SourcePanel::readLimit()
{
    return s_readLimit;
}

void SourcePanel::setReadLimit(qint64 bytes)
{
    s_readLimit = std::max<qint64>(1, bytes);
}

void SourcePanel::ShowFile(const QString& folder, const QString& fileName)
{
    mendwick::ErrorTrace trace("frmMain", "ShowFile");
    mendwick::Guard(trace, [&] {
        const QString path = joinPath(folder, fileName);
        m_path = path;
        m_fileName->setText(path);
        // A file that went away after it was listed: its path, the old text, no message.
        if (!FileExists(path))
            return;
        const QString encoding = Options().SourceEncoding;
        const qint64 limit = readLimit();
        QString text;
        if (QFileInfo(path).size() > limit) {
            // A disk image or a log of gigabytes: the first part tells what the file is.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                mendwick::Err().Raise(
                    75, QStringLiteral("ShowFile"),
                    QStringLiteral("Cannot read \"%1\": %2.").arg(path, file.errorString()));
            QByteArray bytes = file.read(limit);
            bytes.truncate(firstPartEnd(bytes));
            QString error;
            text = decodeSource(bytes, encoding, nullptr, &error);
            if (!error.isEmpty())
                mendwick::Err().Raise(5, QStringLiteral("ShowFile"), error);
            m_fileName->setText(path + sizeNote(limit));
        } else {
            SourceText source = readSourceFile(path, encoding, nullptr);
            if (!source.ok)
                mendwick::Err().Raise(75, QStringLiteral("ShowFile"), source.error);
            text = std::move(source.text);
        }
        // Plain text always: the page's HTML is what the user came to see, not its rendering.
        bool broken = false;
        m_source->setPlainText(breakLongLines(std::move(text), &broken));
        if (broken)
            m_fileName->setText(m_fileName->text() +
                                tr("  (lines over %L1 characters shown in pieces)").arg(LongestShownLine));
        ApplySourceTextFormat();
    });
}

void SourcePanel::cmdShowInBrowser_Click()
{
    mendwick::ErrorTrace trace("frmMain", "cmdShowInBrowser_Click");
    mendwick::Guard(trace, [&] {
        if (FileExists(m_path)) {
            // StartDoc tells the user itself what went wrong.
            StartDoc(m_path);
            return;
        }
        ShowMessage(QStringLiteral("File ' ") + m_path + QStringLiteral("' does not exist"),
                    MessageIcon::Information);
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
