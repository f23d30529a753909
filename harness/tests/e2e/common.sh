# Shared steps of the end-to-end tests (sourced by wine_run.sh and native_import.sh): a
# workspace with a copy of the example project, a schedule database of its own with the user
# "admin", and the check that the database holds exactly what the example's files hold.
#
# Expects: ZEB_E2E_SOURCE (source tree), ZEB_E2E_BUILD (build tree), ZEB_E2E_WORK (folder for
# the workspaces), ZEB_E2E_JAVA (java), ZEB_E2E_IMPORTER_JAR, ZEB_E2E_SQLITE_JAR; for a
# schedule database on the test server instead of the SQLite file, ZEB_E2E_BACKEND=postgres,
# ZEB_E2E_POSTGRES_DIR (the server's folder, scripts/postgres) and ZEB_E2E_POSTGRESQL_JAR.

set -euo pipefail

: "${ZEB_E2E_SOURCE:?}" "${ZEB_E2E_BUILD:?}" "${ZEB_E2E_WORK:?}" "${ZEB_E2E_JAVA:?}"
: "${ZEB_E2E_IMPORTER_JAR:?}" "${ZEB_E2E_SQLITE_JAR:?}"

readonly E2E_BACKEND=${ZEB_E2E_BACKEND:-sqlite}

# The example's interface file (RUK: the Primavera project name PUMPSTN and ".NET").
readonly E2E_INTERFACE_FILE=PUMPSTN.NET

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# The workspace name of test NAME on this backend: NAME itself on SQLite, else NAME_BACKEND.
backend_name() {
  if [[ $E2E_BACKEND == sqlite ]]; then printf '%s\n' "$1"; else printf '%s\n' "$1_$E2E_BACKEND"; fi
}

# A fresh, empty workspace folder for test NAME; its path is printed.
new_workspace() {
  local ws="$ZEB_E2E_WORK/$1"
  rm -rf -- "$ws"
  mkdir -p -- "$ws"
  printf '%s\n' "$ws"
}

# Copies the example project (its host data and project folder, without the output of earlier
# runs) and the project file INI of examples/ into WS.
copy_example() {
  local ini=$1 ws=$2
  cp -R -- "$ZEB_E2E_SOURCE/examples/demo" "$ws/demo"
  rm -f -- "$ws"/demo/project/*.Tmp "$ws/demo/project/SPANNET.LOG"
  cp -- "$ZEB_E2E_SOURCE/examples/$ini" "$ws/$ini"
}

# Sets KEY=VALUE in section SECTION of the INI file FILE, replacing the key's earlier lines
# there; the section must exist. The value is taken literally (backslashes included).
set_ini_value() {
  local file=$1
  E2E_SECTION=$2 E2E_KEY=$3 E2E_VALUE=$4 awk '
    BEGIN { header = "[" tolower(ENVIRON["E2E_SECTION"]) "]"; key = ENVIRON["E2E_KEY"] }
    /^[ \t]*\[/ { inside = (tolower($0) == header) }
    inside && index($0, key "=") == 1 { next }
    { print }
    inside && tolower($0) == header { print key "=" ENVIRON["E2E_VALUE"]; found = 1 }
    END { if (!found) exit 3 }
  ' "$file" >"$file.part" || fail "no section [$2] in $file"
  mv -f -- "$file.part" "$file"
}

# A random password of 32 hexadecimal digits.
new_password() { od -An -tx1 -N16 /dev/urandom | tr -d ' \n'; }

# The class path entries of the JDBC drivers in the lib folder of the Integration API root ROOT.
lib_jars() {
  local jars=("$1"/lib/*.jar)
  local IFS=:
  printf '%s' "${jars[*]}"
}

# The superuser's psql on the test server.
server_psql() { "$ZEB_E2E_SOURCE/scripts/postgres" psql "$ZEB_E2E_POSTGRES_DIR" "$@"; }

# Prepares the Integration API root ROOT (its lib folder with the JDBC drivers; on the test
# server a new database of its own, named by importer.properties) and adds the database user
# "admin" with the password of ZEB_DB_PASSWORD.
make_root_with_admin() {
  local root=$1
  mkdir -p -- "$root/lib"
  cp -- "$ZEB_E2E_SQLITE_JAR" "$root/lib/sqlite-jdbc.jar"
  if [[ $E2E_BACKEND == postgres ]]; then
    : "${ZEB_E2E_POSTGRES_DIR:?}" "${ZEB_E2E_POSTGRESQL_JAR:?}"
    cp -- "$ZEB_E2E_POSTGRESQL_JAR" "$root/lib/postgresql.jar"
    # One database per workspace, named after it (lower case letters, digits and "_").
    local database
    database=e2e_$(basename -- "$(dirname -- "$root")" | tr -c 'a-z0-9_\n' '_')
    server_psql -d postgres -c "DROP DATABASE IF EXISTS $database WITH (FORCE)" \
      -c "CREATE DATABASE $database OWNER zeb" || fail "no database $database on the server"
    printf 'jdbc.url=jdbc:postgresql://127.0.0.1:%s/%s?user=zeb\njdbc.password.file=%s\n' \
      "$(<"$ZEB_E2E_POSTGRES_DIR/port")" "$database" "$ZEB_E2E_POSTGRES_DIR/pgpass" \
      >"$root/importer.properties"
  fi
  "$ZEB_E2E_JAVA" -cp "$ZEB_E2E_IMPORTER_JAR:$(lib_jars "$root")" \
    -Dprimavera.bootstrap.home="$root" xmlimport.Users add admin ||
    fail "xmlimport.Users add admin failed"
}

# Runs DbQuery on the database of ROOT: without SQL the rows per table, else the rows of each
# query, each row led by the query's number.
db_query() {
  local root=$1
  shift
  if [[ $E2E_BACKEND == postgres ]]; then
    # The driver reads the password from the file that PGPASSFILE names.
    PGPASSFILE=$ZEB_E2E_POSTGRES_DIR/pgpass "$ZEB_E2E_JAVA" -cp "$(lib_jars "$root")" \
      "$ZEB_E2E_SOURCE/harness/tests/e2e/DbQuery.java" \
      "$(sed -n 's/^jdbc\.url=//p' "$root/importer.properties")" "$@"
  else
    "$ZEB_E2E_JAVA" -cp "$ZEB_E2E_SQLITE_JAR" "$ZEB_E2E_SOURCE/harness/tests/e2e/DbQuery.java" \
      "$root/scheduling.db" "$@"
  fi
}

# The value of TABLE in a "TABLE COUNT" listing FILE (empty when absent).
count_of() { awk -v t="$2" '$1 == t { print $2 }' "$1"; }

# Writes what the example's files say the database must hold into folder OUT:
#   counts         "TABLE COUNT" lines for the tables of the schedule
#   activities     activity identifiers                   (G records)
#   relationships  "ACTIVITY LINKED" pairs                 (links of H records)
#   assignments    "ACTIVITY RESOURCE" pairs               (items of K records)
#   costs          "ACTIVITY AMOUNT" pairs                 (amounts above 0 of N records)
# From the interface file: activities, relationships, resource assignments, costs; from the
# host's data files: code types and values (ZOCODES.STD), spending curves (ZOCODES2.STD);
# from the network files, for what the converter adds itself: resources (the procurement
# resources join the D records' ones in Retl.Tmp) and activity codes (the code fields that
# Activity.Tmp derives from the identifiers). Each list is sorted.
expected_from_files() {
  local project=$1 hostdata=$2 out=$3
  mkdir -p -- "$out"
  local interface="$project/$E2E_INTERFACE_FILE"
  [[ -f $interface && -f $project/Activity.Tmp && -f $project/Retl.Tmp ]] ||
    fail "the interface file or the network files are missing in $project"
  # Records: a letter in column 0; header lines ("G    *") have "*" in column 5.
  tr -d '\r' <"$interface" | awk -v out="$out" '
    function field(col, width,    v) { v = substr($0, col + 1, width); gsub(/ +$/, "", v); return v }
    function blank(text) { return text ~ /^ *$/ }
    substr($0, 6, 1) == "*" { next }
    /^G/ { print field(6, 12) > (out "/activities") }
    /^H/ { for (k = 0; k < 3; k++) if (!blank(field(19 + 20 * k, 12)))
             print field(6, 12), field(19 + 20 * k, 12) > (out "/relationships") }
    /^K/ { for (i = 0; i < 4; i++) if (!blank(field(20 + 10 * i, 4)))
             print field(6, 12), field(20 + 10 * i, 4) > (out "/assignments") }
    /^N/ { for (j = 0; j < 2; j++) { a = field(24 + 14 * j, 8); gsub(/^ +/, "", a)
             if (a + 0 > 0) print field(6, 12), a + 0 > (out "/costs") } }
  '
  local list
  for list in activities relationships assignments costs; do
    touch "$out/$list"
    LC_ALL=C sort -o "$out/$list" "$out/$list"
  done
  {
    echo "activities $(wc -l <"$out/activities")"
    echo "relationships $(wc -l <"$out/relationships")"
    echo "resource_assignments $(wc -l <"$out/assignments")"
    echo "costs $(wc -l <"$out/costs")"
    echo "code_types $(tr -d '\r' <"$hostdata/ZOCODES.STD" | grep -c '^CDEF' || true)"
    echo "code_values $(tr -d '\r' <"$hostdata/ZOCODES.STD" | grep -c '^COTL' || true)"
    echo "curves $(tr -d '\r' <"$hostdata/ZOCODES2.STD" | grep -c '^CURV' || true)"
    echo "resources $(grep -c . "$project/Retl.Tmp" || true)"
    echo "activity_codes $(tr -d '\r' <"$project/Activity.Tmp" | awk '
      { n = split(substr($0, 109), f, "|"); for (i = 1; i <= n; i++) if (f[i] !~ /^ *$/) c++ }
      END { print c + 0 }')"
  } >"$out/counts"
}

# The newest revision, the project that the application shows (SQL).
E2E_SHOWN="(SELECT max(project_id) FROM projects)"

# "TABLE COUNT" lines of the shown revision (projects: the number of project names).
shown_counts() {
  local root=$1 p=$E2E_SHOWN
  db_query "$root" \
    "SELECT 'projects', count(DISTINCT name) FROM projects" \
    "SELECT 'activities', count(*) FROM activities WHERE project_id = $p" \
    "SELECT 'relationships', count(*) FROM relationships r
       JOIN activities a ON a.activity_id = r.activity_id WHERE a.project_id = $p" \
    "SELECT 'resource_assignments', count(*) FROM resource_assignments r
       JOIN activities a ON a.activity_id = r.activity_id WHERE a.project_id = $p" \
    "SELECT 'costs', count(*) FROM costs r
       JOIN activities a ON a.activity_id = r.activity_id WHERE a.project_id = $p" \
    "SELECT 'code_types', count(*) FROM code_types WHERE project_id = $p" \
    "SELECT 'code_values', count(*) FROM code_values v
       JOIN code_types t ON t.code_type_id = v.code_type_id WHERE t.project_id = $p" \
    "SELECT 'curves', count(*) FROM curves WHERE project_id = $p" \
    "SELECT 'resources', count(*) FROM resources WHERE project_id = $p" \
    "SELECT 'activity_codes', count(*) FROM activity_codes r
       JOIN activities a ON a.activity_id = r.activity_id WHERE a.project_id = $p" |
    awk -F'\t' '{ print $2, $3 }'
}

# Checks that the database of ROOT holds exactly one project, the example's, whose newest
# revision holds exactly the rows that expected_from_files (run on PROJECT and HOSTDATA)
# derives; details into folder OUT.
check_database() {
  local root=$1 project=$2 hostdata=$3 out=$4 p=$E2E_SHOWN
  expected_from_files "$project" "$hostdata" "$out/expected"
  shown_counts "$root" >"$out/counts" || fail "the database of $root cannot be read"
  db_query "$root" \
    "SELECT identifier FROM activities WHERE project_id = $p" \
    "SELECT a.identifier || ' ' || b.identifier FROM relationships r
       JOIN activities a ON a.activity_id = r.activity_id
       JOIN activities b ON b.activity_id = r.linked_activity_id WHERE a.project_id = $p" \
    "SELECT a.identifier || ' ' || s.code FROM resource_assignments x
       JOIN activities a ON a.activity_id = x.activity_id
       JOIN resources s ON s.resource_id = x.resource_id WHERE a.project_id = $p" \
    "SELECT a.identifier || ' ' || c.amount FROM costs c
       JOIN activities a ON a.activity_id = c.activity_id WHERE a.project_id = $p" >"$out/rows" ||
    fail "the rows of the database of $root cannot be read"
  local problems=0 table expected actual
  [[ $(count_of "$out/counts" projects) == 1 ]] ||
    { echo "projects: $(count_of "$out/counts" projects), expected 1" >&2; problems=1; }
  while read -r table expected; do
    actual=$(count_of "$out/counts" "$table")
    if [[ $actual != "$expected" ]]; then
      echo "$table: ${actual:-none} rows, expected $expected" >&2
      problems=1
    fi
  done <"$out/expected/counts"
  local number=1 list
  for list in activities relationships assignments costs; do
    awk -F'\t' -v n="$number" '$1 == n { print $2 }' "$out/rows" | LC_ALL=C sort >"$out/$list"
    if ! diff -u "$out/expected/$list" "$out/$list" >"$out/$list.diff"; then
      echo "$list differ from the example's (expected, database):" >&2
      cat "$out/$list.diff" >&2
      problems=1
    fi
    number=$((number + 1))
  done
  if ((problems)); then
    echo "rows per table:" >&2
    cat "$out/counts" >&2
    fail "the database does not hold exactly the example's schedule"
  fi
  note "database holds exactly the example: $(tr '\n' ' ' <"$out/expected/counts")"
}

# A workspace NAME holding a copy of the example for the native stand-in host: sets `ws`, `ini`
# (its demo.ini, with the importer's installation directory and the Integration API root `root`),
# `project` (its project folder) and exports ZEB_DB_PASSWORD, also as the module's default
# password, for the database user "admin" that it adds.
native_example_workspace() {
  ws=$(new_workspace "$1")
  copy_example demo.ini "$ws"
  ini=$ws/demo.ini
  project=$ws/demo/project
  root=$ws/intg
  set_ini_value "$ini" Host InstallDir "$(dirname "$ZEB_E2E_IMPORTER_JAR")"
  set_ini_value "$ini" 'Settings\Schedule' IntegrationRoot "$root"
  ZEB_DB_PASSWORD=$(new_password)
  export ZEB_DB_PASSWORD ZEBEXPORT_DEFAULT_PASSWORD=$ZEB_DB_PASSWORD
  make_root_with_admin "$root"
}
