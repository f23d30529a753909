#!/usr/bin/env bash
# The scheduling application on the example project, converted by the native stand-in host and
# loaded by the importer: its summary, its dates file and its page as headless Chromium shows it
# (one bar per activity, the critical ones marked, the finish line). The screenshot is kept in
# ZEB_APP_ARTEFACTS.
#
# Environment as harness/tests/e2e/common.sh says, and ZEB_E2E_ZEBHOST (the native zebhost), ZEB_APP_JAR,
# ZEB_APP_ARTEFACTS.
set -euo pipefail
source "$ZEB_E2E_SOURCE/harness/tests/e2e/common.sh"
: "${ZEB_E2E_ZEBHOST:?}" "${ZEB_APP_JAR:?}" "${ZEB_APP_ARTEFACTS:?}"

native_example_workspace example_page
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs >/dev/null || fail "the conversion failed"
"$ZEB_E2E_JAVA" -cp "$ZEB_E2E_IMPORTER_JAR:$ZEB_E2E_SQLITE_JAR" -Dprimavera.bootstrap.home="$root" \
  xmlimport.ImportDemoApp "$project" || fail "the importer rejected the example"

# A time zone far from UTC, so that "Loaded" shows whether it is local time.
export TZ=Asia/Kathmandu
app() {
  "$ZEB_E2E_JAVA" -cp "$ZEB_APP_JAR:$ZEB_E2E_IMPORTER_JAR:$ZEB_E2E_SQLITE_JAR" zebapp.ScheduleReport \
    --root "$root" "$@"
}

note "the report of the project loaded last"
out=$ws/report
app --out "$out" /F ignored.xer >"$ws/stdout" || fail "the application failed (exit status $?)"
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
[[ $(head -n 1 "$csv") == "identifier,early_start_hours,early_finish_hours,late_start_hours,late_finish_hours,total_float_hours,early_start,early_finish,critical" ]] ||
  fail "the dates file's header: $(head -n 1 "$csv")"
[[ $(tail -n +2 "$csv" | cut -d, -f1) == $(tr -d '\r' <"$project/Activity.Tmp" | cut -c1-12) ]] ||
  fail "the dates file's activities"
grep -qxF "910000000007,80,2000,80,2000,0,2024-09-16,2025-08-15,true" "$csv" ||
  fail "project management: $(grep 910000000007 "$csv")"
grep -qxF "000900010710,80,120,80,120,0,2024-09-16,2024-09-20,true" "$csv" ||
  fail "site mobilisation: $(grep 000900010710 "$csv")"
[[ $(grep -c ',true$' "$csv") == 2 ]] || fail "two critical activities"

text=$out/schedule-report.txt
loaded=$(db_query "$root" "SELECT loaded_at FROM projects" | cut -f2)
for line in "Start: 2024-09-02" "Finish: 2025-08-15" "Duration: 250 working days (2000 h)" \
    "Critical activities: 2 (no float; red in the chart)" "Loops: none" \
    "Loaded: $(date -d "$loaded" '+%F %H:%M') by admin"; do
  grep -qxF -- "$line" "$text" || fail "no line \"$line\" in the report text"
done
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
bars=$(grep -o '<rect class="bar[^"]*" data-activity="[^"]*"' "$ws/dom.html" | sort)
[[ $(wc -l <<<"$bars") == 32 ]] || fail "$(wc -l <<<"$bars") bars, expected 32"
[[ $(cut -d'"' -f4 <<<"$bars" | sort -u | wc -l) == 32 ]] || fail "a bar for each activity"
[[ $(grep '"bar critical"' <<<"$bars" | cut -d'"' -f4 | tr '\n' ' ') == "000900010710 910000000007 " ]] ||
  fail "critical bars: $(grep critical <<<"$bars")"
[[ $(grep -c '<line class="finish"' "$ws/dom.html") == 1 ]] || fail "one finish line"
grep -q 'Finish 2025-08-15</text>' "$ws/dom.html" || fail "the finish line's date"
[[ $(grep -c '<path class="link"' "$ws/dom.html") -gt 30 ]] || fail "relationship lines"
mkdir -p -- "$ZEB_APP_ARTEFACTS"
chromium "${chromium_args[@]}" --window-size=1400,1800 \
  --screenshot="$ZEB_APP_ARTEFACTS/example-page.png" "$page" >/dev/null 2>>"$ws/chromium.err" ||
  fail "no screenshot"
[[ -s $ZEB_APP_ARTEFACTS/example-page.png ]] || fail "an empty screenshot"
note "screenshot: $ZEB_APP_ARTEFACTS/example-page.png"

note "--activities, --group, --project"
app --out "$ws/part" --activities 0100 --group 'WORK PACKAGE' >/dev/null || fail "a part of it"
[[ $(grep -o '<rect class="bar' "$ws/part/schedule-report.html" | wc -l) == 9 ]] ||
  fail "9 activities begin with 0100"
grep -qxF 'Activities (9)' "$ws/part/schedule-report.txt" || fail "the activities table of the part"
grep -q '>CIV CIV\|>CIV (' "$ws/part/schedule-report.html" || fail "grouped by work package"
[[ $(wc -l <"$ws/part/schedule-dates.csv") == 33 ]] || fail "the dates file holds every activity"
app --out "$ws/none" --group NOSUCH >/dev/null || fail "an unknown group"
grep -q '^There is no code type NOSUCH to group the chart by; the project.s code types are: CATEGORY, AREA, WORK PACKAGE, ACCOUNT\.$' \
  "$ws/none/schedule-report.txt" || fail "the unknown group is named"
app --out "$ws/named" --project PUMPSTN1 >/dev/null || fail "--project PUMPSTN1"
cmp -s "$csv" "$ws/named/schedule-dates.csv" || fail "the named project's dates"
status=0
app --out "$ws/missing" --project OTHER >"$ws/missing.out" || status=$?
[[ $status == 1 ]] || fail "--project OTHER: exit status $status"
grep -qxF "No project OTHER has been loaded; the database holds: PUMPSTN1." "$ws/missing.out" ||
  fail "the missing project: $(cat -- "$ws/missing.out")"
[[ ! -e $ws/missing/schedule-dates.csv ]] || fail "no dates without a project"

rm -rf -- "$ws"
