#!/usr/bin/env bash
# End-to-end tests of the real program: a virtual display with a window manager, a private
# D-Bus session, private HOME and XDG folders, and WebKitWebDriver driving the program.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${TVQ_BUILD_DIR:-build}"
PROGRAM="$(pwd)/$BUILD_DIR/tolvance"
if [ ! -x "$PROGRAM" ]; then
  echo "e2e: $PROGRAM is not built" >&2
  exit 1
fi

work="$(mktemp -d /tmp/tvq-e2e.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "${TVQ_E2E_KEEP:-}" = "" ]; then rm -rf "$work"; else echo "e2e: kept $work"; fi
}
trap cleanup EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LANG=C.UTF-8 LC_ALL=C.UTF-8

# Waits up to $1 seconds for the command after it to succeed; a loaded machine may be slow.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.1
  done
}

# The display: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! wait_for 60 test -s "$work/display"; then
  echo "e2e: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
# The window manager is ready once it announces itself on the root window.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
if ! wait_for 60 wm_ready; then
  echo "e2e: the window manager did not start" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

export TVQ_PROGRAM="$PROGRAM" TVQ_E2E_WORK="$work"
status=0
# Pictures of the screen: every one the tests take with TVQ_E2E_KEEP set, else only failures.
rm -f "$BUILD_DIR"/e2e-*.png
dbus-run-session -- /usr/bin/python3 tests/e2e/run.py "${TVQ_E2E_PATTERN:-test_*.py}" || status=$?
for shot in "$work"/page-*.png "$work"/failure-*.png; do
  if [ -f "$shot" ]; then cp "$shot" "$BUILD_DIR/e2e-$(basename "$shot")"; fi
done
if [ $status -ne 0 ]; then
  echo "== program and driver output"
  tail -n 60 "$work"/webdriver.log "$work"/*.out 2>/dev/null || true
fi
exit $status
