#!/usr/bin/env bash
# The main job from start to end on a fresh machine: installs what QLK needs,
# sets up the printers, builds the program, gives the installation its
# settings (both printers "SALVAR EM ARQUIVO PDF", a PDF folder), makes a
# postal label job with today's keys and prints it from the command line
# (`QLK <job file>`) into a PDF file, then says where the file is.
#   QLK_BUILD_DIR  build folder (default build-demo)
#   QLK_PDF_DIR    folder that receives the PDF (default <build>/pdf)
#   QLK_DEMO_KIND  print kind of the sample job (default 1, the postal label)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
bash scripts/setup-printers.sh

build=${QLK_BUILD_DIR:-build-demo}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQLK_BUILD_TESTS=OFF -DQLK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target QLK qlk-sample-job

program=$(cd "$build/shell" && pwd)
pdf=${QLK_PDF_DIR:-$program/pdf}
mkdir -p "$pdf" "$program/ini"
pdf=$(cd "$pdf" && pwd)

# The installation's settings. The authentication constant is this
# installation's own; the sample job's keys are made with it.
cat > "$program/ini/QLK.ini" <<INI
[Impressora]
PrtZebra=SALVAR EM ARQUIVO PDF
PrtLaser=SALVAR EM ARQUIVO PDF
ImpZebra=1
ImpLaser=1
[Impressao]
CaminhoPDF=$pdf
OpenPDF=0
[Autenticacao]
Constante=${QLK_DEMO_CONSTANT:-DEMOQLK12345}
INI

jobs=$(mktemp -d /tmp/qlk-demo.XXXXXX)
job="$jobs/amostra.qlk"
"$build/shell/qlk-sample-job" "$program" "${QLK_DEMO_KIND:-1}" "$job"

# Headless when there is no display. The program has no console: a message
# box it might show would wait for a click, so the run has a time limit.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$jobs/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 0700 "$XDG_RUNTIME_DIR"
fi

before=$(mktemp)
find "$pdf" -maxdepth 1 -name '*.pdf' -printf '%f\n' | sort > "$before"
# OFFLINE: the symbol images ship beside the program; nothing is fetched.
status=0
timeout 180 "$program/QLK" "$job" OFFLINE || status=$?

made=$(find "$pdf" -maxdepth 1 -name '*.pdf' -printf '%f\n' | sort | comm -13 "$before" - || true)
rm -f "$before"
rm -rf "$jobs"
if [ -z "$made" ]; then
  echo "No PDF was made (QLK ended with status $status)." >&2
  exit 1
fi
echo "The label was printed into:"
while IFS= read -r name; do
  echo "  $pdf/$name"
done <<< "$made"
