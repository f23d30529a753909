# Shared set-up of scripts/demo and scripts/run (sourced, not run): the Windows build, the Wine
# prefix build/wineprefix with the Java runtime and the scheduling application, the Integration
# API root of the build and its database user "admin".
#
#   zeb_wine_setup ROOT JOBS
#
# After it: WINEPREFIX, WINEDEBUG, JAVA_HOME (javaw.exe of the prefix), INTG_HOME (the build's
# Integration API root, Windows form), ZEB_INTG_ROOT and ZEB_REPORT_DIR are exported; the password
# of "admin" is stored as the module's default password in the prefix's credential store (zebhost
# credential set), which the module logs in with when the project names no user, and neither
# ZEB_DB_PASSWORD nor ZEBEXPORT_DEFAULT_PASSWORD is left in the environment, so no program that
# Wine starts afterwards (zebhost.exe, javaw.exe, Java, the application) inherits the password;
# the umask is 077, so the files Wine creates (Misc.Tmp among them) are the user's alone; the
# wineserver is stopped when the shell exits.
#
# For the tests: ZEB_WINE_BUILD names an existing mingw build to use as it is (no set-up, no
# build; the prefix is then WINEPREFIX when set), ZEB_RUN_INTG_ROOT an Integration API root of their own instead of the build's.
#
# The password of "admin" is ZEB_DB_PASSWORD when set; otherwise it is kept in
# ${XDG_CONFIG_HOME:-~/.config}/zebexport/db-password (made once, readable by the user only), so
# every demo and run logs in with the same one.

zeb_password_file() { printf '%s/zebexport/db-password' "${XDG_CONFIG_HOME:-$HOME/.config}"; }

# The password of "admin": ZEB_DB_PASSWORD, else the stored one, else a new one, stored.
zeb_db_password() {
  if [[ -n ${ZEB_DB_PASSWORD:-} ]]; then
    printf '%s' "$ZEB_DB_PASSWORD"
    return
  fi
  local file
  file=$(zeb_password_file)
  if [[ ! -s $file ]]; then
    (
      umask 077
      mkdir -p -- "$(dirname "$file")"
      od -An -tx1 -N16 /dev/urandom | tr -d ' \n' >"$file.part"
      mv -f -- "$file.part" "$file"
    )
  fi
  chmod 600 -- "$file"
  head -n1 -- "$file"
}

zeb_wine_setup() {
  local root=$1 jobs=$2
  cd "$root"
  if [[ -n ${ZEB_WINE_BUILD:-} ]]; then
    ZEB_BUILD=$ZEB_WINE_BUILD
  else
    scripts/setup demo
    echo "== Windows build"
    scripts/configure mingw >/dev/null
    cmake --build --preset mingw -j "$jobs" --target zebhost zebexport javaw PMDataImport ZebApp
    ZEB_BUILD=build/mingw
  fi

  # Wine turns an access list into the Unix mode of the file, giving the group the user's rights;
  # the Wine server's umask takes them away again. It is set before any Wine program starts the
  # server (a server that already runs keeps its own).
  umask 077
  local prefix="$root/build/wineprefix"
  if [[ -n ${ZEB_WINE_BUILD:-} && -n ${WINEPREFIX:-} ]]; then prefix=$WINEPREFIX; fi
  echo "== Wine prefix $prefix"
  export WINEPREFIX="$prefix" WINEDEBUG=-all
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  scripts/wine-prefix "$prefix" "$ZEB_BUILD" >/dev/null
  # JAVA_HOME (javaw.exe of the prefix), the Integration API root in both spellings and the
  # folder of the application's report.
  source "$prefix/zeb.env"
  if [[ -n ${ZEB_RUN_INTG_ROOT:-} ]]; then
    mkdir -p -- "$ZEB_RUN_INTG_ROOT/lib"
    cp -- "$ZEB_BUILD/host/intg/lib/"*.jar "$ZEB_RUN_INTG_ROOT/lib/"
    ZEB_INTG_ROOT=$ZEB_RUN_INTG_ROOT
    ZEB_INTG_ROOT_WIN=$(wine winepath -w "$ZEB_RUN_INTG_ROOT" 2>/dev/null | tr -d '\r')
  fi
  # A project file without IntegrationRoot gets the build's root from INTG_HOME. The
  # application reports from ZEB_INTG_ROOT into ZEB_REPORT_DIR.
  export JAVA_HOME INTG_HOME="$ZEB_INTG_ROOT_WIN" ZEB_INTG_ROOT ZEB_REPORT_DIR

  echo "== Database user admin"
  local importer_cp="$ZEB_BUILD/host/install/PMDataImport.jar:$ZEB_INTG_ROOT/lib/*"
  # The user tool reads the password from ZEB_DB_PASSWORD, given to it alone.
  local password
  password=$(zeb_db_password)
  zeb_users() {
    ZEB_DB_PASSWORD=$password java -cp "$importer_cp" \
      -Dprimavera.bootstrap.home="$ZEB_INTG_ROOT" xmlimport.Users "$@"
  }
  # The module takes the password as its default password from the user's credential store of
  # the prefix, where zebhost stores it from standard input: a project that names no user logs in
  # as "admin" with it. Nothing that Wine starts finds it in its environment.
  unset ZEB_DB_PASSWORD ZEBEXPORT_DEFAULT_PASSWORD
  printf '%s\n' "$password" | wine "$ZEB_BUILD/bin/zebhost.exe" credential set >/dev/null
  local users
  users=$(zeb_users list)
  if grep -qx admin <<<"$users"; then
    zeb_users passwd admin
  else
    zeb_users add admin
  fi
}
