#!/usr/bin/env bash
# Starts CUPS when it is not running and creates QLK's printers, idempotently.
# Every queue writes its jobs to a folder of its own under $QLK_PRINT_DIR
# (default /var/spool/qlk-print/<queue>/):
#   Zebra_10x15, Zebra_10x10, Zebra_15x10, Zebra_4x6  ZPL label printers at 203 dpi
#   Laser_A4                                          sheet printer (PDF files)
#   PDF_10x15, PDF_Carta                              page sizes of the PDF output
#   SALVAR_EM_ARQUIVO_PDF                             the "SALVAR EM ARQUIVO PDF" choice
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${QLK_PRINT_DIR:-/var/spool/qlk-print}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

scheduler_running() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }

if ! scheduler_running; then
  $SUDO mkdir -p /run/cups/certs /var/spool/cups/tmp /var/log/cups
  grep -q '^FileDevice Yes' /etc/cups/cups-files.conf || echo 'FileDevice Yes' | $SUDO tee -a /etc/cups/cups-files.conf >/dev/null
  grep -q '^DirtyCleanInterval 0' /etc/cups/cupsd.conf || echo 'DirtyCleanInterval 0' | $SUDO tee -a /etc/cups/cupsd.conf >/dev/null
  $SUDO /usr/sbin/cupsd
  for _ in $(seq 1 100); do
    scheduler_running && break
    sleep 0.1
  done
  scheduler_running || { echo "CUPS did not start" >&2; exit 1; }
fi

# Our backend, and the PPDs of our models with exact page sizes: ppdc rounds
# them to whole points, which would make 100 x 150 mm read as 99.8 x 149.9.
backend=/usr/lib/cups/backend/qlkarquivo
if ! cmp -s "$here/printers/qlkarquivo" "$backend"; then
  $SUDO install -m 0755 "$here/printers/qlkarquivo" "$backend"
fi
ppds=$(mktemp -d)
trap 'rm -rf "$ppds"' EXIT
ppdc -d "$ppds" "$here/printers/qlk.drv" >/dev/null
sed -i -e 's/\[283 425\]/[283.465 425.197]/g; s/"283 425"/"283.465 425.197"/g; s/0 283 425"/0 283.465 425.197"/g' \
       -e 's/\[283 283\]/[283.465 283.465]/g; s/"283 283"/"283.465 283.465"/g; s/0 283 283"/0 283.465 283.465"/g' \
       -e 's/\[425 283\]/[425.197 283.465]/g; s/"425 283"/"425.197 283.465"/g; s/0 425 283"/0 425.197 283.465"/g' \
       "$ppds"/*.ppd

$SUDO mkdir -p "$out"
$SUDO chmod 1777 "$out"

queue_exists() { lpstat -p "$1" >/dev/null 2>&1; }

label_queue() {  # name ppd
  local name=$1 ppd=$2
  $SUDO mkdir -p "$out/$name" && $SUDO chmod 1777 "$out/$name"
  queue_exists "$name" && return 0
  $SUDO lpadmin -p "$name" -E -v "qlkarquivo:$out/$name" -P "$ppds/$ppd" -D "$name"
}

pdf_queue() {  # name description ppd page-size
  local name=$1 description=$2 ppd=$3 size=$4
  $SUDO mkdir -p "$out/$name" && $SUDO chmod 1777 "$out/$name"
  printf 'Out %s\nTitlePref 1\nUserUMask 0022\nAnonDirName %s\nLabel 0\n' "$out/$name" "$out/$name" |
    $SUDO tee "/etc/cups/cups-pdf-$name.conf" >/dev/null
  queue_exists "$name" && return 0
  $SUDO lpadmin -p "$name" -E -v "cups-pdf:/$name" -P "$ppd" -D "$description" -o TitlePref=1 -o "PageSize=$size"
}

label_queue Zebra_10x15 qlkzpl1015.ppd
label_queue Zebra_10x10 qlkzpl1010.ppd
label_queue Zebra_15x10 qlkzpl1510.ppd
label_queue Zebra_4x6 qlkzpl4x6.ppd

cupspdf=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
pdf_queue Laser_A4 "Laser A4" "$cupspdf" A4
pdf_queue PDF_Carta "PDF_Carta" "$cupspdf" Letter
pdf_queue SALVAR_EM_ARQUIVO_PDF "SALVAR EM ARQUIVO PDF" "$cupspdf" A4
pdf_queue PDF_10x15 "PDF_10x15" "$ppds/qlkpdf1015.ppd" 100x150mm
echo "printers ready; jobs go to $out/<queue>/"
