"""Builds the native module with CMake for the wheel; the metadata is in pyproject.toml."""
import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))
CORE_LIBRARY = "libvela_core.so"


class CMakeBuild(build_ext):
    """Configures and builds the native modules (without the test-only module) and copies them and
    the core library they link in place."""

    TARGETS = {"vela_": "vela_", "vela._native": "vela_native"}

    def build_extension(self, ext):
        build_dir = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        # VELA_QT=6 builds against Qt 6, as the CMake option of that name does.
        qt = os.environ.get("VELA_QT", "5")
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", f"-DVELA_QT={qt}",
                        "-DVELA_TESTS=OFF", f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", build_dir, "--target", self.TARGETS[ext.name],
                        "-j", str(os.cpu_count() or 1)], check=True)
        # The build lays the modules out as the installation does: vela_ at the top, _native in vela.
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(build_dir, self.get_ext_filename(ext.name)), target)
        # The core library goes into the vela package, where both modules' run paths find it.
        package = os.path.join(os.path.dirname(self.get_ext_fullpath("vela_")), "vela")
        os.makedirs(package, exist_ok=True)
        shutil.copyfile(os.path.join(build_dir, CORE_LIBRARY), os.path.join(package, CORE_LIBRARY))


# The stubs of the native module are a stub-only package (vela_-stubs), where type checkers
# look for the stubs of a module that cannot carry them itself.
setup(
    packages=["vela", "vela_-stubs"],
    package_dir={"vela": "python/vela", "vela_-stubs": "stubs/vela_"},
    package_data={"vela": ["py.typed", "*.pyi"], "vela_-stubs": ["*.pyi"]},
    ext_modules=[Extension("vela_", sources=[]), Extension("vela._native", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
