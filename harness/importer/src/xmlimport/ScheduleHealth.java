package xmlimport;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * The schedule assessment of the DCMA 14-point check, as far as an estimate's schedule carries
 * it: logic, leads, lags, relationship types, hard constraints, high float, negative float,
 * high duration, resources and the critical path test, each with the standard threshold; the
 * metrics that need progress (invalid dates, missed activities, CPLI, BEI) are not applicable,
 * and say why.
 */
public final class ScheduleHealth {
  /** Working days beyond which float or a duration is high. */
  static final int HIGH_DAYS = 44;
  /** The slip of the critical path test, in working days. */
  static final int TEST_SLIP_DAYS = 600;

  /** An activity that fails a metric, and what about it fails. */
  public record Offender(int activity, String note) {}

  /**
   * One metric: {@code pass} null when not applicable ({@code note} then gives the reason);
   * {@code count} of {@code total} counted, compared with the threshold.
   */
  public record Metric(int number, String name, String counted, long count, long total,
      String threshold, Boolean pass, String note, List<Offender> offenders,
      long offenderCount) {
    Metric(int number, String name, String counted, long count, long total, String threshold,
        Boolean pass, String note, Found found) {
      this(number, name, counted, count, total, threshold, pass, note, found.kept,
          found.count);
    }

    /** The share in percent, one decimal ("9.4%"); "-" for nothing to count. */
    public String share() {
      return total == 0 ? "-" : String.format(Locale.ROOT, "%.1f%%", 100.0 * count / total);
    }

    /** "pass", "fail" or "not applicable". */
    public String verdict() {
      return pass == null ? "not applicable" : pass ? "pass" : "fail";
    }
  }

  /** The offenders of a metric: all counted, the first {@code keep} kept. */
  final class Found {
    final List<Offender> kept = new ArrayList<>();
    long count;

    /** True when the next offender is kept (its note is then made). */
    boolean keeps() {
      return kept.size() < keep;
    }

    void add(int activity, String note) {
      count++;
      if (note != null) kept.add(new Offender(activity, note));
    }

    int size() {
      return (int) Math.min(Integer.MAX_VALUE, count);
    }

    boolean isEmpty() {
      return count == 0;
    }
  }

  private final RevisionNetwork network;
  private final int keep;
  private final List<Metric> metrics = new ArrayList<>();

  private ScheduleHealth(RevisionNetwork network, int keep) {
    this.network = network;
    this.keep = keep;
  }

  /** The assessment of {@code n}, every offending activity kept. */
  public static ScheduleHealth of(RevisionNetwork n) {
    return of(n, Integer.MAX_VALUE);
  }

  /** The assessment of {@code n}, the first {@code keep} offending activities of each kept. */
  public static ScheduleHealth of(RevisionNetwork n, int keep) {
    ScheduleHealth h = new ScheduleHealth(n, keep);
    h.assess();
    return h;
  }

  public List<Metric> metrics() {
    return metrics;
  }

  public RevisionNetwork network() {
    return network;
  }

  /** The metrics that fail. */
  public long failed() {
    return metrics.stream().filter(m -> Boolean.FALSE.equals(m.pass())).count();
  }

  private static boolean atMostShare(long count, long total, double share) {
    return count <= share * total + 1e-9;
  }

  private void assess() {
    RevisionNetwork n = network;
    NetworkSchedule s = n.schedule();
    int count = n.count();
    long day = NetworkSchedule.TICKS_PER_DAY;

    // 1 Logic: the project's first activity (the first without predecessor to start at the
    // project start) and its last (the first without successor to finish it) are excepted.
    int firstActivity = -1;
    int lastActivity = -1;
    for (int i = 0; i < count; i++) {
      if (firstActivity < 0 && s.predecessorCount(i) == 0 && s.dated(i) && s.earlyStart(i) == 0) {
        firstActivity = i;
      }
      if (lastActivity < 0 && s.successorCount(i) == 0 && s.dated(i)
          && s.earlyFinish(i) == s.finish()) {
        lastActivity = i;
      }
    }
    Found logic = new Found();
    for (int i = 0; i < count; i++) {
      boolean noPredecessor = s.predecessorCount(i) == 0 && i != firstActivity;
      boolean noSuccessor = s.successorCount(i) == 0 && i != lastActivity;
      if (noPredecessor || noSuccessor) {
        logic.add(i, !logic.keeps() ? null : noPredecessor && noSuccessor
            ? "no predecessor and no successor" : noPredecessor ? "no predecessor"
            : "no successor");
      }
    }
    String excepted = (firstActivity < 0 ? "" : "first activity " + n.identifier(firstActivity))
        + (firstActivity >= 0 && lastActivity >= 0 ? " and " : "")
        + (lastActivity < 0 ? "" : "last activity " + n.identifier(lastActivity));
    metrics.add(new Metric(1, "Logic", "activities without predecessor or successor",
        logic.size(), count, "at most 5%", atMostShare(logic.size(), count, 0.05),
        excepted.isEmpty() ? "" : "the project's " + excepted + " excepted", logic));

    // 2 Leads, 3 Lags, 4 Relationship types.
    Found leads = new Found();
    Found lags = new Found();
    Found types = new Found();
    for (int k = 0; k < n.links; k++) {
      if (n.lagHours[k] < 0) {
        leads.add(n.from[k], leads.keeps() ? "lead of " + Days.count(-n.lagHours[k]
            * NetworkSchedule.TICKS_PER_HOUR) + ", " + link(k) : null);
      } else if (n.lagHours[k] > 0) {
        lags.add(n.from[k], lags.keeps() ? "lag of " + Days.count(n.lagHours[k]
            * NetworkSchedule.TICKS_PER_HOUR) + ", " + link(k) : null);
      }
      if (n.type[k] != NetworkSchedule.FS) types.add(n.from[k], types.keeps() ? link(k) : null);
    }
    metrics.add(new Metric(2, "Leads", "relationships with a negative lag", leads.size(),
        n.links, "0", leads.isEmpty(), "", leads));
    metrics.add(new Metric(3, "Lags", "relationships with a positive lag", lags.size(), n.links,
        "at most 5%", atMostShare(lags.size(), n.links, 0.05), "", lags));
    long finishToStart = n.links - types.size();
    metrics.add(new Metric(4, "Relationship types", "relationships finish-to-start",
        finishToStart, n.links, "at least 90%",
        n.links == 0 || finishToStart >= 0.9 * n.links - 1e-9,
        types.isEmpty() ? "" : types.size() + " start-to-start or finish-to-finish", types));

    // 5 Hard constraints: the files carry start-no-earlier-than dates only, which are soft.
    long notBefore = 0;
    for (int i = 0; i < count; i++) {
      if (n.notBeforeDay[i] != RevisionNetwork.NO_DATE) notBefore++;
    }
    metrics.add(new Metric(5, "Hard constraints", "activities with a hard constraint", 0, count,
        "at most 5%", true, "start-no-earlier-than dates are soft constraints (they hold an"
            + " activity back, never pull it): " + notBefore + " not counted",
        new Found()));

    // 6 High float, 7 Negative float, 8 High duration.
    Found highFloat = new Found();
    Found negativeFloat = new Found();
    Found highDuration = new Found();
    long dated = 0;
    for (int i = 0; i < count; i++) {
      if (n.duration[i] > HIGH_DAYS * day) {
        highDuration.add(i, highDuration.keeps() ? Days.count(n.duration[i]) : null);
      }
      if (!s.dated(i)) continue;
      dated++;
      long tf = s.totalFloat(i);
      if (tf > HIGH_DAYS * day) {
        highFloat.add(i, highFloat.keeps() ? "total float " + Days.count(tf) : null);
      } else if (tf < 0) {
        negativeFloat.add(i, negativeFloat.keeps() ? "total float " + Days.count(tf) : null);
      }
    }
    metrics.add(new Metric(6, "High float", "activities with more than " + HIGH_DAYS
        + " working days of total float", highFloat.size(), dated, "at most 5%",
        atMostShare(highFloat.size(), dated, 0.05), "", highFloat));
    metrics.add(new Metric(7, "Negative float", "activities with negative total float",
        negativeFloat.size(), dated, "0", negativeFloat.isEmpty(), "", negativeFloat));
    metrics.add(new Metric(8, "High duration", "activities longer than " + HIGH_DAYS
        + " working days", highDuration.size(), count, "at most 5%",
        atMostShare(highDuration.size(), count, 0.05), "", highDuration));

    metrics.add(notApplicable(9, "Invalid dates", "needs progress: actual dates and a data date,"
        + " which an estimate's schedule does not carry"));

    // 10 Resources: activities with work (a duration) that carry neither a resource nor a cost.
    Found unresourced = new Found();
    long working = 0;
    for (int i = 0; i < count; i++) {
      if (n.duration[i] <= 0) continue;
      working++;
      if (!n.resourced.get(i)) {
        unresourced.add(i, unresourced.keeps() ? "no resource and no cost" : null);
      }
    }
    metrics.add(new Metric(10, "Resources", "activities with a duration but neither a resource"
        + " nor a cost", unresourced.size(), working, "0", unresourced.isEmpty(),
        "milestones excepted", unresourced));

    metrics.add(notApplicable(11, "Missed activities", "needs progress: a baseline and a data"
        + " date to tell what should have finished"));
    metrics.add(criticalPathTest());
    metrics.add(notApplicable(13, "Critical path length index (CPLI)", "needs progress: a data"
        + " date and the remaining duration of the critical path against a baseline finish"));
    metrics.add(notApplicable(14, "Baseline execution index (BEI)", "needs progress: activities"
        + " finished by a data date against a baseline"));
  }

  private static Metric notApplicable(int number, String name, String reason) {
    return new Metric(number, name, "", 0, 0, "-", null, reason, List.of(), 0);
  }

  /**
   * 12: the project's first critical activity (the earliest to start, then in load order)
   * started {@link #TEST_SLIP_DAYS} working days later must move the finish by as many days;
   * when it moves less, the critical path is broken (logic missing, or held by dates).
   */
  private Metric criticalPathTest() {
    RevisionNetwork n = network;
    NetworkSchedule s = n.schedule();
    int tested = -1;
    for (int i = 0; i < n.count(); i++) {
      if (s.critical(i) && (tested < 0 || s.earlyStart(i) < s.earlyStart(tested))) tested = i;
    }
    String name = "Critical path test";
    String counted = "finish moved by a slip of " + TEST_SLIP_DAYS + " working days";
    if (tested < 0) {
      return new Metric(12, name, counted, 0, 0, "the same", false, "no critical activity",
          List.of(), 0);
    }
    long[] notBefore = n.notBeforeTicks(n.week);
    notBefore[tested] = NetworkSchedule.add(s.earlyStart(tested),
        TEST_SLIP_DAYS * NetworkSchedule.TICKS_PER_DAY);
    long finish = NetworkSchedule.finishOf(n.count(), n.duration, notBefore, n.links, n.from,
        n.to, n.type, n.lagHours);
    // How far the finish time moved, in working days of work finished: the day shown for a
    // finish at a day boundary depends on what finishes the project (a milestone on the start
    // side takes the day after), which a slip may change without moving the finish time.
    long moved = NetworkSchedule.finishDayOf(finish) - NetworkSchedule.finishDayOf(s.finish());
    boolean pass = moved == TEST_SLIP_DAYS;
    return new Metric(12, name, counted, moved, TEST_SLIP_DAYS, "the same", pass,
        n.identifier(tested) + " started " + TEST_SLIP_DAYS + " working days later moves the"
            + " finish by " + moved, pass ? List.of() : List.of(new Offender(tested,
                "a start " + TEST_SLIP_DAYS + " days later moves the finish by " + moved)),
        pass ? 0 : 1);
  }

  /**
   * The report as lines: a heading line, then per metric its line and one line per offending
   * activity ({@code listed} at most per metric, then how many more).
   */
  public List<String> lines(String prefix, int listed) {
    RevisionNetwork n = network;
    NetworkSchedule s = n.schedule();
    List<String> out = new ArrayList<>();
    long critical = 0;
    for (int i = 0; i < n.count(); i++) {
      if (s.critical(i)) critical++;
    }
    long applicable = metrics.stream().filter(m -> m.pass() != null).count();
    out.add(prefix + (n.revision == 0 ? n.name + " (the files)" : n.name + " revision "
        + n.revision) + ": " + n.count() + " activities, " + n.links()
        + " relationships, start " + n.week.start() + ", finish " + n.finishDate() + " ("
        + n.workingDays() + " working days), " + critical + " critical; " + (applicable
        - failed()) + " of " + applicable + " metrics pass, " + failed() + " fail, "
        + (metrics.size() - applicable) + " not applicable");
    for (Metric m : metrics) {
      StringBuilder line = new StringBuilder(prefix).append(m.number()).append(' ')
          .append(m.name()).append(": ");
      if (m.pass() == null) {
        line.append("not applicable: ").append(m.note());
        out.add(line.toString());
        continue;
      }
      if (m.number() == 12) {
        line.append(m.note()).append(", threshold ").append(m.threshold()).append(" ("
            + TEST_SLIP_DAYS + "): ").append(m.verdict());
      } else {
        line.append(m.count()).append(" of ").append(m.total()).append(' ').append(m.counted())
            .append(" (").append(m.share()).append("), threshold ").append(m.threshold())
            .append(": ").append(m.verdict());
        if (!m.note().isEmpty()) line.append("; ").append(m.note());
      }
      out.add(line.toString());
      int shown = 0;
      for (Offender o : m.offenders()) {
        if (shown == listed) break;
        shown++;
        out.add(prefix + "  " + place(o.activity()) + ": " + o.note());
      }
      if (m.offenderCount() > shown) {
        out.add(prefix + "  ... and " + (m.offenderCount() - shown) + " more");
      }
    }
    return out;
  }

  /** "FS to ID" of link {@code k}. */
  private String link(int k) {
    return RevisionNetwork.typeName(network.type[k]) + " to " + network.identifier(network.to[k]);
  }

  /** "Activity.Tmp line N: ID DESCRIPTION" of activity {@code i}. */
  String place(int i) {
    String description = network.description(i).trim();
    return "Activity.Tmp line " + network.line(i) + ": " + network.identifier(i)
        + (description.isEmpty() ? "" : " " + description);
  }
}
