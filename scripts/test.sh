#!/usr/bin/env bash
# Sets up a fresh machine, builds QLK and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
[ -f scripts/setup-printers.sh ] && bash scripts/setup-printers.sh

build=${QLK_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qlk-xdg.XXXXXX)}
chmod 0700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
