#!/usr/bin/env bash
# The Debian package on a machine that never had QLK: builds the .deb as the
# README says, makes a clean Debian 12 root with debootstrap, installs the
# package there with apt, without the recommended packages: the root has no
# init system, so apt starts no service, and the package's set-up step meets
# no scheduler and says what to do. Inside that root, done as it says, with
# the root's own CUPS scheduler:
#   - a member of the group qlk prints a job into a PDF file, and so does a
#     second member, with nothing set up but the installation's constant;
#   - a user outside the group cannot look into the program folder;
#   - a package configure leaves a private file of a user as it was;
#   - purging the package leaves nothing in the program folder, and takes
#     away the printers it made;
#   - the package lists none of the machine's standard folders (/opt, /usr,
#     /usr/share, ...), and every folder the root had before it is still
#     there after the purge.
# Needs root. The packages come from Debian's registry (the host's apt cache
# is used as a cache); nothing else is kept from one run to the next.
#   QLK_PACKAGE_BUILD_DIR  build folder of the package (default build-package,
#                          configured for a release); one already configured
#                          is packaged as it is
#   QLK_DEBIAN_MIRROR      Debian mirror (default http://deb.debian.org/debian)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
start=$(date +%s)

[ "$(id -u)" -eq 0 ] || { echo "check-package.sh needs root" >&2; exit 1; }
command -v debootstrap >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
}

build=${QLK_PACKAGE_BUILD_DIR:-build-package}
if [ -n "${QLK_PACKAGE_BUILD_DIR:-}" ] && [ -f "$build/CMakeCache.txt" ]; then
  # A build folder that is already configured (CI hands over the one it has
  # just tested) is packaged as it is: its programs are the tested ones.
  cmake --build "$build" --parallel "$(nproc)"
else
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQLK_BUILD_TESTS=OFF \
    -DQLK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
fi
rm -f "$build"/qlk_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/qlk_*.deb)
built=$(date +%s)

work=$(mktemp -d /var/tmp/qlk-package.XXXXXX)
root=$work/root
fail() { echo "FAILED: $*" >&2; exit 1; }

# Every process left in the root (the scheduler and what apt started) is
# ended by its own id before the root goes.
end_root_processes() {
  local pid pids=()
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && pids+=("${pid#/proc/}")
  done
  [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
  sleep 1
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
}
cleanup() {
  end_root_processes
  ! mountpoint -q "$root/proc" 2>/dev/null || umount -l "$root/proc"
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

debootstrap --variant=minbase --cache-dir=/var/cache/apt/archives bookworm "$root" \
  "${QLK_DEBIAN_MIRROR:-http://deb.debian.org/debian}" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log"; fail "debootstrap"; }
# The root keeps the device files debootstrap made; it gets a /proc of its own.
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The root's folders before the package came, but for those whose contents
# come and go (the kernel's, the temporary ones, apt's caches and logs).
folders() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run -o \
    -path ./tmp -o -path ./var/tmp -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt \) \
    -prune -o -type d -print | sort)
}
folders >"$work/folders.before"
cp "$deb" "$root/tmp/"
inroot() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }

# The packages are fetched first; everything from the installation on runs
# in a network of its own, so that nothing in the root can reach the host's
# scheduler on localhost:631 (the root's CUPS tools and the program reach
# the root's scheduler by its socket, a file of the root). What the package
# depends on must be enough.
inroot apt-get update -qq
inroot apt-get install -y -qq --no-install-recommends --download-only "/tmp/${deb##*/}" >/dev/null
apart() { unshare --net -- sh -c 'ip link set lo up 2>/dev/null || true; exec "$@"' - "$@"; }
apart chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "/tmp/${deb##*/}" \
  >"$work/install.log" 2>&1 ||
  { tail -n 30 "$work/install.log"; fail "apt install of the package"; }
installed=$(date +%s)

# The package's own folders only: the standard ones are the machine's.
owned=$(inroot dpkg-query -L qlk)
for standard in /opt /usr /usr/share /usr/share/doc; do
  ! grep -qx "$standard" <<<"$owned" || fail "the package lists $standard as its own"
done

# No scheduler ran during the set-up: the step said so and what to do, and
# nothing else. Done as it says, it makes the printers and says nothing.
said=$(grep '^qlk:' "$work/install.log" || true)
grep -q '^qlk: CUPS is not running.*dpkg-reconfigure qlk$' <<<"$said" && [ "$(wc -l <<<"$said")" -eq 1 ] ||
  fail "the set-up step without a scheduler said: ${said:-nothing}"
apart chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin service cups start >/dev/null ||
  fail "CUPS did not start in the root"
apart chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  dpkg-reconfigure qlk >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "dpkg-reconfigure qlk"; }
! grep '^qlk:' "$work/configure.log" || fail "the set-up step with a scheduler complained"

# The printers of the PDF output, and no test queue or open spool folder.
queues=$(apart chroot "$root" lpstat -v 2>&1)
for queue in SALVAR_EM_ARQUIVO_PDF PDF_10x15 PDF_Carta; do
  grep -q "^device for $queue: cups-pdf:/$" <<<"$queues" || fail "no printer $queue: $queues"
done
grep -q 'Zebra_\|Laser_A4\|qlkarquivo' <<<"$queues" && fail "test printers installed: $queues"
[ ! -e "$root/var/spool/qlk-print" ] || fail "a test spool folder was made"
described=$(apart chroot "$root" lpstat -l -p SALVAR_EM_ARQUIVO_PDF)
grep -q 'Description: SALVAR EM ARQUIVO PDF' <<<"$described" ||
  fail "the PDF printer is not shown as \"SALVAR EM ARQUIVO PDF\""
grep -q '^\*DefaultPageSize: 100x150mm' "$root/etc/cups/ppd/PDF_10x15.ppd" ||
  fail "PDF_10x15 has another page"

# The folder: the group's, closed to others.
[ "$(inroot stat -c '%G %A' "/opt/qlk")" = "qlk drwxrws---" ] ||
  fail "program folder $(inroot stat -c '%G %A' "/opt/qlk")"
[ "$(inroot stat -c '%G %A' "/opt/qlk/pdf")" = "qlk drwxrws---" ] ||
  fail "PDF folder $(inroot stat -c '%G %A' "/opt/qlk/pdf")"
[ -s "$root/usr/share/doc/qlk/copyright" ] || fail "no copyright file"
gzip -t "$root/usr/share/doc/qlk/changelog.gz" || fail "no changelog"

# The installation's constant, the one setting the README says each
# installation gives itself, and the users: two members and one outsider.
constant=PACOTEQLK123
printf '[Autenticacao]\nConstante=%s\n' "$constant" >>"$root/opt/qlk/ini/QLK.ini"
for user in ana carla bruno; do inroot useradd -m -s /bin/sh "$user"; done
inroot adduser -q ana qlk
inroot adduser -q carla qlk

# A postal label job with today's keys, made with the same constant.
maker=$work/maker
mkdir -p "$maker/ini"
printf '[Autenticacao]\nConstante=%s\n' "$constant" >"$maker/ini/QLK.ini"
QT_QPA_PLATFORM=offscreen "$build/shell/qlk-sample-job" "$maker" 1 "$root/tmp/etiqueta.qlk"
chmod 0644 "$root/tmp/etiqueta.qlk"

as() {  # user command...
  local user=$1
  shift
  apart chroot "$root" runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="/home/$user" \
    LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="/tmp/run-$user" "$@"
}
for user in ana carla; do
  as "$user" sh -c 'mkdir -m 0700 -p "$XDG_RUNTIME_DIR"'
  before=$(find "$root/opt/qlk/pdf" -name '*.pdf' | wc -l)
  status=0
  as "$user" timeout 180 /opt/qlk/QLK /tmp/etiqueta.qlk OFFLINE >"$work/print-$user.log" 2>&1 || status=$?
  made=$(find "$root/opt/qlk/pdf" -name '*.pdf' -uid "$(inroot id -u "$user")" | head -n 1)
  [ -n "$made" ] && [ "$(find "$root/opt/qlk/pdf" -name '*.pdf' | wc -l)" -gt "$before" ] ||
    { cat "$work/print-$user.log"; fail "$user printed no PDF (status $status)"; }
  # A page of 10 x 15 cm: 283.46 x 425.2 points, which the PDF may give whole.
  # The tools' output is read whole: a grep that stops at its first match
  # would end their writing of the rest with SIGPIPE, a failure under
  # pipefail.
  info=$(pdfinfo "$made")
  grep -Eq 'Page size: *28[34](\.[0-9]+)? x 42[45](\.[0-9]+)? pts' <<<"$info" ||
    fail "$made: $(grep 'Page size' <<<"$info")"
  # Every page a label, with its recipient and its sender, in the root's
  # stand-in for the templates' Arial, embedded: no fallback font, whose
  # wider letters would not fit the label's boxes.
  pages=$(sed -n 's/^Pages: *//p' <<<"$info")
  text=$(pdftotext "$made" -)
  [ "$(grep -c '^DESTINATÁRIO$' <<<"$text")" -eq "$pages" ] &&
    [ "$(grep -c '^REMETENTE$' <<<"$text")" -eq "$pages" ] || fail "$made: not a label on each page: $text"
  fonts=$(pdffonts "$made" | tail -n +3)
  [ -n "$fonts" ] && ! awk '$1 !~ /^NimbusSans/ || $(NF-4) != "yes" { bad = 1 } END { exit !bad }' <<<"$fonts" ||
    fail "$made: fonts other than Arial's stand-in, or not embedded: $fonts"
  # The next member's print may take the same name within the same second.
  sleep 1
done
printed=$(date +%s)

for probe in "ls /opt/qlk" "cat /opt/qlk/ini/QLK.ini" "ls /opt/qlk/pdf"; do
  as bruno sh -c "$probe" >/dev/null 2>&1 && fail "a user outside the group ran: $probe"
done
grep -q "$constant" <<<"$(as ana sh -c 'cat /opt/qlk/ini/QLK.ini')" || fail "a member cannot read the settings"

# A private file of a member, and a file the group shares, keep their modes
# and access lists through a package configure.
as ana sh -c 'mkdir -p /opt/qlk/TmpArqs && cd /opt/qlk/TmpArqs &&
  echo :0 >SessaoGrafica-privada && chmod 0600 SessaoGrafica-privada &&
  echo x >lida-pelo-grupo && chmod 0640 lida-pelo-grupo'
facls() { for f in SessaoGrafica-privada lida-pelo-grupo; do
  stat -c '%n %a' "$root/opt/qlk/TmpArqs/$f"
  getfacl -cp "$root/opt/qlk/TmpArqs/$f" 2>/dev/null; done; }
facls >"$work/before"
grep -q 'SessaoGrafica-privada 600' "$work/before" || fail "the private file was not made 0600"
apart chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  dpkg-reconfigure qlk >/dev/null 2>&1 || fail "dpkg-reconfigure qlk"
facls >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "a package configure changed the files above"

apart chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  apt-get purge -y -qq qlk >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "purge"; }
[ ! -e "$root/opt/qlk" ] || fail "left after a purge: $(find "$root/opt/qlk" | head)"
gone=$(comm -23 "$work/folders.before" <(folders))
[ -z "$gone" ] || fail "the purge took away folders of the machine: $gone"
grep -q installed <<<"$(inroot dpkg-query -W -f='${Status}' qlk 2>/dev/null)" && fail "the package is still known"
queues=$(apart chroot "$root" lpstat -v 2>&1 || true)
grep -q 'SALVAR_EM_ARQUIVO_PDF\|PDF_10x15\|PDF_Carta' <<<"$queues" && fail "printers left: $queues"
done_at=$(date +%s)
echo "package check passed: build $((built - start)) s, root and install $((installed - built)) s," \
  "prints $((printed - installed)) s, in all $((done_at - start)) s"
