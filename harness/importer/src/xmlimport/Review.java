package xmlimport;

import java.io.PrintStream;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;

/**
 * The review of a schedule: its health and its comparison with an earlier revision, for the
 * project tool ({@code Projects health|compare}), the check mode and the application. Lines
 * begin with "health: ", "compare: " or "why: ".
 */
public final class Review {
  public static final String HEALTH = "health: ";
  public static final String COMPARE = "compare: ";
  public static final String WHY = "why: ";
  /** Offending activities listed per metric unless all are asked for. */
  static final int LISTED = 50;

  private Review() {}

  /** The revisions of project {@code name}, newest first: {project_id, revision}. */
  static List<long[]> revisions(Connection c, String name) throws SQLException {
    List<long[]> found = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement(
        "SELECT project_id, revision FROM projects WHERE name = ? ORDER BY revision DESC")) {
      s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) found.add(new long[] {r.getLong(1), r.getInt(2)});
      }
    }
    return found;
  }

  private static long[] find(List<long[]> revisions, int revision) {
    for (long[] r : revisions) {
      if (r[1] == revision) return r;
    }
    return null;
  }

  /** {@code Projects health NAME [REVISION]}: the assessment of a revision (default newest). */
  static int health(Connection c, String name, Integer revision, boolean all, PrintStream out)
      throws SQLException {
    List<long[]> revisions = revisions(c, name);
    long[] chosen = revisions.isEmpty() ? null
        : revision == null ? revisions.get(0) : find(revisions, revision);
    if (chosen == null) {
      System.err.println(revisions.isEmpty() ? "There is no project " + name + "."
          : "There is no revision " + revision + " of project " + name + " (see history "
              + name + ").");
      return 1;
    }
    RevisionNetwork n = RevisionNetwork.read(c, chosen[0]);
    for (String line : ScheduleHealth.of(n).lines(HEALTH, all ? Integer.MAX_VALUE : LISTED)) {
      out.println(line);
    }
    out.flush();
    return 0;
  }

  /**
   * {@code Projects compare NAME [A [B]]}: revision B (default the newest) against A (default
   * the one B replaced, the newest older one).
   */
  static int compare(Connection c, String name, Integer a, Integer b, PrintStream out)
      throws SQLException {
    List<long[]> revisions = revisions(c, name);
    if (revisions.isEmpty()) {
      System.err.println("There is no project " + name + ".");
      return 1;
    }
    long[] later = b == null ? revisions.get(0) : find(revisions, b);
    long[] earlier = null;
    if (a != null) {
      earlier = find(revisions, a);
    } else if (later != null) {
      for (long[] r : revisions) {
        if (r[1] < later[1]) {
          earlier = r;
          break;
        }
      }
    }
    if (later == null || earlier == null) {
      Integer missing = later == null ? b : a;
      System.err.println(missing == null
          ? "Project " + name + " has no earlier revision to compare with (see history " + name
              + ")."
          : "There is no revision " + missing + " of project " + name + " (see history " + name
              + ").");
      return 1;
    }
    RevisionNetwork before = RevisionNetwork.read(c, earlier[0]);
    before.schedule();
    RevisionNetwork after = RevisionNetwork.read(c, later[0]);
    for (String line : RevisionComparison.of(before, after).lines(COMPARE, WHY)) {
      out.println(line);
    }
    out.flush();
    return 0;
  }

  /**
   * The check mode's lines: the health of the files and, when the project is in the database,
   * their comparison with its newest revision ({@code currentId}; null for none).
   */
  static List<String> checkLines(Connection c, Long currentId, RevisionNetwork files)
      throws SQLException {
    List<String> lines = new ArrayList<>(ScheduleHealth.of(files).lines(HEALTH, 20));
    if (c != null && currentId != null) {
      RevisionNetwork before = RevisionNetwork.read(c, currentId);
      lines.addAll(RevisionComparison.of(before, files).lines(COMPARE, WHY));
    }
    return lines;
  }
}
