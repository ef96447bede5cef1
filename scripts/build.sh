#!/bin/sh
# Configures and builds the module and the test-only module against Qt 5 into build/, or, with
# VELA_QT=6, against Qt 6 into build-qt6/.
set -e
cd "$(dirname "$0")/.."
qt="${VELA_QT:-5}"
dir=build
[ "$qt" = 5 ] || dir="build-qt$qt"
cmake -S . -B "$dir" -DVELA_QT="$qt" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$dir" -j "$(nproc)"
