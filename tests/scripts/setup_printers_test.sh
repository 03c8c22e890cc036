#!/usr/bin/env bash
# setup-printers.sh brings an existing queue up to date when its PPD differs
# from the one the project's .drv makes, and leaves a right queue alone.
set -euo pipefail
setup=$1
queue=Zebra_4x6
installed=/etc/cups/ppd/$queue.ppd
fail() { echo "FAILED: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ] || ! lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
  echo "needs root and a running CUPS (scripts/setup-printers.sh)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$setup" >/dev/null 2>&1 || fail "setup-printers.sh failed"
cp "$installed" "$work/right.ppd"

# A machine set up before the .drv changed: the queue has an older PPD.
sed 's/^\*NickName: "\(.*\)"/*NickName: "\1 (antiga)"/' "$work/right.ppd" > "$work/old.ppd"
cmp -s "$work/old.ppd" "$work/right.ppd" && fail "could not make an older PPD"
lpadmin -p "$queue" -P "$work/old.ppd" 2>/dev/null
cmp -s "$installed" "$work/old.ppd" || fail "the queue did not take the older PPD"

bash "$setup" > "$work/out" 2>&1 || fail "setup-printers.sh failed: $(cat "$work/out")"
cmp -s "$installed" "$work/right.ppd" || fail "the queue kept its older PPD"
grep -q "setting up $queue" "$work/out" || fail "the update was not said"
lpstat -p "$queue" | grep -q "enabled" || fail "the updated queue is not enabled"

# A second run finds every queue right and changes nothing.
before=$(stat -c %Y.%s /etc/cups/ppd/*.ppd)
bash "$setup" > "$work/out" 2>&1 || fail "setup-printers.sh failed"
grep -q "setting up" "$work/out" && fail "a right queue was set up again: $(cat "$work/out")"
[ "$(stat -c %Y.%s /etc/cups/ppd/*.ppd)" = "$before" ] || fail "a second run changed a PPD"
echo "queues follow the project's PPDs"
