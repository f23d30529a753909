package xmlimport;

import java.time.LocalDate;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The schedule review on small networks whose figures are worked out by hand below: one
 * network per health metric, and comparisons for each kind of change and for changes that
 * interact. {@code ReviewTests NAME...} runs the named cases (all without a name).
 *
 * <p>A network: activities "ID DAYS [snet=YYYY-MM-DD] [res] [code=N] [cost=RES:AMOUNT]" and links
 * "FROM TO TYPE LAG_DAYS"; the week is Monday to Friday, the project date Monday 2024-09-02
 * unless given, so working day 5 is Monday 2024-09-09 and day 15 is Monday 2024-09-23.
 */
public final class ReviewTests {
  private static final Map<String, Runnable> CASES = new LinkedHashMap<>();

  static {
    CASES.put("health_metrics", ReviewTests::healthMetrics);
    CASES.put("comparisons", ReviewTests::comparisons);
  }

  private ReviewTests() {}

  public static void main(String[] args) {
    List<String> names = args.length == 0 ? new ArrayList<>(CASES.keySet()) : List.of(args);
    int failed = 0;
    for (String name : names) {
      Runnable test = CASES.get(name);
      try {
        if (test == null) throw new AssertionError("no test case " + name);
        test.run();
        System.out.println("PASS " + name);
      } catch (AssertionError e) {
        failed++;
        System.out.println("FAIL " + name + ": " + e.getMessage());
      }
    }
    System.exit(failed == 0 ? 0 : 1);
  }

  static RevisionNetwork network(String projectDate, List<String> activities, List<String> links) {
    Network.Project p = new Network.Project(1, "P", "P", "E", "E", "O", "u", "", 
        LocalDate.parse(projectDate), "MONDAY", 5, "RUK");
    RevisionNetwork.Collector c = new RevisionNetwork.Collector(p);
    c.codeTypes(List.of());
    c.resource(0, "R1", "h", "");
    Map<String, Integer> index = new LinkedHashMap<>();
    for (String a : activities) {
      String[] f = a.split(" ");
      int i = index.size();
      index.put(f[0], i);
      LocalDate snet = null;
      int[] codes = new int[2];
      int codeCount = 0;
      boolean resourced = false;
      List<String[]> costs = new ArrayList<>();
      for (int k = 2; k < f.length; k++) {
        if (f[k].startsWith("snet=")) snet = LocalDate.parse(f[k].substring(5));
        if (f[k].equals("res")) resourced = true;
        if (f[k].startsWith("code=")) {
          codes[0] = 0;
          codes[1] = Integer.parseInt(f[k].substring(5));
          codeCount = 1;
        }
        if (f[k].startsWith("cost=")) costs.add(f[k].substring(5).split(":"));
      }
      double hours = Double.parseDouble(f[1]) * 8;
      c.activity(i, i + 1, f[0], hours, hours, "", "", snet, codes, codeCount);
      if (resourced) c.assignment(i, 0, 1);
      for (String[] cost : costs) c.cost(i, 0, cost[0], "L", Double.parseDouble(cost[1]), null);
    }
    for (String l : links) {
      String[] f = l.split(" ");
      c.relationship(index.get(f[0]), index.get(f[1]), f[2], Integer.parseInt(f[3]) * 8);
    }
    return c.network;
  }

  /** A chain K01 -> K02 -> ... of {@code n} activities of one day, linked FS without lag. */
  static List<String> chain(int n) {
    List<String> a = new ArrayList<>();
    for (int i = 1; i <= n; i++) a.add(String.format("K%02d 1 res", i));
    return a;
  }

  static List<String> chainLinks(int n) {
    List<String> l = new ArrayList<>();
    for (int i = 1; i < n; i++) l.add(String.format("K%02d K%02d FS 0", i, i + 1));
    return l;
  }

  static List<String> with(List<String> list, int at, String replacement) {
    List<String> copy = new ArrayList<>(list);
    copy.set(at, replacement);
    return copy;
  }

  /**
   * A metric of a network and what it must give: "COUNT of TOTAL SHARE VERDICT", then the
   * offenders as "ID: NOTE".
   */
  record HealthCase(String name, List<String> activities, List<String> links, int metric,
      String expected, List<String> offenders) {}

  private static final List<HealthCase> HEALTH = List.of(
      // S starts the project and F finishes it (both excepted); X stands alone, Y has no
      // predecessor: 2 of 5 activities, 40% > 5%.
      new HealthCase("logic", List.of("S 0", "A 5 res", "F 0", "X 3 res", "Y 2 res"),
          List.of("S A FS 0", "A F FS 0", "Y F FS 0"), 1, "2 of 5 40.0% fail",
          List.of("X: no predecessor and no successor", "Y: no predecessor")),
      // One of two links has a lead of a day: any lead fails.
      new HealthCase("leads", List.of("A 5 res", "B 5 res", "C 5 res"),
          List.of("A B FS -1", "B C FS 0"), 2, "1 of 2 50.0% fail",
          List.of("A: lead of 1 day, FS to B")),
      // 1 of 20 links with a lag is 5%, at the threshold; 2 of 20 is 10%.
      new HealthCase("lags_at_the_threshold", chain(21), with(chainLinks(21), 0, "K01 K02 FS 1"),
          3, "1 of 20 5.0% pass", List.of("K01: lag of 1 day, FS to K02")),
      new HealthCase("lags_above_the_threshold", chain(21),
          with(with(chainLinks(21), 0, "K01 K02 FS 1"), 5, "K06 K07 FS 2"), 3,
          "2 of 20 10.0% fail", List.of("K01: lag of 1 day, FS to K02",
              "K06: lag of 2 days, FS to K07")),
      // 9 of 10 links finish-to-start is 90%, at the threshold; 8 of 10 is below it.
      new HealthCase("types_at_the_threshold", chain(11), with(chainLinks(11), 0, "K01 K02 SS 0"),
          4, "9 of 10 90.0% pass", List.of("K01: SS to K02")),
      new HealthCase("types_below_the_threshold", chain(11),
          with(with(chainLinks(11), 0, "K01 K02 SS 0"), 9, "K10 K11 FF 0"), 4,
          "8 of 10 80.0% fail", List.of("K01: SS to K02", "K10: FF to K11")),
      // A start-no-earlier-than date is soft: no hard constraint.
      new HealthCase("start_dates_are_soft", List.of("A 5 res snet=2024-09-09", "B 5 res"),
          List.of("A B FS 0"), 5, "0 of 2 0.0% pass", List.of()),
      // B (5 days, no links) beside A: float = A - 5. A of 49 days: 44 days of float, not more
      // than 44; A of 50 days: 45, high.
      new HealthCase("float_of_44_days_is_not_high", List.of("A 49 res", "B 5 res"), List.of(), 6,
          "0 of 2 0.0% pass", List.of()),
      new HealthCase("float_of_45_days_is_high", List.of("A 50 res", "B 5 res"), List.of(), 6,
          "1 of 2 50.0% fail", List.of("B: total float 45 days")),
      new HealthCase("no_negative_float", List.of("A 50 res", "B 5 res"), List.of(), 7,
          "0 of 2 0.0% pass", List.of()),
      // 45 days is more than 44; 44 is not.
      new HealthCase("high_duration", List.of("A 45 res", "B 44 res"), List.of(), 8,
          "1 of 2 50.0% fail", List.of("A: 45 days")),
      // B works without resource or cost; the milestone M is excepted; C has a cost only.
      new HealthCase("resources", List.of("A 5 res", "B 5", "M 0", "C 5 cost=R1:100"),
          List.of("A B FS 0", "B M FS 0", "M C FS 0"), 10, "1 of 3 33.3% fail",
          List.of("B: no resource and no cost")),
      // A started 600 days later moves B and the finish by 600.
      new HealthCase("critical_path_test", List.of("A 5 res", "B 5 res"), List.of("A B FS 0"),
          12, "600 of 600 100.0% pass", List.of()),
      // The finish is the milestone M, held by its date at Monday 09-09 08:00 (day 5), where A
      // ends (Friday 09-06 16:00): shown on 09-09. A started 600 days later ends at day 605's
      // time and M follows it, shown on the last day of A's work, day 604: the finish time moved
      // by 600 working days, which is what the test counts (not the 599 from day 5 to day 604).
      new HealthCase("critical_path_test_through_a_dated_milestone",
          List.of("A 5 res", "M 0 snet=2024-09-09"), List.of("A M FS 0"), 12,
          "600 of 600 100.0% pass", List.of()),
      new HealthCase("critical_path_test_without_activities", List.of(), List.of(), 12,
          "0 of 0 - fail", List.of()),
      new HealthCase("invalid_dates_need_progress", List.of("A 5 res"), List.of(), 9,
          "0 of 0 - not applicable", List.of()),
      new HealthCase("bei_needs_progress", List.of("A 5 res"), List.of(), 14,
          "0 of 0 - not applicable", List.of()));

  private static void healthMetrics() {
    List<String> failures = new ArrayList<>();
    for (HealthCase h : HEALTH) {
      RevisionNetwork n = network("2024-09-02", h.activities(), h.links());
      ScheduleHealth health = ScheduleHealth.of(n);
      ScheduleHealth.Metric m = health.metrics().get(h.metric() - 1);
      String actual = m.count() + " of " + m.total() + " " + m.share() + " " + m.verdict();
      List<String> offenders = new ArrayList<>();
      for (ScheduleHealth.Offender o : m.offenders()) {
        offenders.add(n.identifier(o.activity()) + ": " + o.note());
      }
      if (m.number() != h.metric() || !actual.equals(h.expected())
          || !offenders.equals(h.offenders())) {
        failures.add(h.name() + ": metric " + m.number() + "\n  expected: " + h.expected() + " "
            + h.offenders() + "\n  actual:   " + actual + " " + offenders);
      }
    }
    if (!failures.isEmpty()) throw new AssertionError(String.join("\n", failures));
  }

  /**
   * Two networks and what their comparison must say: the lines of why the finish moved, and
   * lines that must be among its others.
   */
  record Comparison(String name, String earlierDate, List<String> earlier, List<String> earlierLinks,
      String laterDate, List<String> later, List<String> laterLinks, List<String> why,
      List<String> among) {}

  // The base: A (10 days) then B (5 days) from S to F, C (5 days) beside them. The finish is
  // day 15 = the end of Friday 2024-09-20 (A: days 0-9, B: days 10-14); C has 10 days of float.
  private static final List<String> BASE = List.of("S 0", "A 10", "B 5", "C 5", "F 0");
  private static final List<String> BASE_LINKS =
      List.of("S A FS 0", "A B FS 0", "B F FS 0", "S C FS 0", "C F FS 0");
  private static final String MONDAY = "2024-09-02";

  private static List<String> activities(String... changes) {
    List<String> list = new ArrayList<>(BASE);
    for (String c : changes) {
      String id = c.split(" ")[0];
      boolean replaced = false;
      for (int i = 0; i < list.size(); i++) {
        if (list.get(i).split(" ")[0].equals(id)) {
          list.set(i, c);
          replaced = true;
        }
      }
      if (!replaced) list.add(c);
    }
    return list;
  }

  private static List<String> links(List<String> remove, String... add) {
    List<String> list = new ArrayList<>(BASE_LINKS);
    list.removeAll(remove);
    list.addAll(List.of(add));
    return list;
  }

  private static final List<Comparison> COMPARISONS = List.of(
      // The finish milestone M is held by its date at Monday 09-09 08:00 (day 5), where A of 5
      // days ends: shown on 09-09. A of 10 days ends Friday 09-13 16:00 and drives M, shown on
      // A's last day, 09-13: the finish shown 4 working days later, all of it A's (A's 5 days
      // more, less the day M's date held it on the Monday).
      new Comparison("finish_at_a_dated_milestone", MONDAY,
          List.of("A 5", "M 0 snet=2024-09-09"), List.of("A M FS 0"), MONDAY,
          List.of("A 10", "M 0 snet=2024-09-09"), List.of("A M FS 0"),
          List.of("finish +4 working days: A lengthened from 5 to 10 days on the driving path"),
          List.of("finish 2024-09-09 -> 2024-09-13, +4 working days",
              "activity M moved: early start +4, early finish +4, total float 0 working days")),
      // A 10 -> 14 days on the driving path: B and the finish 4 days later, 2024-09-26.
      new Comparison("duration_lengthened", MONDAY, BASE, BASE_LINKS, MONDAY,
          activities("A 14"), BASE_LINKS,
          List.of("finish +4 working days: A lengthened from 10 to 14 days on the driving path"),
          List.of("finish 2024-09-20 -> 2024-09-26, +4 working days",
              "activity A changed: duration 10 -> 14 days (+4); early start 0, early finish +4,"
                  + " total float 0 working days",
              "activity B moved: early start +4, early finish +4, total float 0 working days",
              "activity C moved: early start 0, early finish 0, total float +4 working days")),
      // The lag of A -> B from 0 to 2 days: +2.
      new Comparison("lag_changed", MONDAY, BASE, BASE_LINKS, MONDAY, BASE,
          links(List.of("A B FS 0"), "A B FS 2"),
          List.of("finish +2 working days: relationship A -> B lag changed from 0 to 2 days on"
              + " the driving path"),
          List.of("relationships 5 -> 5: 0 added, 0 removed, 1 changed",
              "relationship A -> B changed: lag 0 -> 2 days")),
      // C of 12 days gains the link C -> B: B starts after day 12, not 10: +2.
      new Comparison("relationship_added", MONDAY, activities("C 12"), BASE_LINKS, MONDAY,
          activities("C 12"), links(List.of(), "C B FS 0"),
          List.of("finish +2 working days: relationship C -> B FS lag 0 days added on the"
              + " driving path"),
          List.of("relationship C -> B FS lag 0 days added")),
      // Without A -> B, B starts at the project start: the finish is A's, day 10: -5.
      new Comparison("relationship_removed", MONDAY, BASE, BASE_LINKS, MONDAY, BASE,
          links(List.of("A B FS 0")),
          List.of("finish -5 working days: relationship A -> B FS removed from the earlier"
              + " driving path"),
          List.of("finish 2024-09-20 -> 2024-09-13, -5 working days",
              "relationship A -> B FS removed")),
      // B may not start before Monday 09-16 (day 10, when A ends: no effect), then 09-18
      // (day 12): +2.
      new Comparison("start_date_moved", MONDAY, activities("B 5 snet=2024-09-16"), BASE_LINKS,
          MONDAY, activities("B 5 snet=2024-09-18"), BASE_LINKS,
          List.of("finish +2 working days: B start-no-earlier-than date moved from 2024-09-16 to"
              + " 2024-09-18 on the driving path"),
          List.of("activity B changed: start no earlier than 2024-09-16 -> 2024-09-18; early"
              + " start +2, early finish +2, total float 0 working days")),
      // N (3 days) put between A and B (A -> N -> B instead of A -> B): +3, the added activity
      // with its links and the link it replaces.
      new Comparison("activity_added", MONDAY, BASE, BASE_LINKS, MONDAY, activities("N 3"),
          links(List.of("A B FS 0"), "A N FS 0", "N B FS 0"),
          List.of("finish +3 working days: N added on the driving path (3 days)"),
          List.of("activity N added: 3 days, early start 2024-09-16, early finish 2024-09-18")),
      // B removed: the finish is A's; nothing on the later path explains it, and B is named.
      new Comparison("activity_removed", MONDAY, BASE, BASE_LINKS, MONDAY,
          List.of("S 0", "A 10", "C 5", "F 0"), List.of("S A FS 0", "A F FS 0", "S C FS 0",
              "C F FS 0"),
          List.of("finish -5 working days (2024-09-20 -> 2024-09-13): -5 not explained by them",
              "-5 working days not explained by the changes on the driving path; the other"
                  + " changes: 0 added, 1 removed, 0 changed activities, 3 relationships added,"
                  + " removed or changed; removed from the earlier driving path: B"),
          List.of("activity B removed: 5 days")),
      // A week later a start: the finish 5 working days later.
      new Comparison("project_start_moved", MONDAY, BASE, BASE_LINKS, "2024-09-09", BASE,
          BASE_LINKS,
          List.of("finish +5 working days: project start moved from 2024-09-02 to 2024-09-09"),
          List.of("start 2024-09-02 -> 2024-09-09")),
      // C 5 -> 7 days has float enough: the finish stays.
      new Comparison("change_off_the_path", MONDAY, activities("C 5 code=1 cost=R1:100"),
          BASE_LINKS, MONDAY, activities("C 7 code=2 cost=R1:150"), BASE_LINKS,
          List.of("finish unchanged (2024-09-20)"),
          List.of("activity C changed: duration 5 -> 7 days (+2); codes changed; early start 0,"
                  + " early finish +2, total float -2 working days",
              "cost resource R1 100.00 -> 150.00 (+50.00)")),
      // Two paths of 15 days (A-B and C of 15), both lengthened by 2: either alone makes its
      // path 17 days, +2; both together also +2, so the two shares overlap by 2.
      new Comparison("parallel_changes_overlap", MONDAY, activities("C 15"), BASE_LINKS, MONDAY,
          activities("A 12", "C 17"), BASE_LINKS,
          List.of("finish +2 working days (2024-09-20 -> 2024-09-24): +2 explained by changes on"
                  + " the driving path",
              "+2 working days: A lengthened from 10 to 12 days on the driving path",
              "+2 working days: C lengthened from 15 to 17 days on the driving path",
              "-2 working days: the changes above overlap (together they move the finish less"
                  + " than each alone, added up)"),
          List.of()),
      // B may not start before day 12 (2024-09-18), two days after A: finish day 17, Tuesday
      // 2024-09-24. A 10 -> 12 alone: B still at 12; the lag A -> B 0 -> 2 alone: 10 + 2 = 12,
      // still 12; both: 12 + 2 = 14, +2 (Thursday 2024-09-26), from the two together only.
      new Comparison("changes_that_only_move_it_together", MONDAY,
          activities("B 5 snet=2024-09-18"), BASE_LINKS, MONDAY,
          activities("A 12", "B 5 snet=2024-09-18"), links(List.of("A B FS 0"), "A B FS 2"),
          List.of("finish +2 working days (2024-09-24 -> 2024-09-26): +2 explained by changes on"
                  + " the driving path",
              "+2 working days: only from these changes together, no one of them alone: A"
                  + " lengthened from 10 to 12 days on the driving path; relationship A -> B lag"
                  + " changed from 0 to 2 days on the driving path"),
          List.of()),
      // A +2 and B +1 in series: each alone moves the finish by its own, +3 in all.
      new Comparison("series_changes_add_up", MONDAY, BASE, BASE_LINKS, MONDAY,
          activities("A 12", "B 6"), BASE_LINKS,
          List.of("finish +3 working days (2024-09-20 -> 2024-09-25): +3 explained by changes on"
                  + " the driving path",
              "+2 working days: A lengthened from 10 to 12 days on the driving path",
              "+1 working days: B lengthened from 5 to 6 days on the driving path"),
          List.of()));

  private static void comparisons() {
    List<String> failures = new ArrayList<>();
    for (Comparison c : COMPARISONS) {
      RevisionNetwork before = network(c.earlierDate(), c.earlier(), c.earlierLinks());
      RevisionNetwork after = network(c.laterDate(), c.later(), c.laterLinks());
      RevisionComparison r = RevisionComparison.of(before, after);
      List<String> rest = new ArrayList<>(r.summary());
      rest.addAll(r.details());
      List<String> missing = new ArrayList<>(c.among());
      missing.removeAll(rest);
      if (!r.why().equals(c.why()) || !missing.isEmpty()) {
        failures.add(c.name() + "\n  expected why: " + c.why() + "\n  actual why:   " + r.why()
            + (missing.isEmpty() ? "" : "\n  missing: " + missing + "\n  among: " + rest));
      }
    }
    if (!failures.isEmpty()) throw new AssertionError(String.join("\n", failures));
  }
}
