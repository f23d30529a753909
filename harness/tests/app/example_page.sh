#!/usr/bin/env bash
# The scheduling application on the example project, converted by the native stand-in host and
# loaded by the importer: its summary, its dates file and its page as headless Chromium shows it
# (one row and one bar per activity, the critical ones marked, the finish line) and as the browser
# test drives it (harness/tests/app/browser). The screenshots are kept in ZEB_APP_ARTEFACTS.
#
# Environment as harness/tests/e2e/common.sh says, and ZEB_E2E_ZEBHOST (the native zebhost), ZEB_APP_JAR,
# ZEB_APP_ARTEFACTS.
set -euo pipefail
source "$ZEB_E2E_SOURCE/harness/tests/e2e/common.sh"
: "${ZEB_E2E_ZEBHOST:?}" "${ZEB_APP_JAR:?}" "${ZEB_APP_ARTEFACTS:?}"

# The browser test (harness/tests/app/browser, its playwright-core installed by scripts/setup): PAGE
# CSV [RELATIONSHIP_TMP].
browser_test() {
  local dir=$ZEB_E2E_SOURCE/harness/tests/app/browser
  [[ -d $dir/node_modules/playwright-core ]] ||
    fail "playwright-core is not installed: scripts/setup test (npm ci in $dir)"
  node "$dir/schedule_page_test.js" project "$1" "$2" "$ZEB_APP_ARTEFACTS" "${3:-}" ||
    fail "the browser test of $1"
}

native_example_workspace example_page
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs --keep-password >/dev/null || fail "the conversion failed"
"$ZEB_E2E_JAVA" -cp "$ZEB_E2E_IMPORTER_JAR:$ZEB_E2E_SQLITE_JAR" -Dprimavera.bootstrap.home="$root" \
  xmlimport.ImportDemoApp "$project" || fail "the importer rejected the example"

# A time zone far from UTC, so that "Loaded" shows whether it is local time.
export TZ=Asia/Kathmandu
app() {
  "$ZEB_E2E_JAVA" -cp "$ZEB_APP_JAR:$ZEB_E2E_IMPORTER_JAR:$ZEB_E2E_SQLITE_JAR" zebapp.ScheduleReport \
    --root "$root" "$@"
}

note "the report of the project loaded last"
reports=$ws/report
out=$reports/PUMPSTN1
app --out "$reports" /F ignored.xer >"$ws/stdout" || fail "the application failed (exit status $?)"
[[ -f $reports/schedule-report.html ]] || fail "no index of the projects' pages"
grep -qF '<a href="PUMPSTN1/schedule-report.html">Project PUMPSTN1</a>' "$reports/schedule-report.html" ||
  fail "the index does not link the project's page"
cat -- "$ws/stdout"
# Standard output: the summary and the paths, the page's last.
expected_stdout=$(
  echo "Project PUMPSTN1: 32 activities, 43 relationships; start 2024-09-02, finish 2025-08-15 (250 working days), 2 critical"
  echo "Schedule dates: $out/schedule-dates.csv"
  echo "Report text: $out/schedule-report.txt"
  echo "Report page: $out/schedule-report.html")
[[ $(cat -- "$ws/stdout") == "$expected_stdout" ]] || fail "standard output is not the summary"

# The dates: one line per activity in load order after the header. Project management (1920 h,
# 240 working days) may start after the site mobilisation's first 80 hours (it may not start
# before 2024-09-16, day 10): working days 10 to 249, so it finishes on Friday 2025-08-15, and
# so does the project; it and the mobilisation have no float.
csv=$out/schedule-dates.csv
[[ $(head -n 1 "$csv") == "identifier,early_start_hours,early_finish_hours,late_start_hours,late_finish_hours,total_float_hours,early_start,early_finish,critical,late_start,late_finish" ]] ||
  fail "the dates file's header: $(head -n 1 "$csv")"
[[ $(tail -n +2 "$csv" | cut -d, -f1) == $(tr -d '\r' <"$project/Activity.Tmp" | cut -c1-12) ]] ||
  fail "the dates file's activities"
grep -qxF "910000000007,80,2000,80,2000,0,2024-09-16,2025-08-15,true,2024-09-16,2025-08-15" "$csv" ||
  fail "project management: $(grep 910000000007 "$csv")"
grep -qxF "000900010710,80,120,80,120,0,2024-09-16,2024-09-20,true,2024-09-16,2024-09-20" "$csv" ||
  fail "site mobilisation: $(grep 000900010710 "$csv")"
[[ $(grep -c ',true,[^,]*,[^,]*$' "$csv") == 2 ]] || fail "two critical activities"

text=$out/schedule-report.txt
loaded=$(db_query "$root" "SELECT loaded_at FROM projects" | cut -f2)
for line in "Start: 2024-09-02" "Finish: 2025-08-15" "Duration: 250 working days (2000 h)" \
    "Critical activities: 2 (no float; red in the chart)" "Loops: none" \
    "Loaded: $(date -d "$loaded" '+%F %H:%M') by admin"; do
  grep -qxF -- "$line" "$text" || fail "no line \"$line\" in the report text"
done
# Project management's early and late dates in the activities table: the same, no float.
grep -qE '^  910000000007 .* 2024-09-16 +2025-08-15 +2024-09-16 +2025-08-15 +0 +yes( |$)' "$text" ||
  fail "project management's dates in the report text: $(grep '^  910000000007' "$text")"
grep -qE '^  Activity .* Early start +Early finish +Late start +Late finish +Float \(h\) +Critical' \
  "$text" || fail "the activities table's headings"
# The example's N records carry 30 amounts above zero, 7,400,000 in all: 14 labour (L) and 16
# material (M) lines.
for line in "Costs: L: 4,155,000.00 (14 lines)" "  M: 3,245,000.00 (16 lines)" \
    "  all 30 cost lines: 7,400,000.00"; do
  grep -qxF -- "$line" "$text" || fail "no line \"$line\" in the cost totals"
done

note "the page in headless Chromium"
chromium_args=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$ws/chromium")
[[ $(id -u) != 0 ]] || chromium_args+=(--no-sandbox)
page="file://$out/schedule-report.html"
chromium "${chromium_args[@]}" --dump-dom "$page" >"$ws/dom.html" 2>"$ws/chromium.err" ||
  fail "chromium could not open the page: $(tail -n 3 "$ws/chromium.err")"
# The sheet's rows (all 32 in a window this tall) and a bar or diamond per activity.
rows=$(grep -o '<div class="sv-row[^"]*" data-i="[0-9]*" data-id="[^"]*"' "$ws/dom.html" | sort -t'"' -k6)
[[ $(wc -l <<<"$rows") == 32 ]] || fail "$(wc -l <<<"$rows") rows, expected 32"
[[ $(cut -d'"' -f6 <<<"$rows" | sort -u | wc -l) == 32 ]] || fail "a row for each activity"
[[ $(grep 'sv-row critical' <<<"$rows" | cut -d'"' -f6 | tr '\n' ' ') == "000900010710 910000000007 " ]] ||
  fail "critical rows: $(grep critical <<<"$rows")"
bars=$(grep -o '<\(rect\|path\) class="\(bar\|milestone\)[^"]*" data-i="[0-9]*"' "$ws/dom.html" | sort -u)
[[ $(wc -l <<<"$bars") == 32 ]] || fail "$(wc -l <<<"$bars") bars, expected 32"
[[ $(grep -c 'critical" data-i' <<<"$bars") == 2 ]] || fail "two critical bars: $bars"
[[ $(grep -c '<line class="projline finish"' "$ws/dom.html") == 1 ]] || fail "one finish line"
grep -q 'Finish 2025-08-15</text>' "$ws/dom.html" || fail "the finish line's date"
# Links of the critical path only until an activity is selected.
[[ $(grep -c '<path class="link [A-Z]* crit"' "$ws/dom.html") -ge 1 ]] || fail "the critical path's links"
[[ $(grep -c '<path class="link [A-Z]* sel"' "$ws/dom.html") == 0 ]] || fail "no selection's links"
mkdir -p -- "$ZEB_APP_ARTEFACTS"
chromium "${chromium_args[@]}" --window-size=1400,1800 \
  --screenshot="$ZEB_APP_ARTEFACTS/example-page.png" "$page" >/dev/null 2>>"$ws/chromium.err" ||
  fail "no screenshot"
[[ -s $ZEB_APP_ARTEFACTS/example-page.png ]] || fail "an empty screenshot"
note "screenshot: $ZEB_APP_ARTEFACTS/example-page.png"

note "the page driven in the browser"
browser_test "$out/schedule-report.html" "$csv" "$project/Relationship.Tmp"

note "--activities, --group, --project"
app --out "$ws/part" --activities 0100 --group 'WORK PACKAGE' >/dev/null || fail "a part of it"
part=$ws/part/PUMPSTN1
chromium "${chromium_args[@]}" --window-size=1400,1800 --dump-dom "file://$part/schedule-report.html" \
  >"$ws/part-dom.html" 2>>"$ws/chromium.err" || fail "chromium could not open the part's page"
[[ $(grep -o '<div class="sv-row[^"]*" data-i="[0-9]*" data-id="0100' "$ws/part-dom.html" | wc -l) == 9 &&
   $(grep -o '<div class="sv-row[^"]*" data-i="[0-9]*" data-id=' "$ws/part-dom.html" | wc -l) == 9 ]] ||
  fail "9 activities begin with 0100"
grep -qxF 'Activities (9)' "$part/schedule-report.txt" || fail "the activities table of the part"
# The part's resource assignments and cost lines only: Resource.Tmp has a line per assignment.
assignments=$(grep -c '^0100' "$project/Resource.Tmp")
grep -qxF "Resource assignments ($assignments)" "$part/schedule-report.txt" ||
  fail "the part's $assignments assignments: $(grep '^Resource assignments' "$part/schedule-report.txt")"
! sed -n '/^Costs (/,/^$/p' "$part/schedule-report.txt" | tail -n +3 | grep -v '^  0100' | grep -q . ||
  fail "cost lines of activities outside the part"
grep -q '<span>CIV CIV\|<span>CIV<' "$ws/part-dom.html" || fail "grouped by work package"
[[ $(wc -l <"$part/schedule-dates.csv") == 33 ]] || fail "the dates file holds every activity"
# One value of the grouping code: the work package CIV.
app --out "$ws/civ" --group 'WORK PACKAGE' --value CIV >/dev/null || fail "one work package"
grep -q '^[0-9]* of the project.s 32 activities have the WORK PACKAGE CIV: ' \
  "$ws/civ/PUMPSTN1/schedule-report.txt" || fail "the page of one work package"
# The summary form (a page of at most 10 activities here): its groups, and the command line it
# gives writes the page of one group.
"$ZEB_E2E_JAVA" -Dzebapp.pageMax=10 -cp "$ZEB_APP_JAR:$ZEB_E2E_IMPORTER_JAR:$ZEB_E2E_SQLITE_JAR" \
  zebapp.ScheduleReport --root "$root" --out "$ws/summary" >/dev/null || fail "the summary form"
command=$(grep -o 'The page of one group is written by: .*' "$ws/summary/PUMPSTN1/schedule-report.txt" |
  sed 's/^The page of one group is written by: //')
[[ $command == *" --group AREA --value "* ]] || fail "the summary form's command: $command"
grep -q '<pre class="command">' "$ws/summary/PUMPSTN1/schedule-report.html" || fail "the command on the page"
eval "$command" >"$ws/summary.out" || fail "the command of the summary form failed: $command"
value=${command##* }
grep -q "^[0-9]* of the project.s 32 activities have the AREA $value: " \
  "$ws/summary/PUMPSTN1/schedule-report.txt" || fail "the page of the group $value"
app --out "$ws/none" --group NOSUCH >/dev/null || fail "an unknown group"
grep -q '^There is no code type NOSUCH to group the chart by; the project.s code types are: CATEGORY, AREA, WORK PACKAGE, ACCOUNT\.$' \
  "$ws/none/PUMPSTN1/schedule-report.txt" || fail "the unknown group is named"
app --out "$ws/named" --project PUMPSTN1 >/dev/null || fail "--project PUMPSTN1"
cmp -s "$csv" "$ws/named/PUMPSTN1/schedule-dates.csv" || fail "the named project's dates"
status=0
app --out "$ws/missing" --project OTHER >"$ws/missing.out" || status=$?
[[ $status == 1 ]] || fail "--project OTHER: exit status $status"
grep -qxF "No project OTHER has been loaded; the database holds: PUMPSTN1." "$ws/missing.out" ||
  fail "the missing project: $(cat -- "$ws/missing.out")"
[[ ! -e $ws/missing/schedule-dates.csv && ! -e $ws/missing/OTHER ]] || fail "no dates without a project"

rm -rf -- "$ws"
