#!/usr/bin/env bash
# Times foldwick's phases on generated nets and prints one row per size and
# shape: the seconds of reading, reducing and writing, the peak resident
# memory, and the seconds that `xmllint --stream --noout` takes to parse the
# same file, with the read time as a multiple of it. Then, per shape, how
# much longer reducing takes on a net ten times as large. Last, the time of
# loading documents of hostile shapes (bench/load_shapes) at $BENCH_SHAPE_MB
# megabytes (default "2 8") and how it grows with the size.
#
#   bench/run_bench.sh [NODES...]      (default: 10000 100000 1000000)
#
# Builds a Release tree in $BENCH_BUILD (default build-bench/ in the project
# root) and keeps the generated nets in $BENCH_NETS (default
# $BENCH_BUILD/nets) for later runs. Every measurement is its own process;
# nets below a million nodes are measured $BENCH_REPEAT times (default 3),
# and each column keeps its shortest time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
nets=${BENCH_NETS:-$build/nets}
repeat=${BENCH_REPEAT:-3}
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000 1000000)
shapes=(chain bundle loops random)

command -v xmllint >/dev/null || { echo "xmllint is missing (package libxml2-utils)" >&2; exit 1; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPETRI_BUILD_BENCH=ON -DPETRI_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" generate_net foldwick_phases load_shapes >/dev/null
mkdir -p "$nets"

seconds_of() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }

printf '%-7s %8s %8s %9s %9s %9s %9s %9s %8s\n' shape nodes "file MB" "read s" \
  "reduce s" "write s" "peak MB" "xmllint s" "read/xl"
declare -A reduce_time
for nodes in "${sizes[@]}"; do
  for shape in "${shapes[@]}"; do
    net=$nets/$shape-$nodes.xml
    [ -f "$net" ] || "$build/bench/generate_net" "$shape" "$nodes" "$net"
    runs=$repeat
    [ "$nodes" -ge 1000000 ] && runs=1
    read_s=inf reduce_s=inf write_s=inf peak_kb=0 lint_s=inf
    for ((run = 0; run < runs; ++run)); do
      read -r r d w kb _ < <("$build/bench/foldwick_phases" "$net" "$nets/reduced.xml")
      read_s=$(min "$r" "$read_s")
      reduce_s=$(min "$d" "$reduce_s")
      write_s=$(min "$w" "$write_s")
      peak_kb=$kb
      lint_s=$(min "$(seconds_of xmllint --stream --noout "$net")" "$lint_s")
    done
    reduce_time[$shape-$nodes]=$reduce_s
    awk -v shape="$shape" -v nodes="$nodes" -v bytes="$(stat -c %s "$net")" \
      -v r="$read_s" -v d="$reduce_s" -v w="$write_s" -v kb="$peak_kb" \
      -v x="$lint_s" 'BEGIN {
        printf "%-7s %8d %8.1f %9.3f %9.3f %9.3f %9.0f %9.3f %8.0f\n",
          shape, nodes, bytes / 1e6, r, d, w, kb / 1024, x, r / x }'
  done
done
rm -f "$nets/reduced.xml"

echo
echo "reduce time on ten times the nodes, as a multiple:"
for shape in "${shapes[@]}"; do
  line="  $shape:"
  for nodes in "${sizes[@]}"; do
    larger=$((nodes * 10))
    small=${reduce_time[$shape-$nodes]:-}
    large=${reduce_time[$shape-$larger]:-}
    [ -n "$small" ] && [ -n "$large" ] &&
      line+=$(awk -v a="$small" -v b="$large" -v n="$nodes" -v m="$larger" \
        'BEGIN { printf " %d->%d %.1fx", n, m, b / a }')
  done
  echo "$line"
done

echo
echo "loading hostile shapes, seconds at each size and growth from one to the next:"
read -r -a shape_sizes <<<"${BENCH_SHAPE_MB:-2 8}"
"$build/bench/load_shapes" "$nets" "${shape_sizes[@]}"
