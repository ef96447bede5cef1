// Folders watched for saved QML: their .qml, .js and qmldir files, in them and in their
// subfolders, whether an editor writes a file in place or writes a new one and renames it over the
// old. A burst of saves is announced once, when the files have been quiet for a moment.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <map>
#include <utility>

namespace vela {

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject *parent);

    // Watches folder and its subfolders, hidden ones (.git) aside.
    void addTree(const QString &folder);
    const QStringList &trees() const { return trees_; }

Q_SIGNALS:
    // QML files changed, appeared or went away, and have been quiet since.
    void changed();

private:
    using Stamp = std::pair<QDateTime, qint64>; // a file's modification time and size
    using Stamps = std::map<QString, Stamp>;

    // The QML files of the trees, every folder and file of them watched.
    Stamps scan();
    void settle();

    QStringList trees_;
    QFileSystemWatcher watcher_;
    QTimer quiet_;
    Stamps stamps_;
};

} // namespace vela
