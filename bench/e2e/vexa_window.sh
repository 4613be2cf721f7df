# vexa_window.sh - vexa's conditions and window helpers that the whole-program benchmarks share
# (sourced). The calibration needs the caller's launch function, WORK, COLS and ROWS, and a vexa shell that
# keeps writing `stty size` to $WORK/vexa-size while VEXA_E2E_COMMAND is empty.

write_vexa_conditions() {  # write_vexa_conditions INI: vexa's settings (the text size 9 pt,
  # then INI, with printf's escapes) and a fontconfig file that makes DejaVu Sans Mono monospace
  mkdir -p "$WORK/vexa-cfg/vexa"
  printf "[theme]\nbase-font-size = 9\n$1" > "$WORK/vexa-cfg/vexa/vexa.ini"
  cat > "$WORK/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <alias binding="strong"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
EOF
}

vexa_window() {  # vexa_window PID: the id of its window, once it shows, no longer maximised
  local w=""
  for _ in $(seq 1 300); do
    w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && break; sleep 0.05
  done
  if [ -n "$w" ]; then
    wmctrl -i -r "$w" -b remove,maximized_vert,maximized_horz
    for _ in $(seq 1 100); do
      xprop -id "$w" _NET_WM_STATE | grep -q MAXIMIZED || break; sleep 0.05
    done
  fi
  echo "$w"
}

vexa_resize() {  # vexa_resize WINDOW W H: asks until the window has that size
  for _ in $(seq 1 50); do
    xdotool windowsize "$1" "$2" "$3"
    sleep 0.1
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
    [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = "$3" ] && return 0
  done
  return 1
}


VEXA_W="" VEXA_H=""
calibrate_vexa() {  # finds the window size that gives COLS x ROWS cells
  rm -f "$WORK/vexa-size"
  ( launch vexa > "$WORK/log/vexa.calibrate.log" 2>&1 ) &
  local pid=$! win w=1480 h=840 size="" c=0 r=0
  win=$(vexa_window "$pid")
  [ -n "$win" ] || { echo "vexa showed no window"; kill "$pid"; return 1; }
  for _ in $(seq 1 12); do
    vexa_resize "$win" "$w" "$h"
    # the size the shell reports once the new size has settled
    for _ in $(seq 1 100); do [ -s "$WORK/vexa-size" ] && break; sleep 0.1; done
    sleep 0.5; size=$(cat "$WORK/vexa-size" 2>/dev/null)
    r=${size% *}; c=${size#* }
    [ "$r" = "$ROWS" ] && [ "$c" = "$COLS" ] && break
    # cells of about 7 x 15 px: step by the cells missing
    w=$(( w + (COLS - c) * 7 )); h=$(( h + (ROWS - r) * 15 ))
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  echo "vexa: a ${w}x${h} px window gives $size (rows cols)"
  [ "$r" = "$ROWS" ] && [ "$c" = "$COLS" ] || return 1
  VEXA_W=$w VEXA_H=$h
}
