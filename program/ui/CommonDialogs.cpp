#include "CommonDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <vector>

namespace folionix {

namespace {

const QChar Nul(u'\0');

FileDialogRunner& dialogRunner()
{
    static FileDialogRunner runner;
    return runner;
}

FolderBrowserRunner& folderRunner()
{
    static FolderBrowserRunner runner;
    return runner;
}

std::optional<FileDialogChoice> runFileDialog(QFileDialog& dialog)
{
    if (const FileDialogRunner& runner = dialogRunner())
        return runner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return FileDialogChoice{files.first(), dialog.selectedNameFilter()};
}

std::optional<QString> runFolderDialog(QFileDialog& dialog)
{
    if (const FolderBrowserRunner& runner = folderRunner())
        return runner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList folders = dialog.selectedFiles();
    if (folders.isEmpty())
        return std::nullopt;
    return folders.first();
}

// One pattern list ("*.htm;*.html") as the dialog's space-separated patterns. "*.*" means every file,
// but as a wildcard it would skip names without a dot, so it becomes "*". Desktop dialogs may compare
// patterns with letter case, and a filter written "*.PDF" must still list "report.pdf", so each
// pattern also comes in lower and upper case.
QStringList dialogPatterns(const QString& list)
{
    QStringList patterns;
    for (const QString& written : list.split(u';', Qt::SkipEmptyParts)) {
        QString pattern = written.trimmed();
        if (pattern.isEmpty())
            continue;
        if (pattern == u"*.*")
            pattern = QStringLiteral("*");
        for (const QString& twin : {pattern, pattern.toLower(), pattern.toUpper()})
            if (!patterns.contains(twin))
                patterns.append(twin);
    }
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*"));
    return patterns;
}

struct FilterPair
{
    QString description;
    QString nameFilter;
};

// The pairs of a filter kept in the dialogs' form. The dialogs read pairs up to the first empty
// description, which the two closing NULs make.
std::vector<FilterPair> filterPairs(const QString& kept)
{
    const QStringList parts = kept.split(Nul);
    std::vector<FilterPair> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break;
        const QStringList patterns = dialogPatterns(parts[i + 1]);
        pairs.push_back({description, QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '))});
    }
    if (pairs.empty())
        pairs.push_back({QStringLiteral("All Files"), QStringLiteral("All Files (*)")});
    return pairs;
}

} // namespace

clsOpenSave::clsOpenSave() : m_initDir(QDir::toNativeSeparators(QDir::homePath()))
{
    setFilter(QStringLiteral("All Files (*.*)|*.*"));
}

void clsOpenSave::setFilter(const QString& value)
{
    m_filter = value;
    m_filter.replace(u'|', Nul);
    m_filter += Nul;
    m_filter += Nul;
}

QString clsOpenSave::Filter() const
{
    QString text = m_filter;
    text.replace(Nul, u'|');
    while (text.endsWith(u'|'))
        text.chop(1);
    return text;
}

QStringList clsOpenSave::nameFilters() const
{
    QStringList filters;
    for (const FilterPair& pair : filterPairs(m_filter))
        filters.append(pair.nameFilter);
    return filters;
}

void clsOpenSave::setDialogRunner(FileDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

bool clsOpenSave::ShowOpen()
{
    return show(false);
}

bool clsOpenSave::ShowSave()
{
    return show(true);
}

bool clsOpenSave::show(bool save)
{
    const QString caption = !m_dialogTitle.isEmpty() ? m_dialogTitle
                            : save                   ? QFileDialog::tr("Save As")
                                                     : QFileDialog::tr("Open");
    // On the heap and watched: the owner may go away while the dialog's loop runs, taking it along.
    QPointer<QFileDialog> dialog = new QFileDialog(m_owner, caption);
    dialog->setObjectName(save ? QStringLiteral("dlgSave") : QStringLiteral("dlgOpen"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The descriptions already name their patterns; the lower and upper case twins would only clutter.
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = nameFilters();
    dialog->setNameFilters(filters);
    if (m_filterIndex >= 1 && m_filterIndex <= filters.size())
        dialog->selectNameFilter(filters[m_filterIndex - 1]);
    dialog->setDefaultSuffix(m_defaultExt.trimmed());
    const QString folder = m_initDir.trimmed();
    dialog->setDirectory(folder.isEmpty() ? QDir::homePath() : QDir::fromNativeSeparators(folder));
    if (!m_filename.trimmed().isEmpty())
        dialog->selectFile(QDir::fromNativeSeparators(m_filename.trimmed()));

    const std::optional<FileDialogChoice> choice = runFileDialog(*dialog);
    if (!dialog)
        return false;
    delete dialog.data();
    // A path that does not fit the buffer the caller allowed fails as the dialog would: as a cancel.
    if (!choice || choice->path.isEmpty() || choice->path.size() > m_maxFileSize)
        return false;

    // The chosen path exactly as it is: unlike Windows, names here may begin or end with blanks.
    const QFileInfo chosen(choice->path);
    m_filename = QDir::toNativeSeparators(choice->path);
    m_fileTitle = chosen.fileName();
    const qsizetype nameStart = m_filename.size() - m_fileTitle.size();
    const qsizetype dot = m_fileTitle.lastIndexOf(u'.');
    // A leading dot marks a hidden file, not an extension; a trailing one leaves no extension.
    m_fileExt = dot > 0 && dot + 1 < m_fileTitle.size() ? int(nameStart + dot + 1) : 0;
    m_initDir = QDir::toNativeSeparators(chosen.absolutePath());
    // A dialog that hides the patterns may name the filter by its description alone.
    const std::vector<FilterPair> pairs = filterPairs(m_filter);
    const QString selected = choice->nameFilter.trimmed();
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (selected == pairs[i].nameFilter || selected == pairs[i].description.trimmed()) {
            m_filterIndex = int(i + 1);
            break;
        }
    }
    return true;
}

QString BrowseForFolder(QWidget* owner, const QString& title)
{
    QPointer<QFileDialog> dialog = new QFileDialog(owner, title);
    dialog->setObjectName(QStringLiteral("dlgBrowseForFolder"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setDirectory(QDir::homePath());
    const std::optional<QString> folder = runFolderDialog(*dialog);
    if (!dialog)
        return {};
    delete dialog.data();
    if (!folder)
        return {};
    return QDir::toNativeSeparators(*folder);
}

void setFolderBrowserRunner(FolderBrowserRunner runner)
{
    folderRunner() = std::move(runner);
}

} // namespace folionix
