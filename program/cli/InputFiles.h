#pragma once

#include <CodeProcessor.h>
#include <FileFilter.h>

#include <QString>
#include <QStringList>
#include <vector>

namespace folionix {

// The files named on the command line as file-list entries: files as given, folders by the filter
// (and their subfolders when recursive; links to folders are not followed), in path order. An empty
// filter or "[All Files]" takes every file. Paths that do not exist and folders that cannot be read
// are told in problems, one message each. Files whose names are not valid in the locale's encoding
// are found and can be read all the same.
std::vector<FileListItem> CollectInputFiles(const QStringList& paths, const QString& filter, bool recursive,
                                            QStringList* problems);

} // namespace folionix
