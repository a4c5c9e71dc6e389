#!/usr/bin/env bash
# The broker watch in a real X window: a mosquitto broker on a free loopback
# port, the simulator publishing its sample document's topics to it (one pair
# left out, two undeclared topics added), and the program over a data folder
# whose controller is watched at a typed broker address. Three screenshots go to
# build/e2e/: watch-waiting.png just after the window opens (pairs seen and
# waiting), watch-missing.png after the time-out with a temperature topic
# chosen (seen, missing, the plot), watch-tree.png the topic tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${BUILD_DIR:-build}
APP=$ROOT/$BUILD/zoren-mqtt
SIM=$ROOT/$BUILD/tools/zoren-sim/zoren-sim
OUT=$ROOT/$BUILD/e2e
XSHOT=${XSHOT:-/work/shared/tools/xshot}
mkdir -p "$OUT"
WORK=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n%s' "$PORT" \
  "$([ "$(id -u)" = 0 ] && echo 'user root')" >"$WORK/mosquitto.conf"
mosquitto -c "$WORK/mosquitto.conf" >"$WORK/broker.log" 2>&1 & pids+=($!)
"$SIM" --port 0 --mqtt-broker "127.0.0.1:$PORT" --mqtt-period 250 --mqtt-omit LFT/1/TMP \
  --mqtt-undeclared 2 >"$WORK/sim.log" 2>&1 & pids+=($!)

# The register: one controller whose folder holds the sample document (its broker
# name does not resolve here), watched at the typed address with a 4 s time-out.
export XDG_DATA_HOME=$WORK/data
DATA=$XDG_DATA_HOME/ZorEN_MQTT
NAME=$(printf 'Дом 1' | iconv -f UTF-8 -t CP1251)
mkdir -p "$DATA/Objects/dom1"
sed -n '/R"(/,/)";/p' "$ROOT/tools/zoren-sim/SampleDocument.h" | sed '1s/.*R"(//; $d' >"$DATA/Objects/dom1/mqtt.json"
printf '[OBJECT0]\r\nName=%s\r\nIp=127.0.0.1\r\nPath=%s\r\nMqttId=1024\r\nMqttIndex=1\r\n[Watch %s]\r\nBroker=127.0.0.1:%s\r\nTimeoutS=4\r\n' \
  "$NAME" "$DATA/Objects/dom1" "$NAME" "$PORT" >"$DATA/ZorEN_MQTT.ini"

MAIN='Конфигурация ЗОРЕН-RF'
# Select the controller, open the context menu, take "Наблюдать за брокером ..." (second from the end).
OPEN='Down Menu Up Up Return'
"$XSHOT" "$OUT/watch-waiting.png" "$MAIN" --keys "$OPEN" -- "$APP"
# The same, then about five seconds of harmless key presses (past the time-out), then
# the ninth checklist row (the first Down selects the first row), the loop controller's temperature.
PAUSE=$(printf 'shift %.0s' $(seq 32))
"$XSHOT" "$OUT/watch-missing.png" "$MAIN" --keys "$OPEN $PAUSE Down Down Down Down Down Down Down Down" -- "$APP"
# The topic tree: the next tab.
"$XSHOT" "$OUT/watch-tree.png" "$MAIN" --keys "$OPEN shift shift shift shift ctrl+Tab" -- "$APP"
echo "watch: screenshots in $OUT"
