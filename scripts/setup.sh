#!/bin/sh
# Installs the Debian packages the build and the tests need, for Qt 5 and Qt 6, and any named as
# arguments, when any is missing.
set -e
PACKAGES="cmake g++ make qtbase5-dev qtbase5-private-dev qtdeclarative5-dev qtdeclarative5-private-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev libqt5svg5-dev \
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2 qml-module-qtquick-templates2 \
  qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools qt6-svg-dev libgl-dev \
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtquick \
  qml6-module-qtquick-window qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts \
  pybind11-dev python3-dev python3-numpy python3-pytest python3-pytest-xdist python3-hypothesis python3-pil \
  python3-mypy python3-venv python3-pip python3-setuptools python3-wheel xvfb xauth libgl1-mesa-dri \
  python3-ipython python3-ipykernel python3-jupyter-client python3-pexpect $*"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
fi
