#!/usr/bin/env bash
# The scheduling application on a generated project of the realistic network
# (zeb_generate_project --network realistic): converted by the native stand-in host, loaded by
# the importer, reported, and its page driven in the browser (harness/tests/app/browser) as the example's
# is. The screenshots are kept in ZEB_APP_ARTEFACTS.
#
# generated_page.sh ACTIVITIES; environment as example_page.sh, and ZEB_APP_GENERATOR (the
# generator).
set -euo pipefail
source "$ZEB_E2E_SOURCE/harness/tests/e2e/common.sh"
: "${ZEB_E2E_ZEBHOST:?}" "${ZEB_APP_JAR:?}" "${ZEB_APP_ARTEFACTS:?}" "${ZEB_APP_GENERATOR:?}"
activities=$1
browser=$ZEB_E2E_SOURCE/harness/tests/app/browser
[[ -d $browser/node_modules/playwright-core ]] ||
  fail "playwright-core is not installed: scripts/setup test (npm ci in $browser)"

ws=$(new_workspace "generated_page_$activities")
"$ZEB_APP_GENERATOR" --network realistic --activities "$activities" "$ws/gen" >/dev/null
net=$ws/gen/net
ZEBEXPORT_DEFAULT_PASSWORD=$(new_password)
export ZEBEXPORT_DEFAULT_PASSWORD
"$ZEB_E2E_ZEBHOST" convert "$ws/gen/project.ini" --costs --keep-password >/dev/null || fail "the conversion failed"
[[ $(wc -l <"$net/Activity.Tmp") == "$activities" ]] || fail "$(wc -l <"$net/Activity.Tmp") activities"
root=$ws/intg
mkdir -p -- "$root/lib"
cp -- "$ZEB_E2E_SQLITE_JAR" "$root/lib/sqlite-jdbc.jar"
# The user and password that the conversion wrote into Misc.Tmp (fields 6 and 7).
user=$(awk -F'[|] ' '{ print $6; exit }' "$net/Misc.Tmp")
ZEB_DB_PASSWORD=$(awk -F'[|] ' '{ print $7; exit }' "$net/Misc.Tmp") "$ZEB_E2E_JAVA" -cp "$ZEB_E2E_IMPORTER_JAR:$ZEB_E2E_SQLITE_JAR" \
  -Dprimavera.bootstrap.home="$root" xmlimport.Users add "$user" >/dev/null
"$ZEB_E2E_JAVA" -cp "$ZEB_E2E_IMPORTER_JAR:$ZEB_E2E_SQLITE_JAR" -Dprimavera.bootstrap.home="$root" \
  xmlimport.ImportDemoApp "$net" >/dev/null || fail "the importer rejected the project: $net/SPANNET.LOG"

"$ZEB_E2E_JAVA" -cp "$ZEB_APP_JAR:$ZEB_E2E_IMPORTER_JAR:$ZEB_E2E_SQLITE_JAR" zebapp.ScheduleReport \
  --root "$root" --out "$ws/report" >"$ws/stdout" || fail "the application failed"
cat -- "$ws/stdout"
out=$(dirname -- "$(sed -n "s/^Report page: //p" "$ws/stdout")")
csv=$out/schedule-dates.csv
[[ $(wc -l <"$csv") == $((activities + 1)) ]] || fail "the dates file holds every activity"
# The realistic network: a span of one to three years, some of it critical, not all of it.
span=$((($(date -d "$(awk -F, 'NR > 1 && $8 > m { m = $8 } END { print m }' "$csv")" +%s) - $(date -d 2024-03-01 +%s)) / 86400))
critical=$(grep -c ',true,[^,]*,[^,]*$' "$csv")
note "span $span days, $critical critical of $activities"
((span >= 365 && span <= 3 * 366)) || fail "the project spans $span days"
((critical > 0 && critical * 5 < activities)) || fail "$critical critical activities"
node "$browser/schedule_page_test.js" project "$out/schedule-report.html" "$csv" "$ZEB_APP_ARTEFACTS" \
  "$net/Relationship.Tmp" || fail "the browser test of the $activities-activity page"
rm -rf -- "$ws"
