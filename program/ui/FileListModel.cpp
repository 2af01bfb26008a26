/*
 * Holds the file list as a table of three columns, behind Qt's model/view interface: the name with
 * a check box, the last modified time, and the folder. Rows arrive in batches through append and
 * all go at once through clear. Checks change one row at a time through setData, which also emits
 * itemChecked with the row, or all together through setAllChecked. sort reorders the rows in place
 * and moves persistent indexes so that selections follow their rows. items() copies out the check
 * state, name and folder of each row, in the current order.
 */
#include "FileListModel.h"

#include <QLocale>
#include <algorithm>

namespace folionix {

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children, so a valid parent gets no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case NameColumn:
            // The name's tooltip shows the file's folder.
            return role == Qt::ToolTipRole ? QVariant(r.folder) : QVariant(r.name);
        case ModifiedColumn:
            // Formatted in the default locale's short format.
            return r.modified.isValid() ? QLocale().toString(r.modified, QLocale::ShortFormat) : QString();
        case PathColumn:
            // Like the time, the folder is shown only when the file's details could be read.
            return r.modified.isValid() ? r.folder : QString();
        }
        break;
    case Qt::CheckStateRole:
        if (index.column() == NameColumn)
            return r.checked ? Qt::Checked : Qt::Unchecked;
        break;
    case FolderRole:
        // Returned whatever the column.
        return r.folder;
    default:
        break;
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return tr("File Name");
    case ModifiedColumn:
        return tr("Last Modified");
    case PathColumn:
        return tr("Path");
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == NameColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != NameColumn || role != Qt::CheckStateRole ||
        index.row() >= int(m_rows.size()))
        return false;
    // Any value other than Qt::Checked unchecks the row, partial included.
    m_rows[size_t(index.row())].checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit itemChecked(index.row());
    return true;
}

// The order argument is not used: rows always come out ascending.
void FileListModel::sort(int column, Qt::SortOrder)
{
    if (column < NameColumn || column > PathColumn)
        return;
    m_sortColumn = column;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken before the rows move, so that each can be mapped to its row's new place.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    auto text = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); };
    std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
        const Row& a = m_rows[size_t(ia)];
        const Row& b = m_rows[size_t(ib)];
        int c = 0;
        if (column == ModifiedColumn) {
            // A file whose time could not be read has an empty column: it sorts first, as text would.
            if (a.modified.isValid() != b.modified.isValid())
                return !a.modified.isValid();
            c = a.modified < b.modified ? -1 : (b.modified < a.modified ? 1 : 0);
        } else if (column == PathColumn) {
            c = text(a.folder, b.folder);
        } else {
            c = text(a.name, b.name);
        }
        // Ties fall back to the folder and then the name, both case-insensitively. For example,
        // two "a.txt" rows from "/x" and "/y" under name order put "/x" first; rows still equal
        // keep their earlier order through stable_sort.
        if (c == 0)
            c = text(a.folder, b.folder);
        if (c == 0)
            c = text(a.name, b.name);
        return c < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRow(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // Maps each old row to its new one: order {2,0,1} means new row 0 was old row 2, which
        // gives newRow {1,2,0}.
        newRow[size_t(order[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(order[i])]));
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newRow[size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void FileListModel::append(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    // Announces the rows the batch will take up: with 5 rows present and 3 appended, these are
    // rows 5 to 7.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void FileListModel::setAllChecked(bool checked)
{
    if (m_rows.empty())
        return;
    for (Row& r : m_rows)
        r.checked = checked;
    // One signal covers the whole name column rather than one per row.
    emit dataChanged(index(0, NameColumn), index(int(m_rows.size()) - 1, NameColumn), {Qt::CheckStateRole});
}

std::vector<FileListItem> FileListModel::items() const
{
    std::vector<FileListItem> list;
    list.reserve(m_rows.size());
    for (const Row& r : m_rows)
        list.push_back({r.checked, r.name, r.folder});
    return list;
}

} // namespace folionix
