#!/usr/bin/env bash
# build_cost.sh [-j N]: what building vexa costs, as "name value" lines.
#   build.default.cold.s              a cold build of the default preset in a scratch folder,
#                                     ccache off (configure not counted)
#   build.include_cost.terminal_h.s   parsing a file that includes only terminal/terminal.h,
#                                     with the flags the build gives src/terminal/, best of 3
#   build.include_cost.app_h.s        the same for app/app.h, the App's public face
#   build.include_cost.app_core_h.s   the same for app/app_core.h, the App's state and features
# -j N is passed to ninja (its default otherwise, as the preset's build has). The scratch folder
# is removed at the end.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=()
if [ "${1:-}" = "-j" ] && [ -n "${2:-}" ]; then
  jobs=(-j "$2")
elif [ $# -ne 0 ]; then
  echo "usage: bench/build_cost.sh [-j N]" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexa-build-cost.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

echo "# compiler $(c++ --version | head -n 1)"
echo "# cpu $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') ($(nproc) threads)"
echo "# jobs ${jobs[1]:-ninja default}"

export CCACHE_DISABLE=1
cmake --preset default -B "$scratch/build" >/dev/null
start=$(date +%s.%N)
cmake --build "$scratch/build" -- "${jobs[@]}" >"$scratch/build.log" 2>&1 ||
  { tail -n 40 "$scratch/build.log" >&2; exit 1; }
end=$(date +%s.%N)
echo "build.default.cold.s $(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.1f}')" "$start" "$end")"

# Each probe: a file that includes one header, parsed alone with the flags the build gives the
# header's folder, best of 3.
python3 - "$scratch/build" "$scratch" <<'PY'
import json, shlex, subprocess, sys, time
build, scratch = sys.argv[1], sys.argv[2]
commands = json.load(open(f"{build}/compile_commands.json"))
probes = [("terminal_h", "terminal", "terminal/terminal.h"), ("app_h", "app", "app/app.h"),
          ("app_core_h", "app", "app/app_core.h")]
for name, folder, header in probes:
    probe = f"{scratch}/{name}.cpp"
    with open(probe, "w") as out:
        out.write(f'#include "{header}"\n')
    entry = next(e for e in commands
                 if f"/src/{folder}/" in e["file"] and f"vexa_{folder}.dir/" in e["command"])
    args, skip = [], False
    for a in shlex.split(entry["command"]):
        if skip:
            skip = False
        elif a in ("-o", "-MT", "-MF"):
            skip = True
        elif a not in ("-c", "-MD", entry["file"]) and not a.endswith("ccache"):
            args.append(a)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run(args + ["-fsyntax-only", probe], cwd=entry["directory"], check=True)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    print(f"build.include_cost.{name}.s {best:.2f}")
PY
