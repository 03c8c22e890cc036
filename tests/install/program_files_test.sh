#!/usr/bin/env bash
# The build's copies of the templates and images follow their sources: an
# edited file is copied again by the next build, a new file by the one after
# it, an unchanged tree builds nothing, and a missing folder stops the
# configuration.
#   program_files_test.sh <cmake> <ProgramFiles.cmake> <ninja>
set -euo pipefail
cmake=$1 module=$2 ninja=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

src=$work/src
mkdir -p "$src/relatorios" "$src/img"
printf '<report version="1"/>\n' > "$src/relatorios/Nelk.lrf"
printf 'png' > "$src/img/Carta.jpg"
cat > "$src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(copias NONE)
include($module)
add_custom_target(programa)
qlk_copy_program_files(programa \${CMAKE_BINARY_DIR}/programa \${CMAKE_SOURCE_DIR} relatorios img)
CMAKE

b=$work/build
"$cmake" -S "$src" -B "$b" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" >/dev/null
"$cmake" --build "$b" >/dev/null
cmp "$src/relatorios/Nelk.lrf" "$b/programa/relatorios/Nelk.lrf" || fail "first build did not copy the template"
cmp "$src/img/Carta.jpg" "$b/programa/img/Carta.jpg" || fail "first build did not copy the image"

"$cmake" --build "$b" | grep -q "no work to do" || fail "an unchanged tree was built again"

# An edit, with the same size and a later time, reaches the build folder.
sleep 1
printf '<report version="2"/>\n' > "$src/relatorios/Nelk.lrf"
"$cmake" --build "$b" >/dev/null
cmp "$src/relatorios/Nelk.lrf" "$b/programa/relatorios/Nelk.lrf" || fail "the edited template was not copied"

# A file that appears later is noticed by the glob.
printf 'novo' > "$src/relatorios/Novo.lrf"
"$cmake" --build "$b" >/dev/null
cmp "$src/relatorios/Novo.lrf" "$b/programa/relatorios/Novo.lrf" || fail "a new template was not copied"

# A missing folder is an error, not a smaller build.
rm -rf "$src/img"
if "$cmake" -S "$src" -B "$work/build2" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" >"$work/out" 2>&1; then
  fail "configured without img/"
fi
grep -q "img, which is missing" "$work/out" || fail "no clear message for the missing folder: $(cat "$work/out")"
echo "program files follow their sources"
