#!/usr/bin/env bash
# Whole exports of the Windows module under Wine, as the host makes them: zebhost.exe run on a
# copy of the example project (examples/demo-mingw.ini, RUK with costs), with a schedule
# database of its own, javaw.exe and the scheduling application of the Wine prefix.
#
#   wine_run.sh prefix               brings the Wine prefix up to date (scripts/wine-prefix)
#   wine_run.sh example_loads        the database holds exactly the example; a second run
#                                    replaces it; the application reports it
#   wine_run.sh importer_rejects     the importer rejects a network file: SPANNET.LOG, the error
#                                    dialog shows it, result 0, the earlier load stays
#   wine_run.sh application_running  the application already runs: no import, result 0
#   wine_run.sh no_association       no .xer association: the schedule still loads
#   wine_run.sh check_example        zebhost.exe check on the example: clean, nothing written to the
#                                    project, nothing loaded; with a dangling link, the problem
#   wine_run.sh own_project          scripts/run on a copy of the example: it loads, and a second
#                                    run logs in with the password kept for the user
#   wine_run.sh credential_store     the default password stored by zebhost credential set logs
#                                    in; cleared, the login fails; one with "|" is refused, by
#                                    credential set and by the run; zebhost convert leaves no
#                                    password in Misc.Tmp
#   wine_run.sh importer_killed      javaw.exe killed while the importer runs (kill -9, taskkill
#                                    /F): the run fails with the importer's log, nothing loaded
#
# Environment: as common.sh says, and ZEB_E2E_ZEBHOST_EXE (zebhost.exe), ZEB_E2E_HOLD_APP (the
# program that stays running), ZEB_E2E_DEFAULT_PREFIX (the Wine prefix when WINEPREFIX is unset).
# The last four cases work in a private copy of the prefix, so the prefix itself never changes.
set -euo pipefail
# Wine without address space randomization, as cmake/wine-run runs it (its comment says why).
if (((0x$(</proc/self/personality) & 0x40000) == 0)) && setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R bash "$0" "$@"
fi
source "$(dirname "$0")/common.sh"
: "${ZEB_E2E_ZEBHOST_EXE:?}" "${ZEB_E2E_HOLD_APP:?}" "${ZEB_E2E_DEFAULT_PREFIX:?}"

# The Wine servers that the cases start create files for their owner alone, as those of
# cmake/wine-run and scripts/run do (Wine gives an access list's user entry to the group too).
umask 077
export WINEPREFIX=${WINEPREFIX:-$ZEB_E2E_DEFAULT_PREFIX}
export WINEDEBUG=-all
readonly shared_prefix=$WINEPREFIX
readonly install_dir=$(dirname "$ZEB_E2E_IMPORTER_JAR")

# Waits up to SECONDS for COMMAND to succeed.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

windows_path() { wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# Cleanup on every exit: the program holding the application's place, the wineserver of a
# private prefix and the prefix itself.
hold_pid=
private_prefix=
cleanup() {
  if [[ -n $hold_pid ]] && kill -0 "$hold_pid" 2>/dev/null; then
    kill "$hold_pid" 2>/dev/null || true
  fi
  if [[ -n $private_prefix ]]; then
    WINEPREFIX=$private_prefix wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$private_prefix wineserver -w >/dev/null 2>&1 || true
    rm -rf -- "$private_prefix"
  fi
}
trap cleanup EXIT

# The workspace WS of one case: the example project with the build's installation folder, an
# Integration API root WS/intg with the user "admin" (a new password for every run, handed to
# the module as its default password) and the environment of the run.
prepare_run() {
  local ws=$1
  [[ -f $shared_prefix/zeb.env ]] || fail "no $shared_prefix/zeb.env: run the prefix case first"
  copy_example demo-mingw.ini "$ws"
  set_ini_value "$ws/demo-mingw.ini" Host InstallDir "$(windows_path "$install_dir")"
  set_ini_value "$ws/demo-mingw.ini" 'Settings\Schedule' IntegrationRoot \
    "$(windows_path "$ws/intg")"
  ZEB_DB_PASSWORD=$(new_password)
  export ZEB_DB_PASSWORD ZEBEXPORT_DEFAULT_PASSWORD=$ZEB_DB_PASSWORD
  make_root_with_admin "$ws/intg"
  mkdir -p -- "$ws/report"
  JAVA_HOME=$(source "$shared_prefix/zeb.env" && printf '%s' "$JAVA_HOME")
  # The scheduling application reports from this root into this folder.
  export JAVA_HOME ZEB_INTG_ROOT=$ws/intg ZEB_REPORT_DIR=$ws/report
  unset INTG_HOME
}

# Makes a private copy of the shared prefix in WS and runs everything after it there. The shared
# prefix's Wine server is stopped first: it writes the registry to the prefix's files only when
# it ends, and programs of earlier tests (console servers) would keep it running indefinitely.
use_private_prefix() {
  local ws=$1
  WINEPREFIX=$shared_prefix wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$shared_prefix timeout 60 wineserver -w >/dev/null 2>&1 ||
    fail "the Wine server of $shared_prefix did not end"
  [[ -f $shared_prefix/system.reg ]] || fail "$shared_prefix holds no registry"
  private_prefix=$ws/prefix
  cp -a --reflink=auto -- "$shared_prefix" "$private_prefix"
  export WINEPREFIX=$private_prefix
}

# One export: zebhost.exe run demo-mingw.ini --costs in WS; standard output and error go to
# WS/NAME.out and WS/NAME.err (the error stream is also shown). The exit status is in `status`.
run_module() {
  local ws=$1 name=$2
  note "run $name: zebhost.exe run demo-mingw.ini --costs"
  status=0
  (cd "$ws" && wine "$ZEB_E2E_ZEBHOST_EXE" run demo-mingw.ini --costs \
    >"$ws/$name.out" 2>"$ws/$name.err.crlf") || status=$?
  # Windows programs end their lines with CR LF.
  tr -d '\r' <"$ws/$name.err.crlf" >"$ws/$name.err"
  sed 's/^/   | /' "$ws/$name.err"
  note "exit status $status"
}

expect_line() {
  grep -qxF -- "$2" "$1" || fail "no line \"$2\" in $(basename "$1")"
}
expect_no_line() {
  ! grep -qxF -- "$2" "$1" || fail "unexpected line \"$2\" in $(basename "$1")"
}
expect_no_message() {
  ! grep -q '^message \[' "$1" || fail "unexpected message box in $(basename "$1")"
}

# The report of the application that the run launched: the index of the projects' pages appears
# in WS/report (after the project's own page) and the project's text, in its folder
# WS/report/PUMPSTN1, lists every activity of the example.
expect_report() {
  local ws=$1 name=$2
  wait_until 120 test -f "$ws/report/schedule-report.html" ||
    fail "the application wrote no report page after run $name"
  # The application prints the page's path last; then it has finished.
  wait_until 20 grep -q '^Report page: ' "$ws/$name.out" || true
  local id
  while read -r id; do
    grep -qF -- "$id" "$ws/report/PUMPSTN1/schedule-report.txt" ||
      fail "activity $id is not in the report"
  done <"$ws/check-$name/expected/activities"
  note "the application reported the project: $ws/report/PUMPSTN1/schedule-report.html"
}

# After every run the login's password in Misc.Tmp is blanks (field 7 of each project line) and
# the file is closed to other users of the machine, its group too (mode 0600).
expect_password_blanked() {
  local lines=$1/Misc.Tmp
  [[ -s $lines ]] || fail "no Misc.Tmp in $1"
  awk -F'[|] ' '$7 !~ /^ *$/ { exit 1 }' "$lines" || fail "Misc.Tmp still holds the password"
  [[ $(stat -c %a -- "$lines") == 600 ]] ||
    fail "Misc.Tmp is open to other users (mode $(stat -c %a -- "$lines"))"
}

expect_no_report() {
  [[ ! -e $1/report/schedule-report.html ]] || fail "the application was launched"
}

case_prefix() {
  note "scripts/wine-prefix $WINEPREFIX $ZEB_E2E_BUILD"
  "$ZEB_E2E_SOURCE/scripts/wine-prefix" "$WINEPREFIX" "$ZEB_E2E_BUILD" >/dev/null
  [[ -f $WINEPREFIX/zeb.env ]] || fail "scripts/wine-prefix wrote no zeb.env"
}

case_example_loads() {
  local ws
  ws=$(new_workspace "$(backend_name example_loads)")
  prepare_run "$ws"
  local project=$ws/demo/project hostdata=$ws/demo/hostdata
  run_module "$ws" run1
  ((status == 0)) || fail "the run failed (exit status $status)"
  [[ ! -f $project/SPANNET.LOG ]] || fail "the importer wrote SPANNET.LOG"
  expect_line "$ws/run1.err" "status 3: P6 Database is Loaded"
  expect_no_message "$ws/run1.err"
  expect_password_blanked "$project"
  check_database "$ws/intg" "$project" "$hostdata" "$ws/check-run1"
  expect_report "$ws" run1

  rm -rf -- "$ws"/report/*
  run_module "$ws" run2
  ((status == 0)) || fail "the second run failed (exit status $status)"
  check_database "$ws/intg" "$project" "$hostdata" "$ws/check-run2"
  [[ $(db_query "$ws/intg" "SELECT count(*) FROM projects" | cut -f2) == 2 ]] ||
    fail "the first load is not kept as a revision"
  expect_report "$ws" run2
  rm -rf -- "$ws"
}

case_importer_rejects() {
  local ws
  ws=$(new_workspace importer_rejects)
  prepare_run "$ws"
  local project=$ws/demo/project hostdata=$ws/demo/hostdata
  run_module "$ws" run1
  ((status == 0)) || fail "the run of the intact example failed (exit status $status)"
  check_database "$ws/intg" "$project" "$hostdata" "$ws/check-run1"
  expect_report "$ws" run1

  # The first activity twice: the converter passes it on, the importer refuses an identifier
  # given twice.
  local interface=$project/$E2E_INTERFACE_FILE
  awk '{ print } /^G/ && substr($0, 6, 1) != "*" && !done { print; done = 1 }' \
    "$interface" >"$interface.part"
  mv -f -- "$interface.part" "$interface"
  rm -rf -- "$ws"/report/*
  run_module "$ws" run2
  ((status == 1)) || fail "the rejected run ended with exit status $status, expected 1"
  local log=$project/SPANNET.LOG
  [[ -f $log ]] || fail "the importer wrote no SPANNET.LOG"
  local activities
  activities=$(wc -l <"$ws/check-run1/expected/activities")
  [[ $(grep -c . "$project/Activity.Tmp") == $((activities + 1)) ]] ||
    fail "Activity.Tmp does not hold the duplicated activity"
  grep -q '^Activity.Tmp line ' "$log" || fail "SPANNET.LOG names no line of Activity.Tmp"
  expect_line "$ws/run2.err" "status 3: Error in loading into P6 database"
  expect_password_blanked "$project"
  grep -q '^error dialog: .*SPANNET\.LOG$' "$ws/run2.err" || fail "the error dialog was not shown"
  local line
  while IFS= read -r line; do
    line=${line%$'\r'}
    [[ -z $line ]] || grep -qF -- "$line" "$ws/run2.err" ||
      fail "the error dialog lacks the log line \"$line\""
  done <"$log"
  # Nothing of the rejected run is loaded: the database is as the first run left it.
  mkdir -p -- "$ws/check-run2"
  shown_counts "$ws/intg" >"$ws/check-run2/counts"
  diff -u "$ws/check-run1/counts" "$ws/check-run2/counts" ||
    fail "the rejected run changed the rows per table"
  note "the earlier load is unchanged: $(tr '\n' ' ' <"$ws/check-run2/counts")"
  expect_no_report "$ws"
  rm -rf -- "$ws"
}

case_application_running() {
  local ws
  ws=$(new_workspace application_running)
  prepare_run "$ws"
  use_private_prefix "$ws"
  # The application of the association is a Windows program that keeps running until told.
  mkdir -p -- "$ws/app"
  cp -- "$ZEB_E2E_HOLD_APP" "$ws/app/PM.exe"
  local app
  app=$(windows_path "$ws/app/PM.exe")
  wine reg add 'HKCR\xerFile\Shell\open\command' /ve /t REG_SZ /d "\"$app\" /F \"%1\"" /f \
    >/dev/null
  (cd "$ws/app" && exec wine "$ws/app/PM.exe" ready stop) &
  hold_pid=$!
  wait_until 60 test -f "$ws/app/ready" || fail "the application stand-in did not start"
  note "application running: $app"

  run_module "$ws" run1
  kill -0 "$hold_pid" 2>/dev/null || fail "the application ended during the run"
  : >"$ws/app/stop"
  ((status == 1)) || fail "the run ended with exit status $status, expected 1"
  expect_line "$ws/run1.err" "message [Error (Scheduling)]: Please close the Primavera Project Management application before invoking this feature."
  expect_no_line "$ws/run1.err" "status 3: P6 Database is Loaded"
  [[ -s $ws/demo/project/Activity.Tmp ]] || fail "the conversion did not run"
  [[ ! -f $ws/demo/project/SPANNET.LOG ]] || fail "the importer ran"
  db_query "$ws/intg" >"$ws/counts"
  [[ $(count_of "$ws/counts" projects) == 0 && $(count_of "$ws/counts" activities) == 0 ]] ||
    fail "the importer loaded the schedule: $(tr '\n' ' ' <"$ws/counts")"
  note "nothing loaded: $(tr '\n' ' ' <"$ws/counts")"
  wait_until 30 bash -c "! kill -0 $hold_pid 2>/dev/null" ||
    fail "the application stand-in did not end"
  hold_pid=
  expect_no_report "$ws"
  cleanup
  private_prefix=
  rm -rf -- "$ws"
}

case_no_association() {
  local ws
  ws=$(new_workspace no_association)
  prepare_run "$ws"
  use_private_prefix "$ws"
  wine reg delete 'HKCR\xerFile' /f >/dev/null 2>&1 || true
  wine reg delete 'HKCR\.xer' /f >/dev/null 2>&1 || true
  if wine reg query 'HKCR\xerFile' >/dev/null 2>&1 || wine reg query 'HKCR\.xer' >/dev/null 2>&1
  then
    fail "the .xer association could not be removed"
  fi
  note "no .xer association in $WINEPREFIX"

  run_module "$ws" run1
  ((status == 0)) || fail "the run failed (exit status $status)"
  expect_line "$ws/run1.err" "status 3: P6 Database is Loaded"
  expect_no_message "$ws/run1.err"
  [[ ! -f $ws/demo/project/SPANNET.LOG ]] || fail "the importer wrote SPANNET.LOG"
  check_database "$ws/intg" "$ws/demo/project" "$ws/demo/hostdata" "$ws/check-run1"
  expect_no_report "$ws"
  cleanup
  private_prefix=
  rm -rf -- "$ws"
}

case_check_example() {
  local ws
  ws=$(new_workspace check_example)
  prepare_run "$ws"
  local project=$ws/demo/project name status
  for name in clean dangling; do
    if [[ $name == dangling ]]; then
      sed -i 's/^H     000900010710 000900011010/H     000900010710 000900099999/' \
        "$project/$E2E_INTERFACE_FILE"
    fi
    note "check $name: zebhost.exe check demo-mingw.ini --costs"
    status=0
    (cd "$ws" && wine "$ZEB_E2E_ZEBHOST_EXE" check demo-mingw.ini --costs \
      >"$ws/$name.out.crlf" 2>"$ws/$name.err") || status=$?
    tr -d '\r' <"$ws/$name.out.crlf" >"$ws/$name.out"
    sed 's/^/   | /' "$ws/$name.out"
    if [[ $name == clean ]]; then
      # The example's schedule fails five health metrics: warnings only (native_review.sh).
      ((status == 3)) || fail "the check of the example ended with exit status $status"
      expect_line "$ws/clean.out" "warning: schedule health: 5 of 10 metrics fail (1 Logic, 3 Lags, 4 Relationship types, 6 High float, 10 Resources); see the health lines"
      expect_line "$ws/clean.out" "check: 0 problems, 1 warning: a load would succeed"
      expect_line "$ws/clean.out" "change: activities 0 -> 32"
    else
      ((status == 1)) || fail "the check of the dangling link ended with exit status $status"
      expect_line "$ws/dangling.out" "problem: PUMPSTN.NET line 42 (H, activity 000900010710): links to 000900099999, which no G record defines"
    fi
  done
  ! ls "$project"/*.Tmp >/dev/null 2>&1 || fail "the check wrote network files into the project"
  db_query "$ws/intg" >"$ws/counts"
  [[ $(count_of "$ws/counts" projects) == 0 ]] || fail "the check loaded the project"
  rm -rf -- "$ws"
}

case_own_project() {
  local ws
  ws=$(new_workspace own_project)
  [[ -f $shared_prefix/zeb.env ]] || fail "no $shared_prefix/zeb.env: run the prefix case first"
  copy_example demo-mingw.ini "$ws"
  # A project of one's own: its own folder, the build's installation folder as a Windows path.
  set_ini_value "$ws/demo-mingw.ini" Host InstallDir "$(windows_path "$install_dir")"
  local project=$ws/demo/project hostdata=$ws/demo/hostdata
  # scripts/run stores the default password in the prefix's credential store.
  use_private_prefix "$ws"
  local -a run_env=(env -u ZEB_DB_PASSWORD -u ZEBEXPORT_DEFAULT_PASSWORD -u INTG_HOME
    ZEB_WINE_BUILD="$ZEB_E2E_BUILD" ZEB_RUN_INTG_ROOT="$ws/intg" XDG_CONFIG_HOME="$ws/config")
  local password ws_windows
  ws_windows=$(windows_path "$ws")
  local name watcher
  for name in run1 run2; do
    note "scripts/run demo-mingw.ini --costs ($name)"
    status=0
    # The machine environments of javaw.exe and of the importer's Java of this run (their
    # command lines name the workspace) while the run lasts.
    (
      while :; do
        for pid in $(pgrep -f 'zebjava.bin.javaw\.exe|xmlimport\.ImportDemoApp'); do
          if grep -qF -e "$ws" -e "$ws_windows" "/proc/$pid/cmdline" 2>/dev/null; then
            tr '\0' '\n' <"/proc/$pid/environ" >>"$ws/$name.environments" 2>/dev/null || true
          fi
        done
        sleep 0.05
      done
    ) &
    watcher=$!
    "${run_env[@]}" "$ZEB_E2E_SOURCE/scripts/run" "$ws/demo-mingw.ini" --costs \
      >"$ws/$name.out" 2>"$ws/$name.err.crlf" || status=$?
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    tr -d '\r' <"$ws/$name.err.crlf" >"$ws/$name.err"
    sed 's/^/   | /' "$ws/$name.err"
    ((status == 0)) || { cat "$ws/$name.out" >&2; fail "scripts/run failed (exit status $status)"; }
    expect_line "$ws/$name.err" "status 3: P6 Database is Loaded"
    grep -q '^zebhost: Activity.Tmp: ' "$ws/$name.out" || fail "no verdict lines in $name.out"
    check_database "$ws/intg" "$project" "$hostdata" "$ws/check-$name"
    # No program that the run started had the password (the one scripts/run keeps for the
    # user) in its environment, in any name.
    password=$(head -n1 -- "$ws/config/zebexport/db-password")
    [[ -n $password && -s $ws/$name.environments ]] || fail "the environments of javaw.exe and Java were not seen"
    ! grep -qiE '^(ZEB_DB_PASSWORD|ZEBEXPORT_DEFAULT_PASSWORD)=' "$ws/$name.environments" ||
      fail "a password variable reached javaw.exe or Java"
    ! grep -qF -- "$password" "$ws/$name.environments" ||
      fail "the password reached the environment of javaw.exe or Java"
    # The Wine server of scripts/run creates files with the umask 077.
    [[ $(stat -c %a -- "$project/Misc.Tmp") == 600 ]] ||
      fail "Misc.Tmp has mode $(stat -c %a -- "$project/Misc.Tmp"), not 600"
  done

  # The other two commands in the same one-command form.
  note "scripts/run check demo-mingw.ini --costs"
  status=0
  "${run_env[@]}" "$ZEB_E2E_SOURCE/scripts/run" check "$ws/demo-mingw.ini" --costs \
    >"$ws/check.out.crlf" 2>"$ws/check.err" || status=$?
  tr -d '\r' <"$ws/check.out.crlf" >"$ws/check.out"
  # 0 clean, 3 warnings only: either way no problem, and a load would succeed.
  ((status == 0 || status == 3)) ||
    { cat "$ws/check.out" "$ws/check.err" >&2; fail "scripts/run check: exit status $status"; }
  grep -qE '^check: 0 problems, .*: a load would succeed$' "$ws/check.out" ||
    fail "scripts/run check does not say that a load would succeed"
  note "scripts/run convert demo-mingw.ini --costs"
  status=0
  "${run_env[@]}" "$ZEB_E2E_SOURCE/scripts/run" convert "$ws/demo-mingw.ini" --costs \
    >"$ws/convert.out" 2>"$ws/convert.err" || status=$?
  ((status == 0)) || { cat "$ws/convert.out" "$ws/convert.err" >&2; fail "scripts/run convert: exit status $status"; }
  grep -q '^zebhost: Activity.Tmp: ' "$ws/convert.out" || fail "no verdict lines in convert.out"
  expect_password_blanked "$project"
  local password_file=$ws/config/zebexport/db-password
  [[ -s $password_file ]] || fail "no password kept in $password_file"
  [[ $(stat -c %a "$password_file") == 600 ]] || fail "$password_file is readable by others"
  cleanup
  private_prefix=
  rm -rf -- "$ws"
}

# The default password from the user's credential store, as a site keeps it: stored with
# "zebhost credential set" from standard input, the run logs in with it (no environment variable
# for tests); cleared, the login fails.
case_credential_store() {
  local ws
  ws=$(new_workspace credential_store)
  prepare_run "$ws"
  use_private_prefix "$ws"
  local project=$ws/demo/project hostdata=$ws/demo/hostdata
  printf '%s\n' "$ZEB_DB_PASSWORD" | wine "$ZEB_E2E_ZEBHOST_EXE" credential set \
    >"$ws/set.out" 2>&1 || fail "zebhost credential set failed: $(tr -d '\r' <"$ws/set.out")"
  unset ZEBEXPORT_DEFAULT_PASSWORD
  # A password with the field separator of the network files cannot be carried to the importer:
  # refused where it is set, with the reason; the stored one stays.
  local separated="Bar| tail-SECRET-9" set_status=0
  printf '%s\n' "$separated" | wine "$ZEB_E2E_ZEBHOST_EXE" credential set \
    >"$ws/set-separated.out" 2>&1 || set_status=$?
  ((set_status == 1)) || fail "credential set took a password with \"|\" (exit status $set_status)"
  grep -qF 'the password contains "|", the field separator' "$ws/set-separated.out" ||
    fail "credential set does not say why: $(tr -d '\r' <"$ws/set-separated.out")"
  run_module "$ws" run1
  ((status == 0)) || fail "the run with the stored password failed (exit status $status)"
  expect_password_blanked "$project"
  check_database "$ws/intg" "$project" "$hostdata" "$ws/check-run1"

  # The conversion alone leaves blanks where the password goes.
  note "zebhost.exe convert demo-mingw.ini --costs"
  (cd "$ws" && wine "$ZEB_E2E_ZEBHOST_EXE" convert demo-mingw.ini --costs >"$ws/convert.out" \
    2>&1) || fail "zebhost convert failed: $(tr -d '\r' <"$ws/convert.out")"
  expect_password_blanked "$project"

  # The same password from the variable for tests: the run stops with the reason before any
  # network file is written, and no part of the password is left in Misc.Tmp.
  ZEBEXPORT_DEFAULT_PASSWORD=$separated run_module "$ws" separated
  ((status == 1)) || fail "the run with \"|\" in the password ended with exit status $status"
  grep -qF 'The Primavera password contains "|", the field separator of the network files' \
    "$ws/separated.err" || fail "the run does not say why it stopped"
  ! grep -q SECRET "$project/Misc.Tmp" || fail "a part of the password is in Misc.Tmp"

  wine "$ZEB_E2E_ZEBHOST_EXE" credential clear >"$ws/clear.out" 2>&1 ||
    fail "zebhost credential clear failed"
  run_module "$ws" run2
  ((status == 1)) || fail "the run without a password ended with exit status $status, expected 1"
  [[ -f $project/SPANNET.LOG ]] || fail "the importer wrote no SPANNET.LOG"
  expect_password_blanked "$project"
  cleanup
  private_prefix=
  rm -rf -- "$ws"
}

# An importer killed while it runs (javaw.exe ended from outside; Wine reports exit status 0 for
# a killed process): the importer's log says that the import did not finish, the run fails with
# it in the error dialog and launches nothing, and nothing is loaded. Another writer holds the
# database meanwhile, so the importer is still waiting for it when javaw.exe is killed.
case_importer_killed() {
  local ws
  ws=$(new_workspace importer_killed)
  prepare_run "$ws"
  use_private_prefix "$ws"
  local project=$ws/demo/project how holder
  local unfinished="The import did not finish: the importer was ended before it completed the load, and the database keeps what it held before the run."
  for how in kill taskkill; do
    "$ZEB_E2E_JAVA" -cp "$ZEB_E2E_SQLITE_JAR" "$(dirname "$0")/HoldDatabase.java" \
      "$ws/intg/scheduling.db" >"$ws/hold-$how.out" 2>&1 &
    holder=$!
    wait_until 60 grep -qx holding "$ws/hold-$how.out" 2>/dev/null || fail "the database is not held"
    rm -f -- "$ws"/report/* "$project/SPANNET.LOG"
    note "run $how: zebhost.exe run demo-mingw.ini --costs"
    (
      cd "$ws" && status=0 &&
        wine "$ZEB_E2E_ZEBHOST_EXE" run demo-mingw.ini --costs >"$ws/$how.out" \
          2>"$ws/$how.err.crlf" || status=$?
      echo "$status" >"$ws/$how.status"
    ) &
    local run=$!
    # The log's lines end in CR LF.
    wait_until 120 grep -qF "$unfinished" "$project/SPANNET.LOG" 2>/dev/null ||
      fail "the importer did not start"
    local javaw
    wait_until 30 pgrep -f 'zebjava.bin.javaw\.exe' >/dev/null || fail "no javaw.exe runs"
    javaw=$(pgrep -f 'zebjava.bin.javaw\.exe' | head -n1)
    if [[ $how == kill ]]; then
      note "kill -9 javaw.exe (process $javaw)"
      kill -9 "$javaw"
    else
      note "wine taskkill /F /IM javaw.exe"
      wine taskkill /F /IM javaw.exe >"$ws/taskkill.out" 2>&1 || true
    fi
    wait "$run" || true
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
    tr -d '\r' <"$ws/$how.err.crlf" >"$ws/$how.err"
    sed 's/^/   | /' "$ws/$how.err"
    status=$(<"$ws/$how.status")
    note "exit status $status"
    ((status == 1)) || fail "the run whose importer was killed ended with exit status $status"
    expect_line "$ws/$how.err" "status 3: Error in loading into P6 database"
    grep -q '^error dialog: .*SPANNET\.LOG$' "$ws/$how.err" || fail "the error dialog was not shown"
    grep -qF -- "$unfinished" "$ws/$how.err" || fail "the error dialog lacks the log's line"
    expect_password_blanked "$project"
    db_query "$ws/intg" >"$ws/counts-$how"
    [[ $(count_of "$ws/counts-$how" projects) == 0 ]] ||
      fail "the killed import loaded the project: $(tr '\n' ' ' <"$ws/counts-$how")"
    expect_no_report "$ws"
  done
  cleanup
  private_prefix=
  rm -rf -- "$ws"
}

case ${1:-} in
  prefix | example_loads | importer_rejects | application_running | no_association | \
    check_example | own_project | credential_store | importer_killed)
    "case_$1"
    ;;
  *)
    echo "usage: $0 prefix|example_loads|importer_rejects|application_running|no_association|check_example|own_project|credential_store|importer_killed" >&2
    exit 2
    ;;
esac
note "passed"
