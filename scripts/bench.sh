#!/bin/sh
# Builds, installs the peers (used only here) and runs every workload through vela_ and them under
# Xvfb: python3 bench/compare.py [--rounds N]. By default vela_ on Qt 5.15, built into build/, beside
# PyQt5 and PySide2; with VELA_QT=6 vela_ on Qt 6, built into build-qt6/, beside PyQt6.
set -e
cd "$(dirname "$0")/.."
if [ "${VELA_QT:-5}" = 6 ]; then
  sh scripts/setup.sh python3-pyqt6 python3-pyqt6.qtquick python3-pyqt6.qtqml
  set -- --qt 6 "$@"
else
  sh scripts/setup.sh python3-pyqt5 python3-pyqt5.qtquick python3-pyside2.qtcore python3-pyside2.qtgui \
    python3-pyside2.qtqml python3-pyside2.qtquick
fi
sh scripts/build.sh
xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/compare.py "$@"
