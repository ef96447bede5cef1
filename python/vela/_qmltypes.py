"""The QML modules that Python code registered, described for QML tools (qmllint, qmlls, Qt
Creator): a folder per module URI holding its qmldir and its .qmltypes file, read from the live
meta-objects, in the format of the running Qt's tools."""
import json
import os

from . import _native, qt_version

QT6 = int(qt_version.split(".")[0]) >= 6
LIST_PREFIX, LIST_SUFFIX = "QQmlListProperty<", ">"


class Component:
    """One Component of a .qmltypes file: a meta-object's own members, or, for a singleton whose
    class Python did not define, every member its meta-object has beyond QObject's."""

    def __init__(self, name, prototype, members):
        self.name = name
        self.prototype = prototype
        self.members = members
        self.exports = []  # (uri, name, major, minor)
        self.singleton = False


class Module:
    """The components of one module URI, with the Python classes they reach: their bases and the
    classes their members' types name."""

    def __init__(self, uri, classes):
        self.uri = uri
        self.classes = classes  # meta-objects by class name
        self.root = next(meta for meta in classes.values() if meta.super_class.class_name == "QObject")
        self.components = {}

    def add(self, registration):
        meta = registration["meta"]
        if meta is not None and self.is_python_class(meta):
            component = self.add_class(meta)
        else:
            name = registration["name"]
            while name in self.classes or name in self.components:
                name += "_"
            component = self.components[name] = Component(name, "QObject", self.flat_members(meta))
            self.add_named_classes(component.members)
        component.exports.append((self.uri, registration["name"], registration["major"], registration["minor"]))
        component.singleton |= registration["singleton"]

    def is_python_class(self, meta):
        # Python's class names are unique, and taken by no class Qt knows by name.
        return meta.class_name in self.classes and meta.class_name != self.root.class_name

    def tool_name(self, class_name):
        """The name the tools know a class by: vela.Object's class, which adds nothing, is QObject."""
        return "QObject" if class_name == self.root.class_name else class_name

    def add_class(self, meta):
        """The component of a Python class, made with those of its bases and of the classes its
        members name when first met."""
        if meta.class_name not in self.components:
            members = _native._meta_members(meta)
            component = Component(meta.class_name, self.tool_name(meta.super_class.class_name), members)
            self.components[meta.class_name] = component
            if self.is_python_class(meta.super_class):
                self.add_class(meta.super_class)
            self.add_named_classes(members)
        return self.components[meta.class_name]

    def add_named_classes(self, members):
        """The components of the Python classes that the members' types name."""
        for type_name in member_types(members):
            named = self.classes.get(class_of(type_name))
            if named is not None and self.is_python_class(named):
                self.add_class(named)

    def flat_members(self, meta):
        """Every member a meta-object has beyond QObject's, its base's first."""
        chain = []
        while meta is not None and meta.class_name != "QObject":
            chain.insert(0, _native._meta_members(meta))
            meta = meta.super_class
        return {kind: [member for members in chain for member in members[kind]] for kind in ("enums", "properties", "methods")}


def member_types(members):
    yield from (prop["type"] for prop in members["properties"])
    for method in members["methods"]:
        yield method["result"]
        yield from (type_name for _, type_name in method["parameters"])


def class_of(type_name):
    """The class a pointer or list type names, or None for a value type."""
    if type_name.startswith(LIST_PREFIX) and type_name.endswith(LIST_SUFFIX):
        return type_name[len(LIST_PREFIX):-len(LIST_SUFFIX)]
    return type_name[:-1] if type_name.endswith("*") else None


def modules():
    """The registered modules by URI, in the order of their first registration."""
    classes = {meta.class_name: meta for meta in _native._python_classes()}
    found = {}
    for registration in _native._qml_registrations():
        uri = registration["uri"]
        found.setdefault(uri, Module(uri, classes)).add(registration)
    return found


class Writer:
    """The text of a .qmltypes file, in the format of the running Qt's tools."""

    def __init__(self, module):
        self.module = module
        self.lines = []
        self.owner = None  # the name of the component being written

    def line(self, depth, text):
        self.lines.append("    " * depth + text if text else "")

    def block(self, depth, kind, fields, children=()):
        """An object with its fields on one line when it has no children and few fields."""
        parts = ["%s: %s" % (key, value) for key, value in fields]
        if not children and len(parts) <= 3:
            self.line(depth, "%s { %s }" % (kind, "; ".join(parts)))
            return
        self.line(depth, kind + " {")
        for part in parts:
            self.line(depth + 1, part)
        for child in children:
            child(depth + 1)
        self.line(depth, "}")

    def type_fields(self, type_name, returned=False):
        """The fields that give a property's, parameter's or result's type."""
        named = class_of(type_name)
        if named is None:
            return [("type", quoted(self.value_type(type_name)))]
        named = self.module.tool_name(named)
        if type_name.startswith(LIST_PREFIX):
            return [("type", quoted(named)), ("isList", "true")]
        if returned and not QT6:  # Qt 5's tools read a result's pointer in its type name
            return [("type", quoted(named + "*"))]
        return [("type", quoted(named)), ("isPointer", "true")]

    def value_type(self, type_name):
        """An enumeration of the component's own class goes by its own name, as Qt's tools write it."""
        owner, _, enum = type_name.rpartition("::")
        if owner and owner == self.owner:
            return enum
        return "string" if type_name == "QString" and not QT6 else type_name

    def text(self):
        self.line(0, "import QtQuick.tooling 1.2")
        self.line(0, "")
        self.line(0, "// The types Python code registered, written by python3 -m vela --qmltypes.")
        self.line(0, "Module {")
        self.line(1, "dependencies: []")
        for component in self.module.components.values():
            self.component(component)
        self.line(0, "}")
        return "\n".join(self.lines) + "\n"

    def component(self, component):
        self.owner = component.name
        fields = [("name", quoted(component.name))]
        if QT6:
            fields.append(("accessSemantics", quoted("reference")))
        fields.append(("prototype", quoted(component.prototype)))
        if component.exports:
            fields.append(("exports", "[%s]" % ", ".join(quoted("%s/%s %d.%d" % export) for export in component.exports)))
            if component.singleton:
                fields += [("isCreatable", "false"), ("isSingleton", "true")]
            revisions = [major * 256 + minor if QT6 else 0 for _, _, major, minor in component.exports]
            fields.append(("exportMetaObjectRevisions", "[%s]" % ", ".join(map(str, revisions))))
        members = component.members
        children = [self.enum(enum) for enum in members["enums"]]
        children += [self.property(prop) for prop in members["properties"]]
        children += [self.method(method) for method in members["methods"]]
        self.line(1, "")
        self.block(1, "Component", fields, children)

    def enum(self, enum):
        if QT6:
            values = "[%s]" % ", ".join(quoted(key) for key, _ in enum["keys"])
        else:
            values = "{ %s }" % ", ".join("%s: %d" % (quoted(key), value) for key, value in enum["keys"])
        fields = [("name", quoted(enum["name"]))] + ([("isFlag", "true")] if enum["flag"] else []) + [("values", values)]
        return lambda depth: self.block(depth, "Enum", fields)

    def property(self, prop):
        fields = [("name", quoted(prop["name"]))] + self.type_fields(prop["type"])
        if not prop["writable"]:
            fields.append(("isReadonly", "true"))
        if QT6 and prop["notify"]:
            fields.append(("notify", quoted(prop["notify"])))
        return lambda depth: self.block(depth, "Property", fields)

    def method(self, method):
        fields = [("name", quoted(method["name"]))]
        if method["revision"]:
            fields.append(("revision", str(method["revision"])))
        if method["result"] not in ("", "void"):
            fields += self.type_fields(method["result"], returned=True)
        parameters = [self.parameter(name, type_name) for name, type_name in method["parameters"]]
        kind = "Signal" if method["kind"] == "signal" else "Method"
        return lambda depth: self.block(depth, kind, fields, parameters)

    def parameter(self, name, type_name):
        fields = ([("name", quoted(name))] if name else []) + self.type_fields(type_name)
        return lambda depth: self.block(depth, "Parameter", fields)


def quoted(text):
    return json.dumps(text)


def file_name(uri):
    return uri.split(".")[-1] + ".qmltypes"


def qmldir_text(uri):
    # Qt 6's tools find the value types QColor, QPointF... in the modules a module depends on: they
    # are QtQuick's. What Qt 5 needs is in its built-in types.
    return "module %s\ntypeinfo %s\n%s" % (uri, file_name(uri), "depends QtQuick\n" if QT6 else "")


def write(outdir):
    """Writes the folder of each registered module under outdir; answers the folders written."""
    folders = []
    for uri, module in modules().items():
        folder = os.path.join(outdir, *uri.split("."))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "qmldir"), "w") as qmldir:
            qmldir.write(qmldir_text(uri))
        with open(os.path.join(folder, file_name(uri)), "w") as types:
            types.write(Writer(module).text())
        folders.append(folder)
    return folders
