package xmlimport;

import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.Properties;

/**
 * The embedded SQLite file. The schema version is PRAGMA user_version; a load's transaction
 * begins IMMEDIATE, so a second import waits for the write lock at its start (busy timeout)
 * instead of failing halfway; references are foreign keys, switched on for every connection.
 */
final class SqliteDialect implements Dialect {
  private static final String USERS = "CREATE TABLE users ("
      + " user_id INTEGER PRIMARY KEY,"
      + " name TEXT NOT NULL UNIQUE,"
      + " salt BLOB NOT NULL,"
      + " hash BLOB NOT NULL,"
      + " iterations INTEGER NOT NULL CHECK (iterations > 0),"
      + " admin INTEGER NOT NULL DEFAULT 0 CHECK (admin IN (0, 1)))";

  private static final String PROJECT_OWNERS = "CREATE TABLE project_owners ("
      + " name TEXT PRIMARY KEY,"
      + " owner_id INTEGER NOT NULL REFERENCES users (user_id),"
      + " run_mode TEXT NOT NULL CHECK (run_mode IN ('RUK', 'Quorl')))";

  /** Every load of a project is a row of its own, a revision; the newest is the project. */
  private static String projects(String table) {
    return "CREATE TABLE " + table + " ("
        + " project_id INTEGER PRIMARY KEY AUTOINCREMENT,"
        + " name TEXT NOT NULL REFERENCES project_owners (name),"
        + " revision INTEGER NOT NULL CHECK (revision > 0),"
        + " title TEXT NOT NULL,"
        + " eps_id TEXT NOT NULL,"
        + " eps_name TEXT NOT NULL,"
        + " obs_name TEXT NOT NULL,"
        + " project_date TEXT,"
        + " week_start_day TEXT NOT NULL,"
        + " days_per_week INTEGER NOT NULL,"
        + " run_mode TEXT NOT NULL CHECK (run_mode IN ('RUK', 'Quorl')),"
        + " loaded_by INTEGER NOT NULL REFERENCES users (user_id),"
        + " loaded_at TEXT NOT NULL,"
        + " restored_from INTEGER,"
        + " UNIQUE (name, revision))";
  }

  private static final String[] SCHEDULE_TABLES = {
    "CREATE TABLE activities ("
        + " activity_id INTEGER PRIMARY KEY,"
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " line INTEGER NOT NULL,"
        + " identifier TEXT NOT NULL,"
        + " original_duration_hours NUMERIC NOT NULL,"
        + " remaining_duration_hours NUMERIC NOT NULL,"
        + " description TEXT NOT NULL,"
        + " start_text TEXT NOT NULL,"
        + " start_date TEXT,"
        + " UNIQUE (project_id, identifier))",
    "CREATE TABLE relationships ("
        + " relationship_id INTEGER PRIMARY KEY,"
        + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " linked_activity_id INTEGER NOT NULL"
        + " REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " type TEXT NOT NULL CHECK (type IN ('FS', 'FF', 'SS')),"
        + " lag_hours INTEGER NOT NULL)",
    "CREATE TABLE resources ("
        + " resource_id INTEGER PRIMARY KEY,"
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " code TEXT NOT NULL,"
        + " unit TEXT NOT NULL,"
        + " description TEXT NOT NULL,"
        + " UNIQUE (project_id, code))",
    "CREATE TABLE resource_assignments ("
        + " assignment_id INTEGER PRIMARY KEY,"
        + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " resource_id INTEGER NOT NULL REFERENCES resources (resource_id) ON DELETE CASCADE,"
        + " quantity NUMERIC)",
    "CREATE TABLE code_types ("
        + " code_type_id INTEGER PRIMARY KEY,"
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " seq INTEGER NOT NULL,"
        + " type_digit TEXT NOT NULL,"
        + " title TEXT NOT NULL,"
        + " UNIQUE (project_id, seq))",
    "CREATE TABLE code_values ("
        + " code_value_id INTEGER PRIMARY KEY,"
        + " code_type_id INTEGER NOT NULL REFERENCES code_types (code_type_id) ON DELETE CASCADE,"
        + " number INTEGER NOT NULL,"
        + " code TEXT NOT NULL,"
        + " description TEXT NOT NULL,"
        + " UNIQUE (code_type_id, number),"
        + " UNIQUE (code_type_id, code_value_id))",
    "CREATE TABLE activity_codes ("
        + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " code_type_id INTEGER NOT NULL,"
        + " code_value_id INTEGER NOT NULL,"
        + " PRIMARY KEY (activity_id, code_type_id),"
        + " FOREIGN KEY (code_type_id, code_value_id)"
        + " REFERENCES code_values (code_type_id, code_value_id) ON DELETE CASCADE)",
    "CREATE TABLE costs ("
        + " cost_id INTEGER PRIMARY KEY,"
        + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " resource_id INTEGER REFERENCES resources (resource_id) ON DELETE CASCADE,"
        + " resource_text TEXT NOT NULL,"
        + " cost_type TEXT,"
        + " amount NUMERIC NOT NULL,"
        + " curve_code TEXT,"
        + " CHECK (resource_id IS NOT NULL OR resource_text = 'JUNK'))",
    "CREATE TABLE curves ("
        + " curve_id INTEGER PRIMARY KEY,"
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " seq INTEGER NOT NULL,"
        + " definition TEXT NOT NULL)",
  };

  /** What each revision holds and what a replace changed. */
  private static final String[] REVISION_TABLES = {
    "CREATE TABLE revision_tables ("
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " table_name TEXT NOT NULL,"
        + " rows_before INTEGER,"
        + " rows_after INTEGER NOT NULL,"
        + " PRIMARY KEY (project_id, table_name))",
    "CREATE TABLE revision_activities ("
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " seq INTEGER NOT NULL,"
        + " change TEXT NOT NULL CHECK (change IN ('added', 'removed', 'changed')),"
        + " identifier TEXT NOT NULL,"
        + " PRIMARY KEY (project_id, seq))",
  };

  /**
   * An index on every child column of a reference: deleting a revision deletes its rows through
   * these columns, and without an index each deleted parent row scans the whole child table.
   */
  private static final String[] INDEXES = {
    "CREATE INDEX relationships_activity ON relationships (activity_id)",
    "CREATE INDEX relationships_linked_activity ON relationships (linked_activity_id)",
    "CREATE INDEX resource_assignments_activity ON resource_assignments (activity_id)",
    "CREATE INDEX resource_assignments_resource ON resource_assignments (resource_id)",
    "CREATE INDEX costs_activity ON costs (activity_id)",
    "CREATE INDEX costs_resource ON costs (resource_id)",
    "CREATE INDEX activity_codes_value ON activity_codes (code_type_id, code_value_id)",
    "CREATE INDEX curves_project ON curves (project_id)",
    "CREATE INDEX projects_loaded_by ON projects (loaded_by)",
    "CREATE INDEX project_owners_owner ON project_owners (owner_id)",
  };

  @Override
  public List<String> createSchema() {
    List<String> all = new ArrayList<>();
    all.add(USERS);
    all.add(PROJECT_OWNERS);
    all.add(projects("projects"));
    all.addAll(List.of(SCHEDULE_TABLES));
    all.addAll(List.of(REVISION_TABLES));
    all.addAll(List.of(INDEXES));
    return all;
  }

  @Override
  public List<String> upgrade(int from) {
    if (from != 1) throw new IllegalArgumentException("no upgrade from schema version " + from);
    // Version 1: one row per project name (a load replaced the earlier one), users without the
    // administrator flag, no indexes on the child columns. Every project becomes revision 1,
    // owned by the user who loaded it.
    List<String> all = new ArrayList<>();
    all.add("ALTER TABLE users ADD COLUMN admin INTEGER NOT NULL DEFAULT 0"
        + " CHECK (admin IN (0, 1))");
    all.add(PROJECT_OWNERS);
    all.add("INSERT INTO project_owners (name, owner_id, run_mode)"
        + " SELECT name, loaded_by, run_mode FROM projects");
    all.add(projects("projects_upgraded"));
    all.add("INSERT INTO projects_upgraded (project_id, name, revision, title, eps_id, eps_name,"
        + " obs_name, project_date, week_start_day, days_per_week, run_mode, loaded_by, loaded_at)"
        + " SELECT project_id, name, 1, title, eps_id, eps_name, obs_name, project_date,"
        + " week_start_day, days_per_week, run_mode, loaded_by, loaded_at FROM projects");
    all.add("DROP TABLE projects");
    all.add("ALTER TABLE projects_upgraded RENAME TO projects");
    all.addAll(List.of(REVISION_TABLES));
    all.addAll(List.of(INDEXES));
    for (String[] table : Revisions.COUNTED_TABLES) {
      all.add("INSERT INTO revision_tables (project_id, table_name, rows_after)"
          + " SELECT p.project_id, '" + table[0] + "', (SELECT count(*) " + table[1]
          + " WHERE p.project_id = " + table[2] + ") FROM projects p");
    }
    return all;
  }

  @Override
  public boolean hasSchema(Connection c) throws SQLException {
    try (Statement s = c.createStatement();
        ResultSet r = s.executeQuery(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'projects'")) {
      return r.next() && r.getInt(1) > 0;
    }
  }

  @Override
  public int schemaVersion(Connection c) throws SQLException {
    try (Statement s = c.createStatement(); ResultSet r = s.executeQuery("PRAGMA user_version")) {
      return r.next() ? r.getInt(1) : 0;
    }
  }

  @Override
  public void setSchemaVersion(Connection c, int version) throws SQLException {
    try (Statement s = c.createStatement()) {
      s.execute("PRAGMA user_version = " + version);  // a number of this program, not a value read
    }
  }

  @Override
  public Connection open(String url, boolean write, int busyTimeoutSeconds) throws SQLException {
    Properties properties = new Properties();
    if (write) {
      properties.setProperty("transaction_mode", "IMMEDIATE");
    } else {
      // Read and write, but never create: a reader may have to roll back the journal that a
      // killed import left behind before it can read (a read-only connection cannot).
      properties.setProperty("open_mode", "2");  // SQLITE_OPEN_READWRITE without CREATE
    }
    properties.setProperty("busy_timeout", Integer.toString(busyTimeoutSeconds * 1000));
    Connection c = DriverManager.getConnection(url, properties);
    try {
      try (Statement s = c.createStatement()) {
        s.execute("PRAGMA foreign_keys = ON");
        s.execute("PRAGMA busy_timeout = " + busyTimeoutSeconds * 1000L);
        try (ResultSet r = s.executeQuery("PRAGMA foreign_keys")) {
          if (!r.next() || r.getInt(1) != 1) {
            throw new SQLException("the database does not enforce foreign keys");
          }
        }
      }
      return c;
    } catch (SQLException e) {
      closeQuietly(c, e);
      throw e;
    }
  }

  @Override
  public void withoutReferenceChecks(Connection c, SqlWork work) throws SQLException {
    // Outside any transaction: SQLite ignores the switch inside one.
    try (Statement s = c.createStatement()) {
      s.execute("PRAGMA foreign_keys = OFF");
    }
    try {
      work.run();
    } finally {
      try (Statement s = c.createStatement()) {
        s.execute("PRAGMA foreign_keys = ON");
      }
    }
  }

  @Override
  public void checkReferences(Connection c) throws SQLException {
    try (Statement s = c.createStatement();
        ResultSet r = s.executeQuery("PRAGMA foreign_key_check")) {
      if (r.next()) {
        throw new SQLException("rows of table " + r.getString(1) + " point at nothing");
      }
    }
  }

  @Override
  public Bulk bulk(Connection c) {
    // In the importer's own process: a statement per row costs no round trip.
    return new StatementBulk(c);
  }

  @Override
  public void tuneForLoad(Connection c) throws SQLException {
    try (Statement s = c.createStatement()) {
      // 256 MB of pages (outside the Java heap): a load of a million activities stays in memory
      // until its commit instead of spilling pages to the journal in between.
      s.execute("PRAGMA cache_size = -262144");
    }
  }

  @Override
  public boolean isBusy(SQLException e) {
    int code = e.getErrorCode() & 0xff;
    return code == 5 || code == 6;  // SQLITE_BUSY, SQLITE_LOCKED
  }

  @Override
  public String connectionLost(SQLException e) {
    return null;  // a file of this computer: no connection to lose
  }

  @Override
  public boolean isFull(SQLException e) {
    return (e.getErrorCode() & 0xff) == 13;  // SQLITE_FULL
  }

  @Override
  public String insertOwnerUnlessPresent() {
    return "INSERT INTO project_owners (name, owner_id, run_mode) VALUES (?, ?, ?)"
        + " ON CONFLICT (name) DO NOTHING";
  }

  @Override
  public void lockForWrite(Connection c, String key) {
    // The write transaction began IMMEDIATE: it holds the whole database already.
  }

  @Override
  public long nextId(Connection c, String column, String table) throws SQLException {
    // Only one writer at a time: the ids above the largest are free.
    try (Statement s = c.createStatement();
        ResultSet r = s.executeQuery("SELECT coalesce(max(" + column + "), 0) + 1 FROM " + table)) {
      r.next();
      return r.getLong(1);
    }
  }

  static void closeQuietly(Connection c, Exception cause) {
    try {
      c.close();
    } catch (SQLException e) {
      cause.addSuppressed(e);
    }
  }
}
