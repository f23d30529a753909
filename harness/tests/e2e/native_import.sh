#!/usr/bin/env bash
# The example project, converted by the native stand-in host and loaded by the importer run
# with java as the module runs it: the database holds exactly the example's schedule.
#
#   native_import.sh     (environment as common.sh says, and ZEB_E2E_ZEBHOST: the native zebhost)
set -euo pipefail
source "$(dirname "$0")/common.sh"
: "${ZEB_E2E_ZEBHOST:?}"

native_example_workspace "$(backend_name native_import)"

note "zebhost convert demo.ini --costs"
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs --keep-password || fail "the conversion failed (exit status $?)"

# The importer's command line as the module forms it: class path, Integration API root, the
# class and the network directory.
run_importer() {
  "$ZEB_E2E_JAVA" -classpath "$(dirname "$ZEB_E2E_IMPORTER_JAR"):$ZEB_E2E_IMPORTER_JAR:$(lib_jars "$root")" \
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

note "again: the project gets a new revision, not a second project"
run_importer || fail "the second import failed (exit status $?)"
[[ ! -f $project/SPANNET.LOG ]] || fail "the second import wrote SPANNET.LOG"
check_database "$root" "$project" "$ws/demo/hostdata" "$ws/check2"
[[ $(db_query "$root" "SELECT count(*) FROM projects" | cut -f2) == 2 ]] ||
  fail "the first load is not kept as a revision"

# A truncated interface file still converts and loads (the format has no trailer to miss), but
# the replace is recorded with what it changed, and the full project can be restored.
note "a truncated interface file replaces the project; restore brings it back"
cp -- "$project/$E2E_INTERFACE_FILE" "$ws/interface.full"
head -c 1000 "$ws/interface.full" >"$project/$E2E_INTERFACE_FILE"
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs --keep-password || fail "the truncated file did not convert (exit $?)"
run_importer >"$ws/replace.out" || fail "the truncated project was not loaded (exit status $?)"
[[ ! -f $project/SPANNET.LOG ]] || fail "the truncated load wrote SPANNET.LOG"
grep -qE '^replaced: .* revision 2 by revision 3: [0-9]+ of its 32 activities removed, [0-9]+ kept, 0 added$' \
  "$ws/replace.out" ||
  fail "the importer did not report the replace: $(cat "$ws/replace.out")"
grep -q '^activity: removed ' "$ws/replace.out" || fail "no removed activities reported"
name=$(db_query "$root" "SELECT name FROM projects WHERE revision = 3" | cut -f2)
"$ZEB_E2E_JAVA" -cp "$ZEB_E2E_IMPORTER_JAR:$(lib_jars "$root")" -Dprimavera.bootstrap.home="$root" \
  xmlimport.Projects restore --user admin "$name" 2 || fail "xmlimport.Projects restore failed"
cp -- "$ws/interface.full" "$project/$E2E_INTERFACE_FILE"
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs --keep-password || fail "the conversion failed (exit status $?)"
check_database "$root" "$project" "$ws/demo/hostdata" "$ws/check3"

rm -rf -- "$ws"
