#!/usr/bin/env bash
# Builds QLK once with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (a build folder of its own), runs the whole test suite under them, then runs
# each fuzz target of tests/fuzz for a short while from its seeds and the
# test fixtures. Any report of either sanitizer fails the run, and so does any
# warning of the compiler: this is the clang build with warnings as errors.
#
#   bash scripts/sanitize.sh            (QLK_FUZZ_SECONDS=25 per target by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

build=${QLK_SANITIZE_BUILD_DIR:-build-sanitize}
seconds=${QLK_FUZZ_SECONDS:-25}
jobs=${QLK_JOBS:-$(nproc)}
start=$(date +%s)

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The sanitizers' reports name functions, files and lines, all of which the
# line tables give: the full debug information would only make the build
# slower.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link -Werror" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
  -DQLK_BUILD_FUZZ=ON -DQLK_BUILD_BENCH=OFF -DQLK_HARDENING=OFF

# The test programs already run at build time (test discovery), so the
# sanitizer settings hold from here on.
suppressions="$here/tests/fuzz/sanitizers"
# libxkbcommon-x11 (under Qt's xcb plugin, in the tests that start QLK on a
# real X server) hands strndup a name without its terminator: that read is
# the library's, and it is not checked.
# The dynamic thread-local storage of libraries loaded later (Qt's image
# plugins) is not followed: this clang's LeakSanitizer then reads a garbage
# range from the C library's table at the program's end and crashes in its
# own tracer ("Tracer caught signal 11"), after the test has passed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_strndup=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp"
cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qlk-xdg.XXXXXX)}
chmod 0700 "$XDG_RUNTIME_DIR"
# The drawn-page check prints every kind's pages many times over and reads
# them with ghostscript and poppler: its input is the project's own test jobs,
# and the print path it runs is under the sanitizers in the other tests, so
# it runs in the plain build only (scripts/test.sh).
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 -E 'DrawnPage'
tested=$(date +%s)

# The corpora start from the seeds and the fixtures; zip archives and signed
# files are made here, with a throw-away key.
corpus=$(mktemp -d /tmp/qlk-fuzz.XXXXXX)
trap 'rm -rf "$corpus"' EXIT
seed() {  # seed <target> <files...>
  mkdir -p "$corpus/$1"
  local target=$1
  shift
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$corpus/$target/"; done
  return 0
}
seed job_reader tests/fuzz/seeds/job_reader/* tests/data/shell/*.qlk
seed template tests/fuzz/seeds/template/* tests/data/report/*.lrf relatorios/*.lrf
seed settings tests/fuzz/seeds/settings/*
seed remote_answers tests/fuzz/seeds/remote_answers/*
seed zip_reader
(cd tests/fuzz/seeds && zip -q -X "$corpus/zip_reader/seeds.zip" -r .)
(cd relatorios && zip -q -X -0 "$corpus/zip_reader/stored.zip" AR.lrf Nelk.lrf)
seed signature
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=fuzz \
  -keyout "$corpus/key.pem" -out "$corpus/cert.pem" 2>/dev/null
printf '\177ELF program' >"$corpus/signature/program"
cp "$corpus/signature/program" "$corpus/signature/unsigned"
"$build/updater/qlk-sign" --cert="$corpus/cert.pem" --key="$corpus/key.pem" "$corpus/signature/program" >/dev/null
rm -f "$corpus/key.pem" "$corpus/cert.pem"

# The targets run side by side, as many at a time as there are processors;
# each writes its exit status beside its log.
fuzz() {  # fuzz <target>
  local target=$1 unwind="" status=0
  # OpenSSL's own leaks are told apart by their whole allocation stack.
  [ "$target" = signature ] && unwind=":fast_unwind_on_malloc=0"
  (cd "$corpus" && ASAN_OPTIONS="$ASAN_OPTIONS$unwind" "$here/$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -seed="${QLK_FUZZ_SEED:-1}" \
    -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=0 \
    "$corpus/$target" 2>"$corpus/$target.log") || status=$?
  echo "$status" >"$corpus/$target.status"
}
targets=(job_reader template zip_reader signature settings remote_answers)
at_once=$jobs
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  echo "fuzz_$target: ${seconds}s"
  fuzz "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
  if [ "$(cat "$corpus/$target.status" 2>/dev/null)" = 0 ]; then
    echo "fuzz_$target: $(grep -E '^#[0-9]+.*DONE' "$corpus/$target.log" | tail -n 1)"
  else
    tail -n 80 "$corpus/$target.log"
    echo "fuzz_$target failed" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
done_at=$(date +%s)
echo "sanitizer run: build $((built - start)) s, tests $((tested - built)) s," \
  "fuzzing $((done_at - tested)) s, in all $((done_at - start)) s"
