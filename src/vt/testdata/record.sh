#!/usr/bin/env bash
# record.sh: records the program fixtures that vt's replay test plays back. Each program runs
# in a real pseudo-terminal inside tmux; tmux's pipe-pane keeps every byte the program writes
# (NAME.bytes) and, once the program is stopped, capture-pane gives the screen an independent
# terminal shows for those bytes (NAME.screen: a header "COLSxROWS cursor X Y", then the rows;
# NAME.styles: the same rows with the SGR sequences that draw their attributes and colours).
# The test needs only the files this writes; this script needs tmux, vim, less, htop, bash and
# vttest.
#   src/vt/testdata/record.sh            # records them all
#   src/vt/testdata/record.sh vim less   # records some
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cols=80
rows=24
work=$(mktemp -d)
sock="$work/tmux.sock"

cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal tmux-256color
set -g history-limit 0
EOF

tm() { tmux -S "$sock" -f "$work/tmux.conf" "$@"; }
keys() { tm send-keys -t rec "$@"; sleep 0.3; }
literal() { tm send-keys -t rec -l "$1"; sleep 0.3; }

# record NAME COMMAND DRIVER: starts COMMAND in a fresh pane, records from its first byte,
# runs the DRIVER function (which sends keys), then stops the program and takes the screen.
record() {
  local name=$1 command=$2 driver=$3
  local home="$work/home-$name"
  mkdir -p "$home"
  # The program waits for a line before it starts, so that recording begins before its
  # first byte. It sees the terminal as xterm, as it would in vexa.
  tm new-session -d -s rec -x "$cols" -y "$rows" \
    "cd '$work'; read go; exec env -i HOME='$home' PATH=/usr/bin:/bin LANG=C.UTF-8 \
TERM=xterm-256color $command"
  tm pipe-pane -t rec -O "cat >'$work/$name.bytes'"
  keys Enter
  sleep 1
  "$driver"
  sleep 1
  local pid
  pid=$(tm display-message -p -t rec '#{pane_pid}')
  kill -STOP "$pid"
  sleep 1
  tm pipe-pane -t rec
  local cursor
  cursor=$(tm display-message -p -t rec '#{cursor_x} #{cursor_y}')
  {
    echo "${cols}x${rows} cursor $cursor"
    tm capture-pane -p -t rec
  } >"$here/$name.screen"
  tm capture-pane -p -e -N -t rec >"$here/$name.styles"
  cp "$work/$name.bytes" "$here/$name.bytes"
  kill -CONT "$pid"
  tm kill-server
  echo "recorded $name: $(wc -c <"$here/$name.bytes") bytes"
}

make_inputs() {
  cat >"$work/sample.c" <<'EOF'
/* A small program to look at. */
#include <stdio.h>
#include <string.h>

struct entry {
  const char *name;  /* what it is called */
  int count;
};

static int total(const struct entry *entries, size_t n) {
  int sum = 0;
  for (size_t i = 0; i < n; ++i) sum += entries[i].count;
  return sum;
}

int main(void) {
  struct entry entries[] = {{"apples", 3}, {"pears", 5}, {"plums", 11}, {"a name long enough that this line wraps on a terminal eighty columns wide", 1}};
  printf("%d\n", total(entries, sizeof entries / sizeof entries[0]));
  return strlen("done") == 4 ? 0 : 1;
}
EOF
  for i in $(seq 1 120); do
    printf '\033[1;3%dmline %03d\033[0m the \033[4mquick\033[24m brown fox \033[7m%s\033[27m jumps\n' \
      $((i % 8)) "$i" "$(printf '%*s' $((i % 30)) '' | tr ' ' '=')"
  done >"$work/colours.txt"
  mkdir -p "$work/tree/directory" "$work/tree/other dir"
  cd "$work/tree"
  touch plain.txt notes.md archive.tar.gz picture.png "name with spaces" \
    "a file name long enough to wrap around an eighty column terminal once.txt"
  printf '#!/bin/sh\n' >run.sh && chmod +x run.sh
  ln -s plain.txt link && ln -s missing broken-link
  mkfifo pipe
  chmod 1777 "other dir"
  cd - >/dev/null
}

drive_vim() {
  literal ':set number'; keys Enter
  literal '/total'; keys Enter
  keys G
  literal 'o'
  literal 'wide 日本語 and accents é ü and e'$'\xcc\x81'
  keys Escape
  literal 'gg'
  literal 'Vjj'
  keys Escape
  literal ':vsplit'; keys Enter
  keys C-w l
  literal ':set nonumber'; keys Enter
  keys C-f
}

drive_less() {
  keys Space
  literal '/fox'; keys Enter
  literal 'n'
  keys G
  literal 'g'
  keys Down Down Down
}

drive_htop() {
  sleep 2
  keys F5
  sleep 1
}

drive_ls() {
  literal 'ls --color=always tree'; keys Enter
  literal 'ls --color=always -l --time-style=+%Y tree'; keys Enter
  literal 'ls --color=always -1 tree'; keys Enter
}

drive_bash() {
  literal 'echo first command'; keys Enter
  literal 'echo second one with a longer line of text that goes on and on past the edge'
  keys Enter
  keys Up Up
  keys C-a
  literal 'x'
  keys C-e
  literal ' and more'
  keys Enter
  keys C-r
  literal 'second'
  keys C-e
  literal ' !'
  keys Enter
  literal 'ech'
  keys Tab
  literal ' done'
  keys C-u
  literal 'ls tree/'
  keys Tab Tab
}

# vttest's menus: a number and Return picks a test; each Return then steps to its next screen.
vttest_screen() {
  local menu=$1 steps=$2
  literal "$menu"; keys Enter
  for ((i = 0; i < steps; ++i)); do keys Enter; done
}
# The screens in 132 columns are left out: tmux keeps its pane's width.
drive_vttest_cursor_1() { vttest_screen 1 0; }
drive_vttest_screen_1() { vttest_screen 2 0; }
drive_vttest_screen_2() { vttest_screen 2 1; }
drive_vttest_editing_1() { vttest_screen 8 0; }
drive_vttest_editing_2() { vttest_screen 8 1; }
drive_vttest_editing_3() { vttest_screen 8 2; }

make_inputs
shell="bash --norc --noprofile -i"
prompt="PS1='\$ ' HISTFILE=/dev/null INPUTRC=/dev/null"
names=("$@")
vttest_names=(vttest_cursor_1 vttest_screen_1 vttest_screen_2 vttest_editing_1 vttest_editing_2
  vttest_editing_3)
[ ${#names[@]} -eq 0 ] && names=(vim less htop ls bash "${vttest_names[@]}")
for name in "${names[@]}"; do
  case $name in
    vim) record vim "vim -u DEFAULTS -i NONE -N sample.c" drive_vim ;;
    less) record less "less -R colours.txt" drive_less ;;
    # Only its own process: the list of the machine's processes is not the fixture's business.
    htop) record htop "sh -c 'exec htop -p \$\$'" drive_htop ;;
    ls) record ls "$prompt $shell" drive_ls ;;
    bash) record bash "$prompt $shell" drive_bash ;;
    vttest_*) record "$name" "vttest" "drive_$name" ;;
    *) echo "unknown fixture $name; known: vim less htop ls bash ${vttest_names[*]}" >&2; exit 2 ;;
  esac
done
