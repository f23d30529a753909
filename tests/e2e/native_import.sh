#!/usr/bin/env bash
# The example project, converted by the native stand-in host and loaded by the importer run
# with java as the module runs it: the database holds exactly the example's schedule.
#
#   native_import.sh     (environment as common.sh says, and ZEB_E2E_ZEBHOST: the native zebhost)
set -euo pipefail
source "$(dirname "$0")/common.sh"
: "${ZEB_E2E_ZEBHOST:?}"

ws=$(new_workspace native_import)
copy_example demo.ini "$ws"
ini=$ws/demo.ini
project=$ws/demo/project
root=$ws/intg
set_ini_value "$ini" Host InstallDir "$(dirname "$ZEB_E2E_IMPORTER_JAR")"
set_ini_value "$ini" 'Settings\Schedule' IntegrationRoot "$root"

ZEB_DB_PASSWORD=$(new_password)
export ZEB_DB_PASSWORD ZEBEXPORT_DEFAULT_PASSWORD=$ZEB_DB_PASSWORD
make_root_with_admin "$root"

note "zebhost convert demo.ini --costs"
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs || fail "the conversion failed (exit status $?)"

# The importer's command line as the module forms it: class path, Integration API root, the
# class and the network directory.
run_importer() {
  "$ZEB_E2E_JAVA" -classpath "$(dirname "$ZEB_E2E_IMPORTER_JAR"):$ZEB_E2E_IMPORTER_JAR:$root/lib/sqlite-jdbc.jar" \
    -Dprimavera.bootstrap.home="$root" xmlimport.ImportDemoApp "$project"
}

note "xmlimport.ImportDemoApp $project"
status=0
run_importer || status=$?
if [[ -f $project/SPANNET.LOG ]]; then
  cat -- "$project/SPANNET.LOG" >&2
  fail "the importer rejected the example (exit status $status)"
fi
((status == 0)) || fail "the importer ended with exit status $status"
check_database "$root" "$project" "$ws/demo/hostdata" "$ws/check1"

note "again: the project is replaced, not added"
run_importer || fail "the second import failed (exit status $?)"
[[ ! -f $project/SPANNET.LOG ]] || fail "the second import wrote SPANNET.LOG"
check_database "$root" "$project" "$ws/demo/hostdata" "$ws/check2"

rm -rf -- "$ws"
