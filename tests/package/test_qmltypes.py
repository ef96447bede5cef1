"""python3 -m vela --qmltypes: the registered types described for QML tools, and what qmllint of the
running Qt makes of scenes that use them."""
import os
import subprocess

import pytest

from support import process
from support.qt import QT6

TYPES = """
import enum
import vela

class Book(vela.Object):
    title = vela.Property(str, "")

class Base(vela.Object):
    label = vela.Property(str, "")

class Helper(vela.Object):
    value = vela.Property(float, 0.0)

class Backend(Base):
    class Color(enum.IntEnum):
        Red = 0
        Green = 1
        Blue = 5

    count = vela.Property(int, 0)
    status = vela.Property(str, "idle", readonly=True)
    tint = vela.Property("QColor")
    link = vela.Property("QUrl")
    items = vela.Property(object, [])
    helper = vela.Property(Helper)
    anything = vela.Property(vela.Object)
    color = vela.Property(Color)
    books = vela.ListProperty(Book)
    finished = vela.Signal(str, int, arguments=["name", "n"])

    @vela.Slot(int, result=int)
    def twice(self, n):
        return 2 * n

    @vela.Slot(result=Helper)
    def make(self):
        return Helper()

class Settings(vela.Object):
    dark = vela.Property(bool, False)

vela.register_type(Backend, "Demo", 1, 0)
vela.register_type(Book, "Demo", 1, 0)
vela.register_singleton(Settings, "Demo", 1, 0, "Settings")
vela.register_singleton(lambda: Settings(), "Demo.Extra", 1, 2, "Made")
"""

SCENE = """import QtQuick 2.15
import Demo 1.0
import Demo.Extra 1.2
Item {{
    property int doubled: backend.twice(4)
    property string shown: backend.status
    property bool dark: Settings.dark
    property real helped: backend.helper.value
    property real made: backend.make().value
    property var singleton: Made
    Backend {{
        id: backend
        count: 3
        label: "a"
        tint: "red"
        link: "https://example.org"
        color: Backend.Green
        books: [Book {{ title: "a" }}]
        onFinished: (name, n) => console.log(name, n)
    }}
    {}
}}
"""

QMLLINT = "/usr/lib/qt6/bin/qmllint" if QT6 else "/usr/lib/qt5/bin/qmllint"


def run(*args, **options):
    return process.run(["-m", "vela", *args], **options)


@pytest.fixture(scope="module")
def generated(tmp_path_factory):
    """The folder the types were written to, the folder of the module that registers them, and what
    the runner printed."""
    folder = tmp_path_factory.mktemp("qmltypes")
    (folder / "demo_types.py").write_text(TYPES)
    result = process.successful(run("--qmltypes", "demo_types", "out", cwd=str(folder)))
    return folder / "out", folder, result.stdout


def module_file(out, *parts):
    return (out.joinpath(*parts) / (parts[-1] + ".qmltypes")).read_text()


def test_the_runner_writes_a_folder_per_module_uri(generated):
    out, _, printed = generated
    assert printed.split() == ["wrote", os.path.join("out", "Demo"), "wrote", os.path.join("out", "Demo", "Extra")]
    depends = "depends QtQuick\n" if QT6 else ""
    assert (out / "Demo" / "qmldir").read_text() == "module Demo\ntypeinfo Demo.qmltypes\n" + depends
    assert (out / "Demo" / "Extra" / "qmldir").read_text() == "module Demo.Extra\ntypeinfo Extra.qmltypes\n" + depends


# (text of the Qt 5 file, text of the Qt 6 file): each a part of Demo.qmltypes.
DESCRIBED = [
    ('exports: ["Demo/Backend 1.0"]\n        exportMetaObjectRevisions: [0]',
     'exports: ["Demo/Backend 1.0"]\n        exportMetaObjectRevisions: [256]'),
    ('name: "Backend"\n        prototype: "Base"', 'name: "Backend"\n        accessSemantics: "reference"\n        prototype: "Base"'),
    ('name: "Base"\n        prototype: "QObject"\n        Property', 'name: "Base"\n        accessSemantics: "reference"\n        prototype: "QObject"\n        Property'),
    ('Property { name: "count"; type: "int" }', 'Property { name: "count"; type: "int"; notify: "countChanged" }'),
    ('Property { name: "status"; type: "string"; isReadonly: true }',
     'Property {\n            name: "status"\n            type: "QString"\n            isReadonly: true\n            notify: "statusChanged"\n        }'),
    ('Property { name: "tint"; type: "QColor" }', 'Property { name: "tint"; type: "QColor"; notify: "tintChanged" }'),
    ('Property { name: "items"; type: "QVariant" }', 'Property { name: "items"; type: "QVariant"; notify: "itemsChanged" }'),
    ('Property { name: "helper"; type: "Helper"; isPointer: true }',
     'Property {\n            name: "helper"\n            type: "Helper"\n            isPointer: true\n            notify: "helperChanged"\n        }'),
    ('Property { name: "anything"; type: "QObject"; isPointer: true }',
     'Property {\n            name: "anything"\n            type: "QObject"\n            isPointer: true\n            notify: "anythingChanged"\n        }'),
    ('Enum { name: "Color"; values: { "Red": 0, "Green": 1, "Blue": 5 } }', 'Enum { name: "Color"; values: ["Red", "Green", "Blue"] }'),
    ('Property { name: "color"; type: "Color" }', 'Property { name: "color"; type: "Color"; notify: "colorChanged" }'),
    ('Property {\n            name: "books"\n            type: "QObject"\n            isList: true\n            isReadonly: true\n        }',
     'Property {\n            name: "books"\n            type: "QObject"\n            isList: true\n            isReadonly: true\n            notify: "booksChanged"\n        }'),
    ('Signal {\n            name: "finished"\n            Parameter { name: "name"; type: "string" }\n            Parameter { name: "n"; type: "int" }\n        }',
     'Signal {\n            name: "finished"\n            Parameter { name: "name"; type: "QString" }\n            Parameter { name: "n"; type: "int" }\n        }'),
    ('Method {\n            name: "twice"\n            type: "int"\n            Parameter { name: "n"; type: "int" }\n        }',) * 2,
    ('Method { name: "make"; type: "Helper*" }', 'Method { name: "make"; type: "Helper"; isPointer: true }'),
    ('exports: ["Demo/Settings 1.0"]\n        isCreatable: false\n        isSingleton: true',) * 2,
]


@pytest.mark.parametrize("qt5, qt6", DESCRIBED)
def test_the_types_are_described_as_the_running_qts_tools_read_them(generated, qt5, qt6):
    assert (qt6 if QT6 else qt5) in module_file(generated[0], "Demo")


def test_a_singleton_made_by_a_function_is_a_qobject_to_the_tools(generated):
    text = module_file(generated[0], "Demo", "Extra")
    assert 'name: "Made"' in text and 'prototype: "QObject"' in text and 'exports: ["Demo.Extra/Made 1.2"]' in text
    assert "Property" not in text


def lint(generated, tmp_path, line):
    """What qmllint of the running Qt says of the scene with line added to its root item."""
    if not os.path.exists(QMLLINT):
        pytest.skip(QMLLINT + " is not installed (qtdeclarative5-dev-tools, qt6-declarative-dev-tools)")
    scene = tmp_path / "scene.qml"
    scene.write_text(SCENE.format(line))
    out = generated[0]
    # Qt 5.15's qmllint reads types only when it checks unqualified names, and reads a module's
    # .qmltypes through its qmldir only when that names a plugin: it is given the files.
    options = ["-I", str(out)] if QT6 else ["-U", "-i", str(out / "Demo" / "Demo.qmltypes"),
                                            "-i", str(out / "Demo" / "Extra" / "Extra.qmltypes")]
    result = subprocess.run([QMLLINT, *options, str(scene)], capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout + result.stderr


def test_qmllint_accepts_a_scene_that_uses_the_types_correctly(generated, tmp_path):
    assert lint(generated, tmp_path, "") == (0, "")


# (a line of the scene, what qmllint says of it, what Qt 5.15's qmllint makes of it: an error, a
# warning that leaves the exit status 0, or nothing, as it does not follow a slot's result nor check
# bindings against types)
MISTAKES = [
    ('property int misspelt: backend.cuont', 'Property "cuont" not found on type "Backend"', "error"),
    ('property bool unknown: Settings.drak', 'Property "drak" not found on type "Settings"', "error"),
    ('property int hue: Backend.Purple', 'Property "Purple" not found on type "Backend"', "error"),
    ('property real deeper: backend.helper.valeu', 'Property "valeu" not found on type "Helper"', "error"),
    ('Backend { onFinishd: {} }', 'no matching signal found for handler "onFinishd"', "warning"),
    ('property real returned: backend.make().valeu', 'Property "valeu" not found on type "Helper"', None),
    ('Backend { cuont: 3 }', 'no property "cuont" exists', None),
    ('Backend { count: "three" }', "Cannot assign literal of type string to int", None),
    ('Backend { status: "busy" }', "Cannot assign to read-only property status", None),
    ('Backend { tint: 5 }', "Cannot assign literal of type double to QColor", None),
    ('Backend { color: "Red" }', "Cannot assign literal of type string to Color", None),
]


@pytest.mark.parametrize("line, message, qt5", MISTAKES)
def test_qmllint_reports_a_mistake(generated, tmp_path, line, message, qt5):
    if not (QT6 or qt5):
        pytest.skip("Qt 5.15's qmllint does not see this mistake")
    status, said = lint(generated, tmp_path, line)
    assert message in said and (status == 0) == (not QT6 and qt5 == "warning"), said


def test_a_program_loads_its_scene_with_the_types_folder_on_its_import_path(generated, tmp_path):
    out, folder, _ = generated
    scene = tmp_path / "scene.qml"
    scene.write_text(SCENE.format(""))
    lines = process.output_lines(f"""
        import vela, demo_types
        app = vela.QGuiApplication([])
        engine = vela.Engine()
        engine.add_import_path({str(out)!r})
        root = engine.load({str(scene)!r})
        print(root.doubled, root.shown)
        """, cwd=str(folder))
    assert lines[-1] == "8 idle"


def test_the_help_lists_the_option():
    assert "--qmltypes MODULE OUTDIR" in process.successful(run("--help")).stdout


@pytest.mark.parametrize("code, status, said", [
    ("import vela\n", 1, "vela: importing nothing_registered.py registered no QML types"),
    ("raise ValueError('broken module')\n", 1, "ValueError: broken module"),
])
def test_a_module_that_registers_nothing_or_fails_is_reported(tmp_path, code, status, said):
    (tmp_path / "nothing_registered.py").write_text(code)
    result = run("--qmltypes", "nothing_registered.py", "out", cwd=str(tmp_path))
    assert result.returncode == status and said in result.stderr, result.stderr
    assert not (tmp_path / "out").exists()


def test_a_py_file_finds_its_imports_beside_it(tmp_path):
    (tmp_path / "app").mkdir()
    (tmp_path / "app" / "sibling.py").write_text("import vela\nclass Thing(vela.Object):\n    pass\n")
    (tmp_path / "app" / "main.py").write_text("import vela, sibling\nvela.register_type(sibling.Thing, 'Things', 2, 1)\n")
    process.successful(run("--qmltypes", os.path.join("app", "main.py"), "out", cwd=str(tmp_path)))
    assert 'exports: ["Things/Thing 2.1"]' in module_file(tmp_path / "out", "Things")
