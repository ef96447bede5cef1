#include "bridge/method.h"

#include "bridge/casters.h"
#include "bridge/wrappers.h"
#include "convert/qtvalue.h"

#include <QVarLengthArray>

#include <array>
#include <string>

namespace vela {

bool argumentsMatch(const QMetaMethod &method, const py::args &args)
{
    if (int(args.size()) != method.parameterCount())
        return false;
    for (int i = 0; i < method.parameterCount(); ++i)
        if (!isConvertible(method.parameterType(i), args[i]))
            return false;
    return true;
}

namespace {

// The arguments converted to the method's parameter types (convert/qtvalue.h storage), held in
// place for the call.
using Values = QVarLengthArray<QVariant, 10>;
// Qt takes at most ten arguments; a method with more parameters refuses the call.
using QtArguments = std::array<QGenericArgument, 10>;

// Converts the arguments into values, in place.
template <class Store>
void convertArguments(const QMetaMethod &method, const py::args &args, const py::kwargs &kwargs, Store &values)
{
    if (kwargs && kwargs.size())
        throw std::invalid_argument("Keyword arguments not supported.");
    const int count = int(args.size());
    if (count != method.parameterCount())
        throw std::invalid_argument("Invalid number of arguments.");
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int type = method.parameterType(i);
        // A parameter of a type Qt does not know would receive no value at all.
        if (type == QMetaType::UnknownType)
            throw std::invalid_argument("Unsupported type");
        values.push_back(qtValueOf(type, args[i]));
    }
}

// A method as exception notes name it: its result type (none for a signal) and signature.
std::string declaration(const QMetaMethod &method)
{
    const std::string signature = method.methodSignature().toStdString();
    return method.methodType() == QMetaMethod::Signal ? signature : method.typeName() + (" " + signature);
}

// The note of an error in calling the method of the object named by description with args.
std::string callNote(const std::string &description, const QMetaMethod &method, const py::args &args)
{
    return (method.methodType() == QMetaMethod::Signal ? "while emitting " : "while calling ") + declaration(method)
        + " of " + description + " with " + typeNames(args);
}

} // namespace

std::vector<QVariant> convertedArguments(const QMetaMethod &method, const py::args &args, const py::kwargs &kwargs,
                                         const std::function<std::string()> &describeObject)
{
    std::vector<QVariant> values;
    withNote([&] { convertArguments(method, args, kwargs, values); },
             [&] { return callNote(describeObject(), method, args); });
    return values;
}

py::object callMetaMethod(QObject *object, const QMetaMethod &method, const py::args &args, const py::kwargs &kwargs)
{
    const auto note = [&] { return callNote(describeObject(*object), method, args); };
    Values values;
    QtArguments arguments;
    withNote([&] {
        convertArguments(method, args, kwargs, values);
        // The call reads only the addresses.
        for (int i = 0; i < values.size() && i < int(arguments.size()); ++i)
            arguments[size_t(i)] = QGenericArgument("QVariant", qtValueAddress(values[i], method.parameterType(i)));
    }, note);
    // Qt runs the method only when the return slot's type name is the declared one: the slot is a
    // value of that type. A type Qt does not know has no value to receive the result in.
    const int returnType = method.returnType();
    const bool hasResult = returnType != QMetaType::Void && returnType != QMetaType::UnknownType;
    QVariant result = hasResult ? qtValueStorage(returnType) : QVariant();
    QGenericReturnArgument returnSlot;
    if (hasResult)
        returnSlot = QGenericReturnArgument(method.typeName(), qtValueAddress(result, returnType));
    // Errors of the Python code the method runs (signal handlers) reach the caller unchanged.
    CallbackErrors errors;
    const bool called = method.invoke(object, Qt::DirectConnection, returnSlot, arguments[0], arguments[1],
                                      arguments[2], arguments[3], arguments[4], arguments[5], arguments[6],
                                      arguments[7], arguments[8], arguments[9]);
    errors.rethrow();
    return withNote([&] {
        if (!called)
            throw std::runtime_error("Qt refused to call " + method.methodSignature().toStdString());
        if (returnType == QMetaType::UnknownType)
            throw std::invalid_argument("Unsupported type");
        // The result slot holds the value, whatever its type: read it as a QVariant that holds it.
        return qtValueToPython(QMetaType::QVariant, &result);
    }, note);
}

QObject *liveTarget(const QPointer<QObject> &object, const char *className, const QMetaMethod &member)
{
    // The method is not looked at unless the object lives: QML frees the meta-objects of its types.
    QObject *target = object.data();
    if (target && target->thread() != QThread::currentThread())
        raiseOtherThread(*target, member.name().toStdString());
    return liveTarget(object, className);
}

QObject *liveTarget(const QPointer<QObject> &object, const char *className)
{
    return checkedObject(object.data(), [className] { return className; });
}

namespace {

// The first method or slot the arguments fit.
py::object callMethod(const Method &self, const py::args &args, const py::kwargs &kwargs)
{
    QObject *object = liveTarget(self.object, "Method", self.methodList.first());
    for (const QMetaMethod &method : self.methodList)
        if (argumentsMatch(method, args))
            return callMetaMethod(object, method, args, kwargs);
    return withNote([]() -> py::object { throw std::invalid_argument("Invalid arguments for methods."); }, [&] {
        std::string tried;
        for (const QMetaMethod &method : self.methodList)
            tried += (tried.empty() ? "" : ", ") + declaration(method);
        return "while calling " + self.methodList.first().name().toStdString() + " of " + describeObject(*object)
            + " with " + typeNames(args) + ": tried " + tried;
    });
}

constexpr char methodSignature[] = "(self: vela_.types.Method, *args, **kwargs) -> object";

} // namespace

void registerMethod(py::module_ &types)
{
    py::class_<Method> method(types, "Method");
    method.def("__call__", [](const Method &self, py::args args, py::kwargs kwargs) { return callMethod(self, args, kwargs); });
    overrideSlots(method, callThroughSlot<Method, callMethod, methodSignature>);
}

} // namespace vela
