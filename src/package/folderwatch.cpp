#include "package/folderwatch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace vela {

namespace {

// Long enough for an editor's write, rename and attribute change to land as one save.
constexpr int quietMilliseconds = 50;

bool isQmlFile(const QFileInfo &file)
{
    const QString suffix = file.suffix();
    return suffix == QLatin1String("qml") || suffix == QLatin1String("js") || suffix == QLatin1String("mjs")
           || file.fileName() == QLatin1String("qmldir");
}

} // namespace

FolderWatch::FolderWatch(QObject *parent) : QObject(parent)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMilliseconds);
    // Folders tell of files made, renamed and removed; Qt's folder watches do not tell of writes
    // into a file, which its own watch does.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &quiet_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &quiet_, qOverload<>(&QTimer::start));
    connect(&quiet_, &QTimer::timeout, this, &FolderWatch::settle);
}

void FolderWatch::addTree(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const QString &tree : trees_)
        if (path == tree || path.startsWith(tree + QLatin1Char('/')))
            return;
    trees_.append(path);
    stamps_ = scan();
}

FolderWatch::Stamps FolderWatch::scan()
{
    QStringList folders;
    Stamps stamps;
    for (const QString &tree : trees_) {
        if (!QFileInfo(tree).isDir())
            continue;
        folders.append(tree);
        for (int next = folders.size() - 1; next < folders.size(); ++next) {
            const QDir folder(folders[next]);
            for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                if (entry.isDir() && !entry.isSymLink()) // a link may lead back up
                    folders.append(entry.absoluteFilePath());
                else if (isQmlFile(entry))
                    stamps[entry.absoluteFilePath()] = {entry.lastModified(), entry.size()};
            }
        }
    }
    QStringList missing;
    const QStringList watched = watcher_.directories() + watcher_.files();
    const QSet<QString> known(watched.begin(), watched.end());
    for (const QString &folder : folders)
        if (!known.contains(folder))
            missing.append(folder);
    for (const auto &file : stamps)
        if (!known.contains(file.first))
            missing.append(file.first);
    if (!missing.isEmpty())
        watcher_.addPaths(missing);
    return stamps;
}

void FolderWatch::settle()
{
    Stamps stamps = scan();
    if (stamps == stamps_)
        return;
    // A file renamed over keeps its path, but the watch followed the file that went away.
    for (const auto &file : stamps)
        if (const auto before = stamps_.find(file.first); before != stamps_.end() && before->second != file.second) {
            watcher_.removePath(file.first);
            watcher_.addPath(file.first);
        }
    stamps_ = std::move(stamps);
    Q_EMIT changed();
}

} // namespace vela
