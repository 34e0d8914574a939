#!/usr/bin/env bash
# Runs the file-format benchmarks and the peers side by side and prints the
# ratios the speed goals are stated in:
#   import of a generated 200,000-note format 1 file and of a 100,000-event
#   format 0 file vs. a bare walk over the same bytes (in-process), vs.
#   python3-mido and midicsv loading it (whole processes), native save and load
#   of the imported song vs. the import, and
#   peak memory per stored event when importing a 2,000,000-note file.
# Usage: bench/formats_peers.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
bench=$build/bin/bench_formats_smf
if [ ! -x "$bench" ]; then
  cmake --build "$build" --target bench_formats_smf >&2
fi
# mido is a Debian package; a python3 from elsewhere on PATH may not see it.
command -v midicsv >/dev/null || { echo "midicsv is not installed" >&2; exit 1; }
/usr/bin/python3 -c 'import mido' || { echo "python3-mido is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --benchmark_format=json --benchmark_out="$work/run.json" --benchmark_out_format=json >/dev/null
"$bench" --write-smf "$work/2m.mid" 2000000
"$bench" --import-memory "$work/2m.mid" >"$work/memory.txt"

/usr/bin/python3 - "$work/run.json" "$work/memory.txt" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def ms(name):
    b = runs[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale
walk, imp = ms("BM_BareWalk"), ms("BM_ImportSMF")
model = ms("BM_ModelShare_CreateAndNormalize")
mido, midicsv = ms("BM_Peer_PythonMido"), ms("BM_Peer_Midicsv")
save, load = ms("BM_SaveVDL"), ms("BM_LoadVDL")
print(f"bare walk                 {walk:9.2f} ms")
print(f"import (in memory)        {imp:9.2f} ms   {imp / walk:6.1f} x the walk   (goal <= 5)")
walk0, imp0 = ms("BM_BareWalkFormat0"), ms("BM_ImportSMFFormat0")
print(f"format 0 bare walk        {walk0:9.2f} ms")
print(f"format 0 import           {imp0:9.2f} ms   {imp0 / walk0:6.1f} x the walk   (goal <= 5; "
      f"{int(runs['BM_ImportSMFFormat0']['events'])} events, one track split into 18)")
print(f"  of which model share    {model:9.2f} ms   {model / walk:6.1f} x the walk (create, append, normalize the same events)")
print(f"import from file          {ms('BM_ImportSMFFromFile'):9.2f} ms")
print(f"python3-mido (process)    {mido:9.2f} ms   import is {mido / imp:6.1f} x faster (goal >= 50)")
print(f"midicsv (process)         {midicsv:9.2f} ms   import is {midicsv / imp:6.1f} x faster (goal >= 4)")
print(f"native save (synced)      {save:9.2f} ms   {save / imp:6.2f} x the import (goal <= 3)")
print(f"native save (in memory)   {ms('BM_SaveVDLInMemory'):9.2f} ms")
print(f"native load               {load:9.2f} ms   {load / imp:6.2f} x the import (goal <= 3)")
mem = dict(line.split() for line in open(sys.argv[2]))
print(f"2,000,000-note import: {int(mem['events'])} events, peak RSS {int(mem['peak_rss_kb_after'])} KiB, "
      f"{float(mem['bytes_per_event_total']):.1f} bytes per stored event (goal <= 80)")
print("(the peers are whole processes, the import runs in-process)")
PY
