"""Qt objects inside the values Python stores (a ListModel cell, a vela.js value, a Property(object)
value): an object Python owns lives as long as a stored value holds it, one its owner deletes reads
as null in QML and None in Python, and cycles through stored values still collect. Each case runs
in a fresh interpreter: a read after deletion crashes."""
import pytest

from support.process import output_lines, report

PREAMBLE = """
import gc, json
import vela, vela_
from support.models import qml
from support.process import REPORT
from support.scenes import load
app = vela_.QGuiApplication([])

class Item(vela.Object):
    name = vela.Property(str, "")

def item(name):
    made = Item()
    made.name = name
    return made

class Holder(vela.Object):
    data = vela.Property(object, None)

def found(value):
    return value.name if isinstance(value, Item) else value
"""


def run(code):
    return report(output_lines(PREAMBLE + code))


# Each stores item("a") (no other reference kept) in a value, and answers how Python reads it back.
KEEPERS = {
    "model append": ("rows = vela.ListModel(roles=['o']); rows.append({'o': item('a')})",
                     "rows[0]['o']"),
    "model bulk rows": ("rows = vela.ListModel([{'o': [item('a')]}, {'o': 1}]); rows[0]",
                        "rows[0]['o'][0]"),
    "model set": ("rows = vela.ListModel([{'o': 1}]); rows.set(0, 'o', {'k': item('a')})",
                  "rows[0]['o']['k']"),
    "vela.js": ("v = vela.js([item('a')])", "v.get()[0]"),
    "property": ("h = Holder(); h.data = [item('a')]", "h.data[0]"),
}


@pytest.mark.parametrize("store, read", KEEPERS.values(), ids=KEEPERS.keys())
def test_a_stored_value_keeps_the_object_python_owns(store, read):
    found = run(f"""
{store}
gc.collect()
print(REPORT + json.dumps(found({read})))
""")
    assert found == "a"


FLUSH = """
vela_.QTimer.single_shot(20, app.exit)
app.exec()
"""


def test_python_owned_objects_read_as_null_once_deleted():
    found = run("""
rows = vela.ListModel([{'o': item('kept'), 'list': [item('in list')]}])
owned = item('owned')
rows.append({'o': owned, 'list': [owned, 2]})
holder = Holder()
holder.data = {'k': owned}
v = vela.js([owned])
engine, root = load(qml('recorder.qml'), engine=True, subject=rows)
gc.collect()
before = [found(root.read(0, 0, 256)), [found(x) for x in root.read(0, 0, 257)]]
owned.deleteLater()
del owned
""" + FLUSH + """
after = [root.read(1, 0, 256), [found(x) for x in root.read(1, 0, 257)], rows[1], holder.property('data'), v.get()]
print(REPORT + json.dumps([before, after]))
""")
    assert found == [["kept", ["in list"]], [None, [None, 2], {"o": None, "list": [None, 2]}, {"k": None}, [None]]]


# QML makes the objects and writes them into the values; destroying them must leave null behind.
WRITER = """
import QtQml 2.15
QtObject {
    id: root
    function make(name) { return Qt.createQmlObject('import QtQml 2.15; QtObject { objectName: "' + name + '" }', root) }
    function names(v) {
        if (v === null || v === undefined) return null
        if (Array.isArray(v)) return v.map(names)
        return typeof v === 'object' ? v.objectName : v
    }
    function store() {
        var a = make('a'), b = make('b')
        subject.setData(subject.index(0, 0), a, 256)
        subject.setData(subject.index(0, 0), [a, b, 3], 257)
        holder.data = [b]
        return [a, b]
    }
    function read() { return [names(subject.data(subject.index(0, 0), 256)), names(subject.data(subject.index(0, 0), 257)), names(holder.data)] }
}
"""


def test_objects_qml_writes_read_as_null_once_qml_destroys_them():
    found = run(f"""
rows = vela.ListModel([{{'o': None, 'list': None}}])
holder = Holder()
engine, root = load({WRITER!r}, engine=True, subject=rows, holder=holder)
a, b = root.store()
before = [root.read(), rows[0]['o'].objectName]
a.deleteLater()
""" + FLUSH + """
middle = [root.read(), rows[0]['o'], found(rows[0]['list'][1].objectName)]
b.deleteLater()
""" + FLUSH + """
print(REPORT + json.dumps([before, middle, root.read(), rows[0], holder.data], default=repr))
""")
    assert found == [
        [["a", ["a", "b", 3], ["b"]], "a"],
        [[None, [None, "b", 3], ["b"]], None, "b"],
        [None, [None, None, 3], [None]],
        {"o": None, "list": [None, None, 3]},
        [None],
    ]


CYCLES = {
    "model cell": "rows = vela.ListModel(roles=['o']); rows.append({'o': h}); h.data = rows",
    "model bulk row": "rows = vela.ListModel([{'o': [h]}]); h.data = rows",
    "property": "h.data = [h]",
    "vela.js in a property": "h.data = vela.js({'me': [h]})",
    "copied vela.js": "h.data = vela_.Variant(vela.js([h]))",
}


@pytest.mark.parametrize("cycle", CYCLES.values(), ids=CYCLES.keys())
def test_cycles_through_stored_values_collect(cycle):
    found = run(f"""
import weakref
h = Holder()
{cycle}
gone = weakref.ref(h)
rows = None
del h
gc.collect()
print(REPORT + json.dumps(gone() is None))
""")
    assert found is True


# Every way a vela.js value reaches QML: QML must see the objects in it, and read null in their
# place once they are deleted wherever it reads the stored value again.
READER = """
import QtQuick 2.15
Item {
    id: root
    property var heard: null
    function name(v) { return v === null ? null : v === undefined ? "undefined" : v.objectName }
    function names(v) { return [name(v[0]), v[1], name(v[2].o)] }
    function context() { return [names(listed), name(plain[0])] }
    function argument(v) { return names(v) }
    function result() { return names(backend.made()) }
    function stored() { return names(backend.data) }
    Connections { target: backend; function onSent(v) { root.heard = root.names(v) } }
}
"""


def test_objects_in_js_values_reach_qml_and_read_as_null_once_deleted():
    found = run(f"""
class Source(vela.Object):
    data = vela.Property(object, None)
    sent = vela.Signal(object)
    @vela.Slot(result=object)
    def made(self):
        return vela.js([target, 1, {{"o": target}}])

target = item("target")
target.objectName = "target"
source = Source()
source.data = vela.js([target, 1, {{"o": target}}])
engine, root = load({READER!r}, engine=True, backend=source, listed=vela.js([target, 1, {{"o": target}}]),
                    plain=[target])
source.sent(vela.js([target, 1, {{"o": target}}]))
before = [root.context(), root.argument(vela.js([target, 1, {{"o": target}}])), root.result(), root.stored(),
          root.heard]
target.deleteLater()
del target
""" + FLUSH + """
print(REPORT + json.dumps([before, root.context(), root.stored()]))
""")
    seen = ["target", 1, "target"]
    assert found == [[[seen, "target"], seen, seen, seen, seen], [[None, 1, None], None], [None, 1, None]]
