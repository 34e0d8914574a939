#!/usr/bin/env bash
# Whole-process timings of vardel-cli beside the tools a user would otherwise
# run on the same files: python3-mido reading the file and midicsv converting
# it to text. Medians of several runs, and the ratios the goals are stated in.
# Usage: bench/compare.sh [BUILD_DIR] [RUNS]   (defaults: build, 7)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-7}
cli=$build/bin/vardel-cli
gen=$build/bin/bench_formats_smf
cmake --build "$build" --target vardel-cli bench_formats_smf >&2
command -v midicsv >/dev/null || { echo "midicsv is not installed" >&2; exit 1; }
/usr/bin/python3 -c 'import mido' || { echo "python3-mido is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" --write-smf "$work/200k.mid" 200000 >/dev/null
"$gen" --write-smf "$work/20k.mid" 20000 >/dev/null
# A private settings folder, so the user's settings play no part.
export XDG_CONFIG_HOME=$work/config

# median_ms NAME COMMAND...: runs the command $runs times, prints the median wall time in ms.
median_ms() {
  /usr/bin/python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs = int(sys.argv[1]); cmd = sys.argv[2:]
times = []
for _ in range(runs):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append((time.perf_counter() - t) * 1000)
times.sort()
print(f"{times[len(times) // 2]:.2f}")
PY
}

printf '%-10s %-34s %12s\n' file command "median ms"
for f in 20k 200k; do
  mid=$work/$f.mid
  "$cli" convert "$mid" "$work/$f.vdl"
  to_vdl=$(median_ms "$cli" convert "$mid" "$work/out.vdl")
  to_smf=$(median_ms "$cli" convert "$work/$f.vdl" "$work/out.mid")
  mido=$(median_ms /usr/bin/python3 -c 'import sys, mido; mido.MidiFile(sys.argv[1])' "$mid")
  csv=$(median_ms sh -c "midicsv \"\$1\" >/dev/null" sh "$mid")
  printf '%-10s %-34s %12s\n' "$f" "vardel-cli convert SMF -> VDL" "$to_vdl"
  printf '%-10s %-34s %12s\n' "$f" "vardel-cli convert VDL -> SMF" "$to_smf"
  printf '%-10s %-34s %12s\n' "$f" "python3-mido read" "$mido"
  printf '%-10s %-34s %12s\n' "$f" "midicsv" "$csv"
  /usr/bin/python3 -c "
v, m, c = $to_vdl, $mido, $csv
print(f'{\"$f\":10} ratios: midicsv / convert = {c / v:6.1f} (goal >= 4), mido / convert = {m / v:6.1f} (goal >= 50)')"
done
help=$(median_ms "$cli" --help)
printf '%-10s %-34s %12s   (goal < 20)\n' "-" "vardel-cli --help" "$help"
