/*
 * Runs the Python getters and setters of computed properties and decides when a write counts as a
 * change. What a getter answers is checked against the declared type and, for a value type,
 * converted to a QVariant that serves both reads and comparisons. A write asks the getter, calls
 * the setter and asks again; comparing the answers tells whether the notify signal is due. A write
 * from another thread is carried to the object's thread first and then takes the same path.
 */
#include "package/accessors.h"

#include "bridge/casters.h"
#include "bridge/wrappers.h"
#include "convert/carried.h"
#include "convert/errors.h"
#include "convert/topython.h"
#include "convert/tovariant.h"
#include "crossing/crossing.h"
#include "package/pythonobject.h"

#include <QVariant>

namespace vela {

namespace {

// A getter's answer, checked against the property's type; for a value type, converted too.
struct Answer {
    py::object value;
    QVariant converted;
};

// A value as the property's getter would answer it.
Answer answerOf(const PythonObject &object, const PropertySpec &property, py::object value)
{
    // The value moves into the answer before the check, so the conversion and the note of its
    // failure both read it there.
    Answer answer{std::move(value), {}};
    withNote([&] {
        switch (property.type.kind) {
        case MemberType::Value:
            answer.converted = toVariant(property.type.typeId, answer.value);
            break;
        case MemberType::Object:
            // None passes as the absent object, and isinstance lets objects of subclasses through.
            if (!answer.value.is_none() && !py::isinstance(answer.value, property.type.objectClass))
                throw py::type_error("expected " + std::string(py::str(property.type.objectClass.attr("__name__"))) + " or None");
            break;
        case MemberType::Any:
        case MemberType::List:
        case MemberType::None:
            break;
        }
    }, [&] { return getterNote(object, property, answer.value); });
    return answer;
}

Answer ask(const PythonObject &object, const PropertySpec &property, py::handle self)
{
    return answerOf(object, property, property.getter(self));
}

// Answers compare as stored values do.
bool same(const MemberType &type, const Answer &a, const Answer &b)
{
    switch (type.kind) {
    case MemberType::Value:
        // Compared after conversion: two distinct Python objects that convert to equal QVariants
        // are no change.
        return a.converted == b.converted;
    case MemberType::Object:
        // Identity decides for objects, so an __eq__ their class defines is not consulted.
        return a.value.is(b.value);
    case MemberType::Any:
    case MemberType::List:
    case MemberType::None:
        break;
    }
    return samePythonValue(a.value, b.value);
}

} // namespace

py::object getterValue(const PythonObject &object, int index, py::handle self)
{
    const PropertySpec &property = object.objectClass().properties[size_t(index)];
    Answer answer = ask(object, property, self);
    // Python gets the converted value back, not the getter's own object, so the read has the form
    // of the declared type.
    if (property.type.kind == MemberType::Value)
        return toPython(property.type.typeId, answer.converted);
    return std::move(answer.value);
}

namespace {

void requireSetter(const PythonObject &object, const PropertySpec &property)
{
    if (!property.setter)
        throw py::attribute_error("property '" + property.name.toStdString() + "' of " + describeObject(object)
                                  + " has no setter");
}

// Calls the setter; answers whether the getter's answer changed.
bool changedBySetter(const PythonObject &object, int index, py::handle self, py::handle value)
{
    const PropertySpec &property = object.objectClass().properties[size_t(index)];
    requireSetter(object, property);
    // Asked before the setter runs, as the old answer cannot be had from the getter afterwards.
    const Answer before = ask(object, property, self);
    property.setter(self, value);
    return !same(property.type, before, ask(object, property, self));
}

} // namespace

// With a setter that clamps to 100 and a value already at 100, QML writing 150 leaves the getter's
// answer at 100 before and after; the written 150 still differs from it, so the signal is due. The
// written value passes through the same check and conversion as an answer, which makes the two
// comparable.
bool notifyDueAfterQmlWrite(const PythonObject &object, int index, py::handle self, py::handle value)
{
    const PropertySpec &property = object.objectClass().properties[size_t(index)];
    requireSetter(object, property);
    const Answer before = ask(object, property, self);
    property.setter(self, value);
    const Answer after = ask(object, property, self);
    // QML shows what it wrote until told otherwise: a setter that clamps is told about too.
    return !same(property.type, before, after)
           || !same(property.type, answerOf(object, property, py::reinterpret_borrow<py::object>(value)), after);
}

void writeThroughSetter(PythonObject &object, int index, py::handle self, py::handle value)
{
    if (!changedBySetter(object, index, self, value))
        return;
    CallbackErrors errors;
    object.notify(object.objectClass().properties[size_t(index)]);
    errors.rethrow();
}

void postThroughSetter(PythonObject &object, int index, py::handle self, py::handle value)
{
    // Checked on the calling thread, so a missing setter raises at the assignment and not later in
    // the event loop.
    requireSetter(object, object.objectClass().properties[size_t(index)]);
    // The references are let go of on the object's thread, holding the interpreter lock.
    crossTo(&object, [&object, index, self = Carried(py::reinterpret_borrow<py::object>(self)),
                      value = Carried(py::reinterpret_borrow<py::object>(value))]() mutable {
        // These locals keep the instance and the value alive through the setter, once the carried
        // references are emptied.
        const py::object instance = self.get(), written = value.get();
        self.reset();
        value.reset();
        writeThroughSetter(object, index, instance, written);
    });
}

std::string getterNote(const PythonObject &object, const PropertySpec &property, py::handle answer)
{
    return "while reading property '" + property.name.toStdString() + "' (" + property.type.typeName.toStdString()
        + ") of " + describeObject(object) + ": its getter answered " + typeName(answer);
}

} // namespace vela
