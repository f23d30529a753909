#!/usr/bin/env bash
# zebhost check on copies of the example project, with the importer's check mode run by java:
# the clean example, a dangling link, a duplicated activity, an unknown resource, a duration
# typed with a letter, a cut-off interface file against the loaded project and another user's
# project, an installation folder without the importer. Each case checks the exit status and the line that names the fault.
#
#   native_check.sh   (environment as common.sh says, and ZEB_E2E_ZEBHOST: the native zebhost)
set -euo pipefail
source "$(dirname "$0")/common.sh"
: "${ZEB_E2E_ZEBHOST:?}"

native_example_workspace native_check
interface=$project/$E2E_INTERFACE_FILE
install_dir=$(dirname "$ZEB_E2E_IMPORTER_JAR")
cp -- "$interface" "$ws/original.NET"

# Runs zebhost check on the project with INTERFACE_TEXT_COMMAND's output as its interface file;
# its standard output goes to $ws/NAME.out, the exit status to `status`.
check_with() {
  local name=$1
  shift
  "$@" <"$ws/original.NET" >"$interface"
  note "check $name"
  status=0
  "$ZEB_E2E_ZEBHOST" check "$ini" --costs >"$ws/$name.out" 2>"$ws/$name.err" || status=$?
  sed 's/^/   | /' "$ws/$name.out"
}
expect_status() { ((status == $1)) || fail "$2: exit status $status, expected $1"; }
expect_line() { grep -qxF -- "$2" "$ws/$1.out" || fail "no line \"$2\" in $1.out"; }

# The example loads, but its schedule fails five health metrics (see native_review.sh for the
# figures worked out): warnings only.
check_with clean cat
expect_status 3 "the example"
expect_line clean "warning: schedule health: 5 of 10 metrics fail (1 Logic, 3 Lags, 4 Relationship types, 6 High float, 10 Resources); see the health lines"
expect_line clean "check: 0 problems, 1 warning: a load would succeed"
expect_line clean "change: activities 0 -> 32"
ls "$project"/*.Tmp >/dev/null 2>&1 && fail "the check wrote network files into the project"
[[ ! -e $project/CHECK.LOG ]] || fail "the check wrote CHECK.LOG into the project"

check_with dangling sed 's/^H     000900010710 000900011010/H     000900010710 000900099999/'
expect_status 1 "a dangling link"
expect_line dangling "problem: PUMPSTN.NET line 42 (H, activity 000900010710): links to 000900099999, which no G record defines"

check_with duplicated awk '{ print } /^G/ && substr($0, 6, 1) != "*" && !done { print; done = 1 }'
expect_status 1 "a duplicated activity"
expect_line duplicated "problem: PUMPSTN.NET line 10 (G, activity 000200200010): activity 000200200010 is defined twice (first on line 9)"

# The first resource of the first K record becomes ZZ99 (columns 20-23).
check_with resource awk '/^K / && substr($0, 6, 1) != "*" && !done { $0 = substr($0, 1, 20) "ZZ99" substr($0, 25); done = 1 } { print }'
expect_status 1 "an unknown resource"
grep -qE '^problem: PUMPSTN\.NET line [0-9]+ \(K, activity [0-9]+\): assigns resource ZZ99, which no D record defines$' \
  "$ws/resource.out" || fail "the unknown resource is not named with its K record"

# SITE CLEARING's duration 0100 typed as 0O60 (columns 72-75).
check_with duration awk '/^G     000900011010/ { $0 = substr($0, 1, 72) "0O60" substr($0, 77) } { print }'
expect_status 3 "a duration typed with a letter"
expect_line duration "warning: PUMPSTN.NET line 18 (G, activity 000900011010): duration \"0O60\" is not a number of days: it loads as 0 h"
expect_line duration "check: 0 problems, 2 warnings: a load would succeed"

note "load the example"
cp -- "$ws/original.NET" "$interface"
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs --keep-password >/dev/null || fail "the conversion failed"
"$ZEB_E2E_JAVA" -classpath "$install_dir:$ZEB_E2E_IMPORTER_JAR:$root/lib/sqlite-jdbc.jar" \
  -Dprimavera.bootstrap.home="$root" xmlimport.ImportDemoApp "$project" >/dev/null ||
  fail "the example did not load"

# The interface file cut off after its first 12 activities (line 20).
check_with truncated head -n 20
expect_status 3 "a cut-off interface file"
expect_line truncated "warning: a load would remove 20 of the 32 activities of project PUMPSTN1 (more than half): is PUMPSTN.NET complete?"
expect_line truncated "change: activities 32 -> 12"
expect_line truncated "change: activity removed 910000000010"

# The project belongs to admin, who loaded it: bob's load would be refused.
ZEB_DB_PASSWORD=bob "$ZEB_E2E_JAVA" -cp "$ZEB_E2E_IMPORTER_JAR:$root/lib/sqlite-jdbc.jar" \
  -Dprimavera.bootstrap.home="$root" xmlimport.Users add bob >/dev/null
# In the RUK mode the password is the UserName value.
set_ini_value "$ini" 'Settings\Schedule' UserName bob
check_with owned cat
expect_status 1 "another user's project"
grep -q '^problem: .*belongs to user admin' "$ws/owned.out" || fail "the refusal is not a problem"
grep -qE '^existing project: PUMPSTN1, owner admin, mode RUK, ' "$ws/owned.out" ||
  fail "the owner and mode of the existing project are not shown"

# The installation folder without the importer: the check names the folders it searched and the
# missing file instead of the Java runtime's "Could not find or load main class".
mkdir -p -- "$ws/empty-install"
set_ini_value "$ini" Host InstallDir "$ws/empty-install"
check_with no_importer cat
expect_status 1 "no importer in the installation folder"
grep -qF "problem: the importer PMDataImport.jar is not in the host's installation directory \"$ws/empty-install\" (nor in the Integration API's lib folder \"$root/lib\")" \
  "$ws/no_importer.out" || fail "the missing importer is not named with the folders searched"

rm -rf -- "$ws"
note "passed"
