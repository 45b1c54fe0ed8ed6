#!/bin/bash
# The Debian packages as a plant's IT gets them: checked by lintian, installed
# on this machine with apt-get, run from /usr/bin against a demo plant and
# compared with the build tree, the month-end service's command run as its
# user with its environment under a set clock, upgraded, removed and purged.
#   tests/package/test_packages.sh DEB_DIR BUILD_DIR
# Runs as root; it purges the packages it installs (and any left over).
set -uo pipefail

DEB_DIR=$(realpath "${1:?usage: test_packages.sh DEB_DIR BUILD_DIR}")
BUILD=$(realpath "${2:?usage: test_packages.sh DEB_DIR BUILD_DIR}")
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PACKAGES=(rmreport-module rmhost rmbatch rmreport-server-sql)
MA=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
PRIVATE=/usr/lib/$MA/rmreport
UNIT_DIR=/lib/systemd/system
PLANT=pkgtest
PLANT_DIR=/var/lib/talvo/bases/$PLANT
PLANT_DB=$PLANT_DIR/plant.db
REPORTS=/var/lib/talvo/relatorios/$PLANT
CONF=/etc/talvo/mensal/$PLANT.conf
# The demo's history ends on this day; every clock below is set from it.
ANCHOR='2026-12-15 10:00:00'
export FAKETIME_DONT_FAKE_MONOTONIC=1 DEBIAN_FRONTEND=noninteractive
WORK=$(mktemp -d /tmp/rmpkgtest.XXXXXX)
chmod 755 "$WORK"

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "FAIL - $1"; }
# check NAME COMMAND...: the command's success is the check's.
check() {
  local name=$1; shift
  if "$@" >"$WORK/check.out" 2>&1; then pass "$name"; else fail "$name"; sed 's/^/    /' "$WORK/check.out" | tail -n 20; fi
}
same() { [[ $1 == "$2" ]] || { echo "expected: $2"; echo "actual:   $1"; return 1; }; }
finish() {
  echo "package: $passed passed, $failed failed"
  ((failed == 0))
  exit
}
# same_json_file A B: the same bytes; else the first differing lines, indented.
same_json_file() {
  cmp -s "$1" "$2" && return 0
  diff <(/usr/bin/python3 -m json.tool "$1") <(/usr/bin/python3 -m json.tool "$2") | head -n 12
  return 1
}
# The packages dpkg still knows: installed, or removed with their conffiles left.
known() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qv 'not-installed' && echo "$p"
  done
}
purge_all() {
  local present
  present=$(known)
  [[ -z $present ]] || apt-get purge -y -qq $present >/dev/null 2>&1
}
cleanup() {
  purge_all
  rm -rf "$WORK" "$PLANT_DIR" "$REPORTS" "$CONF" /var/cache/rmreport
  rmdir /var/lib/talvo/bases /var/lib/talvo/relatorios /var/lib/talvo /etc/talvo/mensal /etc/talvo 2>/dev/null
  getent passwd rmreport >/dev/null && deluser --quiet --system rmreport >/dev/null 2>&1
  getent group rmreport >/dev/null && delgroup --quiet --system rmreport >/dev/null 2>&1
  return 0
}
trap cleanup EXIT

debs=("$DEB_DIR"/*.deb)
[[ -f ${debs[0]} ]] || { fail "no .deb in $DEB_DIR"; finish; }
purge_all

# --- one version everywhere -------------------------------------------------
version=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -SVersion)
check_versions() {
  local deb
  for deb in "${debs[@]}"; do same "$(dpkg-deb -f "$deb" Version)" "$version" || return 1; done
  same "$("$BUILD/host/rmbatch" --version)" "rmbatch $version" && same "$("$BUILD/host/rmhost" --version)" "rmhost $version"
}
check "the packages and the build tree carry the changelog's version $version" check_versions

# --- lintian: no error; every warning left is overridden, with its reason ----
check "lintian finds no error and no warning" \
  lintian --fail-on error,warning --tag-display-limit 0 "$DEB_DIR"/*.changes
overrides_have_reasons() {
  local f bad=0
  for f in "$ROOT"/debian/*.lintian-overrides; do
    [[ -e $f ]] || continue
    awk -v f="$f" '/^#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next }
      !reason { print f ": no reason above: " $0; bad = 1 } END { exit bad }' "$f" || bad=1
  done
  return $bad
}
check "every lintian override says why above it" overrides_have_reasons

# --- installed by apt-get, every run-time dependency pulled ------------------
if ! apt-get install -y -qq "${debs[@]}" >"$WORK/apt.log" 2>&1; then
  fail "apt-get install ./*.deb"; tail -n 20 "$WORK/apt.log"; finish
fi
pass "apt-get install ./*.deb"

layout() {
  local p
  for p in "${PACKAGES[@]}"; do
    if dpkg -L "$p" | grep -E '^/usr/local|^/home|^/tmp'; then echo "$p installs outside the system paths"; return 1; fi
  done
  test -x /usr/bin/rmbatch && test -x /usr/bin/rmhost &&
    test -f "$PRIVATE/libRReportingMateriaPrima.so" && test -f "$PRIVATE/libtalvo_platform.so" &&
    test -f /usr/share/rmreport/postgres/6_names.sql &&
    test -x /usr/libexec/rmreport/rmreport-mensal
}
check "files in /usr/bin, the multiarch library folder and /usr/share, none in /usr/local" layout
no_tree_paths() {
  local p files
  files=$(for p in "${PACKAGES[@]}"; do dpkg -L "$p"; done | while read -r f; do [[ -f $f ]] && echo "$f"; done)
  # Neither the source tree, the build tree nor the package's build folder.
  ! echo "$files" | xargs grep -l -F -e "$ROOT/" -e "$BUILD" -e "$DEB_DIR"
}
check "no installed file names the source or a build tree" no_tree_paths
check "the programs find the platform library in the private folder" \
  bash -c "readelf -d /usr/bin/rmbatch | grep -F 'RUNPATH' | grep -qF '[$PRIVATE]' && ldd /usr/bin/rmhost | grep -qF '$PRIVATE/libtalvo_platform.so'"
check "Qt's catalogues of the module's languages are installed" \
  test -f "$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_TRANSLATIONS)/qtbase_pt_BR.qm" -a \
       -f "$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_TRANSLATIONS)/qtbase_es.qm"
check "the installed programs print the changelog's version" \
  bash -c "[[ \$(/usr/bin/rmbatch --version) == 'rmbatch $version' && \$(/usr/bin/rmhost --version) == 'rmhost $version' ]]"

# --- the settings file -----------------------------------------------------------
check "/etc/talvo/rmreport.ini: a conffile of root and the group rmreport, mode 0640" \
  bash -c "[[ \$(stat -c '%U:%G %a' /etc/talvo/rmreport.ini) == 'root:rmreport 640' ]] &&
           dpkg-query -W -f='\${Conffiles}' rmreport-module | grep -q ' /etc/talvo/rmreport.ini '"
check "the service user rmreport is a system user in the group rmreport" \
  bash -c "[[ \$(id -gn rmreport) == rmreport && \$(id -u rmreport) -lt 1000 && \$(getent passwd rmreport | cut -d: -f7) == */nologin ]]"

# --- manual pages ---------------------------------------------------------------
man_clean() {
  local page warnings
  for page in rmbatch rmhost; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || { echo "$page: $warnings"; return 1; }
  done
}
check "man --warnings: rmbatch(1) and rmhost(1) without a warning" man_clean
man_has_every_option() {
  local program option missing=0
  for program in rmbatch rmhost; do
    local text
    text=$(LC_ALL=C MANWIDTH=200 man "$program" 2>/dev/null)
    for option in $("/usr/bin/$program" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
      grep -qF -- "$option" <<<"$text" || { echo "$program(1) lacks $option"; missing=1; }
    done
  done
  return $missing
}
check "the manual pages name every option of --help" man_has_every_option

# --- the installed programs against a demo plant -----------------------------------
mkdir -p "$PLANT_DIR"
faketime "$ANCHOR" /usr/bin/rmhost --create-demo "$PLANT_DB" --companies 2 >"$WORK/demo.log" 2>&1 ||
  { fail "rmhost --create-demo"; cat "$WORK/demo.log"; finish; }
# The service's user reads the plant and may save its default brackets.
chgrp -R rmreport "$PLANT_DIR" && chmod -R g+rwX "$PLANT_DIR"
check "installed rmhost loads the installed module (no build tree, no RMREPORT_PLUGIN)" \
  bash -c "cd / && env -u RMREPORT_PLUGIN /usr/bin/rmhost --db '$PLANT_DB' --headless | grep -qxF 'loaded $PRIVATE/libRReportingMateriaPrima.so'"
same_json() {
  local mode=$1 company=$2 from=$3 to=$4
  (cd / && /usr/bin/rmbatch --db "$PLANT_DB" --mode "$mode" --company "$company" --from "$from" --to "$to" --json "$WORK/installed.json") &&
    "$BUILD/host/rmbatch" --db "$PLANT_DB" --mode "$mode" --company "$company" --from "$from" --to "$to" --json "$WORK/tree.json" &&
    [[ $(stat -c %s "$WORK/tree.json") -gt 100 ]] && same_json_file "$WORK/installed.json" "$WORK/tree.json"
}
for c in "summary 0" "summary 1" "analytical 2"; do
  check "/usr/bin/rmbatch's JSON is the build tree's: ${c% *} of company ${c#* }, November 2026" \
    same_json ${c% *} ${c#* } 01/11/2026 30/11/2026
done
check "/usr/bin/rmbatch --last-month --pdf writes a PDF (Qt's offscreen platform installed)" \
  bash -c "cd / && faketime '2026-12-10 08:00:00' /usr/bin/rmbatch --db '$PLANT_DB' --last-month --pdf '$WORK/last.pdf' && pdfinfo '$WORK/last.pdf' | grep -q '^Pages:'"

# --- the units ------------------------------------------------------------------
check "systemd-analyze verify: the timer and service of a plant" \
  systemd-analyze verify "$UNIT_DIR/rmreport-mensal@.service" "$UNIT_DIR/rmreport-mensal@.timer"
check "the timer runs on the first day of each month and catches up a missed run" \
  bash -c "grep -qx 'OnCalendar=\*-\*-01 06:00:00' '$UNIT_DIR/rmreport-mensal@.timer' && grep -qx 'Persistent=true' '$UNIT_DIR/rmreport-mensal@.timer'"

# The service's command line, user, umask and environment, read from its unit.
unit_value() { sed -n "s/^$1=//p" "$UNIT_DIR/rmreport-mensal@.service"; }
read -r -a exec_start <<<"$(unit_value ExecStart | sed "s/%i/$PLANT/g")"
unit_env=()
while read -r e; do [[ -n $e ]] && unit_env+=("$e"); done < <(unit_value Environment)
service_user=$(unit_value User) service_group=$(unit_value Group) service_umask=$(unit_value UMask)
service_home=$(getent passwd "$service_user" | cut -d: -f6)
# What systemd makes before the command starts: the unit's cache folder.
service_cache=/var/cache/$(unit_value CacheDirectory)
install -d -o "$service_user" -g "$service_group" -m 0755 "$service_cache"
check "the service runs as rmreport with a umask of its own" \
  bash -c "[[ '$service_user' == rmreport && '$service_group' == rmreport && -n '$service_umask' ]]"
# run_service CLOCK [WRAPPER...]: the service's command at that time; its
# standard output and error in $WORK/service.log; its exit code returned.
run_service() {
  local clock=$1; shift
  (cd / && umask "$service_umask" &&
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$service_home" USER="$service_user" LOGNAME="$service_user" \
      "${unit_env[@]}" FAKETIME_DONT_FAKE_MONOTONIC=1 \
      "$@" setpriv --reuid="$service_user" --regid="$service_group" --init-groups --no-new-privs -- \
      faketime "$clock" "${exec_start[@]}") >"$WORK/service.log" 2>&1
}
write_conf() {
  mkdir -p /etc/talvo/mensal
  printf '%s\n' "# the package test's plant" "DB=$1" "COMPANIES=1 2" "REPORTS=$2" >"$CONF"
}
write_conf "$PLANT_DB" "summary.pdf summary.xlsx analytical.xlsx summary.json analytical.json"

# Each clock names the month before it; the JSON shows the period rmbatch read.
month_run() {
  local clock=$1 month=$2 from=$3 to=$4 folder=$REPORTS/$2 c
  run_service "$clock" || { cat "$WORK/service.log"; return 1; }
  # The journal gets the run's summary alone: the installed settings file,
  # root's and the group's, is read without a warning, fonts without an error.
  same "$(cat "$WORK/service.log")" "rmreport-mensal: $PLANT $month: 10 files written into $folder" || return 1
  local expected=""
  for c in 1 2; do expected+="empresa-$c-analitico.json empresa-$c-analitico.xlsx empresa-$c-sintetico.json empresa-$c-sintetico.pdf empresa-$c-sintetico.xlsx "; done
  same "$(ls "$folder" | tr '\n' ' ')" "$expected" || return 1
  same "$(find "$folder" -type f ! -user rmreport -o -type f -perm /o=r | head -1)" "" || return 1
  for c in 1 2; do
    pdfinfo "$folder/empresa-$c-sintetico.pdf" >/dev/null || return 1
    /usr/bin/python3 -c 'import openpyxl, sys; [openpyxl.load_workbook(f) for f in sys.argv[1:]]' \
      "$folder/empresa-$c-sintetico.xlsx" "$folder/empresa-$c-analitico.xlsx" || return 1
    # The embedded plant's current user is the login's: the service's.
    USER=$service_user "$BUILD/host/rmbatch" --db "$PLANT_DB" --company $c --mode summary --from "$from" --to "$to" --json "$WORK/s.json" &&
      same_json_file "$WORK/s.json" "$folder/empresa-$c-sintetico.json" || return 1
    USER=$service_user "$BUILD/host/rmbatch" --db "$PLANT_DB" --company $c --mode analytical --from "$from" --to "$to" --json "$WORK/a.json" &&
      same_json_file "$WORK/a.json" "$folder/empresa-$c-analitico.json" || return 1
  done
}
check "the service on 1 Dec 2026 writes November's reports of both companies" \
  month_run '2026-12-01 06:00:00' 2026-11 01/11/2026 30/11/2026
check "the service just after midnight on 1 Jan 2027 writes December 2026's" \
  month_run '2027-01-01 00:00:30' 2026-12 01/12/2026 31/12/2026
# Months without data: the last day must be a real date, and no data is no failure.
empty_month() {
  run_service "$1" || { cat "$WORK/service.log"; return 1; }
  grep -q "$2 company 2: no data for the analytical report" "$WORK/service.log" && test ! -e "$REPORTS/$2"
}
for c in "2028-03-01 06:00:00|2028-02" "2027-03-01 06:00:00|2027-02" "2027-05-01 06:00:00|2027-04"; do
  check "the service on ${c%|*} asks for ${c#*|} (a month without data is no failure)" empty_month "${c%|*}" "${c#*|}"
done

# A failed run: the unit's command exits non-zero with rmbatch's message, and
# the files of an earlier run stay whole.
snapshot() { (cd "$REPORTS/2026-11" && find . -type f -printf '%p %s ' -exec md5sum {} \; | sort); }
before=$(snapshot)
write_conf "$PLANT_DIR/nosuch.db" "summary.pdf"
failing_database() {
  ! run_service '2026-12-01 06:00:00' && grep -q "rmbatch: .*nosuch.db" "$WORK/service.log" &&
    same "$(snapshot)" "$before"
}
check "a run on a missing plant fails with rmbatch's message, leaving the files as they were" failing_database
# Only the PDF, which is larger than the limit: nothing may be replaced.
write_conf "$PLANT_DB" "summary.pdf"
full_disk() {
  ! run_service '2026-12-01 06:00:00' prlimit --fsize=20000 -- && grep -q "rmbatch: " "$WORK/service.log" &&
    same "$(snapshot)" "$before"
}
check "a run whose files cannot be written whole fails and leaves no half-written file" full_disk
write_conf "$PLANT_DB" "summary.pdf summary.xlsx analytical.xlsx"
bad_conf() {
  printf 'DB=%s\nCOMPANIES=1 x\n' "$PLANT_DB" >"$CONF"
  ! run_service '2026-12-01 06:00:00' && grep -q "COMPANIES" "$WORK/service.log"
}
check "a plant file with a bad key fails the run naming the key" bad_conf
write_conf "$PLANT_DB" "summary.pdf summary.xlsx analytical.xlsx"

# --- upgrade ----------------------------------------------------------------------
# A newer build: the same packages under a higher version.
newer=$version+pkgtest1
mkdir -p "$WORK/newer"
repack() {
  local deb
  for deb in "${debs[@]}"; do
    rm -rf "$WORK/unpacked"
    dpkg-deb -R "$deb" "$WORK/unpacked" &&
      sed -i -e "s/^Version: .*/Version: $newer/" -e "s/(= $version)/(= $newer)/g" "$WORK/unpacked/DEBIAN/control" &&
      dpkg-deb -b "$WORK/unpacked" "$WORK/newer/$(basename "$deb")" >/dev/null || return 1
  done
}
check "a newer build is made by repacking (version $newer)" repack
sed -i 's/^; default_company=1$/default_company=2/' /etc/talvo/rmreport.ini
settings_before=$(md5sum /etc/talvo/rmreport.ini)
systemctl enable "rmreport-mensal@$PLANT.timer" >"$WORK/enable.log" 2>&1
timer_link=/etc/systemd/system/timers.target.wants/rmreport-mensal@$PLANT.timer
check "systemctl enable sets the plant's timer" test -L "$timer_link"
# A bracket the plant saved: the last one ends a term later than the default's.
save_bracket() {
  sqlite3 "$PLANT_DIR/plant.talvo_pec.db" \
    "UPDATE PARAM_REPORTING_MATERIAPRIMA SET VALOR_FINAL = 365 WHERE VALOR_INICIAL = 29; SELECT changes();" | grep -qx 1
}
check "the plant saves a bracket of its own" save_bracket
plant_before=$(md5sum "$PLANT_DIR"/* | sort)
reports_before=$(snapshot)
upgraded() {
  apt-get install -y -qq -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "$WORK/newer"/*.deb >"$WORK/upgrade.log" 2>&1 ||
    { tail -n 20 "$WORK/upgrade.log"; return 1; }
  same "$(dpkg-query -W -f='${Version}' rmbatch)" "$newer" &&
    same "$(md5sum /etc/talvo/rmreport.ini)" "$settings_before" &&
    same "$(stat -c '%U:%G %a' /etc/talvo/rmreport.ini)" "root:rmreport 640" &&
    test -L "$timer_link" &&
    same "$(md5sum "$PLANT_DIR"/* | sort)" "$plant_before" &&
    same "$(snapshot)" "$reports_before"
}
check "an upgrade keeps the edited settings, the plant (its brackets), the enabled timer and the reports" upgraded

# --- remove, then purge ---------------------------------------------------------------
removed() {
  apt-get remove -y -qq "${PACKAGES[@]}" >"$WORK/remove.log" 2>&1 || { tail -n 20 "$WORK/remove.log"; return 1; }
  test ! -e /usr/bin/rmbatch && same "$(snapshot)" "$reports_before" && test -f /etc/talvo/rmreport.ini
}
check "apt-get remove keeps the reports written and the settings" removed
purged() {
  # What remove left to purge: the packages with conffiles.
  same "$(known | tr '\n' ' ')" "rmreport-module rmbatch " || return 1
  apt-get purge -y -qq rmreport-module rmbatch >"$WORK/purge.log" 2>&1 || { tail -n 20 "$WORK/purge.log"; return 1; }
  same "$(known)" "" || return 1
  test ! -e /etc/talvo/rmreport.ini && test ! -e "$PRIVATE" && test ! -e "$UNIT_DIR/rmreport-mensal@.service" &&
    test ! -L "$timer_link" && test ! -e /var/cache/rmreport && ! dpkg-statoverride --list | grep -E '/etc/talvo|/var/lib/talvo' &&
    same "$(snapshot)" "$reports_before" &&
    # What is left: the reports, the admin's plant file and the plant, and the user who owns the reports.
    same "$(cd /etc/talvo && find . | sort | tr '\n' ' ')" ". ./mensal ./mensal/$PLANT.conf " &&
    getent passwd rmreport >/dev/null
}
check "apt-get purge removes the settings, the units and the enabled timers; the reports stay" purged

finish
