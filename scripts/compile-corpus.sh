#!/usr/bin/env bash
# The compiled-file corpus of a build: every compiled logic file and event-log
# index that the compiler tests (record IDs included) and the site view's tests produce,
# and the files of both compile benchmarks, copied into one folder; or the
# difference between two such folders.
#   scripts/compile-corpus.sh take FOLDER [BUILD_DIR]   (BUILD_DIR: build)
#   scripts/compile-corpus.sh diff FOLDER_A FOLDER_B
# Two corpora are alike when every file is byte-identical apart from the
# compile time in the header and checksum B, which covers it; files are
# paired by test and order, and those of renamed tests by their contents.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  take)
    out=$(realpath -m "$2")
    build=${3:-build}
    rm -rf "$out" && mkdir -p "$out"
    (cd "$build" && K32_CORPUS_DIR="$out" QT_QPA_PLATFORM=offscreen \
      ctest -j3 -L '^(compiler_tests|compiler_x86_tests|compiler_h8s_tests|compiler_record_id_tests|siteview_tests|siteview_gui_tests)$' --output-on-failure >/dev/null)
    for bench in bench_compiler_x86 bench_compiler_h8s; do
      [ -x "$build/$bench" ] || { echo "missing $build/$bench" >&2; exit 1; }
      K32_CORPUS_DIR="$out" "$build/$bench" --benchmark_min_time=0.01 >/dev/null
    done
    find "$out" -type f | wc -l | sed 's/^/files: /'
    ;;
  diff)
    python3 - "$2" "$3" <<'PY'
import os, sys

def normal(path):
    data = bytearray(open(path, 'rb').read())
    if path.upper().endswith('.LLO') and len(data) >= 105:
        data[37:41] = b'\0\0\0\0'  # compile time
        code = (data[83] << 8 | data[84]) | (data[87] << 8 | data[88]) << 16
        c = code - 2  # checksum B
        if 0 <= c <= len(data) - 2:
            data[c:c + 2] = b'\0\0'
    return bytes(data)

def files(root):
    out = {}
    for d, _, names in os.walk(root):
        for n in names:
            p = os.path.join(d, n)
            out[os.path.relpath(p, root)] = p
    return out

a, b = files(sys.argv[1]), files(sys.argv[2])
differ = sorted(k for k in set(a) & set(b) if normal(a[k]) != normal(b[k]))
# Files whose test was renamed or split are matched by their contents.
only_a, only_b = sorted(set(a) - set(b)), sorted(set(b) - set(a))
pool = {}
for k in only_b:
    pool.setdefault(normal(b[k]), []).append(k)
unmatched_a = []
for k in only_a:
    twins = pool.get(normal(a[k]))
    if twins:
        twins.pop()
    else:
        unmatched_a.append(k)
unmatched_b = sorted(k for twins in pool.values() for k in twins)
for k in unmatched_a: print('only in first:', k)
for k in unmatched_b: print('only in second:', k)
for k in differ: print('differs:', k)
same = len(set(a) & set(b)) - len(differ)
moved = len(only_a) - len(unmatched_a)
print(f'identical {same + moved} of {len(a)} (by name {same}, by contents {moved}), differ {len(differ)}, '
      f'only first {len(unmatched_a)}, only second {len(unmatched_b)}')
sys.exit(1 if differ or unmatched_a or unmatched_b else 0)
PY
    ;;
  *)
    sed -n '2,9p' "$0" >&2
    exit 2
    ;;
esac
