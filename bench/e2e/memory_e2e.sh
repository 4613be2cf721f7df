#!/bin/bash
# memory_e2e.sh - whether vexa gives memory back after output floods, in the real window on a
# private Xvfb. Prints `name value` lines:
#   e2e.random_200mb_xN.rss_mb.K        RSS after the K-th flood of 200 MB of random bytes (settled)
#   e2e.random_200mb_x5.rss_growth_mb   RSS after the fifth flood less RSS after the first
#   mem.close_20_tabs.rss_delta_pct     after one tab that loads the fonts random text needs, 20 tabs
#                                       opened, each flooded with 20 MB and closed: RSS
#                                       afterwards against RSS before, in per cent
# Usage: bash bench/e2e/memory_e2e.sh   (env: WORK=/tmp/memory-e2e DISP=:79 FLOODS=5 TABS=20
#                                       VEXA=build/default/src/main/vexa)
set -u

REPO=$(cd "$(dirname "$0")/../.." && pwd)
VEXA=${VEXA:-$REPO/build/default/src/main/vexa}
WORK=${WORK:-/tmp/memory-e2e}
DISP=${DISP:-:79}
FLOODS=${FLOODS:-5}
TABS=${TABS:-20}
export LANG=C.UTF-8 LC_ALL=C.UTF-8 DISPLAY=$DISP GTK_A11Y=none

rm -rf "$WORK"; mkdir -p "$WORK/cfg/vexa" "$WORK/marks" "$WORK/log"
printf '[theme]\nbase-font-size = 9\n' > "$WORK/cfg/vexa/vexa.ini"

XVFB_PID="" VEXA_PID=""
cleanup() {
  for p in $VEXA_PID $XVFB_PID; do kill "$p" 2>/dev/null; done
  for p in $VEXA_PID $XVFB_PID; do wait "$p" 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM
Xvfb "$DISP" -screen 0 1600x1000x24 -nolisten tcp > "$WORK/log/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

# The first tab's shell floods on request; every later tab floods once and ends.
cat > "$WORK/shell" <<SH
#!/bin/sh
if mkdir "$WORK/first" 2>/dev/null; then
  for k in \$(seq 1 $FLOODS); do
    while [ ! -e "$WORK/marks/go.\$k" ]; do sleep 0.1; done
    head -c 200M /dev/urandom; touch "$WORK/marks/flood.\$k"
  done
  exec sleep 100000
fi
head -c 20M /dev/urandom; touch "$WORK/marks/tab.\$\$"
SH
chmod +x "$WORK/shell"

rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$VEXA_PID/status"; }
wait_for() { for _ in $(seq 1 6000); do [ -e "$1" ] && return 0; sleep 0.1; done; return 1; }
# RSS once it stops falling (a burst's memory may come back a moment after it ends)
settled_rss() {
  local last now
  last=$(rss_mb); sleep 2
  for _ in $(seq 1 10); do
    now=$(rss_mb)
    awk -v a="$now" -v b="$last" 'BEGIN { exit !(a >= b - 1) }' && break
    last=$now; sleep 1
  done
  rss_mb
}
put() { echo "$1 $2"; }

env SHELL="$WORK/shell" XDG_CONFIG_HOME="$WORK/cfg" "$VEXA" > "$WORK/log/vexa.log" 2>&1 &
VEXA_PID=$!
win=""
for _ in $(seq 1 300); do
  win=$(xdotool search --onlyvisible --pid "$VEXA_PID" 2>/dev/null | head -1); [ -n "$win" ] && break; sleep 0.1
done
[ -n "$win" ] || { echo "vexa showed no window"; exit 1; }
sleep 1

first=""
for k in $(seq 1 "$FLOODS"); do
  touch "$WORK/marks/go.$k"
  wait_for "$WORK/marks/flood.$k" || { echo "flood $k did not finish"; exit 1; }
  r=$(settled_rss)
  put "e2e.random_200mb_x$FLOODS.rss_mb.$k" "$r"
  [ -z "$first" ] && first=$r
done
put "e2e.random_200mb_x$FLOODS.rss_growth_mb" "$(awk -v a="$r" -v b="$first" 'BEGIN { printf "%.1f", a - b }')"

anon_mb() { awk '/^Anonymous:/ { printf "%.1f", $2 / 1024 }' "/proc/$VEXA_PID/smaps_rollup"; }
open_flood_close() {  # open_flood_close I: the I-th extra tab floods, ends and is closed
  xdotool windowfocus --sync "$win" key ctrl+shift+t
  for _ in $(seq 1 600); do [ "$(ls "$WORK/marks" | grep -c '^tab\.')" -ge "$1" ] && break; sleep 0.1; done
  sleep 0.3
  # the tab asks before it closes
  xdotool windowfocus --sync "$win" key ctrl+shift+w; sleep 0.3
  xdotool windowfocus --sync "$win" key Return; sleep 0.3
}
# One tab first: the fonts its random text needs are loaded (and mapped) once, not per tab.
open_flood_close 1
before=$(settled_rss) before_anon=$(anon_mb)
for i in $(seq 2 $((TABS + 1))); do open_flood_close "$i"; done
after=$(settled_rss) after_anon=$(anon_mb)
put "mem.close_20_tabs.rss_before_mb" "$before"
put "mem.close_20_tabs.rss_after_mb" "$after"
put "mem.close_20_tabs.anon_before_mb" "$before_anon"
put "mem.close_20_tabs.anon_after_mb" "$after_anon"
put "mem.close_20_tabs.rss_delta_pct" "$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.1f", (a - b) * 100 / b }')"
