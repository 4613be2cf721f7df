#!/bin/bash
# terminals_e2e.sh - end-to-end "display a large output" throughput of vexa beside peer
# terminal emulators (Debian 12 packages), under the same conditions, on one private Xvfb.
#
# For every terminal x file x round, the terminal is started (about 200x50 cells)
# running
#     sh -c 'stty size > sz0; date +%s.%N > t0; cat FILE; date +%s.%N > t1; stty size > sz1'
# (vexa: as its login shell, see below) and exits when that command ends. After t1 the
# command asks the terminal for its cursor position (ESC [ 6 n) and waits for the answer,
# which a terminal sends only once it has parsed everything before it: "done" is t2 - t0,
# the time until the terminal has taken in the whole file. The "inner" time is t1 - t0, i.e. from just
# before cat starts to just after cat has handed the last byte to the pty (the pty
# buffer is only a few KiB, so the terminal has consumed all but the last few KiB,
# plus whatever it holds in its own read buffer). Also recorded: startup (launch to t0),
# tail (t1 to terminal process exit: draining its buffer + teardown), CPU seconds of the
# terminal's process tree (includes sh/cat/date, and llvmpipe threads for GL terminals)
# and of Xvfb (where the X11 core/XRender terminals' drawing is done) during the run, and
# "run CPU": the terminal process's own CPU from t0 to t2 alone (no start, teardown or cat).
# Rounds are interleaved (round 1 of every terminal and file, then round 2, ...).
#
# Usage: bash bench/e2e/terminals_e2e.sh   (env: WORK=/tmp/terminals-e2e DISP=:77 RUNS=3
#                                       TERMS="vexa xterm urxvt st alacritty kitty"
#                                       VEXA=build/default/src/main/vexa TIMEOUT=900
#                                       FILES="ascii sgr scroll region top bottom top_small bottom_small"
#                                       SCROLL_MIB=1)
#
# vexa runs with a configuration of its own that only sets the text size to 9 (points, its
# other settings at their defaults) and a private fontconfig file that makes DejaVu Sans Mono
# the monospace family, so its text is DejaVu Sans Mono 9 pt like the peers'. It opens
# maximised; wmctrl takes that back, and before the rounds the window size that gives 200x50
# cells is found by resizing a vexa window and asking its shell (xdotool, stty). Its shell
# (the SHELL it starts) waits until the pty has that size and then runs the command. vexa
# keeps its window after the shell ends, so it is ended (by pid) once the command is done.
# The last lines printed are e2e.cat_100mb.T_s and e2e.sgr_32mb.T_s (inner medians) and the
# same with _done_s, and e2e.scroll_Nmb.T_ms, e2e.scroll_region_Nmb.T_ms and the four
# e2e.scroll_{top,bottom,top_small,bottom_small}_Nmb.T_ms (N = SCROLL_MIB MiB of short lines
# scrolling the screen, and regions of it: the done medians; 1 MiB is over in tens of
# milliseconds, so a larger N steadies the figure), each beside e2e.<workload>.pty_floor_ms,
# the median of the same file through one pty that nothing parses (pty_floor.c).
# Needs: xterm alacritty kitty stterm rxvt-unicode xvfb openbox xdotool x11-utils,
#        fonts-dejavu-core, python3, gcc, libc6-dev (installed with apt-get if missing and run as root).
# It starts its own Xvfb + openbox and ends them (by pid) on exit. Raw rows go to
# $WORK/results.tsv, the median summary to stdout and $WORK/summary.md.
set -u

REPO=$(cd "$(dirname "$0")/../.." && pwd)
VEXA=${VEXA:-$REPO/build/default/src/main/vexa}
WORK=${WORK:-/tmp/terminals-e2e}
DISP=${DISP:-:77}
RUNS=${RUNS:-3}
SCROLL_MIB=${SCROLL_MIB:-1}
TIMEOUT=${TIMEOUT:-900}
TERMS=${TERMS:-"vexa xterm urxvt st alacritty kitty"}
FONT="DejaVu Sans Mono"
PT=9            # 9 pt at 96 dpi = 12 px: DejaVu Sans Mono cell 7x15 px, 200x50 cells ~ 1400x750 px
COLS=200 ROWS=50

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export DISPLAY=$DISP
export XDG_CONFIG_HOME=$WORK/cfg        # empty: no user configuration for kitty/alacritty
export LIBGL_ALWAYS_SOFTWARE=1          # Mesa llvmpipe for the OpenGL terminals
export WINIT_X11_SCALE_FACTOR=1         # alacritty: no DPI scaling guesswork
unset XTERM_VERSION WINDOWID KITTY_WINDOW_ID ALACRITTY_SOCKET 2>/dev/null

mkdir -p "$WORK" "$WORK/cfg" "$WORK/log"
cd "$WORK" || exit 1

# ---------------------------------------------------------------- packages
PKGS="xterm alacritty kitty stterm rxvt-unicode xvfb openbox xdotool wmctrl x11-utils fonts-dejavu-core python3 gcc libc6-dev"
case " $TERMS " in *" vexa "*) [ -x "$VEXA" ] || { echo "no vexa at $VEXA (build it, or set VEXA=)"; exit 1; } ;; esac
missing=""
for p in $PKGS; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"; done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y $missing || exit 1
  else echo "missing packages:$missing (apt-get install -y$missing)"; exit 1; fi
fi

# ---------------------------------------------------------------- test files (deterministic)
ASCII=$WORK/ascii-100m.txt
SGR=$WORK/sgr-32m.txt
SCROLL=$WORK/scroll-${SCROLL_MIB}m.txt
REGION=$WORK/scroll-region-${SCROLL_MIB}m.txt
/usr/bin/python3 - "$WORK" "$SCROLL_MIB" <<'EOF'
import sys, os, hashlib
out = sys.argv[1]
# ASCII: 521680 lines = 104,857,680 bytes (100 MiB) of 200 printable chars (0x21..0x7E,
# rotating by one per line) + LF.
a = os.path.join(out, "ascii-100m.txt")
if not os.path.exists(a) or os.path.getsize(a) != 104857680:
    lines = (100 * 1024 * 1024 + 200) // 201
    rows = [bytes(0x21 + ((i + j) % 94) for j in range(200)) + b"\n" for i in range(94)]
    block = b"".join(rows)
    with open(a, "wb") as f:
        full, rest = divmod(lines, 94)
        for _ in range(full):
            f.write(block)
        f.write(b"".join(rows[:rest]))
# SGR: lines of 200 visible chars, each preceded by ESC[38;5;Nm (N cycles 0..255),
# ending CRLF, until >= 32 MiB; then a final ESC[0m. 33,555,090 bytes.
s = os.path.join(out, "sgr-32m.txt")
if not os.path.exists(s) or os.path.getsize(s) != 33555090:
    target = 32 * 1024 * 1024
    with open(s, "wb") as f:
        n = i = 0
        while n < target:
            line = "".join("\x1b[38;5;%dm%c" % ((i * 200 + j) % 256, 0x21 + ((i + j) % 94))
                           for j in range(200)) + "\r\n"
            b = line.encode("ascii"); f.write(b); n += len(b); i += 1
        f.write(b"\x1b[0m")
# Scrolling: SCROLL_MIB MiB of 19-byte lines, each scrolling the whole screen; then the same inside
# regions (DECSTBM): one that keeps the first and the last row fixed, the screen less its last
# row (top) or its first (bottom), and its top or bottom half (the small regions).
mib = int(sys.argv[2])
lines = b"".join(b"%08d scrolling\n" % i for i in range(mib * 1024 * 1024 // 19 + 1))[:mib * 1024 * 1024]
def region(top, bottom):
    return b"\x1b[%d;%dr\x1b[%d;1H" % (top, bottom, bottom)
for name, head, tail in (("scroll-%dm.txt" % mib, b"", b""), ("scroll-region-%dm.txt" % mib, region(2, 49), b"\x1b[r"),
                         ("scroll-top-%dm.txt" % mib, region(1, 49), b"\x1b[r"),
                         ("scroll-bottom-%dm.txt" % mib, region(2, 50), b"\x1b[r"),
                         ("scroll-top_small-%dm.txt" % mib, region(1, 25), b"\x1b[r"),
                         ("scroll-bottom_small-%dm.txt" % mib, region(26, 50), b"\x1b[r")):
    path = os.path.join(out, name)
    if not os.path.exists(path) or os.path.getsize(path) != len(head) + len(lines) + len(tail):
        with open(path, "wb") as f:
            f.write(head + lines + tail)
EOF
case " ${FILES:-ascii sgr scroll region} " in *" ascii "*) FILE_LIST="$ASCII" ;; *) FILE_LIST="" ;; esac
case " ${FILES:-ascii sgr scroll region} " in *" sgr "*) FILE_LIST="$FILE_LIST $SGR" ;; esac
case " ${FILES:-ascii sgr scroll region} " in *" scroll "*) FILE_LIST="$FILE_LIST $SCROLL" ;; esac
case " ${FILES:-ascii sgr scroll region} " in *" region "*) FILE_LIST="$FILE_LIST $REGION" ;; esac
for w in top bottom top_small bottom_small; do
  case " ${FILES:-} " in *" $w "*) FILE_LIST="$FILE_LIST $WORK/scroll-$w-${SCROLL_MIB}m.txt" ;; esac
done
echo "files:"; md5sum $FILE_LIST; ls -l $FILE_LIST
cat $FILE_LIST > /dev/null   # warm the page cache

now() { date +%s.%N; }
sub() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.3f", a-b}'; }

# ---------------------------------------------------------------- raw baselines (no terminal)
# cat into /dev/null; through script's two ptys; and through one pty whose master is only read
# (pty_floor.c): the kernel's part of every terminal's time.
cc -O2 -o "$WORK/pty_floor" "$REPO/bench/e2e/pty_floor.c" -lutil || exit 1
echo "baselines (s):"
BASE=$WORK/baselines.tsv; : > "$BASE"
for f in $FILE_LIST; do
  for r in $(seq 1 "$RUNS"); do
    s=$(now); cat "$f" > /dev/null; e=$(now)
    printf 'cat>/dev/null\t%s\t%s\t%s\n' "$(basename "$f")" "$r" "$(sub "$e" "$s")" >> "$BASE"
    s=$(now); script -qc "cat $f" /dev/null < /dev/null > /dev/null; e=$(now)
    printf 'script-pty\t%s\t%s\t%s\n' "$(basename "$f")" "$r" "$(sub "$e" "$s")" >> "$BASE"
    s=$(now); "$WORK/pty_floor" "$f"; e=$(now)
    printf 'pty-floor\t%s\t%s\t%s\n' "$(basename "$f")" "$r" "$(sub "$e" "$s")" >> "$BASE"
  done
done
cat "$BASE"

# ---------------------------------------------------------------- private X display
XVFB_PID="" WM_PID="" TERM_PID=""
cleanup() {
  for p in $TERM_PID $WM_PID $XVFB_PID; do
    if kill -0 "$p" 2>/dev/null; then kill "$p" 2>/dev/null; fi
  done
  for p in $TERM_PID $WM_PID $XVFB_PID; do wait "$p" 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

dn=${DISP#:}
if [ -e "/tmp/.X${dn}-lock" ] || [ -e "/tmp/.X11-unix/X${dn}" ]; then
  echo "display $DISP is in use; set DISP=:N"; exit 1
fi
Xvfb "$DISP" -screen 0 1600x1000x24 -dpi 96 -nolisten tcp > log/xvfb.log 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo > /dev/null 2>&1 || { echo "Xvfb did not start"; cat log/xvfb.log; exit 1; }
openbox > log/openbox.log 2>&1 &
WM_PID=$!
sleep 1

CLK=$(getconf CLK_TCK)
xvfb_cpu() { awk -v c="$CLK" '{printf "%.2f", ($14+$15)/c}' "/proc/$XVFB_PID/stat"; }
# run_cpu DIR: the terminal's own CPU from t0 to t2, the file's span without its start and end
# (its children's excluded: cat's writes are the same for every terminal), into DIR/run_cpu.
# The scheduler's ns of all its threads, which are finer than the clock ticks of stat; a thread
# that has ended is no longer listed, so the command waits for DIR/sampled before it ends.
run_cpu() {
  /usr/bin/python3 - "$1" <<'PY'
import glob, os, sys, time
d = sys.argv[1]
def wait_for(name, pid=None):
    while not (os.path.exists(os.path.join(d, name)) and os.path.getsize(os.path.join(d, name)) > 0):
        if pid is not None and not os.path.exists("/proc/%d" % pid): sys.exit(0)
        time.sleep(0.0005)
def on_cpu(pid):
    total = 0
    for f in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try: total += int(open(f).read().split()[0])
        except (OSError, ValueError, IndexError): pass
    return total
wait_for("pid")
pid = int(open(os.path.join(d, "pid")).read())
wait_for("t0", pid); c0 = on_cpu(pid)
wait_for("t2", pid); c2 = on_cpu(pid)
open(os.path.join(d, "run_cpu"), "w").write("%.3f" % ((c2 - c0) / 1e9))
open(os.path.join(d, "sampled"), "w").close()
PY
}

# ---------------------------------------------------------------- terminals
launch() {   # launch NAME CMD... ; execs the terminal
  local t=$1; shift
  case $t in
    xterm)      exec xterm -fa "$FONT" -fs $PT -geometry ${COLS}x${ROWS} -e "$@" ;;
    xterm-core) exec xterm -geometry ${COLS}x${ROWS} -e "$@" ;;   # Debian default core font "fixed" (6x13)
    urxvt)      exec urxvt -fn "xft:$FONT:size=$PT" -letsp -1 -geometry ${COLS}x${ROWS} -e "$@" ;;  # -letsp -1: 7 px cells like the others
    st)         exec st -f "$FONT:size=$PT" -g ${COLS}x${ROWS} -e "$@" ;;
    alacritty)  exec alacritty -o "font.normal.family=$FONT" -o font.size=$PT \
                  -o window.dimensions.columns=$COLS -o window.dimensions.lines=$ROWS -e "$@" ;;
    vexa)       exec env SHELL="$WORK/vexa-shell" VEXA_E2E_COMMAND="${3:-}" \
                  XDG_CONFIG_HOME="$WORK/vexa-cfg" FONTCONFIG_FILE="$WORK/fonts.conf" \
                  GTK_A11Y=none "$VEXA" ;;
    kitty)      exec kitty --config NONE -o "font_family=$FONT" -o font_size=$PT \
                  -o initial_window_width=${COLS}c -o initial_window_height=${ROWS}c \
                  -o remember_window_size=no "$@" ;;
    *) echo "unknown terminal $t" >&2; exit 2 ;;
  esac
}

version_of() {
  case $1 in
    vexa)      echo "vexa $(git -C "$REPO" rev-parse --short HEAD) ($VEXA)" ;;
    xterm|xterm-core) echo "xterm $(dpkg-query -W -f='${Version}' xterm) ($(xterm -version))" ;;
    urxvt)     echo "rxvt-unicode $(dpkg-query -W -f='${Version}' rxvt-unicode) ($(urxvt -help 2>&1 | head -1 | cut -d' ' -f1-3))" ;;
    st)        echo "stterm $(dpkg-query -W -f='${Version}' stterm) ($(st -v 2>&1))" ;;
    alacritty) echo "alacritty $(dpkg-query -W -f='${Version}' alacritty) ($(alacritty --version))" ;;
    kitty)     echo "kitty $(dpkg-query -W -f='${Version}' kitty) ($(kitty --version | cut -d' ' -f1-2))" ;;
  esac
}
echo "versions:"; for t in $TERMS; do echo "  $t: $(version_of "$t")"; done
echo "  Xvfb $(dpkg-query -W -f='${Version}' xvfb), openbox $(dpkg-query -W -f='${Version}' openbox), mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri)"

# ---------------------------------------------------------------- vexa's conditions
. "$REPO/bench/e2e/vexa_window.sh"
case " $TERMS " in *" vexa "*)
  write_vexa_conditions ""
  # The shell vexa starts: waits for the measured size, then runs the command (without one,
  # it keeps writing the size, for the calibration).
  cat > "$WORK/vexa-shell" <<EOF
#!/bin/sh
if [ -z "\$VEXA_E2E_COMMAND" ]; then
  while :; do stty size > "$WORK/vexa-size.tmp" && mv "$WORK/vexa-size.tmp" "$WORK/vexa-size"; sleep 0.05; done
fi
# the bench has resized the window (go), and the pty has the size
i=0
while { [ ! -e "$WORK/run/go" ] || [ "\$(stty size)" != "$ROWS $COLS" ]; } && [ \$i -lt 1000 ]; do
  sleep 0.01; i=\$((i+1))
done
exec sh -c "\$VEXA_E2E_COMMAND"
EOF
  chmod +x "$WORK/vexa-shell" ;;
esac

case " $TERMS " in *" vexa "*) calibrate_vexa || exit 1 ;; esac

RES=$WORK/results.tsv
printf 'term\tfile\tround\tinner_s\tdone_s\tstartup_s\ttail_s\tterm_cpu_s\trun_cpu_s\txvfb_cpu_s\tsize_start\tsize_end\tload1\tstatus\n' > "$RES"

run_one() {  # run_one TERM FILE ROUND
  local t=$1 f=$2 r=$3 d=$WORK/run
  rm -rf "$d"; mkdir -p "$d"
  # The cursor report comes back only once the terminal has parsed all that came before it.
  local probe="s=\$(stty -g); stty -icanon -echo min 0 time 100; printf '\\033[6n'; while :; do c=\$(dd bs=1 count=1 2>/dev/null); if [ -z \"\$c\" ] || [ \"\$c\" = R ]; then break; fi; done; stty \$s"
  # The shell stays until the CPU has been read: its end ends vexa's pty reader, whose thread
  # would take its time along.
  local sampled="i=0; while [ ! -e $d/sampled ] && [ \$i -lt 500 ]; do sleep 0.01; i=\$((i+1)); done"
  local inner="stty size > $d/sz0; date +%s.%N > $d/t0; cat $f; date +%s.%N > $d/t1; $probe; date +%s.%N > $d/t2; $sampled; stty size > $d/sz1"
  local x0 o0 o1 x1 status=ok
  x0=$(xvfb_cpu); o0=$(now)
  # subshell: start the terminal, wait for it, report the CPU time of its process tree
  ( launch "$t" sh -c "$inner" > "$WORK/log/$t.$(basename "$f").$r.log" 2>&1 &
    echo $! > "$d/pid"; wait $!; echo "rc=$?" > "$d/rc"; times > "$d/times" ) &
  TERM_PID=$!
  run_cpu "$d" & local cpu_watch=$!
  if [ "$t" = vexa ]; then
    for _ in $(seq 1 100); do [ -s "$d/pid" ] && break; sleep 0.02; done
    local win; win=$(vexa_window "$(cat "$d/pid")")
    [ -n "$win" ] && vexa_resize "$win" "$VEXA_W" "$VEXA_H"
    : > "$d/go"
  fi
  local start=$SECONDS
  while kill -0 "$TERM_PID" 2>/dev/null; do
    sleep 0.05
    # vexa keeps its window when the shell has ended
    if [ "$t" = vexa ] && [ -e "$d/sz1" ]; then sleep 0.2; kill "$(cat "$d/pid")" 2>/dev/null; fi
    if (( SECONDS - start >= TIMEOUT )); then
      status=timeout; kill "$(cat "$d/pid")" 2>/dev/null; wait "$TERM_PID" 2>/dev/null; break
    fi
  done
  wait "$TERM_PID" 2>/dev/null; TERM_PID=""
  o1=$(now); x1=$(xvfb_cpu)
  kill "$cpu_watch" 2>/dev/null; wait "$cpu_watch" 2>/dev/null
  local rc="NA"; [ -s "$d/run_cpu" ] && rc=$(cat "$d/run_cpu")
  local in="NA" dn="NA" cpu="NA" su="NA" tl="NA"
  if [ -s "$d/t0" ] && [ -s "$d/t1" ]; then
    in=$(sub "$(cat "$d/t1")" "$(cat "$d/t0")"); su=$(sub "$(cat "$d/t0")" "$o0")
    if [ -s "$d/t2" ]; then
      dn=$(sub "$(cat "$d/t2")" "$(cat "$d/t0")")
      [ "$t" = vexa ] || tl=$(sub "$o1" "$(cat "$d/t2")")
    fi
  else [ $status = ok ] && status=failed; fi
  # second line of `times` = children user and sys, e.g. "0m1.234s 0m0.567s"
  [ -s "$d/times" ] && cpu=$(sed -n 2p "$d/times" | awk '{ s=0; for(i=1;i<=2;i++){ split($i,a,"m"); sub("s","",a[2]); s+=a[1]*60+a[2] } printf "%.2f", s }')
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$t" "$(basename "$f")" "$r" "$in" "$dn" "$su" "$tl" \
    "$cpu" "$rc" "$(sub "$x1" "$x0")" "$(tr ' ' x < "$d/sz0" 2>/dev/null)" "$(tr ' ' x < "$d/sz1" 2>/dev/null)" \
    "$(cut -d' ' -f1 /proc/loadavg)" "$status" | tee -a "$RES"
  sleep 1
}

for r in $(seq 1 "$RUNS"); do
  for t in $TERMS; do
    for f in $FILE_LIST; do run_one "$t" "$f" "$r"; done
  done
done

# ---------------------------------------------------------------- summary (medians)
/usr/bin/python3 - "$RES" "$BASE" $FILE_LIST <<'EOF' | tee "$WORK/summary.md"
import sys, os, csv, statistics as st
res, base = sys.argv[1:3]
size = {os.path.basename(f): os.path.getsize(f) for f in sys.argv[3:]}
MiB = 1024 * 1024
rows = list(csv.DictReader(open(res), delimiter="\t"))
def med(vals):
    v = [float(x) for x in vals if x not in ("NA", "")]
    return st.median(v) if v else None
print("| terminal | file | runs ok | inner median s (MiB/s) | inner runs s | done median s | startup s | tail s | term CPU s | run CPU s | Xvfb CPU s | size start/end |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|")
keys = []
names = {"ascii-100m.txt": "cat_100mb", "sgr-32m.txt": "sgr_32mb"}
for f in size:
    if f.startswith("scroll-"):  # scroll-region-8m.txt -> scroll_region_8mb
        names[f] = f[:-len("m.txt")].replace("-", "_") + "mb"
fmt = lambda v: "%.2f" % v if v is not None else "NA"
for t in dict.fromkeys(r["term"] for r in rows):
    for f in size:
        g = [r for r in rows if r["term"] == t and r["file"] == f]
        ok = [r for r in g if r["status"] == "ok"]
        m = med(r["inner_s"] for r in ok)
        mbs = "%.3f (%.1f)" % (m, size[f] / MiB / m) if m else "NA"
        dn = med(r["done_s"] for r in ok)
        o = med(r["startup_s"] for r in ok); tl = med(r["tail_s"] for r in ok); c = med(r["term_cpu_s"] for r in ok); rc = med(r["run_cpu_s"] for r in ok); x = med(r["xvfb_cpu_s"] for r in ok)
        sizes = ",".join(sorted(set(r["size_start"] + "/" + r["size_end"] for r in g)))
        print("| %s | %s | %d/%d | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (t, f, len(ok), len(g), mbs,
              " ".join(r["inner_s"] for r in g), "%.3f" % dn if dn is not None else "NA", fmt(o), fmt(tl), fmt(c),
              "%.3f" % rc if rc is not None else "NA", fmt(x), sizes))
        if names[f].startswith("scroll"):
            # the time until the terminal took it all in is the figure
            keys.append("e2e.%s.%s_ms %s" % (names[f], t, "%.0f" % (dn * 1000) if dn is not None else "NA"))
            continue
        keys.append("e2e.%s.%s_s %s" % (names[f], t, "%.3f" % m if m else "NA"))
        keys.append("e2e.%s.%s_done_s %s" % (names[f], t, "%.3f" % dn if dn is not None else "NA"))
        keys.append("e2e.%s.%s_run_cpu_s %s" % (names[f], t, "%.3f" % rc if rc is not None else "NA"))
print()
print("| baseline | file | median s (MiB/s) | runs s |")
print("|---|---|---|---|")
b = [l.rstrip("\n").split("\t") for l in open(base)]
for k in dict.fromkeys(x[0] for x in b):
    for f in size:
        v = [x[3] for x in b if x[0] == k and x[1] == f]
        m = med(v)
        print("| %s | %s | %.3f (%.0f) | %s |" % (k, f, m, size[f] / MiB / m, " ".join(v)))
        if k == "pty-floor" and names[f].startswith("scroll"):
            keys.append("e2e.%s.pty_floor_ms %.0f" % (names[f], m * 1000))
print()
print("\n".join(sorted(keys, key=lambda k: (not k.split(".")[1].startswith("cat"), "_done" in k))))
EOF
