#include "bridge/javascript.h"

#include "bridge/qmldata.h"

namespace vela {

bool runsJavaScript(const QJSEngine &engine)
{
    return engine.handle()->currentStackFrame != nullptr;
}

} // namespace vela
