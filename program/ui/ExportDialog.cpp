/*
 * Builds the export dialog: a file name box with a browse button, a group of format options keyed
 * by format number, an "open exported file" check box, and Export and Cancel. The format, the
 * folder and the view-after setting go straight into Options() as the user changes them. load()
 * fills the controls from Options and runs before the dialog is used; m_loading keeps the values
 * it sets from being written back. Every format change rebuilds the file name from defaultName().
 * Export, Cancel and the close box each pass through finish(), which saves the settings; only
 * Export keeps g_sExportFile set and then calls the startExport callback.
 */
#include "ExportDialog.h"

#include "CommonDialogs.h"
#include "WindowRoutines.h"

#include <CommonRoutines.h>
#include <EngineState.h>
#include <ErrorTrace.h>
#include <Options.h>
#include <OptionsValidation.h>
#include <UserMessages.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace folionix {

namespace {

// The component name every ErrorTrace in this file reports under.
constexpr char Component[] = "frmExport";

// The options in the group, by format number; the visible ones top to bottom, then the two hidden.
const struct
{
    // Serves both as the option's button id in m_formats and as the value stored in
    // Options().ExportFormat.
    int32_t format;
    const char* caption;
    // GetSelectedFormat calls isChecked on the buttons for 0, 1, 2, 3, 4 and 99 with no null test,
    // so each of those numbers needs an entry here, hidden or not.
    bool visible;
} Formats[] = {{4, "RTF - Rich Text Format", true},
               {99, "PDF - Portable Document Format", true},
               {1, "HTML Plain", true},
               {3, "HTML Paged", true},
               {0, "HTML Plain", false},
               {2, "HTML Paged", false}};

// Adds "/" unless the folder already ends in "/" or "\": "/home/u/Exports" becomes
// "/home/u/Exports/", while "C:\Exports\" stays as it is; an empty folder becomes "/".
QString withSeparator(const QString& folder)
{
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

} // namespace

QString defaultExportFolder(const QString& programFolder)
{
    const QFileInfo program(programFolder);
    // The program folder counts only when it is named, exists as a directory and can be written.
    if (!programFolder.isEmpty() && program.isDir() && program.isWritable())
        return QDir::toNativeSeparators(program.absoluteFilePath());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the platform reports no documents location, the home folder is used instead.
    return QDir::toNativeSeparators(documents.isEmpty() ? QDir::homePath() : documents);
}

QString exportExtension(int32_t format)
{
    switch (format) {
    case 4:
        return QStringLiteral(".rtf");
    case 99:
        return QStringLiteral(".pdf");
    // 0 and 2 are the hidden twins of 1 and 3, so all four share ".html".
    case 0:
    case 1:
    case 2:
    case 3:
        return QStringLiteral(".html");
    default:
        return QStringLiteral(".txt");
    }
}

// m_programFolder starts as the application's folder; setProgramFolder can replace it before
// load().
ExportDialog::ExportDialog(std::function<void()> startExport, QWidget* parent)
    : QDialog(parent), m_startExport(std::move(startExport)),
      m_programFolder(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("frmExport"));
    auto* layout = new QVBoxLayout(this);

    auto* nameLabel = new QLabel(QStringLiteral("Export to file &name:"), this);
    layout->addWidget(nameLabel);
    auto* nameRow = new QHBoxLayout;
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("txtExportFile"));
    // Wide enough for about 48 average characters, so that a typical path shows whole.
    m_fileName->setMinimumWidth(m_fileName->fontMetrics().averageCharWidth() * 48);
    nameLabel->setBuddy(m_fileName);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("cmdSelectExportFile"));
    m_browse->setAccessibleName(tr("Choose the file"));
    m_browse->setToolTip(tr("Choose the file"));
    // Just wide enough for "...." plus 16 pixels of margin.
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    nameRow->addWidget(m_fileName, 1);
    nameRow->addWidget(m_browse);
    layout->addLayout(nameRow);

    auto* frame = new QGroupBox(QStringLiteral("Export format"), this);
    auto* options = new QVBoxLayout(frame);
    m_formats = new QButtonGroup(this);
    m_formats->setExclusive(true);
    for (const auto& f : Formats) {
        auto* option = new QRadioButton(QString::fromLatin1(f.caption), frame);
        option->setObjectName(QStringLiteral("optExportFormat_%1").arg(f.format));
        // Since the id is the format number, m_formats->button(format) and idClicked work in
        // format numbers directly.
        m_formats->addButton(option, f.format);
        options->addWidget(option);
        // Hidden options stay in the exclusive group, so code can still check them.
        option->setVisible(f.visible);
    }
    layout->addWidget(frame);

    m_open = new QCheckBox(QStringLiteral("&Open exported file"), this);
    m_open->setObjectName(QStringLiteral("chkOpenExportedFile"));
    m_open->setChecked(true);
    layout->addWidget(m_open);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_export = new QPushButton(QStringLiteral("&Export"), this);
    m_export->setObjectName(QStringLiteral("cmdOk"));
    m_export->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(m_export);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_formats, &QButtonGroup::idClicked, this, [this](int id) { formatClick(id); });
    connect(m_browse, &QPushButton::clicked, this, [this] { browseClick(); });
    connect(m_open, &QCheckBox::toggled, this, [this](bool on) {
        // load() sets this box from Options itself; the flag keeps that change from being written
        // back, so only the user's toggles are stored.
        if (!m_loading)
            Options().ViewExportedFile = on;
    });
    connect(m_export, &QPushButton::clicked, this, [this] { exportClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

ExportDialog::~ExportDialog() = default;

QRadioButton* ExportDialog::formatOption(int32_t format) const
{
    return qobject_cast<QRadioButton*>(m_formats->button(format));
}

int32_t ExportDialog::GetSelectedFormat() const
{
    // The group is exclusive, so the order matters only when nothing is checked, and then 0 is
    // returned.
    for (const int32_t format : {0, 1, 2, 3, 4, 99})
        if (formatOption(format)->isChecked())
            return format;
    return 0;
}

QString ExportDialog::exportFolder() const
{
    // A blank or whitespace-only stored path falls back to the default folder.
    const QString stored = Options().ExportPath.trimmed();
    return stored.isEmpty() ? defaultExportFolder(m_programFolder) : stored;
}

QString ExportDialog::defaultName() const
{
    QString program = mendwick::App().EXEName;
    if (program.isEmpty())
        program = QStringLiteral("Folionix");
    // Reads Options().ExportFormat, so a caller must store the format before calling this, as
    // formatClick does.
    return withSeparator(exportFolder()) + GetPathPart(program, PathBaseName) +
           exportExtension(Options().ExportFormat);
}

void ExportDialog::load()
{
    mendwick::ErrorTrace trace(Component, "Form_Load");
    m_loading = true;
    mendwick::Guard(trace, [&] {
        // Writes the folder into Options, so from here on exportFolder() returns the stored value
        // even when it was only the default.
        Options().ExportPath = exportFolder();
        m_fileName->setText(defaultName());
        ShowCaption(this);
        // A hidden format (0, the default of a first start, or 2) shows as its visible twin, which
        // exports the same; a number of no format as RTF, the first option.
        int32_t shown = Options().ExportFormat;
        if (shown == 0 || shown == 2)
            ++shown;
        QRadioButton* stored = formatOption(shown);
        if (!stored)
            stored = formatOption(4);
        stored->setChecked(true);
        // setChecked from code does not emit idClicked, so formatClick is called directly. For
        // example, a stored 0 is shown as 1, and formatClick(1) then stores 1 as the format.
        formatClick(m_formats->id(stored));
        m_open->setChecked(Options().ViewExportedFile);
    });
    m_loading = false;
}

void ExportDialog::formatClick(int32_t format)
{
    mendwick::ErrorTrace trace(Component, "optExportFormat_Click");
    mendwick::Guard(trace, [&] {
        // Stored first because defaultName() reads it. This replaces any name typed or browsed
        // earlier with the default name in the export folder.
        Options().ExportFormat = format;
        const QString name = defaultName();
        m_fileName->setText(name);
        Options().ExportPath = GetPathPart(name, PathFolderNoSeparator);
    });
}

void ExportDialog::browseClick()
{
    mendwick::ErrorTrace trace(Component, "cmdSelectExportFile_Click");
    mendwick::Guard(trace, [&] {
        const int32_t format = GetSelectedFormat();
        clsOpenSave dialog;
        dialog.setCancelError(true);
        dialog.setFlags(4);
        // Patterns in both cases: some file dialogs match them case-sensitively.
        dialog.setFilter(QStringLiteral("All Files (*.*)|*.*|RTF File(*.rtf)|*.rtf;*.RTF|Html File(*.html)|"
                                        "*.html;*.HTML|PDF File(*.pdf)|*.pdf;*.PDF"));
        // The filter list runs All Files 1, RTF 2, Html 3, PDF 4: RTF picks 2, PDF picks 4, and
        // every HTML format (and anything else) picks 3.
        dialog.setFilterIndex(format == 4 ? 2 : format == 99 ? 4 : 3);
        // mid(1) drops the leading dot: ".pdf" becomes "pdf".
        dialog.setDefaultExt(exportExtension(format).mid(1));
        // The separator is added first so that the export folder itself, not its parent, is taken
        // as the folder part.
        dialog.setInitDir(GetPathPart(withSeparator(exportFolder()), PathFolder));
        dialog.setFilename(m_fileName->text().trimmed());
        dialog.setDialogTitle(QStringLiteral("Export to file"));
        // A save dialog: the export names a file that may not exist yet. Cancelled, nothing changes.
        if (!dialog.ShowSave())
            return;
        m_fileName->setText(dialog.Filename());
        // The chosen file's folder becomes the stored export folder for the next run.
        Options().ExportPath = GetPathPart(dialog.Filename(), PathFolderNoSeparator);
    });
}

void ExportDialog::exportClick()
{
    mendwick::ErrorTrace trace(Component, "cmdOk_Click");
    mendwick::Guard(trace, [&] {
        // One run at a time: while one goes on, another cannot start from here either.
        if (EngineBusy()) {
            QApplication::beep();
            return;
        }
        // Stored before the name is built, because exportExtension below is given this value.
        Options().ExportFormat = GetSelectedFormat();
        const QString typed = m_fileName->text().trimmed();
        if (typed.isEmpty()) {
            ShowMessage(QStringLiteral("Please specify a valid export filename"), MessageIcon::Information);
            m_fileName->setFocus();
            return;
        }
        // A name without a folder goes to the export folder; the format's extension replaces any other.
        QString folder = GetPathPart(typed, PathFolder);
        if (folder.isEmpty())
            folder = withSeparator(exportFolder());
        // For example, with "report.txt" typed, no folder, format 4 and the export folder
        // "/home/u/Exports", this gives "/home/u/Exports/report.rtf".
        const QString name =
            folder + GetPathPart(typed, PathBaseName) + exportExtension(Options().ExportFormat);
        Options().ExportPath = GetPathPart(folder, PathFolderNoSeparator);
        m_fileName->setText(name);
        g_sExportFile = name;
        // finish() keeps g_sExportFile only while this is set. Clearing it right after means any
        // later close still clears the file name.
        m_exporting = true;
        finish();
        QDialog::accept();
        m_exporting = false;
        // Page files of an earlier paged export are replaced by the writer once the new ones are all
        // written, and only those beyond the new page count removed: nothing is deleted beforehand.
        if (m_startExport)
            m_startExport();
    });
}

void ExportDialog::finish()
{
    // Cancel and the title bar's close leave no export file behind for the next run.
    if (!m_exporting)
        g_sExportFile.clear();
    // A failed save is swallowed, so closing always goes on.
    try {
        SaveOptions();
    } catch (...) {
    }
    mendwick::Err().Clear();
}

void ExportDialog::reject()
{
    // Covers the Cancel button and the Escape key, both of which reach reject().
    finish();
    QDialog::reject();
}

void ExportDialog::closeEvent(QCloseEvent* event)
{
    finish();
    event->accept();
}

} // namespace folionix
