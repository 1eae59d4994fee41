#!/usr/bin/env bash
# The command-line driver: answers on stdout with exit 0 or 1, usage errors exit 2.
set -uo pipefail
TOOL="$1"
fail=0
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"

expect() {  # expect EXIT STDOUT -- ARGS...
    local want_rc="$1" want_out="$2"
    shift 3
    local out rc
    out=$("$TOOL" "$@" 2>/dev/null)
    rc=$?
    if [ "$rc" != "$want_rc" ] || [ "$out" != "$want_out" ]; then
        echo "FAIL: tvq-invoke $* -> rc=$rc out=[$out], wanted rc=$want_rc out=[$want_out]"
        fail=1
    fi
}

expect 0 '"pong"' -- ping
expect 0 '"pong"' -- ping '[1,2]'
expect 0 '{"version":"26.0.7","buildNumber":559,"buildDate":"2026-12-17"}' -- get_app_info
expect 1 'Command Ping not found' -- Ping '{}'
expect 1 'Command ping  not found' -- 'ping ' '{}'
expect 2 '' -- ping '{not json'
expect 2 '' -- ping '1e400'
expect 2 '' -- ping '{"a":[-1e999]}'
expect 2 '' --

# The stores live under the data home from the environment.
expect 0 '["/x/a.jpg"]' -- add_recent_file '{"filePath":"/x/a.jpg"}'
if [ ! -f "$home/data/com.tolvance.desktop/settings.json" ]; then
    echo "FAIL: settings.json not written under XDG_DATA_HOME"
    fail=1
fi
expect 0 '["/x/a.jpg"]' -- get_recent_files
XDG_DATA_HOME="" expect 0 '[]' -- get_recent_files  # falls back to HOME/.local/share
XDG_DATA_HOME="" expect 0 '["/y/b.png"]' -- add_recent_file '{"filePath":"/y/b.png"}'
if [ ! -f "$home/.local/share/com.tolvance.desktop/settings.json" ]; then
    echo "FAIL: settings.json not written under HOME/.local/share"
    fail=1
fi
expect 1 'invalid args `filePath` for command `add_recent_file`: command add_recent_file missing required key filePath' -- add_recent_file '{}'

exit $fail
