#pragma once

#include <CodeProcessor.h>

#include <QAbstractTableModel>
#include <QDateTime>
#include <vector>

namespace folionix {

// The rows of the file list: a file's name, last-modified time and folder, and its tick. The row
// order is the order the ticked files are printed in. Sorting is always ascending, by name, by time
// (not by the time's text, which would put 12/1 before 2/1) or by folder; rows that compare equal
// keep their folder, then name, order.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn = 0,
        ModifiedColumn = 1,
        PathColumn = 2
    };
    // The folder of a row (the tag), on column 0; set also when the details could not be read.
    static constexpr int FolderRole = Qt::UserRole;

    struct Row
    {
        QString name;
        QString folder;
        QDateTime modified; // invalid when the file's details could not be read
        bool checked = false;
    };

    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A tick set through here (the view, a user) raises itemChecked.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Always ascending, whatever order is asked for.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void clear();
    void append(std::vector<Row> rows);
    // Ticks or unticks every row without raising itemChecked.
    void setAllChecked(bool checked);
    const Row& row(int index) const { return m_rows[size_t(index)]; }
    int sortColumn() const { return m_sortColumn; }
    // Every row as the engine takes them, in list order.
    std::vector<FileListItem> items() const;

signals:
    void itemChecked(int row);

private:
    std::vector<Row> m_rows;
    int m_sortColumn = NameColumn;
};

} // namespace folionix
