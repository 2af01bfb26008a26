#pragma once

#include <QSplitter>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;
class QTreeView;

namespace folionix {

class DirTree;

// The main window's left pane: the home directory box and the directory tree above a splitter, the
// file filter, the file list and the file selection toolbar below it. The splitter's position is
// kept in twips, from the top of the pane, as the settings store it.
class FilePanes : public QSplitter
{
    Q_OBJECT

public:
    explicit FilePanes(QWidget* parent = nullptr);

    QComboBox* homeDirectory() const { return m_homeDirectory; }
    QPushButton* browseButton() const { return m_browse; }
    DirTree* dirTree() const { return m_dirTree; }
    QComboBox* fileFilter() const { return m_fileFilter; }
    QPushButton* applyButton() const { return m_apply; }
    QCheckBox* searchSubdirectories() const { return m_subdirectories; }
    QTreeView* fileList() const { return m_files; }
    QToolBar* selectionToolbar() const { return m_miniToolbar; }
    // The selection toolbar's button with this key ("SelectAll", "DeselectAll", "Export", "Print",
    // "Preview").
    QAction* selectionButton(const QString& key) const;

    // Where the bar lies, in twips from the top of the pane.
    int splitterTwips() const;
    // Puts the bar there, kept at least 100 twips from the top and 160 from the bottom.
    void setSplitterTwips(int twips);

signals:
    // A button of the selection toolbar, by its key.
    void selectionButtonClicked(const QString& key);

private:
    QComboBox* m_homeDirectory = nullptr;
    QPushButton* m_browse = nullptr;
    DirTree* m_dirTree = nullptr;
    QComboBox* m_fileFilter = nullptr;
    QPushButton* m_apply = nullptr;
    QCheckBox* m_subdirectories = nullptr;
    QTreeView* m_files = nullptr;
    QToolBar* m_miniToolbar = nullptr;
};

// The splitter rule shared by both bars: at least 100 twips, at most the container less 160.
int clampSplitterTwips(int position, int containerTwips);

inline constexpr int TwipsPerPixel = 15;

} // namespace folionix
