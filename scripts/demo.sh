#!/bin/sh
# Builds, then runs the demo.
set -e
cd "$(dirname "$0")/.."
sh scripts/setup.sh
sh scripts/build.sh
if [ -n "$DISPLAY" ]; then
  PYTHONPATH="$PWD/build:$PWD/python" /usr/bin/python3 examples/demo.py "$@"
else
  PYTHONPATH="$PWD/build:$PWD/python" xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 examples/demo.py "$@"
fi
