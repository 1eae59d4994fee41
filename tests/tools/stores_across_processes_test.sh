#!/usr/bin/env bash
# Many tvq-invoke processes change the same stores at once: every change that answers success
# is kept, and no logo image is left without its profile.
set -uo pipefail
TOOL="$1"
N="${2:-40}"
fail=0
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
data="$home/data/com.tolvance.desktop"
# A 1 x 1 PNG.
printf 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC' |
    base64 -d >"$home/logo.png"
"$TOOL" list_logos >/dev/null 2>&1  # makes the data folder, so the processes race on the files

pids=()
for i in $(seq 1 "$N"); do
    "$TOOL" save_collage_template \
        "{\"template\":{\"id\":\"t$i\",\"name\":\"T$i\",\"isBuiltIn\":false,\"items\":[],\"defaultGapMm\":5}}" \
        >/dev/null 2>&1 &
    pids+=($!)
    "$TOOL" save_calibration_profile \
        "{\"profile\":{\"id\":\"c$i\",\"name\":\"C$i\",\"factorLength\":1.0,\"factorWidth\":1.0}}" \
        >/dev/null 2>&1 &
    pids+=($!)
    "$TOOL" upload_logo "{\"sourcePath\":\"$home/logo.png\",\"name\":\"L$i\"}" >/dev/null 2>&1 &
    pids+=($!)
    if [ "$i" -le 20 ]; then  # the recent-files list keeps 20
        "$TOOL" add_recent_file "{\"filePath\":\"/photos/$i.jpg\"}" >/dev/null 2>&1 &
        pids+=($!)
    fi
done
failed_calls=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed_calls=$((failed_calls + 1))
done
if [ "$failed_calls" != 0 ]; then
    echo "FAIL: $failed_calls of ${#pids[@]} calls did not answer success"
    fail=1
fi

count() {  # count FILE KEY: the distinct values of KEY in the JSON list (or object's list)
    python3 - "$1" "$2" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
if isinstance(data, dict):
    data = data[sys.argv[2]]
    print(len(set(data)))
else:
    print(len({entry[sys.argv[2]] for entry in data}))
PY
}
check() {  # check WHAT GOT WANTED
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: $2 kept, $3 written"
        fail=1
    fi
}
check "collage templates" "$(count "$data/collage_templates.json" id)" "$N"
check "calibration profiles" "$(count "$data/calibration_profiles.json" id)" "$N"
check "logo profiles" "$(count "$data/logos/profiles.json" id)" "$N"
check "recent files" "$(count "$data/settings.json" recentFiles)" 20
images=$(find "$data/logos" -maxdepth 1 -name 'logo-*' | wc -l)
check "logo images" "$images" "$N"
leftovers=$(find "$data" -name '.tolvance-tmp-*' | wc -l)
check "temporaries left" "$leftovers" 0
exit $fail
