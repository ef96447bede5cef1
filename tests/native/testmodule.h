// vela_test: the internals that Python cannot reach through vela_, for the test suite only. Each
// area registers its own functions, as the product's layers do.
#pragma once

#include "convert/python.h"

#include <QImage>

void registerConvertTests(py::module_ &m);
void registerBridgeTests(py::module_ &m);
void registerQuickTests(py::module_ &m);
void registerPaintTests(py::module_ &m);
void registerTestObject(py::module_ &m);

// An image's format, size and bytes, for comparisons in Python.
py::dict imageInfo(const QImage &image);
