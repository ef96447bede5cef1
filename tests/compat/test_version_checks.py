"""Qt version checks stand only in the compatibility layer and in the files pinned to Qt's private API."""
import os

SRC = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "src")
PINNED = {"compat/qtcompat.h", "compat/qtcompat.cpp", "bridge/qmldata.h", "bridge/javascript.cpp",
          "bridge/wrappers.cpp", "package/qmltypes.cpp", "package/metabuilder.cpp"}


def stray_version_checks(src):
    """The file:line of every mention of QT_VERSION under src outside the pinned files."""
    found = []
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            path = os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/")
            if path in PINNED:
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as source:
                found += [f"src/{path}:{number}" for number, line in enumerate(source, 1) if "QT_VERSION" in line]
    return sorted(found)


def test_version_checks_stand_only_in_the_pinned_files():
    stray = stray_version_checks(SRC)
    assert not stray, "QT_VERSION outside src/compat and the files pinned to Qt's private API:\n" + "\n".join(stray)


def test_a_stray_check_is_named_by_file_and_line(tmp_path):
    (tmp_path / "convert").mkdir()
    (tmp_path / "convert" / "values.h").write_text("#pragma once\n#if QT_VERSION_MAJOR == 5\n#endif\n")
    (tmp_path / "compat").mkdir()
    (tmp_path / "compat" / "qtcompat.h").write_text("#if QT_VERSION_MAJOR == 5\n#endif\n")
    assert stray_version_checks(str(tmp_path)) == ["src/convert/values.h:2"]
