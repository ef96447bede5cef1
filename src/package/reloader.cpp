#include "package/reloader.h"

#include "bridge/casters.h"
#include "compat/qtcompat.h"
#include "convert/errors.h"
#include "package/engine.h"
#include "package/folderwatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QWindow>

#include <vector>

namespace vela {

namespace {

QStringList describeErrors(const QList<QQmlError> &errors)
{
    QStringList lines;
    for (const QQmlError &error : errors)
        lines.append(QString::fromStdString(describeError(error)));
    return lines;
}

// Writes lines to Python's sys.stderr.
void printLines(const QStringList &lines)
{
    callFromQt([&] {
        const py::object stderr_ = py::module_::import("sys").attr("stderr");
        for (const QString &line : lines)
            stderr_.attr("write")(line + QLatin1Char('\n'));
        stderr_.attr("flush")();
    });
}

} // namespace

class Reloader : public QObject {
    Q_OBJECT
public:
    explicit Reloader(QObject &target) : QObject(&target), watch_(this)
    {
        connect(&watch_, &FolderWatch::changed, this, &Reloader::reload);
    }

    // Watches the folders of the scene's files and the engine's import paths, but for Qt's own
    // modules and the program's folder (the interpreter's), and folders.
    void watch(const std::vector<QUrl> &scenes, const QStringList &folders)
    {
        for (const QUrl &scene : scenes)
            watch_.addTree(QFileInfo(scene.toLocalFile()).absolutePath());
        const QStringList ignored = {QDir::cleanPath(qt::qmlImportsPath()),
                                     QDir::cleanPath(QCoreApplication::applicationDirPath())};
        for (const QString &path : engine().importPathList())
            if (QFileInfo(path).isDir() && !ignored.contains(QDir::cleanPath(path)))
                watch_.addTree(path);
        for (const QString &folder : folders)
            watch_.addTree(folder);
    }

    const QStringList &folders() const { return watch_.trees(); }

Q_SIGNALS:
    // The new scene is shown.
    void reloaded();
    // The files did not make a scene; the previous one stays. Each error as file:line:column:
    // message (a list of str: string lists do not convert by type).
    void failed(const QVariantList &errors);

protected:
    virtual QQmlEngine &engine() = 0;
    // Makes the scene again from its files and shows it in place of the previous one; the errors
    // that kept the previous one.
    virtual QList<QQmlError> rebuild() = 0;

private:
    void reload()
    {
        QQmlEngine &engine = this->engine();
        // The engine reads and compiles the files again only once it forgets them; the previous
        // scene keeps what it was made of for as long as it lives.
        engine.clearComponentCache();
        const QList<QQmlError> errors = rebuild();
        // The previous scene goes at once, with what it left for later deletion, and then what it
        // held of the files compiled before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine.collectGarbage();
        engine.trimComponentCache();
        if (errors.isEmpty()) {
            Q_EMIT reloaded();
            return;
        }
        const QStringList lines = describeErrors(errors);
        printLines(lines + QStringList{QStringLiteral("vela: the scene did not reload; the previous one stays")});
        Q_EMIT failed(QVariant(lines).toList());
    }

    FolderWatch watch_;
};

namespace {

// The error of a scene that made no object of the kind the host shows.
QQmlError wrongRoot(const QUrl &url, const char *what)
{
    QQmlError error;
    error.setUrl(url);
    error.setDescription(QString::fromLatin1(what));
    return error;
}

// A view's scene, made again as a view makes it, and shown in the view's place for it; the view
// keeps its position and size.
class ViewReloader : public Reloader {
public:
    explicit ViewReloader(QQuickView &view) : Reloader(view), view_(view) {}

protected:
    QQmlEngine &engine() override { return *view_.engine(); }

    QList<QQmlError> rebuild() override
    {
        const QUrl url = view_.source();
        auto *component = new QQmlComponent(view_.engine(), url, &view_);
        QObject *made = component->isError() ? nullptr : component->create(view_.rootContext());
        auto *item = qobject_cast<QQuickItem *>(made);
        if (!item) {
            QList<QQmlError> errors = component->errors();
            if (made)
                errors.append(wrongRoot(url, "a view shows an Item root; the scene's root is no Item"));
            delete made;
            delete component;
            return errors;
        }
        // Qt 5 deletes the previous root as it takes the new one, Qt 6 leaves it.
        const QPointer<QObject> previous = view_.rootObject();
        const QSize size = view_.size();
        view_.setContent(url, component, item);
        if (view_.size() != size)
            view_.resize(size);
        delete previous.data();
        // The view made its component as its child, and leaves it when given another.
        for (QQmlComponent *replaced : view_.findChildren<QQmlComponent *>(QString(), Qt::FindDirectChildrenOnly))
            if (replaced != component && replaced->url() == component->url())
                delete replaced;
        return {};
    }

private:
    QQuickView &view_;
};

// An application engine's roots, each loaded again from its file; a window root gives its
// position and size to the window that replaces it.
class EngineReloader : public Reloader {
public:
    struct Root {
        QPointer<QObject> object;
        QUrl url;
    };

    EngineReloader(QQmlApplicationEngine &engine, std::vector<Root> roots)
        : Reloader(engine), engine_(engine), roots_(std::move(roots))
    {
    }

protected:
    QQmlEngine &engine() override { return engine_; }

    QList<QQmlError> rebuild() override
    {
        QList<QQmlError> errors;
        for (Root &root : roots_)
            if (root.object)
                errors += replace(root);
        return errors;
    }

private:
    QList<QQmlError> replace(Root &root)
    {
        QVariantMap geometry;
        if (auto *window = qobject_cast<QWindow *>(root.object.data()))
            geometry = {{QStringLiteral("x"), window->x()}, {QStringLiteral("y"), window->y()},
                        {QStringLiteral("width"), window->width()}, {QStringLiteral("height"), window->height()}};
        // The engine's warnings are printed here, the errors of a failed load as the reload's.
        QList<QQmlError> warnings;
        const QMetaObject::Connection collect = connect(
            &engine_, &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError> &list) { warnings += list; });
        const bool printing = engine_.outputWarningsToStandardError();
        engine_.setOutputWarningsToStandardError(false);
        engine_.setInitialProperties(geometry);
        const int before = engine_.rootObjects().size();
        engine_.load(root.url);
        engine_.setInitialProperties({});
        engine_.setOutputWarningsToStandardError(printing);
        disconnect(collect);
        const QList<QObject *> roots = engine_.rootObjects();
        if (roots.size() == before || !roots.last())
            return warnings;
        delete root.object.data();
        root.object = roots.last();
        if (printing && !warnings.isEmpty())
            printLines(describeErrors(warnings));
        return {};
    }

    QQmlApplicationEngine &engine_;
    std::vector<Root> roots_;
};

QStringList folderList(py::handle folders, const char *caller)
{
    QStringList list;
    const py::object fspath = py::module_::import("os").attr("fspath");
    for (py::handle folder : py::iter(folders)) {
        const QString path = py::str(fspath(folder)).cast<QString>();
        if (!QFileInfo(path).isDir())
            throw py::value_error(std::string(caller) + ": " + path.toStdString() + " is not a folder");
        list.append(path);
    }
    return list;
}

// The reloader a target was given before, or null.
Reloader *reloaderOf(QObject &target)
{
    return target.findChild<Reloader *>(QString(), Qt::FindDirectChildrenOnly);
}

py::object watchView(QQuickView &view, py::handle folders)
{
    const QStringList extra = folderList(folders, "vela.watch");
    // A source given as a path is relative to the engine's base URL, as the view takes it.
    const QUrl source = view.engine()->baseUrl().resolved(view.source());
    if (view.source().isEmpty() || !source.isLocalFile())
        throw py::value_error("vela.watch: the view shows no QML file (its source is '" + view.source().toString().toStdString()
                              + "')");
    Reloader *reloader = reloaderOf(view);
    if (!reloader)
        reloader = new ViewReloader(view);
    reloader->watch({source}, extra);
    return objectToPython(reloader);
}

} // namespace

py::object watchEngine(QQmlApplicationEngine &engine, py::handle folders)
{
    const QStringList extra = folderList(folders, "Engine.watch");
    std::vector<EngineReloader::Root> roots;
    std::vector<QUrl> scenes;
    for (QObject *root : engine.rootObjects())
        if (QQmlContext *context = root ? QQmlEngine::contextForObject(root) : nullptr; context && context->baseUrl().isLocalFile()) {
            roots.push_back({root, context->baseUrl()});
            scenes.push_back(context->baseUrl());
        }
    if (roots.empty())
        throw py::value_error("Engine.watch: the engine has no scene loaded from a file; load one first");
    Reloader *reloader = reloaderOf(engine);
    if (!reloader)
        reloader = new EngineReloader(engine, roots);
    reloader->watch(scenes, extra);
    return objectToPython(reloader);
}

void registerReloader(py::module_ &module)
{
    wrapperClass<Reloader, QObject>(module, "Reloader",
                                    "Shows a scene again when its QML files are saved (vela.watch, Engine.watch).")
        .def_property_readonly("folders", [](const Reloader &reloader) { return reloader.folders(); });
    module.def("watch", watchView, py::arg("view"), py::arg("folders") = py::tuple());
}

} // namespace vela

#include "reloader.moc"
