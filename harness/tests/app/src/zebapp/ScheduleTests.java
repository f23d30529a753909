package zebapp;

import java.time.DayOfWeek;
import java.time.LocalDate;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The schedule calculation on small networks whose dates are worked out by hand below, and on a
 * long one. {@code ScheduleTests NAME...} runs the named cases (all without a name).
 */
public final class ScheduleTests {
  /**
   * A network and what it must give. Activities: "ID HOURS" or "ID HOURS yyyy-mm-dd" (start no
   * earlier than). Links: "FROM TO TYPE LAG". Expected, per activity in load order: "ID ES EF LS
   * LF FLOAT START FINISH CRITICAL" (hours, dates), or "ID -" for no dates. Loops: the
   * identifiers of each loop in link order.
   */
  record Network(String name, String projectDate, DayOfWeek weekStart, int days,
      List<String> activities, List<String> links, List<String> expected, List<String> loops) {}

  // Calendar of most cases: 2024-09-02 is a Monday; Monday to Friday, so day 5 is 2024-09-09.
  private static final List<Network> NETWORKS = List.of(
      // A 0-16; B >= 16+8 = 24; C >= 32; D >= 40-4 = 36, finishes at 44 = day 5 (over the
      // weekend). Backward: C LF <= 36+4 = 40, B LF <= 32, A LF <= 24-8 = 16: all critical.
      new Network("finish_to_start_lags", "2024-09-02", DayOfWeek.MONDAY, 5,
          List.of("A 16", "B 8", "C 8", "D 8"),
          List.of("A B FS 8", "B C FS 0", "C D FS -4"),
          List.of("A 0 16 0 16 0 2024-09-02 2024-09-03 true",
              "B 24 32 24 32 0 2024-09-05 2024-09-05 true",
              "C 32 40 32 40 0 2024-09-06 2024-09-06 true",
              "D 36 44 36 44 0 2024-09-06 2024-09-09 true"),
          List.of()),
      // B >= 0+8; C >= 0; D >= 0-4, held at the project start. Finish 40 (A). Backward: C LS
      // <= LS(D)+4 = 20; A LS <= min(24-8, 20) = 16, but A may not finish after the finish: LF
      // 40, LS 0.
      new Network("start_to_start_lags", "2024-09-02", DayOfWeek.MONDAY, 5,
          List.of("A 40", "B 16", "C 8", "D 24"),
          List.of("A B SS 8", "A C SS 0", "C D SS -4"),
          List.of("A 0 40 0 40 0 2024-09-02 2024-09-06 true",
              "B 8 24 24 40 16 2024-09-03 2024-09-04 false",
              "C 0 8 20 28 20 2024-09-02 2024-09-02 false",
              "D 0 24 16 40 16 2024-09-02 2024-09-04 false"),
          List.of()),
      // B EF >= 16+8 = 24; C EF >= 24 (ES 0); D EF >= 24-8 = 16 (ES 8). Finish 24. Backward:
      // C LF <= 24+8, held at 24; B LF <= 24; A LF <= 24-8 = 16.
      new Network("finish_to_finish_lags", "2024-09-02", DayOfWeek.MONDAY, 5,
          List.of("A 16", "B 8", "C 24", "D 8"),
          List.of("A B FF 8", "B C FF 0", "C D FF -8"),
          List.of("A 0 16 0 16 0 2024-09-02 2024-09-03 true",
              "B 16 24 16 24 0 2024-09-04 2024-09-04 true",
              "C 0 24 0 24 0 2024-09-02 2024-09-04 true",
              "D 8 16 16 24 8 2024-09-03 2024-09-03 false"),
          List.of()),
      // B may not start before Saturday 2024-09-07, so not before Monday 09-09 = hour 40. M has
      // no duration: it lies at hour 8, the end of A's Monday, and is dated Monday 16:00 (not
      // Tuesday morning). C's date lies before the project start.
      new Network("start_constraint_and_milestone", "2024-09-02", DayOfWeek.MONDAY, 5,
          List.of("A 8", "M 0", "B 16 2024-09-07", "C 8 2024-08-01"),
          List.of("A M FS 0", "M B FS 0"),
          List.of("A 0 8 32 40 32 2024-09-02 2024-09-02 false",
              "M 8 8 40 40 32 2024-09-02 2024-09-02 false",
              "B 40 56 40 56 0 2024-09-09 2024-09-10 true",
              "C 0 8 48 56 48 2024-09-02 2024-09-02 false"),
          List.of()),
      // Fractional hours and a project date on a Sunday: the start is Monday 09-02.
      new Network("fractional_hours_from_a_sunday", "2024-09-01", DayOfWeek.MONDAY, 5,
          List.of("A 12.5", "B 0.25"),
          List.of("A B FS 0"),
          List.of("A 0 12.5 0 12.5 0 2024-09-02 2024-09-03 true",
              "B 12.5 12.75 12.5 12.75 0 2024-09-03 2024-09-03 true"),
          List.of()),
      // Sunday to Friday: the project date, Saturday 09-07, is no working day, so the start is
      // Sunday 09-08. A: days 0-4 (Sun-Thu); B: day 5 (Fri 09-13) and day 6, after the free
      // Saturday (Sun 09-15). C may not start before Saturday 09-14: Sunday 09-15, hour 48.
      new Network("six_day_week_from_sunday", "2024-09-07", DayOfWeek.SUNDAY, 6,
          List.of("A 40", "B 16", "C 8 2024-09-14"),
          List.of("A B FS 0"),
          List.of("A 0 40 0 40 0 2024-09-08 2024-09-12 true",
              "B 40 56 40 56 0 2024-09-13 2024-09-15 true",
              "C 48 56 48 56 0 2024-09-15 2024-09-15 true"),
          List.of()),
      // Y, X and Z link round; W depends on them. The chain A-B (linked twice) is computed. The
      // loop is listed from its first activity in load order, along its links.
      new Network("loop_beside_a_chain", "2024-09-02", DayOfWeek.MONDAY, 5,
          List.of("A 8", "B 8", "Y 8", "X 8", "Z 8", "W 8"),
          List.of("A B FS 0", "X Y FS 0", "Y Z FS 0", "Z X FS 0", "Y W SS 0", "A B FS 0"),
          List.of("A 0 8 0 8 0 2024-09-02 2024-09-02 true",
              "B 8 16 8 16 0 2024-09-03 2024-09-03 true", "Y -", "X -", "Z -", "W -"),
          List.of("Y Z X")),
      // S is linked to itself, T depends on S; U stands alone.
      new Network("activity_linked_to_itself", "2024-09-02", DayOfWeek.MONDAY, 5,
          List.of("S 8", "T 8", "U 24"),
          List.of("S S FS 0", "S T FS 0"),
          List.of("S -", "T -", "U 0 24 0 24 0 2024-09-02 2024-09-04 true"),
          List.of("S")),
      // Two loops in one tangle (P-Q and Q-R share Q) are one loop; a second, separate one.
      new Network("loops_are_listed_once", "2024-09-02", DayOfWeek.MONDAY, 5,
          List.of("P 8", "Q 8", "R 8", "K 8", "L 8"),
          List.of("P Q FS 0", "Q P SS 0", "Q R FS 0", "R Q FF 0", "L K FS 0", "K L FS 0"),
          List.of("P -", "Q -", "R -", "K -", "L -"),
          List.of("P Q R", "K L")));

  private static final Map<String, Runnable> CASES = new LinkedHashMap<>();

  static {
    CASES.put("hand_worked_networks", ScheduleTests::handWorkedNetworks);
    CASES.put("long_chain_and_late_loop", ScheduleTests::longChainAndLateLoop);
    CASES.put("milestone_days", ScheduleTests::milestoneDays);
  }

  private ScheduleTests() {}

  public static void main(String[] args) {
    List<String> names = args.length == 0 ? new ArrayList<>(CASES.keySet()) : List.of(args);
    int failed = 0;
    for (String name : names) {
      Runnable test = CASES.get(name);
      if (test == null) {
        System.out.println("no such case: " + name);
        failed++;
        continue;
      }
      try {
        test.run();
        System.out.println("ok   " + name);
      } catch (AssertionError e) {
        failed++;
        System.out.println("FAIL " + name + ": " + e.getMessage());
      }
    }
    System.exit(failed == 0 ? 0 : 1);
  }

  /**
   * Milestones at day boundaries (16:00 of one working day is 08:00 of the next), Monday
   * 2024-09-02 to Friday: A (40 h) Monday to Friday 09-06 16:00, B (8 h) Monday 09-09, C (16 h)
   * Tuesday 09-10 to Wednesday 09-11 16:00, the finish (64 h, on the finish side). Expected per
   * activity "ID EARLY_START EARLY_FINISH LATE_START LATE_FINISH" (dates), worked by hand: K
   * (after A, before B) and H (held by its date on Monday, before B, FF to A) have no float and
   * lie on their early days, Friday and Monday, late too; P (SS to H) may start as late as
   * H's Monday; L1 is bound by B's late start (Monday 08:00), L2 by A's late finish (Friday
   * 16:00) over FF, L3 by both (the finish side holds), L5 by B's start less 8 hours (Friday
   * 08:00, not Thursday), L7 by the project finish (Wednesday, not Thursday).
   */
  private static final Network MILESTONE_DAYS = new Network("milestone_days", "2024-09-02",
      DayOfWeek.MONDAY, 5,
      List.of("A 40", "K 0", "B 8", "C 16", "H 0 2024-09-09", "P 8", "L1 0", "L2 0", "L3 0",
          "L5 0", "L7 0"),
      List.of("A K FS 0", "K B FS 0", "B C FS 0", "H B FS 0", "H A FF 0", "P H SS 0",
          "L1 B FS 0", "L2 A FF 0", "L3 L1 FS 0", "L3 L2 FS 0", "L5 B SS 8"),
      List.of("A 2024-09-02 2024-09-06 2024-09-02 2024-09-06",
          "K 2024-09-06 2024-09-06 2024-09-06 2024-09-06",
          "B 2024-09-09 2024-09-09 2024-09-09 2024-09-09",
          "C 2024-09-10 2024-09-11 2024-09-10 2024-09-11",
          "H 2024-09-09 2024-09-09 2024-09-09 2024-09-09",
          "P 2024-09-02 2024-09-02 2024-09-09 2024-09-09",
          "L1 2024-09-02 2024-09-02 2024-09-09 2024-09-09",
          "L2 2024-09-02 2024-09-02 2024-09-06 2024-09-06",
          "L3 2024-09-02 2024-09-02 2024-09-06 2024-09-06",
          "L5 2024-09-02 2024-09-02 2024-09-06 2024-09-06",
          "L7 2024-09-02 2024-09-02 2024-09-11 2024-09-11"),
      List.of());

  private static void milestoneDays() {
    Network n = MILESTONE_DAYS;
    WorkCalendar cal = new WorkCalendar(LocalDate.parse(n.projectDate()), n.weekStart(),
        n.days());
    List<String> ids = new ArrayList<>();
    Schedule s = schedule(n, cal, ids);
    List<String> actual = new ArrayList<>();
    for (int i = 0; i < s.count(); i++) {
      actual.add(String.join(" ", ids.get(i), cal.dateOfDay(s.earlyStartDay(i)).toString(),
          cal.dateOfDay(s.earlyFinishDay(i)).toString(),
          cal.dateOfDay(s.lateStartDay(i)).toString(),
          cal.dateOfDay(s.lateFinishDay(i)).toString()));
    }
    if (!actual.equals(n.expected())) {
      throw new AssertionError("\n  expected: " + n.expected() + "\n  actual:   " + actual);
    }
  }

  /** The schedule of network {@code n}; {@code ids} receives its identifiers in load order. */
  private static Schedule schedule(Network n, WorkCalendar cal, List<String> ids) {
    Map<String, Integer> index = new HashMap<>();
    int count = n.activities().size();
    long[] duration = new long[count];
    long[] notBefore = new long[count];
    for (String a : n.activities()) {
      String[] f = a.split(" ");
      int i = ids.size();
      index.put(f[0], i);
      ids.add(f[0]);
      duration[i] = Math.round(Double.parseDouble(f[1]) * Schedule.TICKS_PER_HOUR);
      notBefore[i] = f.length > 2
          ? cal.hoursTo(LocalDate.parse(f[2])) * Schedule.TICKS_PER_HOUR : Schedule.NONE;
    }
    int links = n.links().size();
    int[] from = new int[links];
    int[] to = new int[links];
    byte[] type = new byte[links];
    long[] lag = new long[links];
    for (int k = 0; k < links; k++) {
      String[] f = n.links().get(k).split(" ");
      from[k] = index.get(f[0]);
      to[k] = index.get(f[1]);
      type[k] = switch (f[2]) {
        case "SS" -> Schedule.SS;
        case "FF" -> Schedule.FF;
        default -> Schedule.FS;
      };
      lag[k] = Long.parseLong(f[3]) * Schedule.TICKS_PER_HOUR;
    }
    return new Schedule(count, duration, notBefore, links, from, to, type, lag);
  }

  private static void handWorkedNetworks() {
    List<String> failures = new ArrayList<>();
    for (Network n : NETWORKS) {
      WorkCalendar cal = new WorkCalendar(LocalDate.parse(n.projectDate()), n.weekStart(),
          n.days());
      List<String> ids = new ArrayList<>();
      Schedule s = schedule(n, cal, ids);
      int count = s.count();
      List<String> actual = new ArrayList<>();
      for (int i = 0; i < count; i++) {
        if (!s.dated(i)) {
          actual.add(ids.get(i) + " -");
          continue;
        }
        actual.add(String.join(" ", ids.get(i), Text.hours(s.earlyStart(i)),
            Text.hours(s.earlyFinish(i)), Text.hours(s.lateStart(i)),
            Text.hours(s.lateFinish(i)), Text.hours(s.totalFloat(i)),
            cal.dateOfDay(s.earlyStartDay(i)).toString(),
            cal.dateOfDay(s.earlyFinishDay(i)).toString(), Boolean.toString(s.critical(i))));
      }
      List<String> loops = new ArrayList<>();
      for (int[] loop : s.loops()) {
        List<String> members = new ArrayList<>();
        for (int i : loop) members.add(ids.get(i));
        loops.add(String.join(" ", members));
      }
      if (!actual.equals(n.expected()) || !loops.equals(n.loops())) {
        failures.add(n.name() + "\n  expected: " + n.expected() + " loops " + n.loops()
            + "\n  actual:   " + actual + " loops " + loops);
      }
    }
    if (!failures.isEmpty()) throw new AssertionError(String.join("\n", failures));
  }

  // 500,000 activities of 8 hours in one chain, then a loop at its end: no stack runs out, the
  // chain is computed, the loop and what follows it are not.
  private static void longChainAndLateLoop() {
    int chain = 500_000;
    int count = chain + 3;
    long[] duration = new long[count];
    java.util.Arrays.fill(duration, 8 * Schedule.TICKS_PER_HOUR);
    int links = count + 1;
    int[] from = new int[links];
    int[] to = new int[links];
    for (int k = 0; k < count - 1; k++) {
      from[k] = k;
      to[k] = k + 1;
    }
    // ... chain -> L1 -> L2 -> L1 (loop) ; L2 -> after; and a link back into the loop.
    from[count - 1] = chain + 1;
    to[count - 1] = chain;
    from[count] = chain + 1;
    to[count] = chain;
    Schedule s = new Schedule(count, duration, null, links, from, to, new byte[links],
        new long[links]);
    if (s.finish() != chain * 8L * Schedule.TICKS_PER_HOUR || !s.critical(0)
        || !s.critical(chain - 1) || s.dated(chain) || s.dated(chain + 2)
        || s.loops().size() != 1 || s.loops().get(0).length != 2) {
      throw new AssertionError("finish " + s.finish() + ", loops " + s.loops().size());
    }
  }
}
