package xmlimport;

import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Properties;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A PostgreSQL server shared by many users. The schema is the embedded database's, with the
 * server's words for its types: row ids are BIGINT identity columns, every other integer BIGINT
 * (so a reference and its key have one type), byte strings BYTEA. The schema version is the one
 * row of the table schema_version. Writers of one project are serialised by a transaction-scoped
 * advisory lock on its name, taken before the current revision is read, and schema changes by
 * one on a fixed key; a writer waits for such a lock up to the busy timeout (lock_timeout).
 * Loads of different projects run side by side: their row ids come from spaces of 2^32 ids that
 * a sequence hands out, so they never meet. A reader sees one snapshot of the database (a
 * read-only REPEATABLE READ transaction), so a report shows a revision either before or after an
 * import, never parts of both. A load's rows go to the server with COPY ({@link CopyBulk}). The
 * references among a revision's rows are checked by statement triggers, set-based, for every
 * writer ({@link #referenceTriggers}); the other references are foreign keys.
 */
final class PostgresDialect implements Dialect {
  /** Ids a load may use from the start of its id space. */
  private static final long ID_SPACE = 1L << 32;

  private final PostgresUrl server;
  private final String password;
  private final Path root;

  /**
   * The dialect of {@code server}, whose connections log in with {@code password} (null: no
   * password, as none of the owner-only pgpass files that were read has one for the login);
   * {@code root} is the Integration API root, whose lib folder should hold the driver.
   */
  PostgresDialect(PostgresUrl server, String password, Path root) {
    this.server = server;
    this.password = password;
    this.root = root;
  }

  /**
   * The statements of the embedded database's schema in the server's words. The references that
   * tie a revision's rows together (those that cascade a deletion) are not foreign keys here but
   * statement triggers that check them set-based ({@link #referenceTriggers}); the others (users,
   * owners) stay foreign keys.
   */
  @Override
  public List<String> createSchema() {
    List<String> all = new ArrayList<>();
    List<Reference> references = new ArrayList<>();
    for (String sql : new SqliteDialect().createSchema()) {
      all.add(translate(withoutCascades(sql, references)));
    }
    for (int i = 0; i < all.size(); i++) all.set(i, rangeIndex(all.get(i), references));
    for (Reference r : references) all.addAll(referenceTriggers(r));
    all.add("CREATE TABLE schema_version (version BIGINT NOT NULL)");
    all.add("CREATE SEQUENCE row_id_spaces");
    return all;
  }

  /** A reference of {@code columns} of {@code child} to {@code keys} of {@code parent}. */
  record Reference(String child, List<String> columns, String parent, List<String> keys) {
    /** The base of the names of its functions and triggers. */
    String name() {
      return child + "_" + columns.get(0);
    }
  }

  private static final Pattern CREATE = Pattern.compile("^CREATE TABLE (\\w+) ");
  private static final Pattern COLUMN_CASCADE = Pattern.compile(
      "(\\w+) INTEGER( NOT NULL)? REFERENCES (\\w+) \\((\\w+)\\) ON DELETE CASCADE");
  private static final Pattern TABLE_CASCADE = Pattern.compile(
      ", FOREIGN KEY \\(([\\w, ]+)\\) REFERENCES (\\w+) \\(([\\w, ]+)\\) ON DELETE CASCADE");

  /**
   * {@code sql} without its cascading references, which are added to {@code references}: a
   * column's "REFERENCES t (c) ON DELETE CASCADE" and a table's "FOREIGN KEY (...) REFERENCES
   * ... ON DELETE CASCADE".
   */
  static String withoutCascades(String sql, List<Reference> references) {
    Matcher table = CREATE.matcher(sql);
    if (!table.find()) return sql;
    String child = table.group(1);
    Matcher column = COLUMN_CASCADE.matcher(sql);
    StringBuilder out = new StringBuilder();
    while (column.find()) {
      references.add(new Reference(child, List.of(column.group(1)), column.group(3),
          List.of(column.group(4))));
      column.appendReplacement(out, "$1 INTEGER$2");
    }
    column.appendTail(out);
    Matcher composite = TABLE_CASCADE.matcher(out.toString());
    StringBuilder rest = new StringBuilder();
    while (composite.find()) {
      references.add(new Reference(child, List.of(composite.group(1).split(", ")),
          composite.group(2), List.of(composite.group(3).split(", "))));
      composite.appendReplacement(rest, "");
    }
    composite.appendTail(rest);
    return rest.toString();
  }

  /**
   * The triggers that keep reference {@code r} as a foreign key with ON DELETE CASCADE keeps it,
   * each run once per statement over the rows the statement changed (its transition table), so a
   * COPY of a million rows checks them with one join instead of a query per row:
   *
   * <ul>
   *   <li>rows inserted into or updated in the child must each find their parent row, else the
   *       statement fails (foreign_key_violation). Parent rows of other transactions are locked
   *       FOR KEY SHARE, as a foreign key locks them, so that they stay until this transaction
   *       ends; the parents of a load are its own rows, which no other transaction can see;
   *   <li>deleting parent rows deletes the child rows that point at them;
   *   <li>an update of the parent that takes away a key still pointed at fails, as does a
   *       TRUNCATE of the parent that leaves child rows.
   * </ul>
   */
  static List<String> referenceTriggers(Reference r) {
    String n = r.name();
    String childColumns = String.join(", ", r.columns());
    String parentKeys = String.join(", ", r.keys());
    List<String> match = new ArrayList<>();
    List<String> present = new ArrayList<>();
    List<String> fromOld = new ArrayList<>();
    List<String> parentOfOld = new ArrayList<>();
    List<String> childOfOld = new ArrayList<>();
    List<String> locked = new ArrayList<>();
    for (int i = 0; i < r.columns().size(); i++) {
      String column = r.columns().get(i);
      String key = r.keys().get(i);
      match.add("p." + key + " = n." + column);
      present.add("n." + column + " IS NOT NULL");
      fromOld.add("x." + column + " = o." + key);
      parentOfOld.add("p." + key + " = o." + key);
      childOfOld.add("x." + column + " = o." + key);
      locked.add("l." + key + " = n." + column);
    }
    String violation = "insert or update on table \"" + r.child() + "\" violates its reference ("
        + childColumns + ") to table \"" + r.parent() + "\" (" + parentKeys + "): % key(s)"
        + " of no row";
    List<String> all = new ArrayList<>();
    // Each key that the new rows name (once, however many rows name it) looks up its parent by
    // the parent's key (an index): the check costs the statement's rows, not the parent table's,
    // however stale the planner's counts of a table that this very transaction fills.
    all.add("CREATE FUNCTION " + n + "_check() RETURNS trigger LANGUAGE plpgsql"
        + " SET enable_hashjoin = off SET enable_mergejoin = off AS $$"
        + " DECLARE me xid := pg_current_xact_id()::xid; missing bigint; others bigint;"
        // Planned anew for every statement (EXECUTE), for the rows it brings and the parent's
        // size now: a plan kept from a first small part would not fit a large table.
        + " BEGIN EXECUTE 'SELECT count(*) FILTER (WHERE p.ctid IS NULL),"
        + " count(*) FILTER (WHERE p.xmin <> $1) FROM (SELECT DISTINCT " + childColumns
        + " FROM new_rows n WHERE " + String.join(" AND ", present) + ") n LEFT JOIN "
        + r.parent() + " p ON " + String.join(" AND ", match) + "' INTO missing, others USING me;"
        + " IF missing = 0 AND others > 0 THEN"
        + " WITH l AS MATERIALIZED (SELECT " + prefixed("p.", r.keys()) + " FROM " + r.parent()
        + " p WHERE (" + prefixed("p.", r.keys()) + ") IN (SELECT " + prefixed("n.", r.columns())
        + " FROM new_rows n) FOR KEY SHARE OF p)"
        + " SELECT count(*) INTO missing FROM new_rows n WHERE " + String.join(" AND ", present)
        + " AND NOT EXISTS (SELECT FROM l WHERE " + String.join(" AND ", locked) + ");"
        + " END IF;"
        + " IF missing > 0 THEN RAISE EXCEPTION '" + violation + "', missing"
        + " USING ERRCODE = 'foreign_key_violation'; END IF;"
        + " RETURN NULL; END $$");
    for (String event : new String[] {"INSERT", "UPDATE"}) {
      all.add("CREATE TRIGGER " + n + "_" + event.toLowerCase(Locale.ROOT) + " AFTER " + event
          + " ON " + r.child() + " REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT"
          + " EXECUTE FUNCTION " + n + "_check()");
    }
    // The range of the deleted keys bounds the child rows to look at, which a range index (or a
    // B-tree) finds by pages; a join per deleted row through a range index would read it whole
    // for every row, hence no nested loop.
    String first = r.columns().get(0);
    all.add("CREATE FUNCTION " + n + "_cascade() RETURNS trigger LANGUAGE plpgsql"
        + " SET enable_nestloop = off AS $$"
        + " DECLARE low bigint; high bigint;"
        + " BEGIN SELECT min(" + r.keys().get(0) + "), max(" + r.keys().get(0) + ") INTO low,"
        + " high FROM old_rows;"
        + " EXECUTE 'DELETE FROM " + r.child() + " x USING old_rows o WHERE x." + first
        + " BETWEEN $1 AND $2 AND " + String.join(" AND ", fromOld) + "' USING low, high;"
        + " RETURN NULL; END $$");
    all.add("CREATE TRIGGER " + n + "_cascade AFTER DELETE ON " + r.parent()
        + " REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION " + n
        + "_cascade()");
    String kept = "update or truncate on table \"" + r.parent() + "\" leaves rows of table \""
        + r.child() + "\" (" + childColumns + ") pointing at nothing";
    all.add("CREATE FUNCTION " + n + "_keep() RETURNS trigger LANGUAGE plpgsql AS $$"
        + " BEGIN IF EXISTS (SELECT FROM old_rows o WHERE NOT EXISTS (SELECT FROM " + r.parent()
        + " p WHERE " + String.join(" AND ", parentOfOld) + ") AND EXISTS (SELECT FROM "
        + r.child() + " x WHERE " + String.join(" AND ", childOfOld) + "))"
        + " THEN RAISE EXCEPTION '" + kept + "' USING ERRCODE = 'foreign_key_violation';"
        + " END IF; RETURN NULL; END $$");
    all.add("CREATE TRIGGER " + n + "_keep AFTER UPDATE ON " + r.parent()
        + " REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION " + n
        + "_keep()");
    all.add("CREATE FUNCTION " + n + "_truncate() RETURNS trigger LANGUAGE plpgsql AS $$"
        + " BEGIN IF EXISTS (SELECT FROM " + r.child() + ") THEN RAISE EXCEPTION '" + kept
        + "' USING ERRCODE = 'foreign_key_violation'; END IF; RETURN NULL; END $$");
    all.add("CREATE TRIGGER " + n + "_truncate AFTER TRUNCATE ON " + r.parent()
        + " FOR EACH STATEMENT EXECUTE FUNCTION " + n + "_truncate()");
    return all;
  }

  private static final Pattern INDEX = Pattern.compile("^CREATE INDEX (\\w+) ON (\\w+) \\(([\\w, ]+)\\)$");

  /**
   * {@code sql}, when it makes the index of the child columns of a cascading reference that no
   * reading joins through, as a block range index (BRIN) instead of a B-tree: the links'
   * successor, the resource of an assignment or a cost, the value of an activity code. Such an
   * index serves the deletion of a revision's rows only, and the rows of one load have ids of one
   * range (its id space) and lie together in the table, so a range index finds them as well, at
   * a fraction of a B-tree's cost for every row a load inserts. The columns that name a row's
   * activity or project keep their B-trees: a revision's rows are read and counted through them.
   */
  static String rangeIndex(String sql, List<Reference> references) {
    Matcher m = INDEX.matcher(sql);
    if (!m.matches()) return sql;
    for (Reference r : references) {
      String first = r.columns().get(0);
      if (r.child().equals(m.group(2)) && String.join(", ", r.columns()).equals(m.group(3))
          && !first.equals("activity_id") && !first.equals("project_id")) {
        return "CREATE INDEX " + m.group(1) + " ON " + m.group(2) + " USING brin (" + m.group(3)
            + ") WITH (pages_per_range = 16, autosummarize = on)";
      }
    }
    return sql;
  }

  /** {@code sql}, a statement of this program's schema, with the server's type names. */
  static String translate(String sql) {
    return sql
        .replaceAll("\\bINTEGER PRIMARY KEY( AUTOINCREMENT)?\\b",
            "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
        .replaceAll("\\bINTEGER\\b", "BIGINT")
        .replaceAll("\\bBLOB\\b", "BYTEA");
  }

  private static String prefixed(String prefix, List<String> names) {
    List<String> out = new ArrayList<>();
    for (String name : names) out.add(prefix + name);
    return String.join(", ", out);
  }

  @Override
  public List<String> upgrade(int from) {
    // The server's schema began at the version that introduced it: there is nothing older.
    throw new IllegalArgumentException("no upgrade from schema version " + from
        + " on a PostgreSQL server");
  }

  @Override
  public boolean hasSchema(Connection c) throws SQLException {
    return exists(c, "projects");
  }

  private static boolean exists(Connection c, String table) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("SELECT to_regclass(?) IS NOT NULL")) {
      s.setString(1, table);
      try (ResultSet r = s.executeQuery()) {
        return r.next() && r.getBoolean(1);
      }
    }
  }

  @Override
  public int schemaVersion(Connection c) throws SQLException {
    if (!exists(c, "schema_version")) return 0;
    try (Statement s = c.createStatement();
        ResultSet r = s.executeQuery("SELECT max(version) FROM schema_version")) {
      return r.next() ? r.getInt(1) : 0;
    }
  }

  @Override
  public void setSchemaVersion(Connection c, int version) throws SQLException {
    try (Statement s = c.createStatement()) {
      s.execute("DELETE FROM schema_version");
    }
    try (PreparedStatement s = c.prepareStatement("INSERT INTO schema_version VALUES (?)")) {
      s.setInt(1, version);
      s.executeUpdate();
    }
  }

  /**
   * Connects to the server. A failure is one message that says what could not be done (no
   * driver, no server, a refused login) besides the driver's reason.
   */
  @Override
  public Connection open(String url, boolean write, int busyTimeoutSeconds) throws SQLException {
    try {
      Class.forName("org.postgresql.Driver");
    } catch (ClassNotFoundException e) {
      throw new SQLException("the PostgreSQL JDBC driver (postgresql.jar) is not on the class"
          + " path: it belongs in the lib folder of the Integration API root " + root, e);
    }
    Properties properties = new Properties();
    if (password != null) properties.setProperty("password", password);
    // Batches of inserts go to the server as multi-row statements.
    properties.setProperty("reWriteBatchedInserts", "true");
    properties.setProperty("ApplicationName", write ? "zebexport importer" : "zebexport reader");
    Connection c;
    try {
      c = DriverManager.getConnection(url, properties);
    } catch (SQLException e) {
      String reason = String.valueOf(e.getMessage());
      // The driver's reasons do not repeat the password; should one ever, it is not logged.
      if (password != null && password.length() >= 4) reason = reason.replace(password, "*****");
      throw new ConnectFailure("cannot connect to the PostgreSQL database " + server.database()
          + " at " + address() + " as " + server.user() + ": " + reason, e);
    }
    try {
      try (Statement s = c.createStatement()) {
        // A number of this program, not a value read from a file.
        s.execute("SET lock_timeout = '" + busyTimeoutSeconds + "s'");
      }
      if (!write) {
        c.setAutoCommit(false);
        c.setTransactionIsolation(Connection.TRANSACTION_REPEATABLE_READ);
        c.setReadOnly(true);
      }
      return c;
    } catch (SQLException e) {
      SqliteDialect.closeQuietly(c, e);
      throw e;
    }
  }

  @Override
  public void withoutReferenceChecks(Connection c, SqlWork work) throws SQLException {
    // The server's schema changes keep references valid as they go.
    work.run();
  }

  @Override
  public void checkReferences(Connection c) {
    // Foreign keys are always enforced: no row can point at nothing.
  }

  @Override
  public Bulk bulk(Connection c) throws SQLException {
    return new CopyBulk(c);
  }

  @Override
  public void tuneForLoad(Connection c) {
    // The server sizes its own buffers.
  }

  @Override
  public boolean isBusy(SQLException e) {
    return "55P03".equals(e.getSQLState());  // lock_not_available: lock_timeout ran out
  }

  /** A connection that could not be made: its message says why, it is no loss of one. */
  static final class ConnectFailure extends SQLException {
    private static final long serialVersionUID = 1L;

    ConnectFailure(String message, SQLException cause) {
      super(message, cause.getSQLState(), cause);
    }
  }

  /** HOST:PORT of the server, an IPv6 address in brackets. */
  private String address() {
    String host = server.host().indexOf(':') >= 0 ? "[" + server.host() + "]" : server.host();
    return host + ":" + server.port();
  }

  /**
   * A lost connection: the driver's connection failures (SQLSTATE class 08, such as "An I/O error
   * occurred while sending to the backend."), the server ending the session as it shuts down, by
   * an administrator's command or a timeout (57P01 to 57P05, 25P03; their text may quote the
   * statement that was running, such as a reference check), anywhere in the chain of causes and
   * batch entries.
   */
  @Override
  public String connectionLost(SQLException e) {
    if (e instanceof ConnectFailure) return null;
    java.util.ArrayDeque<Throwable> todo = new java.util.ArrayDeque<>(List.of(e));
    java.util.Set<Throwable> seen =
        java.util.Collections.newSetFromMap(new java.util.IdentityHashMap<>());
    while (!todo.isEmpty()) {
      Throwable t = todo.pop();
      if (!seen.add(t) || seen.size() > 64) continue;
      if (t instanceof SQLException s) {
        String state = s.getSQLState();
        if (state != null && (state.startsWith("08") || state.startsWith("57P0")
                || state.equals("25P03"))) {
          return lostMessage();
        }
        if (s.getNextException() != null) todo.push(s.getNextException());
      }
      if (t.getCause() != null) todo.push(t.getCause());
    }
    return null;
  }

  private String lostMessage() {
    return "the PostgreSQL server at " + address() + " ended the connection or cannot be reached";
  }

  @Override
  public boolean isFull(SQLException e) {
    return "53100".equals(e.getSQLState());  // disk_full
  }

  @Override
  public String insertOwnerUnlessPresent() {
    return "INSERT INTO project_owners (name, owner_id, run_mode) VALUES (?, ?, ?)"
        + " ON CONFLICT (name) DO NOTHING";
  }

  @Override
  public void lockForWrite(Connection c, String key) throws SQLException {
    try (PreparedStatement s =
        c.prepareStatement("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))")) {
      s.setString(1, key);
      s.executeQuery().close();
    }
  }

  @Override
  public long nextId(Connection c, String column, String table) throws SQLException {
    try (Statement s = c.createStatement();
        ResultSet r = s.executeQuery("SELECT nextval('row_id_spaces')")) {
      r.next();
      return r.getLong(1) * ID_SPACE;
    }
  }
}
