#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Does nothing when they are all present already.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-qpa-plugins libqscintilla2-qt6-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick openbox wmctrl x11-utils x11-xkb-utils fonts-dejavu-core
  # Qt's own Russian texts: file dialogs, standard buttons, context menus
  qt6-translations-l10n
  rapidjson-dev nlohmann-json3-dev libsimdjson-dev libinih-dev libsimpleini-dev
  # The scalable icon, the Debian package and its checks (scripts/package.sh, check-package.sh)
  qt6-svg-dev dpkg-dev file lintian desktop-file-utils appstream
  # configuration history: the line diff (header-only O(NP) diff)
  libdtl-dev
  # the configuration check's schema, validated by a real validator in the tests
  python3-jsonschema
  # watching the broker: the MQTT client, a real broker for the tests, plots
  libmosquitto-dev mosquitto qt6-charts-dev
  # Qt Charts needs the OpenGL module's CMake files, which qt6-charts-dev does not pull in
  libqt6opengl6-dev
  # mosquitto_pub and mosquitto_sub: the tests publish with them, the benchmark compares with them
  mosquitto-clients
  # the commissioning report read back as text and pictures in the tests
  poppler-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
