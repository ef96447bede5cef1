#include "bridge/javascript.h"

#include "bridge/qmldata.h"

#include <QJSEngine>
#include <QString>

namespace vela {

bool runsJavaScript(const QJSEngine &engine)
{
    return engine.handle()->currentStackFrame != nullptr;
}

void throwJavaScriptError(QJSEngine &engine, const QString &name, const QString &message)
{
    // QML freezes Error.prototype, whose name an assignment then cannot shadow: it is defined.
    QJSValue error = engine.newErrorObject(QJSValue::GenericError, message);
    QJSValue define = engine.globalObject().property(QStringLiteral("Object")).property(QStringLiteral("defineProperty"));
    QJSValue named = engine.newObject();
    named.setProperty(QStringLiteral("value"), name);
    named.setProperty(QStringLiteral("writable"), true);
    named.setProperty(QStringLiteral("configurable"), true);
    define.call({error, QStringLiteral("name"), named});
#if QT_VERSION_MAJOR == 5
    // Qt 5's public API throws only errors it makes from a message.
    engine.handle()->throwError(*QJSValuePrivate::getValue(&error));
#else
    engine.throwError(error);
#endif
}

} // namespace vela
