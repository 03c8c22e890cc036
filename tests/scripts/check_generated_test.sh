#!/usr/bin/env bash
# scripts/check-generated.sh passes on the committed templates and images and
# fails, naming the file, on each kind of hand edit of a copy of them.
#   check_generated_test.sh <source tree> <gerar_imagens>
set -euo pipefail
source=$1
export QLK_GERAR_IMAGENS=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

fresh() {  # a copy of what the check reads
  rm -rf "$work/arvore"
  mkdir -p "$work/arvore/tools"
  cp -r "$source/scripts" "$source/relatorios" "$source/img" "$work/arvore/"
  cp -r "$source/tools/templates" "$source/tools/images" "$work/arvore/tools/"
}

fresh
bash "$work/arvore/scripts/check-generated.sh" > "$work/out" 2>&1 || fail "the committed files fail: $(cat "$work/out")"

# edit | file the message must name
cases=(
  "sed -i '0,/x=\"[0-9]*\"/s//x=\"1\"/' relatorios/Nelk.lrf|Nelk.lrf"
  "printf x >> img/Carta.jpg|Carta.jpg"
  "cp relatorios/Nelk.lrf relatorios/Copia.lrf|Copia.lrf"
  "rm img/Premium.png|Premium.png"
)
for entry in "${cases[@]}"; do
  edit=${entry%|*} named=${entry##*|}
  fresh
  (cd "$work/arvore" && eval "$edit")
  if bash "$work/arvore/scripts/check-generated.sh" > "$work/out" 2>&1; then
    fail "passed after: $edit"
  fi
  grep -q "$named" "$work/out" || fail "the message does not name $named: $(cat "$work/out")"
done
echo "the check fails on every hand edit"
