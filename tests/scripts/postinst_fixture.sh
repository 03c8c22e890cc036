# Sourced by the tests of the package's set-up step (debian/postinst.in, the
# first argument): a work folder that goes when the test ends, the group qlk
# (made for the run when the machine has none), and the step itself for a
# program folder in the work folder, run as root with the tools in
# $work/bin before the machine's own. Needs root and setfacl.
postinst_in=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ] || ! command -v setfacl >/dev/null; then
  echo "needs root and setfacl"
  exit 77
fi
work=$(mktemp -d)
made_group=""
before_cleanup() { :; }
cleanup() {
  before_cleanup
  rm -rf "$work"
  [ -z "$made_group" ] || groupdel qlk
}
trap cleanup EXIT
if ! getent group qlk >/dev/null; then
  groupadd --system qlk
  made_group=1
fi
mkdir -p "$work/bin"
folder=$work/opt/qlk
sed "s|@QLK_PROGRAM_FOLDER@|$folder|g; s|@QLK_PPD_DIR@|$work/ppd|g" "$postinst_in" >"$work/postinst"
configure() { PATH="$work/bin:$PATH" sh "$work/postinst" configure 2>"$work/err" || fail "postinst: $(cat "$work/err")"; }
