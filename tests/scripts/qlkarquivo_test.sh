#!/usr/bin/env bash
# The file backend of the test queues, run as CUPS runs it:
#   qlkarquivo <job> <user> <title> <copies> <options> [file]
# A kept job is whole and named by its title; a job it cannot keep is a
# failure (CUPS then keeps the job), with no half-written file left behind.
set -uo pipefail
backend=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
printf '^XA^FDetiqueta^FS^XZ\n' > "$work/job"

# Without arguments it names itself to CUPS.
[ "$(sh "$backend")" = 'direct qlkarquivo "Unknown" "QLK file output"' ] || fail "device listing"

# From a file and from standard input, named by the job's title.
out=$work/fila
DEVICE_URI="qlkarquivo:$out" sh "$backend" 7 root "qlk-test-A-1" 1 "" "$work/job" || fail "status of a kept job"
cmp -s "$work/job" "$out/job-7-qlk-test-A-1.out" || fail "job from a file"
DEVICE_URI="qlkarquivo:$out" sh "$backend" 8 root "qlk-test-B-2" 1 "" < "$work/job" || fail "status from stdin"
cmp -s "$work/job" "$out/job-8-qlk-test-B-2.out" || fail "job from standard input"

# A title is never a path: every other byte becomes "_", and the job stays in
# its folder.
DEVICE_URI="qlkarquivo:$out" sh "$backend" 9 root "../../fora/Etiqueta é" 1 "" "$work/job" || fail "status with an odd title"
cmp -s "$work/job" "$out/job-9-.._.._fora_Etiqueta___.out" || fail "odd title: $(ls "$out")"
# No title: job-<id>.out.
DEVICE_URI="qlkarquivo:$out" sh "$backend" 10 root "" 1 "" "$work/job" || fail "status without a title"
cmp -s "$work/job" "$out/job-10.out" || fail "job without a title"

# The final rename fails (a folder holds the job's name): status 1, no part
# file, and the job is not taken for kept.
mkdir -p "$out/job-11-T.out/job-11-T.out.part/x"
if DEVICE_URI="qlkarquivo:$out" sh "$backend" 11 root "T" 1 "" "$work/job" 2>"$work/err"; then
  fail "a job that could not be moved into place was reported as kept"
fi
[ ! -e "$out/job-11-T.out.part" ] || fail "the part file was left behind"
grep -q "ERROR:" "$work/err" || fail "no message for CUPS's log"

# The folder cannot be made (a file stands in its way): status 1.
touch "$work/arquivo"
if DEVICE_URI="qlkarquivo:$work/arquivo/fila" sh "$backend" 12 root "T" 1 "" "$work/job" 2>/dev/null; then
  fail "a job with no folder to go to was reported as kept"
fi

# Nothing else appeared: only the four kept jobs and the blocking folder.
[ "$(ls "$out" | wc -l)" -eq 5 ] || fail "unexpected files: $(ls "$out")"
[ ! -e "$work/fora" ] || fail "a title wrote outside the folder"

[ "$failures" -eq 0 ] && echo "backend keeps every job or fails"
exit "$failures"
