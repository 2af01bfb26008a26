#pragma once

#include "FileListModel.h"

#include <FileFilter.h>

#include <QElapsedTimer>
#include <functional>
#include <vector>

namespace folionix {

// Walks a folder for the file list: its matching files in name order, then, when asked, each
// subfolder the same way, depth first. A folder is listed once however many links lead to it, so a
// link back up cannot make the walk endless; a folder that cannot be opened is passed over.
class FileLister
{
public:
    struct Callbacks
    {
        // "Processing folder ' <path>'" before each folder.
        std::function<void(const QString& status)> status;
        // Lets the window handle its events: once per folder and at least every 30 ms in between.
        std::function<void()> yield;
        // The rows of one folder (or of a part of a very large one), in name order.
        std::function<void(std::vector<FileListModel::Row> rows)> found;
        // Read after every file and before every folder; true stops the walk.
        std::function<bool()> cancelled;
    };

    // subfolders: the files of every folder below too; hiddenFolders: those whose names begin with
    // "." among them (the directory tree shows them by the same rule).
    FileLister(const FileFilter& filter, bool subfolders, Callbacks callbacks, bool hiddenFolders = false);

    // Lists folder (a path; a trailing separator is fine).
    void run(const QString& folder);

private:
    void listFolder(const QString& folder, std::vector<QString>& subfolders);
    void yieldIfDue();

    const FileFilter& m_filter;
    bool m_subfolders;
    bool m_hiddenFolders;
    Callbacks m_callbacks;
    QElapsedTimer m_sinceYield;
};

// The folder as the list shows it: no trailing separator, except for the root "/".
QString listedFolder(const QString& folder);

} // namespace folionix
