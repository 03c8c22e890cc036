#!/usr/bin/env bash
# The package's set-up step runs as root in a folder that the members of the
# group write. A member (a process of a user of that group only) swaps names
# in it as fast as it can while the step runs again and again: a folder that
# turns into a link to a folder outside, a folder of its own holding one of
# the installation's files under the name of a file outside and turning into
# a link to that folder, and ini/ without its settings file, with a link at
# the name the step once wrote through, turning into a link to that folder
# too. Nothing outside the program folder may change: no mode, owner, group,
# access list, content or new name. Afterwards, unraced, the step still
# makes the first settings.
set -euo pipefail
. "$(dirname "$0")/postinst_fixture.sh"
command -v setpriv >/dev/null || { echo "needs setpriv"; exit 77; }
# The scheduler runs and the printers are there: the step is only its folder work.
cat >"$work/bin/lpstat" <<'STUB'
#!/bin/sh
case " $* " in
*" -r "*) echo "scheduler is running" ;;
esac
STUB
chmod +x "$work/bin/lpstat"

# The member: a user id nobody has, of the group qlk only.
member=64000
while getent passwd "$member" >/dev/null; do member=$((member + 1)); done
# The member reaches the program folder through the work folder.
chmod 0711 "$work"
mkdir -p "$folder/relatorios"
echo modelo >"$folder/relatorios/AR.lrf"
chmod 0644 "$folder/relatorios/AR.lrf"

# What lies outside: a folder of root's, and a file of root's that the
# group may not read.
outside=$work/fora
mkdir -p "$outside/vitima"
echo segredo >"$outside/segredo"
chmod 0755 "$outside" "$outside/vitima"
chmod 0640 "$outside/segredo"
look() {
  (cd "$work" && find . \( -path ./opt -o -path ./bin -o -name 'look.*' -o -name err \) -prune -o \
    -printf '%p %m %U %G %s\n' | sort)
  getfacl -Rpc "$outside" 2>/dev/null
  md5sum "$outside/segredo"
}

configure
look >"$work/look.before"

racers=()
before_cleanup() { [ ${#racers[@]} -eq 0 ] || kill "${racers[@]}" 2>/dev/null || true; }
# One process: swapping names needs far less time than a step takes.
setpriv --reuid="$member" --regid=qlk --clear-groups -- perl -e '
  chdir $ARGV[0] or die;
  my $o = $ARGV[1];
  mkdir "X";
  mkdir "Y";
  rename "relatorios/AR.lrf", "Y/segredo";
  while (1) {
    rename "X", "X.d"; symlink "$o/vitima", "X"; unlink "X"; rename "X.d", "X";
    rename "Y", "Y.d"; symlink $o, "Y"; unlink "Y"; rename "Y.d", "Y";
    unlink "ini/QLK.ini"; symlink "$o/segredo", "ini/.QLK.ini.pacote";
    rename "ini", "ini.d"; symlink $o, "ini"; unlink "ini"; rename "ini.d", "ini";
  }' "$folder" "$outside" &
racers=($!)
sleep 0.2
# The member may make a step fail; only what it did matters.
for _ in $(seq 10); do PATH="$work/bin:$PATH" sh "$work/postinst" configure 2>/dev/null || true; done
kill "${racers[@]}"
wait "${racers[@]}" 2>/dev/null || true
racers=()
look >"$work/look.after"
diff "$work/look.before" "$work/look.after" >&2 || fail "the set-up step changed what lies outside its folder"

# The member stopped wherever it was: ini/ may be away or a link.
rm -rf "$folder/ini" "$folder/ini.d"
configure
[ "$(stat -c '%U %G %a %F' "$folder/ini/QLK.ini")" = "root qlk 660 regular file" ] ||
  fail "first settings: $(stat -c '%U %G %a %F' "$folder/ini/QLK.ini")"
grep -qx "CaminhoPDF=$folder/pdf" "$folder/ini/QLK.ini" || fail "first settings: $(cat "$folder/ini/QLK.ini")"
[ -z "$(find "$folder/ini" -name '.QLK.ini.pacote*' -user 0)" ] || fail "left in ini/: $(ls -a "$folder/ini")"
echo "the set-up step acts inside its folder only"
