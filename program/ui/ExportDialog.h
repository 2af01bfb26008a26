#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace folionix {

// The folder an export goes to when none is stored: the program's folder when it can be written,
// else the user's documents folder (an installed program's folder cannot be written).
QString defaultExportFolder(const QString& programFolder);

// The extension of an export format: ".rtf", ".pdf", ".html", or ".txt" for any other.
QString exportExtension(int32_t format);

// Chooses the export format and file and starts the export. Only "Export" names the file of the run
// (g_sExportFile); Cancel and closing the window clear it, so that a later print or preview never
// writes over it. Closing saves the settings.
class ExportDialog : public QDialog
{
    Q_OBJECT

public:
    // startExport starts the export run once the dialog is closed (the main window's preview command).
    explicit ExportDialog(std::function<void()> startExport, QWidget* parent = nullptr);
    ~ExportDialog() override;

    // The program's folder, for the default export folder (tests set another).
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    void load();

    // The number of the first checked format option among 0, 1, 2, 3, 4 and 99; 0 when none is.
    int32_t GetSelectedFormat() const;

    QLineEdit* fileNameBox() const { return m_fileName; }
    QPushButton* browseButton() const { return m_browse; }
    QRadioButton* formatOption(int32_t format) const;
    QCheckBox* openExportedFileBox() const { return m_open; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Closing, by any way: the settings saved, the export file kept only when exporting.
    void finish();
    void formatClick(int32_t format);
    void browseClick();
    void exportClick();
    QString exportFolder() const;
    QString defaultName() const;

    std::function<void()> m_startExport;
    QString m_programFolder;
    QLineEdit* m_fileName = nullptr;
    QPushButton* m_browse = nullptr;
    QButtonGroup* m_formats = nullptr;
    QCheckBox* m_open = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_loading = false;
    bool m_exporting = false; // closing through "Export": the file name stays for the run
};

} // namespace folionix
