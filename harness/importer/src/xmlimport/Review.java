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
    return health(c, null, name, revision, all, out);
  }

  /** As {@link #health}, parts of the revision read at once on connections of {@code more}. */
  static int health(Connection c, ConnectionOpener more, String name, Integer revision,
      boolean all, PrintStream out) throws SQLException {
    List<long[]> revisions = revisions(c, name);
    long[] chosen = revisions.isEmpty() ? null
        : revision == null ? revisions.get(0) : find(revisions, revision);
    if (chosen == null) {
      System.err.println(revisions.isEmpty() ? "There is no project " + name + "."
          : "There is no revision " + revision + " of project " + name + " (see history "
              + name + ").");
      return 1;
    }
    RevisionNetwork n;
    try (RevisionReader reader = new RevisionReader(c, more)) {
      n = reader.read(chosen[0], false, true);
    }
    int listed = all ? Integer.MAX_VALUE : LISTED;
    for (String line : ScheduleHealth.of(n, listed).lines(HEALTH, listed)) {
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
    return compare(c, null, name, a, b, out);
  }

  /** As {@link #compare}, the revisions read at once on connections of {@code more}. */
  static int compare(Connection c, ConnectionOpener more, String name, Integer a, Integer b,
      PrintStream out) throws SQLException {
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
    RevisionNetwork[] pair;
    try (RevisionReader reader = new RevisionReader(c, more)) {
      pair = reader.readPair(earlier[0], later[0], false);
    }
    pair[0].schedule().keepResultsOnly();
    RevisionComparison.of(pair[0], pair[1]).write(out, COMPARE, WHY);
    out.flush();
    return 0;
  }

  /**
   * Revision {@code projectId} read against the later {@code after} and scheduled, holding of
   * its schedule only what a comparison asks (two large revisions then fit a small heap).
   */
  static RevisionNetwork earlier(Connection c, long projectId, RevisionNetwork after)
      throws SQLException {
    RevisionNetwork before;
    try (RevisionReader reader = new RevisionReader(c, null)) {
      before = reader.readEarlier(projectId, after);
    }
    before.schedule().keepResultsOnly();
    return before;
  }

  /** An activity that fails a metric, by identifier, for a page. */
  public record PageOffender(String identifier, String description, String note) {}

  /** A metric for a page; {@code pass} null when not applicable. */
  public record PageMetric(int number, String name, String counted, long count, long total,
      String share, String threshold, Boolean pass, String note, List<PageOffender> offenders,
      int offenderCount) {}

  /**
   * An activity as the earlier revision schedules it (start and finish in working time: days
   * from 08:00 to 16:00), and how far the shown revision moved it, in working days.
   */
  public record PageBaseline(java.time.LocalDateTime earlyStart,
      java.time.LocalDateTime earlyFinish, double startVarianceDays, double finishVarianceDays) {}

  /**
   * What the review of a revision gives a page: the revision it replaced (0: none), a headline
   * when it removed most of that revision's activities (else null), the comparison's summary,
   * the lines of why the finish moved, the health metrics and the baselines per identifier.
   */
  public record Page(String name, int revision, int replaced, String headline,
      List<String> comparison, List<String> why, List<PageMetric> health,
      java.util.Map<String, PageBaseline> baselines) {}

  /** The most activities a page's baselines hold; beyond, only those that moved. */
  static final int PAGE_BASELINES = 200_000;
  /** The most offending activities a page lists per metric. */
  static final int PAGE_OFFENDERS = 100;

  /** The review of revision {@code projectId} for a page, against the revision it replaced. */
  public static Page page(Connection c, long projectId) throws SQLException {
    return page(c, null, projectId);
  }

  /**
   * As {@link #page(Connection, long)}, the revision and the one it replaced read at once on
   * connections of {@code more} (null: none).
   */
  public static Page page(Connection c, ConnectionOpener more, long projectId)
      throws SQLException {
    String name = null;
    int number = 0;
    try (PreparedStatement s = c.prepareStatement(
        "SELECT name, revision FROM projects WHERE project_id = ?")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        if (!r.next()) throw new SQLException("no project row " + projectId);
        name = r.getString(1);
        number = r.getInt(2);
      }
    }
    long[] earlier = null;
    for (long[] r : revisions(c, name)) {
      if (r[1] < number) {
        earlier = r;
        break;
      }
    }
    RevisionNetwork after;
    RevisionNetwork before = null;
    try (RevisionReader reader = new RevisionReader(c, more)) {
      if (earlier == null) {
        after = reader.read(projectId, true, true);
      } else {
        RevisionNetwork[] pair = reader.readPair(earlier[0], projectId, true);
        before = pair[0];
        after = pair[1];
      }
    }
    List<PageMetric> health = new ArrayList<>();
    for (ScheduleHealth.Metric m : ScheduleHealth.of(after, PAGE_OFFENDERS).metrics()) {
      List<PageOffender> offenders = new ArrayList<>();
      for (ScheduleHealth.Offender o : m.offenders()) {
        if (offenders.size() == PAGE_OFFENDERS) break;
        offenders.add(new PageOffender(after.identifier(o.activity()),
            after.description(o.activity()).trim(), o.note()));
      }
      health.add(new PageMetric(m.number(), m.name(), m.counted(), m.count(), m.total(),
          m.share(), m.threshold(), m.pass(), m.note(), offenders,
          (int) Math.min(Integer.MAX_VALUE, m.offenderCount())));
    }
    if (before == null) {
      return new Page(after.name, after.revision, 0, null, List.of(), List.of(), health,
          java.util.Map.of());
    }
    before.schedule().keepResultsOnly();
    RevisionComparison comparison = RevisionComparison.of(before, after);
    int removed = 0;
    for (int j = 0; j < before.count(); j++) {
      if (comparison.newIndex(j) < 0) removed++;
    }
    String headline = before.count() > 0 && 2L * removed > before.count()
        ? "Revision " + after.revision + " removed " + removed + " of the " + before.count()
            + " activities of revision " + before.revision + " and kept "
            + (before.count() - removed) : null;
    return new Page(after.name, after.revision, (int) earlier[1], headline,
        comparison.summary(), comparison.why(), health, baselines(comparison));
  }

  private static java.util.Map<String, PageBaseline> baselines(RevisionComparison comparison) {
    RevisionNetwork before = comparison.before();
    RevisionNetwork after = comparison.after();
    NetworkSchedule was = before.schedule();
    NetworkSchedule now = after.schedule();
    boolean all = after.count() <= PAGE_BASELINES;
    java.util.Map<String, PageBaseline> baselines = new java.util.HashMap<>();
    long day = NetworkSchedule.TICKS_PER_DAY;
    for (int j = 0; j < before.count() && baselines.size() < PAGE_BASELINES; j++) {
      int i = comparison.newIndex(j);
      if (i < 0 || !was.dated(j) || !now.dated(i)) continue;
      // The earlier times on the later week's days, to the tick.
      long start = comparison.mapDay(Math.floorDiv(was.earlyStart(j), day)) * day
          + Math.floorMod(was.earlyStart(j), day);
      long finish = comparison.mapDay(Math.floorDiv(was.earlyFinish(j), day)) * day
          + Math.floorMod(was.earlyFinish(j), day);
      double startVariance = (double) (now.earlyStart(i) - start) / day;
      double finishVariance = (double) (now.earlyFinish(i) - finish) / day;
      if (!all && startVariance == 0 && finishVariance == 0) continue;
      // A milestone on the day the schedule gives it: at the finish of the work before it (the
      // end of the day before), or at the start its time is on (the morning).
      boolean milestone = was.earlyFinish(j) <= was.earlyStart(j);
      boolean finishSide = milestone
          && was.earlyStartDay(j) < NetworkSchedule.startDay(was.earlyStart(j));
      java.time.LocalDateTime s = finishSide ? before.week.finishTime(was.earlyStart(j))
          : before.week.startTime(was.earlyStart(j));
      baselines.put(after.identifier(i), new PageBaseline(s,
          milestone ? s : before.week.finishTime(was.earlyFinish(j)), startVariance,
          finishVariance));
    }
    return baselines;
  }

  /**
   * The check mode's lines: the health of the files and, when the project is in the database,
   * their comparison with its newest revision ({@code currentId}; null for none).
   */
  static List<String> checkLines(Connection c, Long currentId, RevisionNetwork files)
      throws SQLException {
    List<String> lines = new ArrayList<>(ScheduleHealth.of(files, 20).lines(HEALTH, 20));
    if (c != null && currentId != null) {
      RevisionNetwork before = earlier(c, currentId, files);
      lines.addAll(RevisionComparison.of(before, files).lines(COMPARE, WHY));
    }
    return lines;
  }
}
