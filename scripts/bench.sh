#!/bin/sh
# Builds, installs the peers PyQt5 and PySide2 (used only here) and runs every workload through
# vela_, PyQt5 and PySide2 under Xvfb: python3 bench/compare.py [--rounds N].
set -e
cd "$(dirname "$0")/.."
sh scripts/setup.sh python3-pyqt5 python3-pyqt5.qtquick python3-pyside2.qtcore python3-pyside2.qtgui \
  python3-pyside2.qtqml python3-pyside2.qtquick
sh scripts/build.sh
PYTHONPATH="$PWD/build:$PWD/python" xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/compare.py "$@"
