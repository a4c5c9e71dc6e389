#!/usr/bin/env bash
# Checks the Debian package as a user's machine gets it: builds it (scripts/package.sh),
# runs lintian on it (no errors), unpacks it into a staging root and validates the
# desktop entry and the AppStream metadata there, runs the unpacked program's --version,
# shows its window offscreen and in a real X window under openbox (icon, skins, settings),
# and as root, when no zoren-mqtt is installed already, installs and purges the package.
# The file list, lintian's report and screenshots stay in build-package/.
# PACKAGE_INSTALL=0 skips the install round.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$PWD/build-package
WAIT=${PACKAGE_WAIT:-60}
for tool in lintian desktop-file-validate appstreamcli dpkg-deb Xvfb openbox xdotool xprop wmctrl import; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
t0=$(date +%s)
scripts/package.sh >/dev/null
deb=$(ls "$OUT"/*.deb)
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package: FAIL: $*" >&2; exit 1; }
step() { echo "package: $*"; }

step "$(basename "$deb")"
dpkg-deb -I "$deb" >"$OUT/control.txt"
dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$OUT/contents.txt"
version=$(dpkg-deb -f "$deb" Version)

step "lintian (errors fail, the rest is listed)"
lintian --fail-on error --display-info "$deb" >"$OUT/lintian.txt" 2>&1 || { cat "$OUT/lintian.txt" >&2; fail "lintian"; }
grep -v "running with root privileges" "$OUT/lintian.txt" | sed 's/^/  /' || echo "  no tags"

stage=$work/root
dpkg-deb -x "$deb" "$stage"
program=$stage/usr/bin/zoren-mqtt
step "desktop entry and AppStream metadata"
desktop=$stage/usr/share/applications/zoren-mqtt.desktop
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt" >&2; fail "appstreamcli validate"; }
for size in 16 32 48 64 128 256; do
  [ -s "$stage/usr/share/icons/hicolor/${size}x${size}/apps/zoren-mqtt.png" ] || fail "no ${size} px icon"
done

step "the JSON Schema of mqtt.json"
/usr/bin/python3 -c 'import json, sys, jsonschema; jsonschema.Draft202012Validator.check_schema(json.load(open(sys.argv[1], encoding="utf-8")))' \
  "$stage/usr/share/zoren-mqtt/mqtt.schema.json" || fail "mqtt.schema.json missing or no draft 2020-12 schema"

step "--version of the unpacked program"
got=$(env -u DISPLAY "$program" --version) || fail "--version failed"
[ "$got" = "zoren-mqtt $version" ] || fail "--version printed '$got', the package is $version"

step "the unpacked program's window, offscreen"
mkdir -p "$work/offscreen"
XDG_DATA_HOME=$work/offscreen QT_QPA_PLATFORM=offscreen ZOREN_REPORT_FIRST_PAINT=1 \
  "$program" >"$work/offscreen.log" 2>&1 & pids+=($!)
end=$((SECONDS + WAIT))
until grep -q '^first-paint ' "$work/offscreen.log"; do
  [ $SECONDS -lt $end ] || { cat "$work/offscreen.log" >&2; fail "no window painted offscreen in $WAIT s"; }
  sleep 0.2
done
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true; unset 'pids[-1]'

step "the unpacked program's window under Xvfb and openbox"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
openbox --startup "touch '$work/wm-ready'" >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/wm-ready" ] && break; sleep 0.1; done
mkdir -p "$work/x11" "$work/runtime"
chmod 700 "$work/runtime"
XDG_DATA_HOME=$work/x11 XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb "$program" >"$work/x11.log" 2>&1 &
app=$!
pids+=($app)
win=''
end=$((SECONDS + WAIT))
until [ -n "$win" ]; do
  win=$(xdotool search --onlyvisible --name 'ЗОРЕН-RF в режиме MQTT' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] || [ $SECONDS -lt $end ] || { cat "$work/x11.log" >&2; fail "no window in $WAIT s"; }
  [ -n "$win" ] || sleep 0.2
done
sleep 1
import -window root "$OUT/installed-window.png" 2>/dev/null || echo "package: no screenshot" >&2
icon=$(xprop -id "$win" _NET_WM_ICON 2>/dev/null || true)
[[ $icon == *"CARDINAL) = "* ]] || fail "the window has no icon"
class=$(xprop -id "$win" WM_CLASS 2>/dev/null || true)
wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
# Docks match StartupWMClass against the class, the second string of WM_CLASS.
[[ $class == *", \"$wmclass\"" ]] || fail "WM_CLASS ($class) does not match StartupWMClass=$wmclass"
# The window manager's task switcher (openbox's Alt+Tab list) shows the window with its icon.
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool keydown alt key Tab
sleep 0.7
import -window root "$OUT/installed-task-switcher.png" 2>/dev/null || echo "package: no screenshot" >&2
xdotool keyup alt
wmctrl -i -c "$win"
end=$((SECONDS + WAIT))
while kill -0 "$app" 2>/dev/null; do
  [ $SECONDS -lt $end ] || fail "the window did not close in $WAIT s"
  sleep 0.2
done
unset 'pids[-1]'
ini=$work/x11/ZorEN_MQTT/ZorEN_MQTT.ini
skindir=$(tr -d '\r' <"$ini" | sed -n 's/^SkinDir=//p')
[ "$skindir" = "$stage/usr/share/zoren-mqtt/Skins" ] || fail "the installed skins folder was not taken: '$skindir'"

if [ "${PACKAGE_INSTALL:-1}" != 0 ] && [ "$(id -u)" = 0 ]; then
  if dpkg-query -W -f='${Status}' zoren-mqtt 2>/dev/null | grep -q 'install ok installed'; then
    step "zoren-mqtt is installed on this machine already: install round skipped"
  else
    step "install and purge"
    DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$work/dpkg.log" 2>&1 ||
      { cat "$work/dpkg.log" >&2; dpkg --purge zoren-mqtt >/dev/null 2>&1 || true; fail "dpkg -i"; }
    dpkg -L zoren-mqtt | while read -r f; do [ -f "$f" ] && echo "$f"; done >"$work/files"
    got=$(env -u DISPLAY /usr/bin/zoren-mqtt --version) || got="(failed)"
    DEBIAN_FRONTEND=noninteractive dpkg --purge zoren-mqtt >>"$work/dpkg.log" 2>&1 ||
      { cat "$work/dpkg.log" >&2; fail "dpkg --purge"; }
    [ "$got" = "zoren-mqtt $version" ] || fail "installed --version printed '$got'"
    [ -s "$work/files" ] || fail "dpkg -L listed no files"
    while read -r f; do [ ! -e "$f" ] || fail "$f is left after purge"; done <"$work/files"
  fi
fi
step "passed in $(( $(date +%s) - t0 )) s; file list in build-package/contents.txt"
