package zebapp;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;

/**
 * The line at the top of the report that says what the shown revision changed when it replaced
 * an earlier one: "replaced revision 3: activities 32 → 5, −27; costs 40 → 0, −40". Tables whose
 * rows did not change in number are left out.
 */
final class ReplaceSummary {
  private static final String[] TABLES = {
    "activities", "relationships", "resources", "resource_assignments", "code_values",
    "activity_codes", "costs", "curves"
  };

  private ReplaceSummary() {}

  /** The summary of revision {@code projectId}, or null when it replaced nothing. */
  static String of(Connection c, long projectId) throws SQLException {
    Integer replaced = replacedRevision(c, projectId);
    if (replaced == null) return null;
    List<String> parts = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement("SELECT table_name, rows_before, rows_after"
        + " FROM revision_tables WHERE project_id = ? AND rows_before IS NOT NULL")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        List<Object[]> rows = new ArrayList<>();
        while (r.next()) rows.add(new Object[] {r.getString(1), r.getLong(2), r.getLong(3)});
        for (String table : TABLES) {
          for (Object[] row : rows) {
            if (row[0].equals(table)) parts.add(change(table, (Long) row[1], (Long) row[2]));
          }
        }
      }
    }
    parts.removeIf(p -> p == null);
    return "replaced revision " + replaced + ": "
        + (parts.isEmpty() ? "the same rows per table" : String.join("; ", parts));
  }

  /** "activities 32 → 5, −27", or null when the number did not change. */
  static String change(String table, long before, long after) {
    if (before == after) return null;
    long difference = after - before;
    String signed = difference > 0 ? "+" + difference : "\u2212" + (-difference);
    return table + " " + before + " \u2192 " + after + ", " + signed;
  }

  /**
   * The revision that {@code projectId} replaced: the newest older revision of its project, when
   * the schema has revisions and this one recorded what it replaced.
   */
  private static Integer replacedRevision(Connection c, long projectId) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("SELECT max(q.revision) FROM projects p"
        + " JOIN projects q ON q.name = p.name AND q.revision < p.revision"
        + " WHERE p.project_id = ? AND EXISTS (SELECT 1 FROM revision_tables t"
        + " WHERE t.project_id = p.project_id AND t.rows_before IS NOT NULL)")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        if (!r.next()) return null;
        int revision = r.getInt(1);
        return r.wasNull() ? null : revision;
      }
    } catch (SQLException e) {
      if (String.valueOf(e.getMessage()).contains("no such")) return null;  // no revisions yet
      throw e;
    }
  }
}
