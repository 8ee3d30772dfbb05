#!/usr/bin/env bash
# Runs the same REST write load against the npm emulator firebase-server
# (1.1.0, REST enabled with -e) and against tavu-db, in one run of
# tavudb_load, and prints both rates and tavu-db's as a ratio to the emulator's.
#
#   server/bench/compare.sh [BUILD_DIR] [--writers N] [--seconds S] [--warmup W] [--keys K] [--cpus LIST]
#                            [--data-parent DIR]
#
# BUILD_DIR defaults to build/default and must hold tavudb_load and tavu-db
# (cmake --build BUILD_DIR --target tavudb_load tavu-db). --cpus 0,1 runs both
# servers on those cores and the load tool on the others. --data-parent puts
# tavu-db's data folder there (default /tmp; /dev/shm takes the disk out).
#
# The emulator and its peer package firebase@7 are installed with npm into
# ${TAVU_BENCH_NODE:-${TMPDIR:-/tmp}/tavu-bench-node}, outside the repository,
# and reused when already there. Everything listens on 127.0.0.1 only.
#
# Note: tavu-db answers a write after it is fsync'd to its log; the emulator
# keeps its data in memory only.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=build/default
writers=16
seconds=10
warmup=2
keys=100
cpus=
data_parent=${TMPDIR:-/tmp}
while [[ $# -gt 0 ]]; do
  case $1 in
    --writers) writers=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --data-parent) data_parent=$2; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
[[ $build = /* ]] || build=$repo/$build
load=$build/server/bench/tavudb_load
[[ -x $load && -x $build/server/tavu-db ]] || {
  echo "compare.sh: build first: cmake --build $build --target tavudb_load tavu-db" >&2
  exit 1
}
for tool in node npm curl; do
  command -v $tool >/dev/null || { echo "compare.sh: $tool is needed" >&2; exit 1; }
done

# The emulator, outside the repository, installed once.
node_dir=${TAVU_BENCH_NODE:-${TMPDIR:-/tmp}/tavu-bench-node}
mkdir -p "$node_dir"
node_dir=$(cd "$node_dir" && pwd -P)
case $node_dir/ in
  "$(cd "$repo" && pwd -P)"/*) echo "compare.sh: $node_dir is inside the repository" >&2; exit 1 ;;
esac
installed() {
  (cd "$node_dir" && node -e '
    const v = (p) => { try { return require(p + "/package.json").version; } catch (e) { return ""; } };
    process.exit(v("firebase-server") === "1.1.0" && v("firebase") === "7.24.0" ? 0 : 1);')
}
if ! installed; then
  echo "installing firebase-server@1.1.0 and firebase@7.24.0 into $node_dir"
  (cd "$node_dir" && timeout 600 npm install --no-save --no-package-lock --no-audit --no-fund --ignore-scripts \
    --loglevel=error firebase-server@1.1.0 firebase@7.24.0)
  installed || { echo "compare.sh: npm install did not leave the expected versions" >&2; exit 1; }
fi

pin=()
[[ -n $cpus ]] && pin=(taskset -c "$cpus")

port=$(node -e 'const s = require("net").createServer();
  s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });')
log=$node_dir/emulator.log
"${pin[@]}" node "$node_dir/node_modules/firebase-server/bin/firebase-server.js" -e -a 127.0.0.1 -p "$port" >"$log" 2>&1 &
emulator=$!
trap 'kill $emulator 2>/dev/null || true; wait $emulator 2>/dev/null || true' EXIT

url=http://127.0.0.1:$port
for _ in $(seq 100); do
  curl -s --noproxy '*' -m 1 -o /dev/null "$url/.json" && break
  kill -0 $emulator 2>/dev/null || { echo "compare.sh: the emulator stopped:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.2
done
curl -s --noproxy '*' -m 1 -o /dev/null "$url/.json" || { echo "compare.sh: no answer at $url" >&2; exit 1; }

echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); cores online: $(nproc --all); checkout at $(git -C "$repo" rev-parse --short HEAD)"
echo "emulator: firebase-server 1.1.0 (node $(node --version)) at $url${cpus:+, cores $cpus}"
load_args=(--compare-url "$url" --writers "$writers" --seconds "$seconds" --warmup "$warmup" --keys "$keys" --dir "$data_parent")
[[ -n $cpus ]] && load_args+=(--server-cpus "$cpus")
status=0
timeout $((2 * (seconds + warmup) + 60)) "$load" "${load_args[@]}" || status=$?
echo "note: tavu-db acknowledges each write after fsync; the emulator keeps its data in memory only"
exit $status
