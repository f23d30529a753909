package xmlimport;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.time.Instant;
import java.time.ZoneOffset;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.List;

/**
 * The revisions of the projects: every load of a project name is a row of projects with its own
 * rows, numbered from 1; the newest revision is the project. A project belongs to the user who
 * loaded it first and keeps the run mode of that load. The oldest revisions beyond the number
 * kept are deleted with their rows.
 */
final class Revisions {
  /**
   * The counted tables: name, the FROM clause of its rows and the expression of their project.
   * Names of this program only.
   */
  static final String[][] COUNTED_TABLES = {
    {"activities", "FROM activities x", "x.project_id"},
    {"relationships",
        "FROM relationships x JOIN activities a ON a.activity_id = x.activity_id", "a.project_id"},
    {"resources", "FROM resources x", "x.project_id"},
    {"resource_assignments",
        "FROM resource_assignments x JOIN activities a ON a.activity_id = x.activity_id",
        "a.project_id"},
    {"code_values",
        "FROM code_values x JOIN code_types t ON t.code_type_id = x.code_type_id", "t.project_id"},
    {"activity_codes",
        "FROM activity_codes x JOIN activities a ON a.activity_id = x.activity_id",
        "a.project_id"},
    {"costs", "FROM costs x JOIN activities a ON a.activity_id = x.activity_id", "a.project_id"},
    {"curves", "FROM curves x", "x.project_id"},
  };

  /** The newest revision of a project, with its owner and run mode. */
  record Current(long projectId, String name, long ownerId, String owner, String runMode,
      int revision, String loadedAt) {}

  private Revisions() {}

  /** The newest revision of project {@code name}, or null; {@code version}: the schema's. */
  static Current current(Connection c, String name, int version) throws SQLException {
    if (version == 0) return null;
    String sql = version == 1
        // Before revisions: one row per name, owned by whoever loaded it.
        ? "SELECT p.project_id, p.name, p.loaded_by, u.name, p.run_mode, 1, p.loaded_at"
            + " FROM projects p JOIN users u ON u.user_id = p.loaded_by WHERE p.name = ?"
        : "SELECT p.project_id, p.name, o.owner_id, u.name, o.run_mode, p.revision, p.loaded_at"
            + " FROM projects p JOIN project_owners o ON o.name = p.name"
            + " JOIN users u ON u.user_id = o.owner_id WHERE p.name = ?"
            + " ORDER BY p.revision DESC LIMIT 1";
    try (PreparedStatement s = c.prepareStatement(sql)) {
      s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        if (!r.next()) return null;
        return new Current(r.getLong(1), r.getString(2), r.getLong(3), r.getString(4),
            r.getString(5), r.getInt(6), r.getString(7));
      }
    }
  }

  /** The revision {@code revision} of project {@code name}, or null. */
  static Long projectId(Connection c, String name, int revision) throws SQLException {
    try (PreparedStatement s =
        c.prepareStatement("SELECT project_id FROM projects WHERE name = ? AND revision = ?")) {
      s.setString(1, name);
      s.setInt(2, revision);
      try (ResultSet r = s.executeQuery()) {
        return r.next() ? r.getLong(1) : null;
      }
    }
  }

  /** "YYYY-MM-DD HH:MM" (UTC) of a stored load time. */
  static String minute(String loadedAt) {
    try {
      return DateTimeFormatter.ofPattern("yyyy-MM-dd HH:mm").withZone(ZoneOffset.UTC)
          .format(Instant.parse(loadedAt));
    } catch (RuntimeException e) {
      return loadedAt;
    }
  }

  /** Makes user {@code ownerId} the owner of a new project name, in run mode {@code runMode}. */
  static void claim(Connection c, Dialect dialect, String name, long ownerId, String runMode)
      throws SQLException {
    try (PreparedStatement s = c.prepareStatement(dialect.insertOwnerUnlessPresent())) {
      s.setString(1, name);
      s.setLong(2, ownerId);
      s.setString(3, runMode);
      s.executeUpdate();
    }
  }

  /** The number that the next revision of project {@code name} gets. */
  static int nextRevision(Connection c, String name) throws SQLException {
    try (PreparedStatement s = c.prepareStatement(
        "SELECT coalesce(max(revision), 0) + 1 FROM projects WHERE name = ?")) {
      s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        r.next();
        return r.getInt(1);
      }
    }
  }

  /** Inserts the project row of a new revision of {@code p}; returns its id. */
  static long insert(Connection c, Network.Project p, int revision, long userId)
      throws SQLException {
    try (PreparedStatement s = c.prepareStatement("INSERT INTO projects (name, revision, title,"
        + " eps_id, eps_name, obs_name, project_date, week_start_day, days_per_week, run_mode,"
        + " loaded_by, loaded_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
      s.setString(1, p.name());
      s.setInt(2, revision);
      s.setString(3, p.title());
      s.setString(4, p.epsId());
      s.setString(5, p.epsName());
      s.setString(6, p.obsName());
      Sql.setText(s, 7, p.projectDate() == null ? null : p.projectDate().toString());
      s.setString(8, p.weekStartDay());
      s.setInt(9, p.daysPerWeek());
      s.setString(10, p.runMode());
      s.setLong(11, userId);
      s.setString(12, Instant.now().toString());
      s.executeUpdate();
    }
    Long id = projectId(c, p.name(), revision);
    if (id == null) throw new SQLException("the new project row cannot be found");
    return id;
  }

  /** The rows per table of revision {@code projectId}, counted. */
  static RowCounts count(Connection c, long projectId) throws SQLException {
    RowCounts counts = new RowCounts();
    for (int i = 0; i < COUNTED_TABLES.length; i++) {
      try (PreparedStatement s = c.prepareStatement("SELECT count(*) " + COUNTED_TABLES[i][1]
          + " WHERE " + COUNTED_TABLES[i][2] + " = ?")) {
        s.setLong(1, projectId);
        try (ResultSet r = s.executeQuery()) {
          r.next();
          counts.set(i, r.getLong(1));
        }
      }
    }
    return counts;
  }

  /** The rows per table recorded with revision {@code projectId} (counted when not recorded). */
  static RowCounts recorded(Connection c, long projectId) throws SQLException {
    RowCounts counts = new RowCounts();
    int found = 0;
    try (PreparedStatement s = c.prepareStatement(
        "SELECT table_name, rows_after FROM revision_tables WHERE project_id = ?")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          for (int i = 0; i < RowCounts.TABLES.length; i++) {
            if (RowCounts.TABLES[i].equals(r.getString(1))) {
              counts.set(i, r.getLong(2));
              found++;
            }
          }
        }
      }
    }
    return found == RowCounts.TABLES.length ? counts : count(c, projectId);
  }

  /** Records the rows per table of revision {@code projectId}, and those of the one it replaced. */
  static void record(Connection c, long projectId, RowCounts before, RowCounts after)
      throws SQLException {
    try (PreparedStatement s = c.prepareStatement("INSERT INTO revision_tables (project_id,"
        + " table_name, rows_before, rows_after) VALUES (?, ?, ?, ?)")) {
      for (int i = 0; i < RowCounts.TABLES.length; i++) {
        s.setLong(1, projectId);
        s.setString(2, RowCounts.TABLES[i]);
        if (before == null) {
          s.setNull(3, java.sql.Types.INTEGER);
        } else {
          s.setLong(3, before.get(i));
        }
        s.setLong(4, after.get(i));
        s.addBatch();
      }
      s.executeBatch();
    }
  }

  /** Records the activities added, removed and changed by revision {@code projectId}. */
  static void record(Connection c, long projectId, List<ActivityDiff.Change> changes)
      throws SQLException {
    try (PreparedStatement s = c.prepareStatement("INSERT INTO revision_activities (project_id,"
        + " seq, change, identifier) VALUES (?, ?, ?, ?)")) {
      int seq = 0;
      for (ActivityDiff.Change change : changes) {
        s.setLong(1, projectId);
        s.setInt(2, seq++);
        s.setString(3, change.kind());
        s.setString(4, change.identifier());
        s.addBatch();
        if (seq % 4096 == 0) s.executeBatch();
      }
      s.executeBatch();
    }
  }

  /** Receives the activities of a revision with their fingerprints. */
  interface ActivityHandler {
    void activity(String identifier, long fingerprint);
  }

  /** Hands the activities of revision {@code projectId} to {@code handler}, in load order. */
  static void activities(Connection c, long projectId, ActivityHandler handler)
      throws SQLException {
    long first;
    long last;
    try (PreparedStatement s = c.prepareStatement(
        "SELECT min(activity_id), max(activity_id) FROM activities WHERE project_id = ?")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        r.next();
        first = r.getLong(1);
        last = r.getLong(2);
      }
    }
    // Both read along the activity ids of the revision (a range of the keys, "+" and CROSS JOIN
    // keep SQLite's planner from another index), so that neither needs a sort of a million rows.
    // The join conditions stand in WHERE, as a PostgreSQL server takes a CROSS JOIN only so.
    try (PreparedStatement a = c.prepareStatement("SELECT activity_id, identifier,"
            + " original_duration_hours, remaining_duration_hours, description, start_text"
            + " FROM activities WHERE activity_id BETWEEN ? AND ? AND +project_id = ?"
            + " ORDER BY activity_id");
        PreparedStatement k = c.prepareStatement("SELECT x.activity_id, t.seq, v.number"
            + " FROM activity_codes x CROSS JOIN code_types t CROSS JOIN code_values v"
            + " WHERE t.code_type_id = x.code_type_id AND v.code_value_id = x.code_value_id"
            + " AND x.activity_id BETWEEN ? AND ? AND +t.project_id = ?"
            + " ORDER BY x.activity_id")) {
      for (PreparedStatement s : new PreparedStatement[] {a, k}) {
        Sql.streamed(s);
        s.setLong(1, first);
        s.setLong(2, last);
        s.setLong(3, projectId);
      }
      try (ResultSet r = a.executeQuery(); ResultSet codes = k.executeQuery()) {
        boolean more = codes.next();
        int[] pairs = new int[16];
        while (r.next()) {
          long id = r.getLong(1);
          int n = 0;
          while (more && codes.getLong(1) < id) more = codes.next();
          while (more && codes.getLong(1) == id) {
            if (2 * n + 2 > pairs.length) pairs = java.util.Arrays.copyOf(pairs, 2 * pairs.length);
            pairs[2 * n] = codes.getInt(2);
            pairs[2 * n + 1] = codes.getInt(3);
            n++;
            more = codes.next();
          }
          handler.activity(r.getString(2), ActivityDiff.fingerprint(r.getDouble(3),
              r.getDouble(4), r.getString(5), r.getString(6), pairs, n));
        }
      }
    }
  }

  /** A comparison with the activities of revision {@code projectId}. */
  static ActivityDiff diffAgainst(Connection c, long projectId) throws SQLException {
    ActivityDiff diff = new ActivityDiff();
    activities(c, projectId, diff::oldActivity);
    return diff;
  }

  /** Deletes the revisions of {@code name} older than the newest {@code keep}; returns how many. */
  static int prune(Connection c, String name, int keep) throws SQLException {
    List<Long> old = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement("SELECT project_id FROM projects WHERE name = ?"
        + " ORDER BY revision DESC")) {
      s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        for (int newer = 0; r.next(); newer++) {
          if (newer >= keep) old.add(r.getLong(1));
        }
      }
    }
    try (PreparedStatement s = c.prepareStatement("DELETE FROM projects WHERE project_id = ?")) {
      for (long id : old) {
        s.setLong(1, id);
        s.executeUpdate();
      }
    }
    return old.size();
  }

  /**
   * Copies every row of revision {@code from} into the new, empty revision {@code to}: the same
   * rows in the same order, with new ids (each kind moved by one offset, so references stay).
   */
  static void copyRows(Connection c, Dialect dialect, long from, long to) throws SQLException {
    long activities = offset(c, dialect, "activity_id", "activities", from);
    long resources = offset(c, dialect, "resource_id", "resources", from);
    long types = offset(c, dialect, "code_type_id", "code_types", from);
    long values = offsetOfValues(c, dialect, from);
    long links = offsetOfRows(c, dialect, "relationship_id", "relationships", from);
    long assignments = offsetOfRows(c, dialect, "assignment_id", "resource_assignments", from);
    long costs = offsetOfRows(c, dialect, "cost_id", "costs", from);
    long curves = offset(c, dialect, "curve_id", "curves", from);
    run(c, "INSERT INTO activities (activity_id, project_id, line, identifier,"
        + " original_duration_hours, remaining_duration_hours, description, start_text,"
        + " start_date) SELECT activity_id + ?, ?, line, identifier, original_duration_hours,"
        + " remaining_duration_hours, description, start_text, start_date FROM activities"
        + " WHERE project_id = ? ORDER BY activity_id", activities, to, from);
    run(c, "INSERT INTO resources (resource_id, project_id, code, unit, description)"
        + " SELECT resource_id + ?, ?, code, unit, description FROM resources"
        + " WHERE project_id = ? ORDER BY resource_id", resources, to, from);
    run(c, "INSERT INTO code_types (code_type_id, project_id, seq, type_digit, title)"
        + " SELECT code_type_id + ?, ?, seq, type_digit, title FROM code_types"
        + " WHERE project_id = ? ORDER BY code_type_id", types, to, from);
    run(c, "INSERT INTO code_values (code_value_id, code_type_id, number, code, description)"
        + " SELECT v.code_value_id + ?, v.code_type_id + ?, v.number, v.code, v.description"
        + " FROM code_values v JOIN code_types t ON t.code_type_id = v.code_type_id"
        + " WHERE t.project_id = ? ORDER BY v.code_value_id", values, types, from);
    run(c, "INSERT INTO activity_codes (activity_id, code_type_id, code_value_id)"
        + " SELECT x.activity_id + ?, x.code_type_id + ?, x.code_value_id + ?"
        + " FROM activity_codes x JOIN activities a ON a.activity_id = x.activity_id"
        + " WHERE a.project_id = ? ORDER BY x.activity_id, x.code_type_id",
        activities, types, values, from);
    run(c, "INSERT INTO relationships (relationship_id, activity_id, linked_activity_id, type,"
        + " lag_hours) SELECT x.relationship_id + ?, x.activity_id + ?, x.linked_activity_id + ?,"
        + " x.type, x.lag_hours"
        + " FROM relationships x JOIN activities a ON a.activity_id = x.activity_id"
        + " WHERE a.project_id = ? ORDER BY x.relationship_id", links, activities, activities,
        from);
    run(c, "INSERT INTO resource_assignments (assignment_id, activity_id, resource_id, quantity)"
        + " SELECT x.assignment_id + ?, x.activity_id + ?, x.resource_id + ?, x.quantity"
        + " FROM resource_assignments x JOIN activities a ON a.activity_id = x.activity_id"
        + " WHERE a.project_id = ? ORDER BY x.assignment_id", assignments, activities, resources,
        from);
    run(c, "INSERT INTO costs (cost_id, activity_id, resource_id, resource_text, cost_type,"
        + " amount, curve_code) SELECT x.cost_id + ?, x.activity_id + ?, x.resource_id + ?,"
        + " x.resource_text,"
        + " x.cost_type, x.amount, x.curve_code"
        + " FROM costs x JOIN activities a ON a.activity_id = x.activity_id"
        + " WHERE a.project_id = ? ORDER BY x.cost_id", costs, activities, resources, from);
    run(c, "INSERT INTO curves (curve_id, project_id, seq, definition) SELECT curve_id + ?, ?,"
        + " seq, definition FROM curves WHERE project_id = ? ORDER BY curve_id", curves, to, from);
  }

  /**
   * What moves the ids of revision {@code from} in {@code table} above every id in use: the
   * next free id less the revision's smallest.
   */
  private static long offset(Connection c, Dialect dialect, String id, String table, long from)
      throws SQLException {
    long next = dialect.nextId(c, id, table);
    try (PreparedStatement s = c.prepareStatement(
        "SELECT coalesce(min(" + id + "), 0) FROM " + table + " WHERE project_id = ?")) {
      s.setLong(1, from);
      try (ResultSet r = s.executeQuery()) {
        r.next();
        return next - r.getLong(1);
      }
    }
  }

  /** {@link #offset} of a table whose rows belong to a revision through their activity. */
  private static long offsetOfRows(Connection c, Dialect dialect, String id, String table,
      long from) throws SQLException {
    long next = dialect.nextId(c, id, table);
    try (PreparedStatement s = c.prepareStatement("SELECT coalesce(min(x." + id + "), 0) FROM "
        + table + " x JOIN activities a ON a.activity_id = x.activity_id"
        + " WHERE a.project_id = ?")) {
      s.setLong(1, from);
      try (ResultSet r = s.executeQuery()) {
        r.next();
        return next - r.getLong(1);
      }
    }
  }

  private static long offsetOfValues(Connection c, Dialect dialect, long from)
      throws SQLException {
    long next = dialect.nextId(c, "code_value_id", "code_values");
    try (PreparedStatement s = c.prepareStatement("SELECT coalesce(min(v.code_value_id), 0)"
        + " FROM code_values v JOIN code_types t ON t.code_type_id = v.code_type_id"
        + " WHERE t.project_id = ?")) {
      s.setLong(1, from);
      try (ResultSet r = s.executeQuery()) {
        r.next();
        return next - r.getLong(1);
      }
    }
  }

  private static void run(Connection c, String sql, long... values) throws SQLException {
    try (PreparedStatement s = c.prepareStatement(sql)) {
      for (int i = 0; i < values.length; i++) s.setLong(i + 1, values[i]);
      s.executeUpdate();
    }
  }
}
