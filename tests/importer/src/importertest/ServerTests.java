package importertest;

import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.List;

/** What only a PostgreSQL server does: its schema version table, its locks, a lost client. */
final class ServerTests {
  private ServerTests() {}

  private static void loaded(Site site, int status) throws Exception {
    Check.that(status == 0 && site.logLines() == null, "a successful load: status " + status
        + ", log " + site.logLines() + ", output " + site.lastOutput());
  }

  // The schema version is the row of schema_version; a newer one is refused and nothing changes.
  static void newerSchemaRefused(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    Check.lines(List.of("2"), site.rows("SELECT version FROM schema_version"), "schema version");
    try (Connection c = site.connect(); Statement s = c.createStatement()) {
      s.execute("UPDATE schema_version SET version = 3");
    }
    List<String> before = site.snapshot();
    Check.equal(1, site.load(Fixtures.ruk(site)), "exit status against a newer database");
    Check.lines(List.of("database error: the schedule database has schema version 3, newer than"
        + " this importer's 2; use the importer that made it"), site.logLines(), "SPANNET.LOG");
    Check.lines(before, site.snapshot(), "the newer database unchanged");
  }

  // A load waits for another writer of its project up to the busy timeout, then says so; an
  // import whose process is killed halfway leaves the earlier load, which the application shows
  // and the next load replaces.
  static void heldAndKilled(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    List<String> before = site.snapshot();
    site.properties("busy.timeout.seconds=1");
    try (Connection c = site.connect()) {
      c.setAutoCommit(false);
      try (PreparedStatement s =
          c.prepareStatement("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))")) {
        s.setString(1, "DFLT1");
        s.executeQuery().close();
      }
      Check.equal(1, site.load(Fixtures.ruk(site)), "exit status while the project is held");
      Check.lines(List.of("database error: the schedule database is in use by another import"),
          site.logLines(), "SPANNET.LOG");
      Files.delete(site.log());
      c.rollback();
    }
    Check.lines(before, site.snapshot(), "the database after the refused load");

    site.properties();
    Fixtures.large(site, "DFLT1", 60_000).write(site.net);
    Process load = new ProcessBuilder(Site.JAVA, "-classpath", Site.importerClassPath(),
        "-Dprimavera.bootstrap.home=" + site.root, "xmlimport.ImportDemoApp", site.net.toString())
        .redirectErrorStream(true).redirectOutput(site.base.resolve("killed.out").toFile()).start();
    try {
      // The import holds its project's lock from the start of its transaction to the end.
      boolean holding = false;
      for (int i = 0; i < 600 && !holding && load.isAlive(); i++) {
        holding = !site.rows("SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted")
            .isEmpty();
        if (!holding) Thread.sleep(50);
      }
      Check.that(holding, "the import began its transaction");
    } finally {
      load.destroyForcibly();
      load.waitFor();
    }
    Check.lines(Fixtures.RUK_ROWS, Fixtures.contents(site, "DFLT1"), "the project as it was");
    Path out = site.base.resolve("report");
    Check.equal(0, site.application(out), "exit status of the application after the kill");
    Check.that(site.lastOutput().contains("Project DFLT1: 3 activities"),
        "the earlier load is shown: " + site.lastOutput());
    loaded(site, site.load(Fixtures.ruk(site)));
    Check.lines(List.of("DFLT1|1", "DFLT1|2"),
        site.rows("SELECT name, revision FROM projects ORDER BY revision"), "revisions");
  }

  /** Runs {@code sql} on its own and returns the SQL state it fails with (null: it succeeded). */
  private static String failure(Site site, String sql) throws SQLException {
    try (Connection c = site.connect(); Statement s = c.createStatement()) {
      s.execute(sql);
      return null;
    } catch (SQLException e) {
      return e.getSQLState();
    }
  }

  private static final String FOREIGN_KEY_VIOLATION = "23503";

  // The references among a revision's rows hold for every writer, not only for the importer: a
  // row that would point at nothing is refused, as is an update or a TRUNCATE that would leave
  // rows pointing at nothing; a row of another transaction that a new row points at cannot be
  // deleted until that transaction ends; deleting a revision deletes all of its rows.
  static void referencesHold(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    List<String> before = site.snapshot();
    String activity = "(SELECT min(activity_id) FROM activities)";
    String resource = "(SELECT min(resource_id) FROM resources)";
    String value = "(SELECT min(code_value_id) FROM code_values)";
    String typeOfValue = "(SELECT code_type_id FROM code_values WHERE code_value_id = " + value
        + ")";
    String[] refused = {
      "INSERT INTO activities (project_id, line, identifier, original_duration_hours,"
          + " remaining_duration_hours, description, start_text) VALUES (-1, 9, 'X', 1, 1, '', '')",
      "INSERT INTO relationships (activity_id, linked_activity_id, type, lag_hours) VALUES ("
          + activity + ", -1, 'FS', 0)",
      "INSERT INTO relationships (activity_id, linked_activity_id, type, lag_hours) VALUES (-1, "
          + activity + ", 'FS', 0)",
      "INSERT INTO resources (project_id, code, unit, description) VALUES (-1, 'X', '', '')",
      "INSERT INTO resource_assignments (activity_id, resource_id, quantity) VALUES (-1, "
          + resource + ", 1)",
      "INSERT INTO resource_assignments (activity_id, resource_id, quantity) VALUES (" + activity
          + ", -1, 1)",
      "INSERT INTO code_types (project_id, seq, type_digit, title) VALUES (-1, 9, '1', 'X')",
      "INSERT INTO code_values (code_type_id, number, code, description) VALUES (-1, 1, 'X', '')",
      "INSERT INTO activity_codes (activity_id, code_type_id, code_value_id) VALUES (-1, "
          + typeOfValue + ", " + value + ")",
      // A value together with a type that is not its own.
      "INSERT INTO activity_codes (activity_id, code_type_id, code_value_id) SELECT a.activity_id,"
          + " t.code_type_id, " + value + " FROM activities a CROSS JOIN code_types t"
          + " WHERE t.code_type_id <> " + typeOfValue + " AND NOT EXISTS (SELECT FROM"
          + " activity_codes x WHERE x.activity_id = a.activity_id AND x.code_type_id ="
          + " t.code_type_id) LIMIT 1",
      "INSERT INTO costs (activity_id, resource_id, resource_text, amount) VALUES (" + activity
          + ", -1, 'X', 1)",
      "INSERT INTO costs (activity_id, resource_id, resource_text, amount) VALUES (-1, NULL,"
          + " 'JUNK', 1)",
      "INSERT INTO curves (project_id, seq, definition) VALUES (-1, 9, 'CURV')",
      "INSERT INTO revision_tables (project_id, table_name, rows_after) VALUES (-1, 'x', 0)",
      "INSERT INTO revision_activities (project_id, seq, change, identifier) VALUES (-1, 0,"
          + " 'added', 'X')",
      "UPDATE relationships SET linked_activity_id = -1",
      "UPDATE activities SET activity_id = -activity_id",
      "UPDATE code_values SET code_value_id = -code_value_id",
      "TRUNCATE activities",
      "TRUNCATE projects CASCADE",
      "DELETE FROM users",
    };
    for (String sql : refused) {
      Check.equal(FOREIGN_KEY_VIOLATION, failure(site, sql), "refused: " + sql);
    }
    Check.lines(before, site.snapshot(), "the database after the refused writes");
    // Rows that keep their references are taken, also those pointing at another revision's.
    for (String sql : List.of("UPDATE activities SET description = 'CHANGED'",
        "UPDATE relationships SET linked_activity_id = activity_id")) {
      String state = failure(site, sql);
      Check.that(state == null, "taken: " + sql + " (fails with " + state + ")");
    }

    // A new link holds the activity it points at until its transaction ends.
    try (Connection holder = site.connect(); Statement s = holder.createStatement()) {
      holder.setAutoCommit(false);
      s.execute("INSERT INTO relationships (activity_id, linked_activity_id, type, lag_hours)"
          + " SELECT a.activity_id, b.activity_id, 'SS', 0 FROM activities a, activities b"
          + " WHERE a.identifier = 'A100' AND b.identifier = 'A300'");
      Check.equal("55P03", failure(site, "SET lock_timeout = '1s'; DELETE FROM activities"
          + " WHERE identifier = 'A300'"), "deleting the activity a new link points at");
      holder.commit();
    }
    Check.equal(4, site.count("relationships"), "the new link");

    String deleted = failure(site, "DELETE FROM projects");
    Check.that(deleted == null, "deleting the revision fails with " + deleted);
    for (String table : List.of("activities", "relationships", "resources",
        "resource_assignments", "code_types", "code_values", "activity_codes", "costs", "curves",
        "revision_tables")) {
      Check.equal(0, site.count(table), "rows of " + table + " after the revision is deleted");
    }
    Check.lines(List.of(), site.danglingRows(), "rows that point at nothing");
  }
}
