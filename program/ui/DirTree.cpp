#include "DirTree.h"

#include "AppIcons.h"
#include "Volumes.h"

#include <ErrorTrace.h>
#include <UserMessages.h>

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace folionix {

namespace {

// The busy pointer for as long as a level is read, back to normal however the reading ends.
class BusyPointer
{
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// An open directory stream, closed when it goes.
class Directory
{
public:
    explicit Directory(const QString& path) : m_dir(::opendir(QFile::encodeName(path).constData()))
    {
        m_error = m_dir ? 0 : errno;
    }
    ~Directory()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    QString errorText() const { return qt_error_string(m_error); }

    // The next entry that is a folder or a link to one, skipping "." and ".." (and hidden ones unless
    // wanted); null at the end.
    const char* nextFolder(bool withHidden)
    {
        while (const dirent* entry = ::readdir(m_dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (!withHidden || name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (entry->d_type == DT_DIR)
                return name;
            // A link is shown as what it points to, which one stat answers; file systems that do not
            // fill in the type need the same question.
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat info;
                if (::fstatat(::dirfd(m_dir), name, &info, 0) == 0 && S_ISDIR(info.st_mode))
                    return name;
            }
        }
        return nullptr;
    }

private:
    DIR* m_dir;
    int m_error = 0;
};

// Name order as a person reads it: digits by their value ("page9" before "page10"), letters without
// regard to case; names equal that way fall back to plain code-unit order, so the order is total and
// the same on every machine whatever its locale.
bool naturalLess(const QString& a, const QString& b)
{
    const qsizetype na = a.size(), nb = b.size();
    qsizetype i = 0, j = 0;
    while (i < na && j < nb) {
        const QChar ca = a.at(i), cb = b.at(j);
        if (ca.isDigit() && cb.isDigit()) {
            qsizetype zi = i, zj = j;
            while (zi < na && a.at(zi) == u'0')
                ++zi;
            while (zj < nb && b.at(zj) == u'0')
                ++zj;
            qsizetype ei = zi, ej = zj;
            while (ei < na && a.at(ei).isDigit())
                ++ei;
            while (ej < nb && b.at(ej).isDigit())
                ++ej;
            if (ei - zi != ej - zj)
                return ei - zi < ej - zj;
            for (qsizetype k = 0; k < ei - zi; ++k) {
                if (a.at(zi + k) != b.at(zj + k))
                    return a.at(zi + k) < b.at(zj + k);
            }
            i = ei;
            j = ej;
            continue;
        }
        const char16_t fa = ca.toCaseFolded().unicode(), fb = cb.toCaseFolded().unicode();
        if (fa != fb)
            return fa < fb;
        ++i;
        ++j;
    }
    if (na - i != nb - j)
        return na - i < nb - j;
    return a < b;
}

// A folder key with exactly one "/" at the end, so that a child's key is this plus its name and "/"
// whichever way the root was typed.
QString folderPrefix(const QString& key)
{
    qsizetype end = key.size();
    while (end > 0 && key.at(end - 1) == u'/')
        --end;
    if (end == 0)
        return key.isEmpty() ? QString() : QStringLiteral("/");
    return key.left(end) + u'/';
}

// The trimmed form mount points are compared in.
QString withoutTrailingSlash(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed;
}

DirTree::Picture pictureOf(VolumeType type)
{
    switch (type) {
    case VolumeType::Removable:
        return DirTree::Picture::RemovableDrive;
    case VolumeType::Optical:
        return DirTree::Picture::OpticalDrive;
    case VolumeType::Fixed:
        break;
    }
    return DirTree::Picture::FixedDrive;
}

void setPicture(QTreeWidgetItem* node, DirTree::Picture which)
{
    node->setIcon(0, DirTree::picture(which));
    node->setData(0, DirTree::PictureRole, int(which));
}

// A node whose children are not read yet.
void addPlaceholder(QTreeWidgetItem* node)
{
    node->addChild(new QTreeWidgetItem(QStringList{QString()}));
}

void showErrors(const QPointer<DirTree>& tree, const QStringList& messages)
{
    // Each box runs an event loop of its own, in which the window may go away.
    for (const QString& message : messages) {
        if (!tree)
            return;
        ShowMessage(message, MessageIcon::Error);
    }
}

} // namespace

DirTree::DirTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("DirTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setAccessibleName(tr("Folders"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of text with a small picture; with many thousands of folders in one level
    // this spares measuring each row.
    setUniformRowHeights(true);

    m_listTimer.setSingleShot(true);
    m_listTimer.setInterval(ListDelayMs);
    connect(&m_listTimer, &QTimer::timeout, this, [this] {
        if (QTreeWidgetItem* node = currentItem())
            dirtree_NodeClick(node);
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        m_listTimer.stop();
        dirtree_NodeClick(node);
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        DirTree_Expand(node);
        showOpenPicture(node, true);
    });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* node) { showOpenPicture(node, false); });
}

QTreeWidgetItem* DirTree::SelectedNode() const
{
    mendwick::ErrorTrace trace("DirTree", "SelectedNode");
    return mendwick::Guard(
        trace,
        [&]() -> QTreeWidgetItem* {
            const QList<QTreeWidgetItem*> selected = selectedItems();
            return selected.isEmpty() ? nullptr : selected.first();
        },
        static_cast<QTreeWidgetItem*>(nullptr));
}

void DirTree::GoDirectory(const QString& path)
{
    mendwick::ErrorTrace trace("DirTree", "GoDirectory");
    mendwick::Guard(trace, [&] {
        m_listTimer.stop();
        if (path.trimmed().compare(QLatin1String("[All Drives]"), Qt::CaseInsensitive) == 0) {
            trace.Stage("Calling LoadAllDrives");
            LoadAllDrivesn();
        } else {
            trace.Stage("Calling LoadTreeView(", path, ")");
            LoadTreeView(path);
        }
    });
}

QString DirTree::nodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QIcon DirTree::picture(Picture which)
{
    // Made once: the theme lookup is not free, and shared icons keep ten thousand nodes light.
    static const std::array<QIcon, 5> pictures = {
        themedIcon("drive-removable-media", "drive-removable"), themedIcon("drive-harddisk", "drive"),
        themedIcon("drive-optical", "drive-optical"), themedIcon("folder", "folder"),
        themedIcon("folder-open", "folder-open")};
    const int index = int(which) - 1;
    return index >= 0 && index < int(pictures.size()) ? pictures[size_t(index)] : QIcon();
}

void DirTree::setShowHiddenFolders(bool show)
{
    m_showHidden = show;
}

void DirTree::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != QAbstractItemView::EditingState) {
        m_listTimer.stop();
        if (QTreeWidgetItem* node = currentItem())
            dirtree_NodeClick(node);
        event->accept();
        return;
    }
    const QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    // Listing waits for a pause, so that walking through the tree with the keys stays quick.
    if (currentItem() && currentItem() != before)
        m_listTimer.start();
}

void DirTree::LoadAllDrivesn()
{
    mendwick::ErrorTrace trace("DirTree", "LoadAllDrivesn");
    mendwick::Guard(trace, [&] {
        clear();
        QList<Volume> volumes = mountedVolumes();
        std::stable_partition(volumes.begin(), volumes.end(), [](const Volume& v) {
            return withoutTrailingSlash(v.mountPoint) == QStringLiteral("/");
        });
        QList<QTreeWidgetItem*> roots;
        roots.reserve(volumes.size());
        for (const Volume& volume : volumes) {
            const QString path = folderPrefix(volume.mountPoint);
            const QString mountPoint = withoutTrailingSlash(volume.mountPoint);
            const QString entry =
                volume.label.isEmpty() ? mountPoint : mountPoint + QStringLiteral(" [") + volume.label + u']';
            trace.Stage("Get drive type of path = '", path, "'");
            const Picture image = pictureOf(volume.type);
            trace.Stage("Add node. Path = '", path + QStringLiteral("' - '") + entry, "'");
            auto* root = new QTreeWidgetItem(QStringList{entry});
            root->setData(0, KeyRole, path);
            setPicture(root, image);
            trace.Stage("Add child node. Path = '", path + QStringLiteral("' - '") + entry, "'");
            addPlaceholder(root);
            roots << root;
        }
        addTopLevelItems(roots);
    });
}

void DirTree::LoadTreeView(const QString& root)
{
    mendwick::ErrorTrace trace("DirTree", "LoadTreeView");
    mendwick::Guard(trace, [&] {
        clear();
        // A root that is a volume's mount point shows that volume's kind; any other folder a fixed disk.
        Picture image = Picture::FixedDrive;
        const QString mountPoint = withoutTrailingSlash(root);
        for (const Volume& volume : mountedVolumes()) {
            if (withoutTrailingSlash(volume.mountPoint) == mountPoint) {
                image = pictureOf(volume.type);
                break;
            }
        }
        auto* node = new QTreeWidgetItem(QStringList{root});
        node->setData(0, KeyRole, root);
        setPicture(node, image);
        addPlaceholder(node);
        addTopLevelItem(node);
        node->setExpanded(true);
        // The view reports the expansion only while it lays items out; make sure the level is read.
        DirTree_Expand(node);
        // Chosen from code: nothing is listed here, the caller decides that.
        setCurrentItem(node);
        node->setSelected(true);
    });
}

void DirTree::DirTree_Expand(QTreeWidgetItem* node)
{
    mendwick::ErrorTrace trace("DirTree", "DirTree_Expand");
    QStringList errors;
    mendwick::Guard(trace, [&] {
        if (!node || node->childCount() == 0 || !node->child(0)->text(0).isEmpty())
            return; // read before, or nothing to read
        BusyPointer busy;
        QTreeWidgetItem* placeholder = node->child(0);
        trace.Stage("Remove node '", placeholder->text(0), "'");
        delete node->takeChild(0);

        const QString key = nodeKey(node);
        trace.Stage("Set path '", key, "'");
        QStringList names;
        {
            Directory folder(key);
            if (!folder.isOpen()) {
                errors << QStringLiteral("Failure to process files in '") + key +
                              QStringLiteral("' due to error '") + folder.errorText() + u'\'';
                node->setExpanded(false);
                return;
            }
            while (const char* name = folder.nextFolder(m_showHidden))
                names << QFile::decodeName(name);
        }
        std::sort(names.begin(), names.end(), naturalLess);

        const QString prefix = folderPrefix(key);
        QList<QTreeWidgetItem*> children;
        children.reserve(names.size());
        for (const QString& name : names) {
            const QString childPath = prefix + name + u'/';
            trace.Stage("Add child node. Path = '", key + QStringLiteral("' - '") + childPath, "'");
            auto* child = new QTreeWidgetItem(QStringList{name});
            child->setData(0, KeyRole, childPath);
            setPicture(child, Picture::Folder);
            children << child;
            // Only whether there is a first subfolder matters here; the rest is read when it is opened.
            Directory sub(childPath);
            if (!sub.isOpen()) {
                errors << childPath + QStringLiteral(" is not available");
                continue;
            }
            if (sub.nextFolder(m_showHidden)) {
                trace.Stage("Add child node. Path = '", childPath, "'");
                addPlaceholder(child);
                // The open picture follows from the children: see showOpenPicture.
                trace.Stage("Set expandImage for  '", childPath, "'");
            }
        }
        const bool updates = updatesEnabled();
        setUpdatesEnabled(false);
        node->addChildren(children);
        setUpdatesEnabled(updates);
    });
    // The boxes come after the level is in place and the pointer is normal again.
    showErrors(QPointer<DirTree>(this), errors);
}

void DirTree::dirtree_NodeClick(QTreeWidgetItem* node)
{
    mendwick::ErrorTrace trace("DirTree", "dirtree_NodeClick");
    mendwick::Guard(trace, [&] {
        if (!node)
            return;
        const QString key = nodeKey(node);
        trace.Stage("Set path = ", key);
        {
            Directory folder(key);
            if (!folder.isOpen()) {
                const QString error = folder.errorText();
                ShowMessage(key + QStringLiteral(" is not available. Error = ") + error, MessageIcon::Error);
                return;
            }
        }
        emit Click(node);
    });
}

void DirTree::showOpenPicture(QTreeWidgetItem* node, bool open)
{
    // Only a folder that has subfolders opens; volumes and the home folder keep their picture.
    const auto shown = Picture(node->data(0, PictureRole).toInt());
    if (open && shown == Picture::Folder && node->childCount() > 0)
        setPicture(node, Picture::OpenFolder);
    else if (!open && shown == Picture::OpenFolder)
        setPicture(node, Picture::Folder);
}

} // namespace folionix
