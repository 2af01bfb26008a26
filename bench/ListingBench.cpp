// folionix-listing-bench [FILES] [FOLDERS]: the file list's listing on a generated site of FILES
// files spread over FOLDERS folders (default 100,000 in 2,000), with subfolders on, as the main
// window runs it: the walk, the rows added to the list's model, the sort by name. Prints the time
// of each part and the longest stretch without handling the window's events (what a click on
// "Cancel Search" waits for at most). Not run by ctest.
#include <FileListModel.h>
#include <FileLister.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

using namespace folionix;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 2000;
    QTemporaryDir tmp;
    // Folders three levels deep: 20 top folders, each with its share of nested ones.
    QStringList paths;
    for (int f = 0; f < folders; ++f) {
        const QString path =
            tmp.path() + QStringLiteral("/top%1/mid%2/leaf%3").arg(f % 20).arg((f / 20) % 10).arg(f);
        QDir().mkpath(path);
        paths << path;
    }
    for (int i = 0; i < files; ++i) {
        QFile file(paths[i % folders] + QStringLiteral("/page%1.%2").arg(i).arg(i % 3 ? "asp" : "inc"));
        if (file.open(QIODevice::WriteOnly))
            file.write("<% x %>");
    }
    std::printf("site: %d files in %d folders\n", files, folders);

    FileListModel model;
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.resize(600, 400);
    view.show();
    QElapsedTimer total;
    QElapsedTimer sinceYield;
    qint64 longest = 0;
    int yields = 0;
    FileLister::Callbacks callbacks;
    callbacks.yield = [&] {
        longest = std::max(longest, sinceYield.elapsed());
        QCoreApplication::processEvents();
        ++yields;
        sinceYield.restart();
    };
    // As the main window does it: the rows go into the list at once when the walk is done.
    std::vector<FileListModel::Row> found;
    callbacks.found = [&](std::vector<FileListModel::Row> rows) {
        found.insert(found.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    };
    callbacks.cancelled = [] { return false; };
    const FileFilter filter(QStringLiteral("*.asp;*.htm;*.htm;*.css"));
    total.start();
    sinceYield.start();
    view.setUpdatesEnabled(false);
    FileLister(filter, true, callbacks).run(tmp.path());
    model.append(std::move(found));
    const qint64 walked = total.elapsed();
    view.setUpdatesEnabled(true);
    model.sort(FileListModel::NameColumn);
    const qint64 sorted = total.elapsed();
    view.header()->setResizeContentsPrecision(1000);
    view.header()->resizeSections(QHeaderView::ResizeToContents);
    QCoreApplication::processEvents();
    const qint64 shown = total.elapsed();
    std::printf(
        "listed %d rows: walk and fill %lld ms, sort %lld ms, columns and paint %lld ms, total %lld ms\n",
        model.rowCount(), walked, sorted - walked, shown - sorted, shown);
    std::printf("events handled %d times; longest stretch without them %lld ms\n", yields, longest);
    return 0;
}
