#!/usr/bin/env bash
# Installs what is missing, builds a program of the suite (Release) with what
# it needs, and starts it from build-release/bin.
# Usage: scripts/run.sh [program [arguments...]]
#
# Without arguments (or with just "Corvane") it runs the trading client as a
# user would: unless the program folder's config.ini names another server,
# it starts the simulated trading server sim/tradesrv on loopback as an
# exchange over the simulated market (customers demo01/demo1234 and
# demo02/demo5678, verification code 8341) and points the client at it.
# With a display ($DISPLAY) the client opens real windows and the user
# trades by hand. Without one it starts a private Xvfb, logs in with demo01
# by synthesised input, orders one lot of Au(T+D) at the simulated ask,
# waits for its match and the new position, writes a screenshot of the main
# window (build-release/corvane-main.png: the order flow with the order and
# its match, the order panel with the position), prints what happened and
# the customer's state at the server.
#
# "Quotation" runs the market program against the simulated quote server
# sim/quotesrv on loopback; without a display on a private Xvfb, writing a
# screenshot of its main window (build-release/quotation-main.png). The
# server's gold bourse trades the exchange's day (the night from 20:00,
# 9:00-11:30, 13:30-15:30); QUOTESRV_EXCHANGE_DAY=0 gives it the plain
# 9:30-11:30 and 13:00-15:00 day. Beside gold it serves the Shanghai A
# shares and their index, so the share and index pages have data too.
#
# Other programs are built and started with their arguments; a name that is
# no program of the build is reported, with the list of what the build has
# produced so far.
#   BUILD_DIR (default build-release), JOBS (default: cores); the market:
#   SIM_SEED (20260101), SIM_TICK_RATE (steps a second, 2), SIM_SECTIONS
#   (trading sections, 0000-2400 so that the market is open whenever the
#   demonstration runs; tradesrv's own default is the exchange's day).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
build=${BUILD_DIR:-build-release}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
program=${1:-Corvane}
[ $# -gt 0 ] && shift
# Only what the program needs is built (the tests stay unbuilt): the trading
# client with its server-list tool and the simulated trading server (the
# updater and the control libraries it starts and loads come with it); the
# market program with the libraries it loads by name and the simulated quote
# server; another program alone, when the build knows it.
case "$program" in
  Corvane) targets=(Corvane corvane-serverlist tradesrv) ;;
  Quotation) targets=(Quotation Formulary Duplexa quotesrv) ;;
  *)
    targets=()
    if cmake --build "$build" --target help | grep -xF "$program: phony" >/dev/null; then targets=("$program"); fi
    ;;
esac
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
fi

# ---- the market program's main job ----
# Quotation against sim/quotesrv on loopback: with a display it opens its
# main window; without one it runs on a private Xvfb, writes a screenshot of
# the main window once the server's instruments are shown
# (build-release/quotation-main.png) and ends.
if [ "$program" = Quotation ] && [ $# -eq 0 ]; then
  bin="$root/$build/bin"
  work="$root/$build/quotation-demo"
  mkdir -p "$work" "$bin/Setting"
  qpids=()
  qcleanup() {
    for pid in "${qpids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${qpids[@]}"; do wait "$pid" 2>/dev/null || true; done
  }
  trap qcleanup EXIT
  rm -f "$work/port"
  day=()
  [ "${QUOTESRV_EXCHANGE_DAY:-1}" = 0 ] || day=(--exchange-day)
  setpriv --pdeathsig KILL "$bin/quotesrv" --port 0 --port-file "$work/port" --log "$work/quotesrv.log" --seed "${SIM_SEED:-20260101}" \
    --stocks "${day[@]}" </dev/null >"$work/quotesrv.out" 2>&1 &
  qpids+=($!)
  for _ in $(seq 1 250); do
    [ -s "$work/port" ] && break
    sleep 0.02
  done
  port=$(tr -dc 0-9 <"$work/port" 2>/dev/null || true)
  if [ -z "$port" ]; then
    echo "quotesrv did not start (see $work/quotesrv.out)" >&2
    exit 1
  fi
  echo "quotesrv serves on 127.0.0.1:$port"
  if [ -n "${DISPLAY:-}" ] && [ "${PLATFORM_HEADLESS:-0}" != 1 ]; then
    status=0
    "$bin/Quotation" --server "127.0.0.1:$port" || status=$?
    exit "$status"
  fi
  fifo="$work/xvfb.display"
  rm -f "$fifo"
  mkfifo "$fifo"
  setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$work/xvfb.out" 2>&1 &
  qpids+=($!)
  read -r -t 20 display <"$fifo" || true
  rm -f "$fifo"
  if [ -z "${display:-}" ]; then
    echo "Xvfb did not start (see $work/xvfb.out)" >&2
    exit 1
  fi
  # Nobody is there to close the tip of the day the program shows at start:
  # for this run its switch in the profile is off (as unticking its box
  # makes it), and afterwards as it was.
  profile="$bin/Setting/Orionel.ini"
  touch "$profile"
  tip_switch() {
    LC_ALL=C awk '/^\[/ { tip = ($0 ~ /^\[Tip\]\r?$/) }
      tip && /^StartUp=/ { v = substr($0, 9); sub(/\r$/, "", v); print v; exit }' "$profile"
  }
  # sets the switch; an empty value removes it
  set_tip_switch() {
    LC_ALL=C awk -v v="$1" '
      function put() { if (tip && !done && v != "") print "StartUp=" v cr; if (tip) done = 1 }
      /^\[/ { put(); tip = ($0 ~ /^\[Tip\]\r?$/); if (tip) cr = ($0 ~ /\r$/) ? "\r" : "" }
      tip && /^StartUp=/ { next }
      { print }
      END { put(); if (!done && v != "") printf "[Tip]\r\nStartUp=%s\r\n", v }' "$profile" >"$profile.new" &&
      mv "$profile.new" "$profile"
  }
  tip_was=$(tip_switch)
  set_tip_switch 1
  shot="$root/$build/quotation-main.png"
  rm -f "$shot"
  status=0
  DISPLAY=":$display" PLATFORM_HEADLESS=0 QUOTATION_SCREENSHOT="$shot" \
    timeout 120 "$bin/Quotation" --server "127.0.0.1:$port" || status=$?
  set_tip_switch "$tip_was"
  if [ ! -s "$shot" ]; then
    echo "Quotation wrote no screenshot" >&2
    exit 1
  fi
  echo "Screenshot of the main window: $shot"
  [ "$status" = 0 ] || { echo "Quotation ended with status $status" >&2; exit "$status"; }
  exit 0
fi

if [ "$program" != Corvane ] || [ $# -gt 0 ]; then
  if [ -x "$build/bin/$program" ]; then
    exec "$build/bin/$program" "$@"
  fi
  echo "$program is no program of the suite. Built so far in $build/bin:" >&2
  [ -d "$build/bin" ] && find "$build/bin" -maxdepth 1 -type f \( -perm -u+x -o -name '*.so' \) ! -name '*_tests' -printf '  %f\n' | sort >&2
  exit 1
fi

# ---- the trading client's main job ----
bin="$root/$build/bin"
demo="$root/client/shell/demo"
work="$root/$build/demo"
mkdir -p "$work" "$bin/Setting"
# The program folder's settings the client needs, where there are none yet.
mkdir -p "$bin/Chinese"
for f in Setting/Menu.xml Setting/LoginType.ini Setting/Layout.ini Setting/Color.ini Setting/SGEOptional.ini Chinese/Common.ini config.ini; do
  [ -e "$bin/$f" ] || cp "$demo/$f" "$bin/$f"
done
# The column files of the query lists.
mkdir -p "$bin/List"
for f in "$demo"/List/*.ini; do
  [ -e "$bin/List/$(basename "$f")" ] || cp "$f" "$bin/List/"
done
# The account opening's questionnaires, agreements and certificate types.
for f in "$root"/client/services/Setting/*.ini; do
  [ -e "$bin/Setting/$(basename "$f")" ] || cp "$f" "$bin/Setting/"
done
[ -e "$bin/cert/client.pfx" ] || sh "$root/sim/tradesrv/make-certs.sh" "$bin/cert" >/dev/null 2>&1

# The servers and the X server run in the background, each ended with this
# script: by the cleanup when it exits, by the kernel (setpriv's parent-death
# signal) when it is killed.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# The simulated server serves unless config.ini names a server of its own
# (an ip_info that run.sh did not write).
ini_value() { sed -n "s/^$1=//p" "$bin/config.ini" | tr -d '\r' | head -n 1; }
if [ -z "$(ini_value ip_info)" ] || [ "$(ini_value demo_server)" = 1 ]; then
  mkdir -p "$work/data"
  # The demonstration's answers: the verification picture, the login and
  # what the client asks after it.
  cp "$demo"/*.txt "$work/data/"
  rm -f "$work/port" "$work/control-port"
  setpriv --pdeathsig KILL "$bin/tradesrv" --port 0 --port-file "$work/port" --cert-dir "$bin/cert" --data "$work/data" \
    --log "$work/tradesrv.log" --control-port 0 --control-port-file "$work/control-port" \
    --exchange --seed "${SIM_SEED:-20260101}" --tick-rate "${SIM_TICK_RATE:-2}" \
    --sections "${SIM_SECTIONS:-0000-2400}" </dev/null >"$work/tradesrv.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 250); do
    [ -s "$work/port" ] && grep -q $'\n' "$work/port" && break
    sleep 0.02
  done
  port=$(tr -dc 0-9 <"$work/port" 2>/dev/null || true)
  if [ -z "$port" ]; then
    echo "tradesrv did not start (see $work/tradesrv.out)" >&2
    exit 1
  fi
  "$bin/corvane-serverlist" "$bin/config.ini" "127.0.0.1:$port"
  echo "tradesrv serves on 127.0.0.1:$port (customers demo01/demo1234 and demo02/demo5678, code 8341)"
fi

if [ -n "${DISPLAY:-}" ] && [ "${PLATFORM_HEADLESS:-0}" != 1 ]; then
  "$bin/Corvane"
  exit $?
fi

# No display: a private X server, and the client logs itself in.
fifo="$work/xvfb.display"
rm -f "$fifo"
mkfifo "$fifo"
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$work/xvfb.out" 2>&1 &
pids+=($!)
read -r -t 20 display <"$fifo" || true
rm -f "$fifo"
if [ -z "${display:-}" ]; then
  echo "Xvfb did not start (see $work/xvfb.out)" >&2
  exit 1
fi
shot="$root/$build/corvane-main.png"
rm -f "$shot"
status=0
DISPLAY=":$display" PLATFORM_HEADLESS=0 CORVANE_DEMO_SCREENSHOT="$shot" CORVANE_DEMO_USER=demo01 \
  CORVANE_DEMO_PASSWORD=demo1234 CORVANE_DEMO_CODE=8341 CORVANE_DEMO_TRADE="${CORVANE_DEMO_TRADE-Au(T+D)}" \
  "$bin/Corvane" || status=$?
# The customer's state as the server keeps it.
cport=$(tr -dc 0-9 <"$work/control-port" 2>/dev/null || true)
if [ -n "$cport" ] && exec 4<>"/dev/tcp/127.0.0.1/$cport"; then
  echo "state demo01" >&4
  read -r -t 5 state <&4 || true
  exec 4>&-
  echo "tradesrv: ${state:-no answer}"
fi
if [ ! -s "$shot" ]; then
  echo "Corvane wrote no screenshot" >&2
  exit 1
fi
echo "Screenshot of the main window: $shot"
[ "$status" = 0 ] || { echo "Corvane ended with status $status" >&2; exit "$status"; }
