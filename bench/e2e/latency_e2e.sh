#!/bin/bash
# latency_e2e.sh - how quick vexa is to the touch beside peer terminals (Debian 12 packages),
# one terminal at a time on one private Xvfb (software rendering, DejaVu Sans Mono 9 pt,
# 200x50 cells), all in one run. Prints `name value` lines:
#   latency.key_echo.idle.T.p50_ms / .p99_ms   key to echo into a `cat` (key_echo_probe.c: XTest
#                                              key, the window's pixels polled with XShm)
#   latency.key_echo.flood.T.p50_ms / .p99_ms  the same while `yes` floods another tab (vexa)
#                                              or another window (the peers have no tabs)
#   idle.T.wakeups_per_s, idle.T.cpu_s         context switches of all the terminal's threads
#                                              and its CPU time, IDLE_S focused + IDLE_S unfocused
#   mem.T.start.rss_mb, mem.T.start.pss_anon_mb  /proc/PID/smaps_rollup 2 s after the prompt
#   start.T.prompt_ms                          launch to the first output drawn (a red bar the
#                                              command keeps printing), median of START_RUNS,
#                                              the terminals taking turns
#   start.gtk_floor.prompt_ms, mem.gtk_floor.*  the same for gtk_floor.c, a GTK 4 window that
#                                              only paints the bar: what GTK itself costs
#   latency.key_echo.idle.gtk_floor.*, idle.gtk_floor.*  gtk_floor.c painting a block on each
#                                              key: the platform's own floor beside the echoes
# Usage: bash bench/e2e/latency_e2e.sh   (env: WORK=/tmp/latency-e2e DISP=:78 SAMPLES=60
#                                       IDLE_S=60 START_RUNS=5 TERMS="vexa xterm st urxvt
#                                       alacritty kitty" PARTS="start echo"
#                                       VEXA=build/default/src/main/vexa)
# VEXA_ENV adds environment to vexa only; the terminal vexa_gtk is vexa on GTK's own present path;
# the terminal vexa_before is the binary VEXA_BEFORE (another build, to compare in one run).
# Needs the packages of terminals_e2e.sh and libx11-dev libxext-dev libxtst-dev.
set -u

REPO=$(cd "$(dirname "$0")/../.." && pwd)
VEXA=${VEXA:-$REPO/build/default/src/main/vexa}
WORK=${WORK:-/tmp/latency-e2e}
DISP=${DISP:-:78}
SAMPLES=${SAMPLES:-60}
IDLE_S=${IDLE_S:-60}
START_RUNS=${START_RUNS:-5}
TERMS=${TERMS:-"vexa xterm st urxvt alacritty kitty"}
START_TERMS=${START_TERMS:-"$TERMS gtk_floor"}
PARTS=${PARTS:-"start echo"}
VEXA_ENV=${VEXA_ENV:-}
VEXA_BEFORE=${VEXA_BEFORE:-}
FONT="DejaVu Sans Mono"
PT=9
COLS=200 ROWS=50

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export DISPLAY=$DISP
export XDG_CONFIG_HOME=$WORK/cfg
export LIBGL_ALWAYS_SOFTWARE=1
export WINIT_X11_SCALE_FACTOR=1
unset XTERM_VERSION WINDOWID KITTY_WINDOW_ID ALACRITTY_SOCKET 2>/dev/null

mkdir -p "$WORK/cfg" "$WORK/log" "$WORK/run"
cd "$WORK" || exit 1
PROBE=$WORK/key_echo_probe
cc -O2 -o "$PROBE" "$REPO/bench/e2e/key_echo_probe.c" -lX11 -lXext -lXtst || exit 1
case " $START_TERMS " in *" gtk_floor "*)
  # shellcheck disable=SC2046
  cc -O2 -o "$WORK/gtk_floor" "$REPO/bench/e2e/gtk_floor.c" $(pkg-config --cflags --libs gtk4) || exit 1 ;;
esac

# ---------------------------------------------------------------- private X display
XVFB_PID="" WM_PID="" PIDS=""
cleanup() {
  for p in $PIDS $WM_PID $XVFB_PID; do kill "$p" 2>/dev/null; done
  for p in $WM_PID $XVFB_PID; do wait "$p" 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM
dn=${DISP#:}
if [ -e "/tmp/.X${dn}-lock" ] || [ -e "/tmp/.X11-unix/X${dn}" ]; then echo "display $DISP is in use; set DISP=:N"; exit 1; fi
Xvfb "$DISP" -screen 0 1800x1000x24 -dpi 96 -nolisten tcp > log/xvfb.log 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo > /dev/null 2>&1 || { echo "Xvfb did not start"; exit 1; }
openbox > log/openbox.log 2>&1 &
WM_PID=$!
sleep 1

# ---------------------------------------------------------------- terminals
# The command of the start runs: the prompt, a red bar the start probe looks for (red text on red,
# so that it counts as visible output), written again every 10 ms over itself, so that what is
# timed is the terminal drawing, not when the program got to print.
BAR="'\\033[31;41m%s\\033[m\\r' '================================================================'"
PROMPT_LOOP="while :; do printf $BAR; sleep 0.01; done"
# The command of the echo runs.
CAT="exec cat"

. "$REPO/bench/e2e/vexa_window.sh"
write_vexa_conditions '\n[terminal.cursor]\nblink = false\n'
# vexa's shell: the size for the calibration, the flood in the first tab of a flood run, else
# the command, run by this shell itself: the peers run it in one `sh -c`, and a second shell
# would put its start into vexa's figures alone.
cat > "$WORK/vexa-shell" <<EOF
#!/bin/sh
if [ -z "\$VEXA_E2E_COMMAND" ]; then
  while :; do stty size > "$WORK/vexa-size.tmp" && mv "$WORK/vexa-size.tmp" "$WORK/vexa-size"; sleep 0.05; done
fi
if [ -n "\${VEXA_E2E_FLOOD:-}" ] && mkdir "$WORK/run/flooding" 2>/dev/null; then exec yes; fi
eval "\$VEXA_E2E_COMMAND"
EOF
chmod +x "$WORK/vexa-shell"

is_vexa() { [ "$1" = vexa ] || [ "$1" = vexa_gtk ] || [ "$1" = vexa_before ]; }
command_of() {  # command_of TERM [COMMAND]: sets CMD to the terminal's command line
  local t=$1 c=${2:-}
  case $t in
    xterm)     CMD=(xterm -fa "$FONT" -fs $PT -geometry ${COLS}x${ROWS} -e sh -c "$c") ;;
    urxvt)     CMD=(urxvt -fn "xft:$FONT:size=$PT" -letsp -1 -geometry ${COLS}x${ROWS} -e sh -c "$c") ;;
    st)        CMD=(st -f "$FONT:size=$PT" -g ${COLS}x${ROWS} -e sh -c "$c") ;;
    alacritty) CMD=(alacritty -o "font.normal.family=$FONT" -o font.size=$PT
                 -o window.dimensions.columns=$COLS -o window.dimensions.lines=$ROWS -e sh -c "$c") ;;
    kitty)     CMD=(kitty --config NONE -o "font_family=$FONT" -o font_size=$PT -o cursor_blink_interval=0
                 -o initial_window_width=${COLS}c -o initial_window_height=${ROWS}c
                 -o remember_window_size=no sh -c "$c") ;;
    # GTK as vexa runs it where its frames go straight to X: no GL, the cairo renderer
    gtk_floor) CMD=(env GTK_A11Y=none GDK_DEBUG=gl-disable GSK_RENDERER=cairo "$WORK/gtk_floor") ;;
    vexa|vexa_gtk|vexa_before)
               CMD=(env $VEXA_ENV $([ "$t" = vexa_gtk ] && echo VEXA_PRESENTER=gtk) SHELL="$WORK/vexa-shell" VEXA_E2E_COMMAND="$c"
                 XDG_CONFIG_HOME="$WORK/vexa-cfg" FONTCONFIG_FILE="$WORK/fonts.conf" GTK_A11Y=none
                 "$([ "$t" = vexa_before ] && echo "$VEXA_BEFORE" || echo "$VEXA")") ;;
  esac
}
launch() {  # for the calibration: launch vexa
  command_of vexa ""; exec "${CMD[@]}"
}
case " $TERMS :$PARTS " in *" vexa"*echo*) calibrate_vexa || exit 1 ;; esac

window_of() {  # window_of PID: its visible window (vexa's made 200x50 cells)
  local w=""
  if is_vexa "$2"; then
    w=$(vexa_window "$1"); [ -n "$w" ] && vexa_resize "$w" "$VEXA_W" "$VEXA_H"
    echo "$w"; return
  fi
  for _ in $(seq 1 300); do
    w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -1)
    [ -n "$w" ] && break; sleep 0.05
  done
  echo "$w"
}

stop_pid() { kill "$1" 2>/dev/null; for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || return; sleep 0.1; done; kill -9 "$1" 2>/dev/null; }

ctxt_switches() {  # ctxt_switches PID FILE: each thread's context switches so far
  for t in /proc/"$1"/task/*; do
    echo "${t##*/} $(awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null)"
  done | sort > "$2"
}
wakeups_per_s() {  # wakeups_per_s FILE0 FILE1 SECONDS: over the threads alive at both ends, and
  # the threads that started in between
  join -a 2 "$1" "$2" | awk -v s="$3" '{ d += (NF == 3 ? $3 - $2 : $2) } END { printf "%.2f", d / s }'
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
CLK=$(getconf CLK_TCK)
OUT=$WORK/figures.txt; : > "$OUT"
put() { echo "$1 $2" | tee -a "$OUT"; }

quantiles() {  # quantiles FILE: "p50 p99" of the samples, timeouts as 3000 ms
  python3 -c '
import sys
v = sorted(3000.0 if l.strip() == "timeout" else float(l) for l in open(sys.argv[1]) if l.strip())
q = lambda p: v[min(len(v) - 1, int(round(p * (len(v) - 1))))] if v else float("nan")
print("%.1f %.1f" % (q(0.5), q(0.99)))' "$1"
}

# start.T.prompt_ms and mem.T.start.*: the terminals take turns, so that a change in the machine's
# load falls on all of them alike
start_one() {  # start_one TERM RUN: appends the time to $WORK/starts/TERM
  local t=$1 r=$2
  rm -rf "$WORK/run"; mkdir -p "$WORK/run" "$WORK/starts"
  command_of "$t" "$PROMPT_LOOP"
  # vexa's variables go to the probe, which passes them on: an `env` started inside the timed
  # start would count against vexa alone.
  local vars=()
  if [ "${CMD[0]}" = env ]; then
    local i=1
    while [[ "${CMD[$i]}" == *=* ]]; do vars+=("${CMD[$i]}"); i=$((i + 1)); done
    CMD=("${CMD[@]:$i}")
  fi
  env "${vars[@]}" "$PROBE" start "$WORK/run/start" "${CMD[@]}" > "$WORK/log/$t.start.$r.log" 2>&1
  local pid ms; read -r pid ms < "$WORK/run/start"
  PIDS="$pid"
  echo "$ms" >> "$WORK/starts/$t"
  if [ "$r" = 1 ]; then
    sleep 2
    put "mem.$t.start.rss_mb" "$(awk '/^Rss:/ { printf "%.1f", $2 / 1024 }' /proc/"$pid"/smaps_rollup)"
    put "mem.$t.start.pss_anon_mb" "$(awk '/^Pss_Anon:/ { printf "%.1f", $2 / 1024 }' /proc/"$pid"/smaps_rollup)"
  fi
  stop_pid "$pid"; PIDS=""; sleep 0.5
}
start_runs() {
  rm -rf "$WORK/starts"
  for r in $(seq 1 "$START_RUNS"); do
    for t in $START_TERMS; do start_one "$t" "$r"; done
  done
  for t in $START_TERMS; do
    put "start.$t.prompt_ms" "$(sort -n "$WORK/starts/$t" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
  done
}

# latency.key_echo.MODE.T.* (and the idle run on the idle window)
echo_run() {
  local t=$1 mode=$2 flood_pid=""
  rm -rf "$WORK/run"; mkdir -p "$WORK/run"
  if [ "$mode" = flood ] && ! is_vexa "$t"; then
    command_of "$t" "exec yes"
    "${CMD[@]}" > "$WORK/log/$t.flood.log" 2>&1 &
    flood_pid=$!; sleep 2
  fi
  command_of "$t" "$CAT"
  if is_vexa "$t" && [ "$mode" = flood ]; then CMD=(env VEXA_E2E_FLOOD=1 "${CMD[@]}"); fi
  "${CMD[@]}" > "$WORK/log/$t.$mode.log" 2>&1 &
  local pid=$!
  PIDS="$pid $flood_pid"
  local win; win=$(window_of "$pid" "$t")
  [ -n "$win" ] || { echo "$t: no window" >&2; stop_pid "$pid"; return; }
  if is_vexa "$t"; then
    # two tabs: the second, opened now, runs the cat; the first floods in a flood run
    sleep 1; xdotool windowfocus --sync "$win" key ctrl+shift+t; sleep 1
  fi
  xdotool windowraise "$win"; sleep 1.5
  local box; box=$("$PROBE" locate "$win")
  if [ -z "$box" ]; then echo "$t $mode: the echo was not found" >&2
  else
    local x y w h; read -r x y w h <<< "$box"
    "$PROBE" echo "$win" "$x" "$y" "$w" "$h" "$SAMPLES" "$WORK/run/samples"
    cp "$WORK/run/samples" "$WORK/log/$t.$mode.samples"
    local p50 p99; read -r p50 p99 <<< "$(quantiles "$WORK/run/samples")"
    put "latency.key_echo.$mode.$t.p50_ms" "$p50"
    put "latency.key_echo.$mode.$t.p99_ms" "$p99"
  fi
  if [ "$mode" = idle ]; then
    sleep 2
    local c0 c1 c2 c3 r=$WORK/run
    ctxt_switches "$pid" "$r/s0"; c0=$(cpu_ticks "$pid")
    sleep "$IDLE_S"
    ctxt_switches "$pid" "$r/s1"; c1=$(cpu_ticks "$pid")
    "$PROBE" unfocus; sleep 1  # the focus change itself is not idle
    ctxt_switches "$pid" "$r/s2"; c2=$(cpu_ticks "$pid")
    sleep "$IDLE_S"
    ctxt_switches "$pid" "$r/s3"; c3=$(cpu_ticks "$pid")
    local focused unfocused
    focused=$(wakeups_per_s "$r/s0" "$r/s1" "$IDLE_S"); unfocused=$(wakeups_per_s "$r/s2" "$r/s3" "$IDLE_S")
    put "idle.$t.focused.wakeups_per_s" "$focused"
    put "idle.$t.unfocused.wakeups_per_s" "$unfocused"
    put "idle.$t.wakeups_per_s" "$(awk -v a="$focused" -v b="$unfocused" 'BEGIN { printf "%.2f", (a + b) / 2 }')"
    put "idle.$t.cpu_s" "$(awk -v a="$c0" -v b="$c1" -v c="$c2" -v d="$c3" -v k="$CLK" 'BEGIN { printf "%.2f", (b - a + d - c) / k }')"
  fi
  stop_pid "$pid"; [ -n "$flood_pid" ] && stop_pid "$flood_pid"; PIDS=""; sleep 0.5
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
case " $PARTS " in *" start "*) start_runs ;; esac
case " $PARTS " in *" echo "*)
  for t in $TERMS; do
    echo_run "$t" idle
    echo_run "$t" flood
  done
  case " $START_TERMS " in *" gtk_floor "*) echo_run gtk_floor idle ;; esac ;;
esac
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
