#!/bin/sh
# Builds, then runs the benchmarks under Xvfb.
set -e
cd "$(dirname "$0")/.."
sh scripts/setup.sh
sh scripts/build.sh
PYTHONPATH="$PWD/build:$PWD/python" xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/bench.py
