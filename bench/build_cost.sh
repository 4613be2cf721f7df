#!/usr/bin/env bash
# build_cost.sh [-j N] [--beside COMMIT]: what building vexa costs, as "name value" lines.
#   build.default.cold.s              a cold build of the default preset in a scratch folder,
#                                     ccache off (configure not counted)
#   build.default.cold.cpu_s          the processor time (user and system) of that build
#   build.compile.app_share           the part of all compile time (the sum of every object's
#                                     compile, from ninja's log) spent on objects under src/app/
#   build.compile.<folder>.s          that sum for each top folder of src/, largest first
#   build.include_cost.terminal_h.s   parsing a file that includes only terminal/terminal.h,
#                                     with the flags the build gives src/terminal/, best of 3
#   build.include_cost.app_h.s        the same for app/app.h, the App's public face
#   build.include_cost.app_core_h.s   the same for app/app_core.h, the App's state and features
# --beside COMMIT measures that commit first, in a scratch worktree, with every line prefixed
# "beside.", then this tree, and ends with build.default.cold.ratio and .cold.cpu.ratio (this
# tree over COMMIT): the two builds run one after the other in one run, with the same -j. -j N
# is passed to ninja (its default otherwise, as the preset's build has). Scratch folders are
# removed at the end.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
here=$PWD

jobs=()
beside=
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ -n "${2:-}" ] || { echo "usage: bench/build_cost.sh [-j N] [--beside COMMIT]" >&2; exit 2; }
        jobs=(-j "$2"); shift 2 ;;
    --beside) [ -n "${2:-}" ] || { echo "usage: bench/build_cost.sh [-j N] [--beside COMMIT]" >&2; exit 2; }
        beside=$(git rev-parse --verify "$2^{commit}"); shift 2 ;;
    *) echo "usage: bench/build_cost.sh [-j N] [--beside COMMIT]" >&2; exit 2 ;;
  esac
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexa-build-cost.XXXXXX")
cleanup() {
  if [ -n "$beside" ] && [ -d "$scratch/beside" ]; then
    git -C "$here" worktree remove --force "$scratch/beside" >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "# compiler $(c++ --version | head -n 1)"
echo "# cpu $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') ($(nproc) threads)"
echo "# jobs ${jobs[1]:-ninja default}"
export CCACHE_DISABLE=1

# measure TREE BUILD PREFIX: the cold build, the compile time by folder, the header probes.
measure() {
  local tree=$1 build=$2 prefix=$3
  (cd "$tree" && cmake --preset default -B "$build" >/dev/null)
  # The wall time, and the processor time of every process the build ran: the second moves
  # little with what else the machine does.
  python3 - "$build" "$prefix" "${jobs[@]}" <<'PY' || { tail -n 40 "$build.log" >&2; exit 1; }
import resource, subprocess, sys, time
build, prefix, jobs = sys.argv[1], sys.argv[2], sys.argv[3:]
start = time.monotonic()
with open(f"{build}.log", "w") as log:
    done = subprocess.run(["cmake", "--build", build, "--"] + jobs, stdout=log, stderr=subprocess.STDOUT)
took = time.monotonic() - start
if done.returncode != 0:
    sys.exit(1)
used = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{prefix}build.default.cold.s {took:.1f}")
print(f"{prefix}build.default.cold.cpu_s {used.ru_utime + used.ru_stime:.1f}")
PY

  python3 - "$build" "$scratch" "$prefix" <<'PY'
import collections, json, os, shlex, subprocess, sys, time
build, scratch, prefix = sys.argv[1:4]

# Compile time by top folder of src/, from ninja's log: one line per output, its start and end
# in milliseconds; a later line for the same output replaces an earlier one.
spans = {}
with open(f"{build}/.ninja_log") as log:
    for line in log:
        if line.startswith("#"):
            continue
        start, end, _, output, _ = line.rstrip("\n").split("\t")
        if output.endswith(".o"):
            spans[output] = int(end) - int(start)
by_folder = collections.Counter()
for output, took in spans.items():
    parts = output.split("/")
    folder = parts[1] if parts[0] == "src" and len(parts) > 2 else parts[0]
    by_folder[folder] += took
total = sum(by_folder.values())
print(f"{prefix}build.compile.app_share {by_folder['app'] / total:.3f}")
for folder, took in by_folder.most_common():
    print(f"{prefix}build.compile.{folder}.s {took / 1000:.1f}")

# Each probe: a file that includes one header, parsed alone with the flags the build gives the
# header's folder, best of 3. A header the tree does not have is skipped.
commands = json.load(open(f"{build}/compile_commands.json"))
source = os.path.dirname(os.path.dirname(next(e["file"] for e in commands if "/src/" in e["file"])))
probes = [("terminal_h", "terminal", "terminal/terminal.h"), ("app_h", "app", "app/app.h"),
          ("app_core_h", "app", "app/app_core.h")]
for name, folder, header in probes:
    if not os.path.exists(f"{source}/{header}"):
        continue
    probe = f"{scratch}/{prefix}{name}.cpp"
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
    print(f"{prefix}build.include_cost.{name}.s {best:.2f}")
PY
}

if [ -n "$beside" ]; then
  echo "# beside $(git log -1 --format='%h %s' "$beside" | cut -c1-80)"
  git worktree add --detach "$scratch/beside" "$beside" >/dev/null 2>&1
  measure "$scratch/beside" "$scratch/beside-build" beside. | tee "$scratch/beside.txt"
  rm -rf "$scratch/beside-build"
fi
measure "$here" "$scratch/build" "" | tee "$scratch/here.txt"
if [ -n "$beside" ]; then
  python3 - "$scratch/beside.txt" "$scratch/here.txt" <<'PY'
import sys
def figure(path, wanted):
    for line in open(path):
        name, value = line.split()
        if name.endswith(wanted):
            return float(value)
for wanted, ratio in (("build.default.cold.s", "build.default.cold.ratio"),
                      ("build.default.cold.cpu_s", "build.default.cold.cpu.ratio")):
    print(f"{ratio} {figure(sys.argv[2], wanted) / figure(sys.argv[1], wanted):.3f}")
PY
fi
