#pragma once

#include <QIcon>
#include <QString>
#include <QTimer>
#include <QTreeWidget>

namespace folionix {

// The tree of volumes and folders of the main window. Each level is read from disk only when the
// user opens it; until then a node holds one placeholder child with the text "". The tree is not
// refreshed when folders change on disk: GoDirectory builds it anew.
//
// Data of every node, column 0:
//   KeyRole (Qt::UserRole)         QString  the folder's path, ending in exactly one "/" for folders
//                                           and volumes; a one-folder root keeps its text unchanged
//   PictureRole (Qt::UserRole + 1) int      the Picture the node shows now
// The placeholder has neither.
//
// Keyboard: the arrow keys, Home/End, Page Up/Down and type-ahead move through the tree as in any
// tree view; once the user pauses for ListDelayMs on a node, its folder is listed (Click), so that
// holding an arrow key down does not list every folder on the way. Return or Enter lists it at once.
class DirTree : public QTreeWidget
{
    Q_OBJECT

public:
    enum DataRole
    {
        KeyRole = Qt::UserRole,
        PictureRole = Qt::UserRole + 1,
    };

    // The node pictures; the values are the picture numbers the tree has always used.
    enum class Picture
    {
        RemovableDrive = 1,
        FixedDrive = 2,
        OpticalDrive = 3,
        Folder = 4,
        OpenFolder = 5,
    };

    // How long the selection must rest after a key press before the folder is listed.
    static constexpr int ListDelayMs = 300;

    explicit DirTree(QWidget* parent = nullptr);

    // The selected node, or none.
    QTreeWidgetItem* SelectedNode() const;

    // Rebuilds the tree: every volume of the machine for "[All Drives]" (blanks around it and case do
    // not matter), otherwise the one folder `path`, expanded and selected without raising Click.
    void GoDirectory(const QString& path);

    // The path kept in a node; empty for none and for a placeholder.
    static QString nodeKey(const QTreeWidgetItem* node);

    // The icon a picture is drawn with; every node with that picture shares it.
    static QIcon picture(Picture which);

    // Folders whose names begin with "." are left out unless this is on. A change applies to the
    // levels loaded after it; GoDirectory applies it to the whole tree.
    void setShowHiddenFolders(bool show);
    bool showHiddenFolders() const { return m_showHidden; }

signals:
    // The user chose a folder that can be opened; node's key is its path.
    void Click(QTreeWidgetItem* node);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadAllDrivesn();
    void LoadTreeView(const QString& root);
    void DirTree_Expand(QTreeWidgetItem* node);
    void dirtree_NodeClick(QTreeWidgetItem* node);

    void showOpenPicture(QTreeWidgetItem* node, bool open);

    bool m_showHidden = false;
    QTimer m_listTimer; // the pause after keyboard moves
};

} // namespace folionix
