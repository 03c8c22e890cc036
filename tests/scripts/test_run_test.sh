#!/usr/bin/env bash
# scripts/test.sh gives the tests a private runtime folder and removes it when
# the run ends, also when a test fails. The machine set-up, the build and
# ctest are stood in for by stubs, so only the script itself runs here.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

tree=$work/arvore
mkdir -p "$tree/scripts" "$work/bin" "$work/tmp"
cp "$script" "$tree/scripts/test.sh"
printf '#!/bin/sh\nexit 0\n' > "$tree/scripts/install-deps.sh"
cp "$tree/scripts/install-deps.sh" "$tree/scripts/setup-printers.sh"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/cmake"
# The ctest stub notes the runtime folder it was given and its mode.
cat > "$work/bin/ctest" <<STUB
#!/bin/sh
stat -c '%n %a' "\$XDG_RUNTIME_DIR" > "$work/seen"
exit \${CTEST_STATUS:-0}
STUB
chmod +x "$work/bin/"*

for status in 0 8; do
  rm -f "$work/seen"
  code=0
  env -u XDG_RUNTIME_DIR PATH="$work/bin:$PATH" TMPDIR="$work/tmp" CTEST_STATUS=$status \
    bash "$tree/scripts/test.sh" >/dev/null 2>&1 || code=$?
  [ "$code" -eq "$status" ] || fail "test.sh ended with $code for a ctest status of $status"
  [ -s "$work/seen" ] || fail "ctest did not run"
  read -r folder mode < "$work/seen"
  [ "$mode" = 700 ] || fail "runtime folder mode $mode"
  [ ! -e "$folder" ] || fail "runtime folder $folder left behind (ctest status $status)"
done

# A runtime folder given by the caller is the caller's: it stays.
mine=$work/meu-runtime
mkdir -p "$mine"
PATH="$work/bin:$PATH" XDG_RUNTIME_DIR=$mine bash "$tree/scripts/test.sh" >/dev/null 2>&1
[ -d "$mine" ] || fail "the caller's runtime folder was removed"
echo "test runs leave no runtime folder behind"
