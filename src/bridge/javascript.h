// Whether an engine runs JavaScript now: only then can an error thrown into it reach code that
// catches it.
#pragma once

class QJSEngine;

namespace vela {

// True inside a JavaScript function or binding the engine runs; false when the call came from C++
// or from Python through Qt.
bool runsJavaScript(const QJSEngine &engine);

} // namespace vela
