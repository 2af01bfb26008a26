#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace folionix {

// What the user confirmed in a file dialog: the chosen path and the name filter that was selected.
struct FileDialogChoice
{
    QString path;
    QString nameFilter;
};

// Runs a configured file dialog and reports the choice; nothing when the user cancelled. The default
// runs the dialog modally; tests install one that inspects the dialog and answers at once.
using FileDialogRunner = std::function<std::optional<FileDialogChoice>(QFileDialog& dialog)>;
// Runs a configured folder dialog; the chosen folder, or nothing when the user cancelled.
using FolderBrowserRunner = std::function<std::optional<QString>(QFileDialog& dialog)>;

// The open-file and save-file dialogs behind a set of properties that callers fill in, show, and read
// back. A cancelled dialog changes no property and raises nothing; callers notice it by Filename
// being unchanged.
class clsOpenSave
{
public:
    clsOpenSave();

    // Kept for callers that set it; cancelling never raises, whatever it says.
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool value) { m_cancelError = value; }
    // Added to a typed name that has no extension (without the dot).
    QString DefaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString& value) { m_defaultExt = value; }
    // The caption; "" gives the usual "Open" or "Save As".
    QString DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString& value) { m_dialogTitle = value; }
    // In: the name shown first. Out: the chosen full path.
    QString Filename() const { return m_filename; }
    void setFilename(const QString& value) { m_filename = value; }
    // Out: the chosen file's name without its folder.
    QString FileTitle() const { return m_fileTitle; }
    void setFileTitle(const QString& value) { m_fileTitle = value; }
    // Descriptions and pattern lists alternating, separated by "|", patterns within a list by ";".
    // Read back with "|" separators and without separators at the end.
    QString Filter() const;
    void setFilter(const QString& value);
    // The selected description and pattern pair, counted from 1.
    int FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(int value) { m_filterIndex = value; }
    // The caller's dialog flags, passed through unchanged. The read-only box (4) does not exist here,
    // and the open dialog always asks for an existing file, the save dialog before overwriting one.
    int32_t flags() const { return m_flags; }
    void setFlags(int32_t value) { m_flags = value; }
    // The folder shown first; the user's home folder until set. After a confirm: the chosen file's
    // folder, so that the next dialog opens where the user went.
    QString InitDir() const { return m_initDir; }
    void setInitDir(const QString& value) { m_initDir = value; }
    // The longest path, in characters, that may be chosen; a longer one counts as a cancel.
    int MaxFileSize() const { return m_maxFileSize; }
    void setMaxFileSize(int value) { m_maxFileSize = value; }
    // The window the dialog is modal to; none gives an application-modal dialog.
    QWidget* hwnd() const { return m_owner; }
    void setHwnd(QWidget* owner) { m_owner = owner; }
    // Out: where the extension starts in Filename, counted as the dialog counts it: the number of
    // characters before the extension (the dot's position counted from 1), so that
    // Filename.mid(FileExt()) is the extension. 0 when the name has none.
    int FileExt() const { return m_fileExt; }
    void setFileExt(int value) { m_fileExt = value; }

    // Show the dialog; true when the user confirmed a file and the properties were updated.
    bool ShowOpen();
    bool ShowSave();

    // The dialog's name filters for the current Filter: "description (pattern pattern ...)".
    QStringList nameFilters() const;

    // Replaces how the dialogs run (tests); an empty runner restores the modal dialog.
    static void setDialogRunner(FileDialogRunner runner);

private:
    bool show(bool save);

    bool m_cancelError = false;
    QString m_defaultExt;
    QString m_dialogTitle;
    QString m_filename;
    QString m_fileTitle;
    QString m_filter; // kept as the dialogs take it: NUL-separated, ended by two NULs
    int m_filterIndex = 1;
    int32_t m_flags = 0;
    QString m_initDir;
    int m_maxFileSize = 260;
    QWidget* m_owner = nullptr;
    int m_fileExt = 0;
};

// Lets the user pick a folder; title is the dialog's caption. The chosen folder's full path, or ""
// when the user cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title);

// Replaces how the folder dialog runs (tests); an empty runner restores the modal dialog.
void setFolderBrowserRunner(FolderBrowserRunner runner);

} // namespace folionix
