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

# A queue is (re)defined when it is missing, when its PPD differs from the one
# made above (an edited .drv) or when its device is another: lpadmin updates an
# existing queue in place and keeps its jobs. A queue that is right is left
# alone, so a second run changes nothing while other jobs print.
queue_current() {  # name ppd device
  lpstat -p "$1" >/dev/null 2>&1 &&
    $SUDO cmp -s "$2" "/etc/cups/ppd/$1.ppd" &&
    [ "$(lpstat -v "$1" 2>/dev/null)" = "device for $1: $3" ]
}

# Installs a file only when its content changes (cups-pdf reads its file at
# every job).
install_if_changed() {  # file target
  $SUDO cmp -s "$1" "$2" 2>/dev/null || $SUDO install -m 0644 "$1" "$2"
}

label_queue() {  # name ppd
  local name=$1 ppd=$ppds/$2 device="qlkarquivo:$out/$1"
  $SUDO mkdir -p "$out/$name" && $SUDO chmod 1777 "$out/$name"
  queue_current "$name" "$ppd" "$device" && return 0
  echo "setting up $name"
  $SUDO lpadmin -p "$name" -E -v "$device" -P "$ppd" -D "$name"
}

pdf_queue() {  # name description ppd page-size
  local name=$1 description=$2 ppd=$3 size=$4 device="cups-pdf:/$1"
  $SUDO mkdir -p "$out/$name" && $SUDO chmod 1777 "$out/$name"
  printf 'Out %s\nTitlePref 1\nUserUMask 0022\nAnonDirName %s\nLabel 0\n' "$out/$name" "$out/$name" \
    > "$ppds/cups-pdf-$name.conf"
  install_if_changed "$ppds/cups-pdf-$name.conf" "/etc/cups/cups-pdf-$name.conf"
  # CUPS keeps the PPD with the page size option as its default.
  sed -e "s/^\*Default\(PageSize\|PageRegion\|ImageableArea\|PaperDimension\): .*/*Default\1: $size/" \
    "$ppd" > "$ppds/$name.expected.ppd"
  queue_current "$name" "$ppds/$name.expected.ppd" "$device" && return 0
  echo "setting up $name"
  $SUDO lpadmin -p "$name" -E -v "$device" -P "$ppd" -D "$description" -o TitlePref=1 -o "PageSize=$size"
}

label_queue Zebra_10x15 qlkzpl1015.ppd
label_queue Zebra_10x10 qlkzpl1010.ppd
label_queue Zebra_15x10 qlkzpl1510.ppd
label_queue Zebra_4x6 qlkzpl4x6.ppd

cupspdf=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
pdf_queue Laser_A4 "Laser A4" "$cupspdf" A4
pdf_queue PDF_Carta "PDF_Carta" "$cupspdf" Letter
pdf_queue SALVAR_EM_ARQUIVO_PDF "SALVAR EM ARQUIVO PDF" "$cupspdf" A4
pdf_queue PDF_10x15 "PDF_10x15" "$here/../packaging/qlkpdf1015.ppd" 100x150mm
echo "printers ready; jobs go to $out/<queue>/"
