#!/usr/bin/env bash
# The templates of relatorios/ and the images of img/ are made by generators
# (tools/templates/gerar_modelos.py, tools/images) and committed. This makes
# them again in a temporary folder and fails on any difference, a hand edit
# of a generated file included.
#   scripts/check-generated.sh [source tree]      (default: this one)
#   QLK_GERAR_IMAGENS  a built gerar_imagens (default: built here, in the
#                      temporary folder)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "${1:-$here}" && pwd)
work=$(mktemp -d -t qlk-gerados.XXXXXX)
trap 'rm -rf "$work"' EXIT

run() {  # log command...
  local log=$1
  shift
  "$@" > "$log" 2>&1 || { cat "$log" >&2; echo "$1 failed" >&2; exit 2; }
}
run "$work/modelos.log" python3 "$tree/tools/templates/gerar_modelos.py" "$work/relatorios"

images=${QLK_GERAR_IMAGENS:-}
if [ -z "$images" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  run "$work/gerador.log" cmake -S "$tree/tools/images" -B "$work/gerador" -G Ninja "${launcher[@]}"
  run "$work/gerador.log" cmake --build "$work/gerador"
  images=$work/gerador/gerar_imagens
fi
mkdir -m 0700 "$work/runtime"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" run "$work/imagens.log" "$images" "$work/img"

status=0
for folder in relatorios img; do
  if ! diff -r -q "$tree/$folder" "$work/$folder" > "$work/$folder.diff" 2>&1; then
    status=1
    echo "$folder/ is not what its generator makes:"
    sed -e "s|$work/|(generated) |g" -e "s|$tree/||g" "$work/$folder.diff" | sed 's/^/  /'
    # What changed in a text file, briefly.
    diff -r -u "$tree/$folder" "$work/$folder" 2>/dev/null | grep -a -E '^[-+][^-+]' | head -n 20 |
      sed 's/^/    /' || true
  fi
done
if [ "$status" -ne 0 ]; then
  echo "Change the generator, not its output, and commit what it makes:"
  echo "  python3 tools/templates/gerar_modelos.py"
  echo "  cmake -S tools/images -B /tmp/imagens -G Ninja && cmake --build /tmp/imagens &&"
  echo "    QT_QPA_PLATFORM=offscreen /tmp/imagens/gerar_imagens img"
  exit 1
fi
echo "relatorios/ and img/ are what their generators make"
