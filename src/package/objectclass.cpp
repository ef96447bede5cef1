/*
 * Turns a Python class into a Qt class: a QMetaObject for Qt and QML, and an ObjectClass that
 * describes the same members for the calls between Python and Qt. defineClass finds the base, and
 * ClassDefinition then reads the class body and fills both descriptions side by side. Member
 * indexes are computed from positions, so the two must be appended to in the same order. A
 * finished class goes into process().objectClasses, where classOf finds it; resolveType depends on
 * that lookup, so a class can type members only once it is defined.
 */
#include "package/objectclass.h"

#include "bridge/objectptr.h"
#include "convert/errors.h"
#include "convert/jsvalues.h"
#include "convert/registry.h"
#include "convert/tovariant.h"
#include "process/process.h"
#include "package/descriptors.h"
#include "package/enums.h"
#include "package/metabuilder.h"
#include "package/pythonobject.h"

#include <QHash>
#include <QJSValue>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace vela {

namespace {

MemberType valueType(int typeId)
{
    MemberType type;
    type.kind = MemberType::Value;
    type.typeId = typeId;
    type.typeName = qt::typeName(typeId);
    return type;
}

MemberType anyType()
{
    MemberType type;
    type.kind = MemberType::Any;
    type.typeId = QMetaType::QVariant;
    type.typeName = "QVariant";
    return type;
}

// The parameter types are joined by commas without spaces, the normalized form in which Qt
// compares signatures: "moved" with int and QString gives "moved(int,QString)", and without
// parameters "moved()".
QByteArray signature(const QByteArray &name, const std::vector<MemberType> &parameters)
{
    QByteArray text = name + '(';
    for (size_t i = 0; i < parameters.size(); ++i)
        text += (i ? "," : "") + parameters[i].typeName;
    return text + ')';
}

// Qt and QML find types and classes by name: each class gets its own, its Python name when free.
QByteArray uniqueClassName(const std::string &pythonName)
{
    std::set<QByteArray> &taken = process().objectClassNames;
    QByteArray name = QByteArray::fromStdString(pythonName);
    // A name is taken when an earlier class got it or when Qt already knows its pointer type,
    // since buildMeta registers className + '*'. A second class called Item becomes "Item_2", a
    // third "Item_3".
    for (int n = 2; taken.count(name) || qt::typeIdOf(name + '*') != QMetaType::UnknownType; ++n)
        name = QByteArray::fromStdString(pythonName) + '_' + QByteArray::number(n);
    taken.insert(name);
    return name;
}

// The converted default of a property.
void setInitial(PropertySpec &property, py::handle initial)
{
    // Needs property.type to be set. A null initial means that the declaration gave no default,
    // which differs from a default of None. Only Any and Object store initialPython; a Value keeps
    // its default in the QVariant alone.
    switch (property.type.kind) {
    case MemberType::Value:
        if (initial)
            property.initial = toVariant(property.type.typeId, initial);
        else if (const EnumType *enumeration = property.type.enumeration) // its first member
            property.initial = qt::variantOf(property.type.typeId, &enumeration->keys.front().second);
        else
            property.initial = qt::variantOf(property.type.typeId, nullptr);
        break;
    case MemberType::Any:
        // The default is kept in both forms: the Python object for initialFor, the converted one
        // for Qt's side.
        property.initialPython = initial ? py::reinterpret_borrow<py::object>(initial) : py::none();
        property.initial = jsVariant(property.initialPython);
        break;
    case MemberType::Object:
        if (initial && !initial.is_none())
            throw py::type_error("the default of an object property is None");
        property.initialPython = py::none();
        property.initial = qt::variantOf(property.type.typeId, nullptr);
        break;
    case MemberType::List:
    case MemberType::None:
        break;
    }
}

} // namespace

py::object PropertySpec::initialFor() const
{
    // Only for properties of kind Any or Object: for the others initialPython is null, and the
    // type checks below read through the pointer. The copy is deep, so with a default of [[0]] the
    // inner list is separate for each instance too.
    PyObject *v = initialPython.ptr();
    if (PyList_Check(v) || PyDict_Check(v) || PyAnySet_Check(v))
        return py::module_::import("copy").attr("deepcopy")(initialPython);
    return initialPython;
}

namespace {

// The nearest vela.Object class among the bases, or TypeError when the bases have more than one
// line of them.
const ObjectClass *baseOf(py::handle cls, const std::string &pythonName)
{
    // The method resolution order lists nearer ancestors first, so the first described one is the
    // base. When none is described, as for the root class, the last lookup leaves base null.
    const ObjectClass *base = nullptr;
    for (py::handle ancestor : py::tuple(cls.attr("__mro__"))) {
        if (!ancestor.is(cls) && (base = classOf(ancestor)))
            break;
    }
    // Every described direct base must lie on the chain of the chosen one. For C(A, B), with A and
    // B unrelated subclasses of vela.Object, base is A, which does not derive from B, so this
    // throws. Plain Python mixins have no description and are ignored. A described direct base is
    // itself in the resolution order, so base is not null when it is used here.
    for (py::handle direct : py::tuple(cls.attr("__bases__")))
        if (const ObjectClass *other = classOf(direct); other && !base->derivesFrom(*other))
            throw py::type_error(pythonName + ": a class derives from one line of vela.Object classes only");
    return base;
}

// The members a class body declares, each kind in the order of the body.
struct ClassBody {
    // The declaration pointers borrow from Python objects that the class's __dict__ holds, so they
    // are valid only while those entries stay in place. Slot functions are held by reference.
    std::vector<std::pair<py::str, PropertyDeclaration *>> properties;
    std::vector<std::pair<py::str, SignalDeclaration *>> signalDeclarations;
    std::vector<std::pair<py::str, py::object>> slotFunctions;
};

ClassBody readBody(py::handle cls)
{
    ClassBody body;
    // Only the class's own __dict__ is read: inherited members come from the base's ObjectClass,
    // and would be declared twice if they were found here too.
    for (py::handle item : cls.attr("__dict__").attr("items")()) {
        const py::str name = item[py::int_(0)];
        const py::object value = item[py::int_(1)];
        if (py::isinstance<PropertyDeclaration>(value))
            body.properties.emplace_back(name, &value.cast<PropertyDeclaration &>());
        else if (py::isinstance<SignalDeclaration>(value))
            body.signalDeclarations.emplace_back(name, &value.cast<SignalDeclaration &>());
        else if (py::hasattr(value, "_vela_slot"))
            body.slotFunctions.emplace_back(name, value);
    }
    return body;
}

// The description and meta-object of one class, its base's members first, then from its body: its
// signals, a notify signal per property, its slots, its properties.
class ClassDefinition {
public:
    ClassDefinition(py::handle cls, std::string pythonName, const ObjectClass *base);

    ObjectClass *define();

private:
    std::string where(const py::str &name) const { return pythonName_ + "." + std::string(name); }
    template <class Declaration>
    void requireUnbound(const Declaration &declaration, const py::str &name) const;
    MemberType resolve(py::handle spec) const;
    void addMethod(MethodSpec method);
    void addEnums();
    void addSignals();
    void addNotifySignals();
    void addSlots();
    int namedNotifySignal(const py::str &property, const py::str &signal) const;
    void addProperties();
    void buildMeta();
    void bindDeclarations();

    // Borrowed: the caller keeps the class alive during the definition, and buildMeta takes the
    // lasting reference.
    py::handle cls_;
    std::string pythonName_;
    // Owned here until define releases it, so a definition that throws frees the half-built
    // description.
    std::unique_ptr<ObjectClass> class_ = std::make_unique<ObjectClass>();
    MetaDescription description_;
    ClassBody body_;
    int methodBase_;   // the first of this class's own methods
    int propertyBase_; // the first of this class's own properties
    // Signal and slot names of this class alone, so a class may reuse a name of its base but not
    // declare one twice.
    std::set<QByteArray> ownNames_;
};

ClassDefinition::ClassDefinition(py::handle cls, std::string pythonName, const ObjectClass *base)
    : cls_(cls), pythonName_(std::move(pythonName))
{
    // Reads the member pythonName_, because the parameter of nearly the same name has been moved
    // from.
    class_->className = uniqueClassName(pythonName_);
    class_->base = base;
    if (base) {
        // Inherited members are copied to the front, so a member has the same index in a class and
        // in its subclasses.
        class_->properties = base->properties;
        class_->methods = base->methods;
        class_->enums = base->enums;
    }
    description_.className = class_->className;
    description_.superClass = base ? base->meta : &QObject::staticMetaObject;
    body_ = readBody(cls);
    // Both are taken before the class adds anything of its own. With three inherited methods,
    // methodBase_ is 3 and the first signal of this class becomes methods[3].
    methodBase_ = int(class_->methods.size());
    propertyBase_ = int(class_->properties.size());
}

ObjectClass *ClassDefinition::define()
{
    // The order matters. Enumerations come first because resolve looks for them in class_->enums.
    // Signals, then notify signals, then slots give the method order on which the index arithmetic
    // in addProperties and buildMeta rests. Declarations are bound last, so a class that fails in
    // an earlier step leaves them without an owner.
    addEnums();
    addSignals();
    addNotifySignals();
    addSlots();
    addProperties();
    buildMeta();
    bindDeclarations();
    if (!class_->base) // the root class: objects of every class come back to Python as their own wrappers
        recordWrappedClass(*class_->meta, typeid(PythonObject));
    // The key is a bare type pointer; the reference in pythonClass keeps the type alive, so its
    // address cannot pass to another class.
    process().objectClasses.insert(reinterpret_cast<PyTypeObject *>(cls_.ptr()), class_.get());
    return class_.release();
}

// A declaration has room for one owner and one index, so using the same object in a second class
// would redirect the first class's member.
template <class Declaration>
void ClassDefinition::requireUnbound(const Declaration &declaration, const py::str &name) const
{
    if (declaration.owner)
        throw py::type_error(where(name) + ": this declaration already belongs to another class");
}

// The member type a declaration of the class names: an enumeration of the class or of a base, as
// Qt finds those of a member's type.
MemberType ClassDefinition::resolve(py::handle spec) const
{
    MemberType type = resolveType(spec);
    const auto &enums = class_->enums;
    // Enumerations are matched by the address of their EnumType. class_->enums starts with those
    // of the bases, so inherited ones pass as well.
    if (type.enumeration && std::find(enums.begin(), enums.end(), type.enumeration) == enums.end())
        throw py::type_error(type.enumeration->qualifiedName.toStdString()
                             + " is an enumeration of another class: members are typed by those of their class or its bases");
    return type;
}

void ClassDefinition::addEnums()
{
    // class_->enums also holds the inherited enumerations, but the description gets only the new
    // ones: Qt finds the others through the superclass.
    for (const EnumType *enumeration : declareEnums(cls_, class_->className)) {
        class_->enums.push_back(enumeration);
        description_.enumerators.push_back({enumeration->name, enumeration->keys});
    }
}

void ClassDefinition::addMethod(MethodSpec method)
{
    // Overloads are refused too, since only the name counts. A notify signal made for a property
    // takes part: a property "width" without notify clashes with a signal or slot called
    // "widthChanged".
    if (!ownNames_.insert(method.name).second)
        throw py::type_error(pythonName_ + ": more than one signal or slot is named " + method.name.toStdString());
    class_->methods.push_back(std::move(method));
}

void ClassDefinition::addSignals()
{
    for (auto &[name, declaration] : body_.signalDeclarations) {
        requireUnbound(*declaration, name);
        MethodSpec method;
        method.name = QByteArray::fromStdString(name);
        method.isSignal = true;
        // The note tells which member an error in resolving a type belongs to.
        withNote([&] {
            for (py::handle spec : declaration->types)
                method.parameters.push_back(resolve(spec));
        }, [&] { return "in the signal " + where(name); });
        QList<QByteArray> names;
        if (!declaration->arguments.is_none()) {
            for (py::handle argument : declaration->arguments)
                names.append(QByteArray::fromStdString(py::str(argument)));
            if (names.size() != int(method.parameters.size()))
                throw py::type_error(where(name) + ": give one argument name per type");
        }
        // The signature has to be built before method is moved away. Each entry here is paired
        // with one in class_->methods, so position i in signalList is methods[methodBase_ + i].
        description_.signalList.push_back({signature(method.name, method.parameters), names});
        addMethod(std::move(method));
    }
}

void ClassDefinition::addNotifySignals()
{
    for (auto &[name, declaration] : body_.properties) {
        requireUnbound(*declaration, name);
        // A property that names its own signal gets none here. addProperties repeats this test to
        // number the made signals, so the two conditions must stay the same. A property "width"
        // gets "widthChanged()", without arguments.
        if (!declaration->notify.is_none())
            continue;
        MethodSpec notify;
        notify.name = QByteArray::fromStdString(name) + "Changed";
        notify.isSignal = true;
        description_.signalList.push_back({notify.name + "()", {}});
        addMethod(std::move(notify));
    }
}

void ClassDefinition::addSlots()
{
    for (auto &[name, function] : body_.slotFunctions) {
        // The slot's mark is a tuple of the parameter types, the result type or None, and the
        // parameter names.
        const py::tuple declared = function.attr("_vela_slot");
        MethodSpec method;
        method.name = QByteArray::fromStdString(name);
        // PyUnicode_InternFromString returns a new reference, which is stolen here so that it is
        // not counted twice.
        method.pythonName = py::reinterpret_steal<py::object>(PyUnicode_InternFromString(method.name.constData()));
        method.isSignal = false;
        withNote([&] {
            for (py::handle spec : py::tuple(declared[0]))
                method.parameters.push_back(resolve(spec));
            // Without a result, method.result keeps kind None and an empty typeName, which
            // buildMetaObject takes as no return type.
            if (!declared[1].is_none())
                method.result = resolve(declared[1]);
        }, [&] { return "in the slot " + where(name); });
        QList<QByteArray> names;
        for (py::handle parameter : py::tuple(declared[2]))
            names.append(QByteArray::fromStdString(py::str(parameter)));
        description_.slotList.push_back({signature(method.name, method.parameters), method.result.typeName, names});
        addMethod(std::move(method));
    }
}

// The index among the class's own signals of the one a property names as its notify signal.
int ClassDefinition::namedNotifySignal(const py::str &property, const py::str &signal) const
{
    // Only signals of this class body are searched, so naming a signal of a base raises TypeError.
    // The position found is also the one in signalList, because addSignals appended them in this
    // order.
    const auto &declared = body_.signalDeclarations;
    for (size_t i = 0; i < declared.size(); ++i) {
        if (!declared[i].first.equal(signal))
            continue;
        if (declared[i].second->types.size())
            throw py::type_error(where(property) + ": its notify signal " + std::string(signal) + " takes no arguments");
        return int(i);
    }
    throw py::type_error(where(property) + ": notify names no vela.Signal of this class: " + std::string(signal));
}

void ClassDefinition::addProperties()
{
    // The notify signals made for properties follow the class's own signals.
    int madeSignal = int(body_.signalDeclarations.size());
    for (auto &[name, declaration] : body_.properties) {
        // With two declared signals and three properties of which the second names one of them,
        // the first and third get the made signals 2 and 3.
        const int notifySignal = declaration->notify.is_none() ? madeSignal++ : namedNotifySignal(name, declaration->notify);
        PropertySpec property;
        property.name = QByteArray::fromStdString(name);
        property.getter = declaration->getter;
        property.setter = declaration->setter;
        // QML changes a list's items, never the list.
        property.readonly = declaration->readonly || (property.getter && !property.setter) || declaration->list;
        // Two numberings: notifySignal counts from this class's first signal, as the meta-object
        // builder takes it, while notifyMethod counts the inherited methods too. With methodBase_
        // 5, signal 2 is methods[7].
        property.notifyMethod = methodBase_ + notifySignal;
        // The type comes first, because setInitial chooses the conversion by its kind.
        withNote([&] {
            property.type = declaration->list ? listType(declaration->type) : resolve(declaration->type);
            setInitial(property, declaration->initial);
        }, [&] { return "in the property " + where(name); });
        description_.properties.push_back(
            {property.name, property.type.typeName, notifySignal, !property.readonly, property.type.enumeration != nullptr});
        class_->properties.push_back(std::move(property));
    }
}

void ClassDefinition::buildMeta()
{
    ObjectClass &self = *class_;
    self.meta = buildMetaObject(description_);
    // Inherited methods are skipped: their level and indexes, copied from the base, still point to
    // the meta-object that declares them.
    for (int i = methodBase_; i < int(self.methods.size()); ++i) {
        MethodSpec &method = self.methods[size_t(i)];
        method.level = self.meta;
        // methodOffset counts the methods of all superclasses, QObject's included, whereas
        // methodBase_ counts only described ones. With an offset of 10 and methodBase_ 3,
        // methods[4] has the absolute index 11.
        method.absoluteIndex = self.meta->methodOffset() + (i - methodBase_);
        // Signals precede slots within a class, so the position among its own methods is also the
        // position among its signals.
        if (method.isSignal)
            method.localSignal = i - methodBase_;
    }
    // Registered once the meta-object exists, since Qt ties the pointer type to it. resolveType
    // gives this id and name to members typed by the class.
    self.pointerTypeId = registerTypeOfSize<QObject *>(
        self.className + '*', self.meta, qt::relocatable | QMetaType::PointerToQObject);
    self.pythonClass = py::reinterpret_borrow<py::object>(cls_);
}

void ClassDefinition::bindDeclarations()
{
    const auto &properties = body_.properties;
    for (size_t i = 0; i < properties.size(); ++i) {
        // Reached only when nothing before has thrown. The indexes count inherited members, and
        // the body's order is the order in which the members were added; declared signals come
        // before the made ones, so i needs no further offset.
        properties[i].second->owner = class_.get();
        properties[i].second->index = propertyBase_ + int(i);
    }
    const auto &signalDeclarations = body_.signalDeclarations;
    for (size_t i = 0; i < signalDeclarations.size(); ++i) {
        signalDeclarations[i].second->owner = class_.get();
        signalDeclarations[i].second->index = methodBase_ + int(i);
    }
}

ObjectClass *defineClass(py::handle cls)
{
    if (!PyType_Check(cls.ptr()))
        throw py::type_error("define_class: expected a class");
    std::string pythonName = py::str(cls.attr("__name__"));
    // Done before the ClassDefinition exists, so a class with unsuitable bases reserves no Qt
    // name.
    const ObjectClass *base = baseOf(cls, pythonName);
    return ClassDefinition(cls, std::move(pythonName), base).define();
}

} // namespace

bool ObjectClass::derivesFrom(const ObjectClass &other) const
{
    // A class counts as deriving from itself; baseOf relies on this when the direct base is the
    // chosen base.
    for (const ObjectClass *c = this; c; c = c->base)
        if (c == &other)
            return true;
    return false;
}

ObjectClass *classOf(py::handle type)
{
    // An exact lookup that does not search the bases: a subclass that has not been defined gives
    // null, which is why baseOf walks the resolution order itself.
    return PyType_Check(type.ptr()) ? process().objectClasses.value(reinterpret_cast<PyTypeObject *>(type.ptr())) : nullptr;
}

MemberType resolveType(py::handle spec)
{
    // The built-in types are compared by identity, so a subclass of int such as an IntEnum does
    // not pass for int and reaches the enumeration branch below.
    PyObject *s = spec.ptr();
    if (s == reinterpret_cast<PyObject *>(&PyBool_Type))
        return valueType(QMetaType::Bool);
    if (s == reinterpret_cast<PyObject *>(&PyLong_Type))
        return valueType(QMetaType::Int);
    if (s == reinterpret_cast<PyObject *>(&PyFloat_Type))
        return valueType(QMetaType::Double);
    if (s == reinterpret_cast<PyObject *>(&PyUnicode_Type))
        return valueType(QMetaType::QString);
    if (s == reinterpret_cast<PyObject *>(&PyBaseObject_Type))
        return anyType();
    if (PyUnicode_Check(s)) {
        const std::string name = spec.cast<std::string>();
        const int typeId = qt::typeIdOf(QByteArray::fromStdString(name));
        // The name "QVariant" means the same as object, so its values take the conversions of Any.
        if (typeId == QMetaType::QVariant)
            return anyType();
        // void holds no value, and a QJSValue lives only in the engine that made it.
        if (typeId > 0 && typeId != QMetaType::Void && typeId != qMetaTypeId<QJSValue>()
            && !typeids::isObjectPointer(typeId) && isConvertible(typeId, spec))
            return valueType(typeId);
        throw py::type_error("'" + name + "' is not a Qt value type that vela converts");
    }
    if (isEnumClass(spec)) {
        const EnumType &enumeration = enumTypeOf(spec);
        MemberType type = valueType(enumeration.typeId);
        // The address is stored, and ClassDefinition::resolve later checks that this enumeration
        // belongs to the class or a base.
        type.enumeration = &enumeration;
        return type;
    }
    if (const ObjectClass *objectClass = classOf(spec)) {
        MemberType type;
        type.kind = MemberType::Object;
        type.typeId = objectClass->pointerTypeId;
        type.typeName = objectClass->className + '*';
        type.objectClass = py::reinterpret_borrow<py::object>(spec);
        return type;
    }
    throw py::type_error("unsupported type " + std::string(py::str(spec))
                         + ": use int, float, bool, str, object, a Qt value type name, a vela.Object subclass or an enum.IntEnum");
}

MemberType listType(py::handle itemClass)
{
    // The type check comes first because PyObject_IsSubclass raises an error for something that is
    // not a class. Its result is compared with 1 because it returns -1 on failure, which would
    // otherwise count as true.
    const bool objectClass = PyType_Check(itemClass.ptr())
        && (classOf(itemClass) || PyObject_IsSubclass(itemClass.ptr(), py::type::of<QObject>().ptr()) == 1);
    if (!objectClass)
        throw py::type_error("vela.ListProperty: the items are of a vela.Object subclass or a vela_.QObject class, not "
                             + std::string(py::str(itemClass)));
    MemberType type;
    type.kind = MemberType::List;
    type.typeId = qt::objectListTypeId();
    // Qt sees the same type for every list property; the item class is known only through
    // objectClass.
    type.typeName = "QQmlListProperty<QObject>";
    type.objectClass = py::reinterpret_borrow<py::object>(itemClass);
    return type;
}

void checkDeclaredType(py::handle spec)
{
    // While a class body runs, its enumerations have not been through declareEnums, so only their
    // being an IntEnum is checked. Other types are resolved for the TypeError alone, which then
    // arises at the declaration, and the result is dropped.
    if (isEnumClass(spec))
        requireIntEnum(spec);
    else
        resolveType(spec);
}

void registerObjectClasses(py::module_ &module)
{
    registerEnumConversions();
    module.def("define_class", [](py::handle cls) { defineClass(cls); });
}

bool samePythonValue(py::handle a, py::handle b)
{
    // PyObject_RichCompareBool takes an object as equal to itself without calling __eq__, so
    // storing the same NaN object again is no change. An exception from a comparison is cleared
    // and does not reach the caller.
    const int equal = PyObject_RichCompareBool(a.ptr(), b.ptr(), Py_EQ);
    if (equal < 0)
        PyErr_Clear();
    // 1 and True compare equal in Python but differ in type, so replacing one by the other counts
    // as a change.
    return equal == 1 && Py_TYPE(a.ptr()) == Py_TYPE(b.ptr());
}

} // namespace vela
