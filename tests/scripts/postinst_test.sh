#!/usr/bin/env bash
# The package's set-up step, run on a program folder that has been in use:
# the folders become the group's and closed to others, the files already
# there keep their modes and access lists, and a fresh installation gets its
# first settings (the PDF folder) while a settings file in use stays as it is.
# CUPS is stood in for by stubs: the machine's own scheduler is not running,
# while the client's default server (one named in its settings, or the
# host's scheduler on localhost:631 as seen from a root) answers.
set -euo pipefail
. "$(dirname "$0")/postinst_fixture.sh"
cat >"$work/bin/lpstat" <<'STUB'
#!/bin/sh
case " $* " in
*" -h /run/cups/cups.sock "*) echo "scheduler is not running"; exit 1 ;;
*" -r "*) echo "scheduler is running" ;;
*) exit 1 ;;
esac
STUB
printf '#!/bin/sh\necho "lpadmin $*" >>%s/lpadmin\n' "$work" >"$work/bin/lpadmin"
chmod +x "$work/bin/"*

# A fresh installation.
mkdir -p "$folder/relatorios" "$folder/img"
# an older installation let others read what was made in its folders
setfacl -m d:o::r-x "$folder/img"
echo modelo >"$folder/relatorios/AR.lrf"
chmod 0644 "$folder/relatorios/AR.lrf"
configure
ini=$folder/ini/QLK.ini
grep -qx "CaminhoPDF=$folder/pdf" "$ini" || fail "no PDF folder in the first settings: $(cat "$ini")"
grep -qx 'PrtZebra=SALVAR EM ARQUIVO PDF' "$ini" || fail "the label side does not print into PDF"
[ "$(stat -c %G "$folder/relatorios/AR.lrf")" = qlk ] || fail "the installation's files are not the group's"
[ ! -e "$work/lpadmin" ] || fail "a printer was made with no scheduler of this machine: $(cat "$work/lpadmin")"
grep -q 'CUPS is not running' "$work/err" || fail "no word of the missing scheduler"
grep -q 'dpkg-reconfigure qlk' "$work/err" || fail "the user is not told what to do: $(cat "$work/err")"

# The folder in use: a user's private session file, a file the group reads,
# a settings file of its own and a folder made later.
echo '[Impressao]' >"$ini"
mkdir -p "$folder/TmpArqs"
mkdir -p "$folder/Logs/16122026"  # made after the first configure: inherits
(umask 077 && echo :0 >"$folder/TmpArqs/SessaoGrafica-1000")
(umask 027 && echo linha >"$folder/Logs/16122026/ImpressaoAutomatica.log")
(umask 077 && echo dados >"$folder/ImpQlk.csv")
files=("$folder/TmpArqs/SessaoGrafica-1000" "$folder/Logs/16122026/ImpressaoAutomatica.log"
       "$folder/ImpQlk.csv" "$ini")

# Links a member planted to things outside the folder: never followed.
mkdir -p "$work/fora"
echo segredo >"$work/fora/arquivo"
chmod 0755 "$work/fora"
chmod 0640 "$work/fora/arquivo"
ln -s "$work/fora" "$folder/Atalho"
ln -s "$work/fora/arquivo" "$folder/relatorios/Atalho.lrf"
files+=("$work/fora" "$work/fora/arquivo")
look() { for f in "${files[@]}"; do stat -c '%n %a %U %G' "$f"; getfacl -cp "$f" 2>/dev/null; done; }
look >"$work/before"
configure
look >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "a configure changed the files already there"
grep -qx '\[Impressao\]' "$ini" || fail "the settings in use were replaced"

# Every folder: the group's, set-group-ID, closed to others, and inheriting
# the group's write access.
while IFS= read -r dir; do
  mode=$(stat -c '%G %A' "$dir")
  [[ $mode == "qlk drwxrws---"* ]] || fail "$dir: $mode"
  getfacl -cp "$dir" 2>/dev/null | grep -qx 'default:group:qlk:rwx' || fail "$dir inherits no group access"
  getfacl -cp "$dir" 2>/dev/null | grep -qx 'default:other::---' || fail "$dir lets others read what is made in it"
done < <(find "$folder" -type d)
echo "the set-up step keeps the files as they were"
