#!/usr/bin/env bash
# The schedule review of the example project, end to end: its health after the first load, then
# one lengthened duration as zebhost check sees it before the load and xmlimport.Projects
# compare after it, and a replace that removes most of the project.
#
# The example's figures, worked out from PUMPSTN.NET (RUK durations: days + 0.6, cut to whole
# days; the 0002 orders take theirs from ENGACCTS.STD): 32 activities, 43 links. Project
# management (240 days, SS from mobilisation, which may not start before 2024-09-16 = day 10)
# drives the finish: day 250, Friday 2025-08-15; those two alone are critical.
# Without predecessor: 000200400010 (the first, excepted), 000200600010, 000200700010,
# 000100800010, 000100900010, 000900010710, 019999100250; without successor: 000900011020,
# 010000160010 and 910000000007 (the last, excepted): 8 of 32. Lags: the S, F, A and B links
# and two plain ones with a lag, 14 of 43 (F-0010 converts to 0: no lead); 9 SS and 5 FF links
# leave 29 of 43 finish-to-start. Over 44 days: project management alone. Neither a resource nor
# a cost: 000900010710 and 910000000010. Every activity but those two finishes by day 93
# (commissioning), so 30 have more than 44 days of float. Mobilisation started 600 days later
# moves project management, and the finish, by 600.
#
# Foundations 0125 (13 days) -> 2500 (250 days): foundations 28-278 (after excavation 25 + 3,
# SS), main pumps 285-290 (FS 7), piping 290-310, insulation 308-312 (FF 2), painting 311-314
# (FF 2), mechanical completion 314-315, commissioning 315-330, and project management, FF
# behind it, to 330: Friday 2025-12-05, 80 working days later; mobilisation, site clearing,
# excavation, foundations, main pumps, piping, insulation, painting, completion, commissioning
# and project management critical: 11. Two activities over 44 days now (foundations and
# project management), 2 of 32 = 6.3%: high duration fails too.
#
#   native_review.sh   (environment as common.sh says, and ZEB_E2E_ZEBHOST: the native zebhost)
set -euo pipefail
source "$(dirname "$0")/common.sh"
: "${ZEB_E2E_ZEBHOST:?}"

native_example_workspace "$(backend_name native_review)"
interface=$project/$E2E_INTERFACE_FILE

importer() {
  "$ZEB_E2E_JAVA" -classpath "$ZEB_E2E_IMPORTER_JAR:$(lib_jars "$root")" \
    -Dprimavera.bootstrap.home="$root" "$@"
}
expect_line() { grep -qxF -- "$2" "$ws/$1" || fail "no line \"$2\" in $1: $(cat "$ws/$1")"; }

note "first load"
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs --keep-password >/dev/null || fail "the conversion failed"
importer xmlimport.ImportDemoApp "$project" >"$ws/load1.out" || fail "the first load failed"

note "xmlimport.Projects health PUMPSTN1"
importer xmlimport.Projects health PUMPSTN1 >"$ws/health.out" || fail "health failed"
expect_line health.out "health: PUMPSTN1 revision 1: 32 activities, 43 relationships, start 2024-09-02, finish 2025-08-15 (250 working days), 2 critical; 5 of 10 metrics pass, 5 fail, 4 not applicable"
expect_line health.out "health: 1 Logic: 8 of 32 activities without predecessor or successor (25.0%), threshold at most 5%: fail; the project's first activity 000200400010 and last activity 910000000007 excepted"
expect_line health.out "health:   Activity.Tmp line 9: 000900010710 SITE MOBILISATION - MOB: no predecessor"
expect_line health.out "health: 2 Leads: 0 of 43 relationships with a negative lag (0.0%), threshold 0: pass"
expect_line health.out "health: 3 Lags: 14 of 43 relationships with a positive lag (32.6%), threshold at most 5%: fail"
expect_line health.out "health: 4 Relationship types: 29 of 43 relationships finish-to-start (67.4%), threshold at least 90%: fail; 14 start-to-start or finish-to-finish"
expect_line health.out "health: 8 High duration: 1 of 32 activities longer than 44 working days (3.1%), threshold at most 5%: pass"
expect_line health.out "health:   Activity.Tmp line 30: 910000000007 PROJECT MANAGEMENT - PM: 240 days"
expect_line health.out "health: 10 Resources: 2 of 32 activities with a duration but neither a resource nor a cost (6.3%), threshold 0: fail; milestones excepted"
expect_line health.out "health: 13 Critical path length index (CPLI): not applicable: needs progress: a data date and the remaining duration of the critical path against a baseline finish"

note "foundations lengthened: zebhost check before the load"
sed -i 's/^\(G     010000140020 FOUNDATIONS PUMP HOUSE  *CIV  *\)0125 /\12500 /' "$interface"
grep -q '^G     010000140020 FOUNDATIONS PUMP HOUSE .* 2500 ' "$interface" ||
  fail "the duration was not changed"
status=0
"$ZEB_E2E_ZEBHOST" check "$ini" --costs >"$ws/check.out" 2>"$ws/check.err" || status=$?
((status == 3)) || fail "zebhost check: exit status $status, expected 3 (warnings only)"
expect_line check.out "warning: schedule health: 6 of 10 metrics fail (1 Logic, 3 Lags, 4 Relationship types, 6 High float, 8 High duration, 10 Resources); see the health lines"
expect_line check.out "health:   PUMPSTN.NET line 13 (G, activity 000200600010): ORDER INSTRUMENTS - INS: no predecessor"
expect_line check.out "compare: PUMPSTN1 revision 1 -> the files"
expect_line check.out "compare: finish 2025-08-15 -> 2025-12-05, +80 working days"
expect_line check.out "compare: critical activities 2 -> 11"
expect_line check.out "why: finish +80 working days: 010000140020 FOUNDATIONS PUMP HOUSE - CIV lengthened from 13 to 250 days on the driving path"
expect_line check.out "check: 0 problems, 1 warning: a load would succeed"

note "the load, then xmlimport.Projects compare"
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs --keep-password >/dev/null || fail "the conversion failed"
importer xmlimport.ImportDemoApp "$project" >"$ws/load2.out" || fail "the second load failed"
expect_line load2.out "replaced: PUMPSTN1 revision 1 by revision 2"
importer xmlimport.Projects compare PUMPSTN1 >"$ws/compare.out" || fail "compare failed"
[[ $(head -1 "$ws/compare.out") == "compare: PUMPSTN1 revision 1 -> revision 2" ]] ||
  fail "the comparison does not begin with its summary: $(head -1 "$ws/compare.out")"
expect_line compare.out "why: finish +80 working days: 010000140020 FOUNDATIONS PUMP HOUSE - CIV lengthened from 13 to 250 days on the driving path"
expect_line compare.out "compare: activity 010000140020 changed: duration 13 -> 250 days (+237); early start 0, early finish +237, total float -157 working days"
importer xmlimport.Projects compare PUMPSTN1 2 1 >"$ws/back.out" || fail "compare 2 1 failed"
expect_line back.out "why: finish -80 working days: 010000140020 FOUNDATIONS PUMP HOUSE - CIV shortened from 250 to 13 days on the earlier driving path"

note "a replace that keeps 4 of the 32 activities says so"
head -n 12 "$interface" >"$ws/short.NET"
cp -- "$ws/short.NET" "$interface"
"$ZEB_E2E_ZEBHOST" convert "$ini" --costs --keep-password >/dev/null || fail "the short file did not convert"
importer xmlimport.ImportDemoApp "$project" >"$ws/load3.out" || fail "the short load failed"
expect_line load3.out "replaced: PUMPSTN1 revision 2 by revision 3: 28 of its 32 activities removed, 4 kept, 0 added"

rm -rf -- "$ws"
