// Whether an engine runs JavaScript now: only then can an error thrown into it reach code that
// catches it; and such errors.
#pragma once

class QJSEngine;
class QString;

namespace vela {

// True inside a JavaScript function or binding the engine runs; false when the call came from C++
// or from Python through Qt.
bool runsJavaScript(const QJSEngine &engine);

// Throws an Error of the given name and message into the JavaScript the engine runs, as a throw
// statement would: code that catches it reads e.name and e.message.
void throwJavaScriptError(QJSEngine &engine, const QString &name, const QString &message);

} // namespace vela
