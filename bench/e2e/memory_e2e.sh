#!/bin/bash
# memory_e2e.sh - whether vexa gives memory back after output floods, in the real window on a
# private Xvfb. Prints `name value` lines:
#   e2e.random_200mb_xN.rss_mb.K        RSS after the K-th flood of 200 MB of random bytes (settled)
#   e2e.random_200mb_x5.rss_growth_mb   RSS after the fifth flood less RSS after the first
#   mem.close_T_tabs.rss_delta_pct      T tabs opened together, each flooded with SIZE of random
#                                       bytes, then all closed: RSS afterwards against RSS at
#                                       the program's start, before any output, in per cent
#                                       (with .rss_start_mb, .rss_peak_mb, .rss_after_mb and the
#                                       anonymous memory beside them)
#   mem.vexa.start.pss_anon_mb          anonymous PSS once the first frame is drawn and settled
#   mem.vexa.after_resize.pss_anon_mb   the same after the window's first two resizes (larger,
#                                       then smaller) have settled
#   mem.dsr_Nm.rss_delta_mb             a program in a tab asks for the cursor position N million
#                                       times and reads its replies (dsr_probe.c): RSS settled
#                                       afterwards less RSS before (.replies: the replies it read)
# Usage: bash bench/e2e/memory_e2e.sh   (env: WORK=/tmp/memory-e2e DISP=:79 FLOODS=5 TABS=50
#                                       SIZE=100M DSR=5000000 VEXA=build/default/src/main/vexa)
set -u

REPO=$(cd "$(dirname "$0")/../.." && pwd)
VEXA=${VEXA:-$REPO/build/default/src/main/vexa}
WORK=${WORK:-/tmp/memory-e2e}
DISP=${DISP:-:79}
FLOODS=${FLOODS:-5}
TABS=${TABS:-50}
SIZE=${SIZE:-100M}
DSR=${DSR:-5000000}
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

# The first tab's shell floods on request. Every later tab takes what $WORK/mode says (and removes
# it): flood once, or run the DSR probe; then it sleeps (an open tab is a sleep of its own, so
# the script can count them).
cc -O2 -o "$WORK/dsr_probe" "$REPO/bench/e2e/dsr_probe.c" || exit 1
cat > "$WORK/shell" <<SH
#!/bin/sh
if mkdir "$WORK/first" 2>/dev/null; then
  for k in \$(seq 1 $FLOODS); do
    while [ ! -e "$WORK/marks/go.\$k" ]; do sleep 0.1; done
    head -c 200M /dev/urandom; touch "$WORK/marks/flood.\$k"
  done
  exec sleep 100000
fi
mode=\$(cat "$WORK/mode"); rm -f "$WORK/mode"
if [ "\$mode" = dsr ]; then
  while [ ! -e "$WORK/marks/dsr.go" ]; do sleep 0.1; done
  "$WORK/dsr_probe" $DSR "$WORK/marks/dsr.replies"; touch "$WORK/marks/dsr.done"
else
  head -c $SIZE /dev/urandom; touch "$WORK/marks/tab.\$\$"
fi
exec sleep 100001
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
anon_mb() { awk '/^Anonymous:/ { printf "%.1f", $2 / 1024 }' "/proc/$VEXA_PID/smaps_rollup"; }
pss_anon_mb() { awk '/^Pss_Anon:/ { printf "%.1f", $2 / 1024 }' "/proc/$VEXA_PID/smaps_rollup"; }
settled_rss > /dev/null
put mem.vexa.start.pss_anon_mb "$(pss_anon_mb)"
# The first resizes: the grid, the scene and the frame are made again at each new size. Two
# seconds on, any return of the heap that follows one has happened.
for size in "1200 800" "1000 700"; do
  xdotool windowsize --sync "$win" $size
  settled_rss > /dev/null; sleep 2
done
put mem.vexa.after_resize.pss_anon_mb "$(pss_anon_mb)"
start=$(settled_rss) start_anon=$(anon_mb)

open_tabs() { pgrep -c -P "$VEXA_PID" -f 'sleep 100001'; }
key() { xdotool windowfocus --sync "$win" key "$1"; }
# new_tab MODE: opens a tab that runs MODE, and waits until its shell has taken it
new_tab() {
  echo "$1" > "$WORK/mode"
  key ctrl+shift+t
  for _ in $(seq 1 600); do [ -e "$WORK/mode" ] || return 0; sleep 0.05; done
  echo "a tab did not start"; exit 1
}
# close_tabs: closes the focused tab (it asks first, since its sleep runs) until none of the
# sleeping tabs is left
close_tabs() {
  local n
  while n=$(open_tabs); [ "$n" -gt 0 ]; do
    key ctrl+shift+w; sleep 0.2; key Return
    for _ in $(seq 1 100); do [ "$(open_tabs)" -lt "$n" ] && break; sleep 0.05; done
  done
}
floods_done() { ls "$WORK/marks" | grep -c '^tab\.'; }
wait_floods() {  # wait_floods N: until N tabs have flooded; prints the highest RSS seen
  local peak=0 r
  for _ in $(seq 1 60000); do
    r=$(rss_mb); peak=$(awk -v a="$r" -v b="$peak" 'BEGIN { print (a > b) ? a : b }')
    [ "$(floods_done)" -ge "$1" ] && break; sleep 0.2
  done
  echo "$peak"
}
ratio_pct() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (a - b) * 100 / b }'; }

# From the start, as a user sees it: the fonts and caches that random text brings are the
# closed tabs' to give back. The first tab has shown nothing yet.
for _ in $(seq 1 "$TABS"); do new_tab flood; done
peak=$(wait_floods "$TABS")
close_tabs
after=$(settled_rss) after_anon=$(anon_mb)
name=mem.close_${TABS}_tabs
put "$name.rss_start_mb" "$start"
put "$name.rss_peak_mb" "$peak"
put "$name.rss_after_mb" "$after"
put "$name.anon_start_mb" "$start_anon"
put "$name.anon_after_mb" "$after_anon"
put "$name.rss_delta_pct" "$(ratio_pct "$after" "$start")"

first="" r=""
for k in $(seq 1 "$FLOODS"); do
  touch "$WORK/marks/go.$k"
  wait_for "$WORK/marks/flood.$k" || { echo "flood $k did not finish"; exit 1; }
  r=$(settled_rss)
  put "e2e.random_200mb_x$FLOODS.rss_mb.$k" "$r"
  [ -z "$first" ] && first=$r
done
[ -n "$first" ] && put "e2e.random_200mb_x$FLOODS.rss_growth_mb" "$(awk -v a="$r" -v b="$first" 'BEGIN { printf "%.1f", a - b }')"

# The DSR probe's tab is open and waiting before the first measure.
name=mem.dsr_$(awk -v n="$DSR" 'BEGIN { print (n % 1000000 == 0) ? n / 1000000 "m" : n }')
new_tab dsr
before=$(settled_rss)
touch "$WORK/marks/dsr.go"
wait_for "$WORK/marks/dsr.done" || { echo "the DSR probe did not finish"; exit 1; }
after=$(settled_rss)
put "$name.replies" "$(cat "$WORK/marks/dsr.replies")"
put "$name.rss_before_mb" "$before"
put "$name.rss_after_mb" "$after"
put "$name.rss_delta_mb" "$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.1f", a - b }')"
