import collections.abc
import gc
import threading
import weakref

import pytest

import vela

from support.process import output_lines


class Book(vela.Object):
    title = vela.Property(str, "")


class Shelf(vela.Object):
    books = vela.ListProperty(Book)
    things = vela.ListProperty(vela.QObject)


vela.register_type(Book, "Shelves", 1, 0)
vela.register_type(Shelf, "Shelves", 1, 0)

SCENE = """
import QtQuick 2.15
import Shelves 1.0
Item {
    id: root
    property var shelf: Shelf { books: [ Book { title: "a" }, Book { title: "b" } ] }
    property int count: shelf.books.length
    property string titles: { var t = []; for (var i = 0; i < shelf.books.length; ++i) t.push(shelf.books[i].title); return t.join(",") }
    property string caught
    function book(title) { var b = Qt.createQmlObject('import Shelves 1.0; Book {}', root); b.title = title; return b }
    function run(code) { caught = ""; try { eval(code) } catch (e) { caught = e.name + ": " + e.message } }
}
"""


def titles(books):
    return [book.title for book in books]


def book(title):
    made = Book()
    made.title = title
    return made


def shelf_in_scene(scene):
    root = scene(SCENE, engine=True)[1]
    return root.shelf, root


def test_a_list_built_in_qml_reads_as_a_mutable_sequence(scene):
    shelf, root = shelf_in_scene(scene)
    assert (root.count, root.titles) == (2, "a,b")
    books = shelf.books
    assert isinstance(books, collections.abc.MutableSequence)
    assert len(books) == 2 and titles(books) == ["a", "b"] and books[0] in books
    assert books == [books[0], books[1]] and titles(books[::-1]) == ["b", "a"]
    assert all(type(b) is Book for b in books) and books.index(books[1]) == 1


# Each change made from Python, and the titles QML's bindings show after it.
@pytest.mark.parametrize("change, shown", [
    (lambda books: books.append(book("c")), "a,b,c"),
    (lambda books: books.insert(0, book("z")), "z,a,b"),
    (lambda books: books.__delitem__(0), "b"),
    (lambda books: books.__setitem__(1, book("y")), "a,y"),
    (lambda books: books.extend([book("c"), book("d")]), "a,b,c,d"),
    (lambda books: books.pop(), "a"),
    (lambda books: books.reverse(), "b,a"),
    (lambda books: books.clear(), ""),
])
def test_python_changes_reach_qml_bindings(scene, change, shown):
    shelf, root = shelf_in_scene(scene)
    notified = []
    shelf.booksChanged.connect(lambda: notified.append(len(shelf.books)))
    change(shelf.books)
    assert root.titles == shown and root.count == len(shelf.books)
    assert notified == [len(shelf.books)]


def test_assigning_a_list_replaces_the_items_and_the_same_items_change_nothing(scene):
    shelf, root = shelf_in_scene(scene)
    notified = []
    shelf.booksChanged.connect(lambda: notified.append(True))
    kept = list(shelf.books)
    shelf.books = [book("x"), kept[1]]
    shelf.books += [book("y")]
    shelf.books = shelf.books
    assert root.titles == "x,b,y" and len(notified) == 2


# Each change made from QML, and the titles Python reads after it.
@pytest.mark.parametrize("code, shown", [
    ("shelf.books.push(book('c'))", ["a", "b", "c"]),
    ("shelf.books = []", []),
    ("shelf.books = [book('x'), book('y'), book('z')]", ["x", "y", "z"]),
    ("shelf.books[1] = book('y')", ["a", "y"]),  # replace
    ("shelf.books.length = 1", ["a"]),  # removeLast
])
def test_qml_changes_reach_python(scene, code, shown):
    shelf, root = shelf_in_scene(scene)
    notified = []
    shelf.booksChanged.connect(lambda: notified.append(True))
    root.run(code)
    assert root.caught == ""
    assert titles(shelf.books) == shown and root.count == len(shown)
    assert notified


def test_items_of_another_class_are_refused_on_both_sides(scene, capfd):
    shelf, root = shelf_in_scene(scene)
    for change in (lambda: shelf.books.append(5), lambda: shelf.books.insert(0, vela.QObject()),
                   lambda: setattr(shelf, "books", [Book(), Shelf()])):
        with pytest.raises(TypeError, match="Shelf.books: its items are Book objects, not"):
            change()
    assert titles(shelf.books) == ["a", "b"]
    root.run("shelf.books.push(Qt.createQmlObject('import QtQuick 2.15; Item {}', root))")
    assert root.caught == "TypeError: Shelf.books: its items are Book objects, not vela_.QQuickItem"
    assert titles(shelf.books) == ["a", "b"]
    assert "its items are Book objects" in capfd.readouterr().err


def test_a_list_of_any_qobject(scene):
    shelf, root = shelf_in_scene(scene)
    plain = vela.QObject()
    shelf.things = [plain, shelf]
    root.run("shelf.things.push(root)")
    assert list(shelf.things) == [plain, shelf, root]


def test_python_items_live_while_listed():
    shelf = Shelf()
    shelf.books.append(book("kept"))
    gone = weakref.ref(shelf.books[0])
    gc.collect()
    assert titles(shelf.books) == ["kept"]
    del shelf.books[0]
    gc.collect()
    assert gone() is None


def test_list_properties_belong_to_their_objects_thread():
    shelf = Shelf()
    errors = []

    def use():
        try:
            shelf.books.append(Book())
        except RuntimeError as error:
            errors.append(str(error))

    worker = threading.Thread(target=use)
    worker.start()
    worker.join()
    assert len(errors) == 1 and "list properties are used on its own thread only" in errors[0]


@pytest.mark.parametrize("declare, message", [
    (lambda: vela.ListProperty(int), "the items are of a vela.Object subclass or a vela_.QObject class"),
    (lambda: vela.ListProperty(Book, notify=3), "notify is the name of a vela.Signal"),
    (lambda: vela.ListProperty(Book)(lambda self: []), "a list property takes no getter"),
])
def test_bad_list_declarations_raise_type_errors(declare, message):
    with pytest.raises(TypeError, match=message):
        declare()


def test_deleted_items_leave_the_list_and_qml_items_live_while_listed():
    # Deletions and QML's collector in a fresh interpreter, where a dangling item would crash.
    lines = output_lines("""
        import gc, vela
        from support.scenes import load
        app = vela.QGuiApplication([])
        class Book(vela.Object):
            title = vela.Property(str, "")
        class Shelf(vela.Object):
            books = vela.ListProperty(Book)
        vela.register_type(Book, "Shelves", 1, 0)
        vela.register_type(Shelf, "Shelves", 1, 0)
        engine, root = load('''
            import QtQuick 2.15
            import Shelves 1.0
            Item {
                id: root
                property var shelf: Shelf { books: [ Book { title: "a" } ] }
                property int count: shelf.books.length
                Component { id: maker; Book {} }
                function orphan(title) { shelf.books.push(maker.createObject(null, {title: title})) }
                function collect() { gc() }
                function destroyFirst() { shelf.books[0].destroy() }
            }''', engine=True)
        shelf = root.shelf
        def spin():
            vela.QTimer.single_shot(0, app.exit)
            app.exec()
        root.orphan("b"); root.orphan("c")
        root.collect(); spin(); gc.collect()
        print(root.count, [b.title for b in shelf.books])     # kept from QML's collector
        root.destroyFirst(); spin()
        print(root.count, [b.title for b in shelf.books])     # destroyed in QML
        parent = vela.QObject()
        held = Book()
        vela.QObject.parent.fset(held, parent)
        shelf.books.append(held)
        shelf.books[0].deleteLater(); del parent; spin()
        root.collect(); spin()
        print(root.count, [b.title for b in shelf.books])     # deleted by Qt, the rest still kept
        books = shelf.books
        shelf.books.append(Book())
        del shelf
        root.deleteLater(); spin()
        try:
            len(books)
        except RuntimeError as e:
            print(e)
    """)
    assert lines == ["3 ['a', 'b', 'c']", "2 ['b', 'c']", "1 ['c']", "this list's vela.Object has been deleted"]
