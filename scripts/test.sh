#!/bin/sh
# Builds against Qt 5, then runs the whole test suite under Xvfb with Debian's interpreter; builds
# against Qt 6 and runs the suite again; then builds the Qt 5 module with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the suite against that build, where any report fails the run.
# The first two passes spread the tests over the cores (pytest-xdist); the sanitizer pass runs in
# one process, where the instrumented stress tests keep within their time limits.
# VELA_SKIP_QT6=1 skips the Qt 6 pass, VELA_SKIP_SANITIZERS=1 the last one.
set -e
cd "$(dirname "$0")/.."
sh scripts/setup.sh
sh scripts/build.sh
PYTHONPATH="$PWD/build:$PWD/python" xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 -m pytest -q -p no:cacheprovider -n "$(nproc)" tests "$@"
if [ -z "$VELA_SKIP_QT6" ]; then
  VELA_QT=6 sh scripts/build.sh
  # The pip installation is tested once, against the default Qt 5.
  PYTHONPATH="$PWD/build-qt6:$PWD/python" xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 -m pytest -q -p no:cacheprovider -n "$(nproc)" tests --ignore=tests/packaging/test_install.py "$@"
fi
[ -n "$VELA_SKIP_SANITIZERS" ] && exit 0
cmake -S . -B build-asan -DVELA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build build-asan -j "$(nproc)"
# The interpreter itself is not instrumented: the runtimes are preloaded, and leak detection is off
# because the interpreter keeps its own allocations until exit. The pip installation builds its own
# module, so it is not repeated here. Reports go to files, because pytest captures the stderr of the
# process they would abort; any report fails the run and is printed. Rendering runs under the
# threaded render loop alone, and the stub checks, pure Python, are left to the first two passes.
reports="$(mktemp -d)"
status=0
LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" \
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:log_path=$reports/asan" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan" VELA_RENDER_LOOPS=threaded \
PYTHONPATH="$PWD/build-asan:$PWD/python" xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 -m pytest -q -p no:cacheprovider tests --ignore=tests/packaging "$@" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
    for report in "$reports"/*; do echo "== $report"; cat "$report"; done
    [ "$status" -ne 0 ] || status=1
fi
rm -rf "$reports"
exit "$status"
