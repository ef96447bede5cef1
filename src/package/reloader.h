// Reload on save: a scene shown by a QQuickView (vela.watch) or the roots of an application engine
// (vela.Engine.watch) are made again from their files whenever QML files under the scene's folder or
// the engine's import paths are saved, in the same windows; Python's side stays as it is.
#pragma once

#include "convert/python.h"

class QQmlApplicationEngine;

namespace vela {

// The engine's reloader, made on the first call, which also watches folders (a Python iterable of
// paths); its Python wrapper.
py::object watchEngine(QQmlApplicationEngine &engine, py::handle folders);

void registerReloader(py::module_ &module);

} // namespace vela
