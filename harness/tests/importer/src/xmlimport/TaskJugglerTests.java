package xmlimport;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.DayOfWeek;
import java.time.LocalDate;
import java.time.LocalDateTime;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.EnumSet;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;

/**
 * The critical path calculation checked against an independent scheduler, TaskJuggler ({@code
 * tj3}): each network is written as a TaskJuggler project, scheduled by tj3, and its early start
 * and finish per activity (from a CSV report) compared with those of {@link NetworkSchedule}, in
 * working time and as the dates the schedule shows; the late start and finish (and so the total
 * float and the critical activities) likewise, from TaskJuggler's early dates of the network
 * with its time reversed ({@link #reversed}), counted back from TaskJuggler's finish.
 *
 * <p>{@code TaskJugglerTests networks WORK} runs the table below; {@code TaskJugglerTests demo
 * ZEBHOST EXAMPLES WORK} converts the example project ({@code EXAMPLES/demo.ini}) with the
 * stand-in host, reads its network files as the importer does and compares every activity;
 * {@code TaskJugglerTests generated GENERATOR ZEBHOST N WORK} does the same with a generated
 * project of N activities, and {@code TaskJugglerTests directory NETWORK_DIR WORK} with any
 * network directory. The projects and reports are written below WORK, which is removed when the
 * case passes and kept when it fails. Without tj3 on the PATH a case is skipped (exit status
 * 77).
 *
 * <p>How the importer's network is written for TaskJuggler, where the two differ:
 *
 * <ul>
 *   <li>Working time: the work week's days ({@code daysPerWeek} from {@code weekStart}) from
 *       08:00 to 16:00, the other days off; durations ({@code length}) and lags ({@code
 *       gaplength}) in working hours, as the importer counts them.
 *   <li>The project start: TaskJuggler's project begins weeks before the project date (so that
 *       the helpers below have room) and every activity depends on a milestone at 00:00 of the
 *       project date; TaskJuggler finds the first working hour itself.
 *   <li>A start-no-earlier-than date is a milestone at 00:00 of that date that the activity
 *       depends on: TaskJuggler's own {@code start} would fix the start instead of bounding it.
 *   <li>TaskJuggler has no negative gaps: a lead of L hours is a milestone scheduled as late as
 *       possible L working hours before the predecessor's finish (FS) or start (SS), which the
 *       successor depends on.
 *   <li>TaskJuggler's dependencies bind the successor's start only: an FF link is a milestone at
 *       the predecessor's finish plus the lag and a task as long as the successor, scheduled as
 *       late as possible to end at that milestone, whose start the successor depends on.
 *   <li>A zero-length activity is a milestone; an SS link from one is written from its finish
 *       (the same time), since tj3 takes a dependency on a milestone's start beside a path from
 *       its finish for a loop.
 *   <li>TaskJuggler takes one dependency per pair of tasks: a second link between the same two
 *       activities goes through a milestone as a lead does.
 * </ul>
 *
 * <p>Times are compared as working time from the project start (a TaskJuggler time of 16:00 and
 * the next working day's 08:00 are the same time). The dates the schedule shows are compared
 * with TaskJuggler's times read as the importer reads its own: an activity starts on the day of
 * the first working hour at or after its start and finishes on the day of the last working hour
 * before its finish. A milestone takes the day of what drives it ({@link #startSides}, from the
 * network and TaskJuggler's times): on the start side, the day of its time (the first working
 * hour at or after it), when it lies at the project start, when its start-no-earlier-than date
 * holds it, or when a link drives it (its bound is the milestone's time) from the start side:
 * an SS link from an activity with duration, or any link from a milestone on the start side;
 * otherwise (an FS or FF link from an activity with duration, or any link from a milestone on
 * the finish side drives it) the day of the last working hour before it. The project finish lies
 * on the day of its time when a milestone on the start side finishes the project, else on the
 * day of the last working hour before it. A milestone's late time takes the day of what bounds
 * it from after ({@link #lateFinishSides}, the mirror rule, from the network and TaskJuggler's
 * late times): on the start side when an FS or SS link to an activity with duration (its late
 * start), any link to a milestone on the start side, or the project finish on the start side
 * bounds it; on the finish side when an FF link to an activity with duration (its late finish),
 * any link to a milestone on the finish side, or the project finish on the finish side does;
 * the finish side holds a tie; a milestone without float lies on its early day.
 */
public final class TaskJugglerTests {
  /** The exit status of a skipped test (CTest's SKIP_RETURN_CODE). */
  static final int SKIPPED = 77;

  private TaskJugglerTests() {}

  public static void main(String[] args) throws Exception {
    Path tj3 = onPath("tj3");
    if (tj3 == null) {
      System.out.println("SKIP: tj3 (TaskJuggler, Debian package tj3) is not on the PATH; "
          + "scripts/setup build installs it");
      System.exit(SKIPPED);
    }
    String name = args.length == 0 ? "" : args[0];
    try {
      switch (name) {
        case "networks" -> networks(tj3, Path.of(args[1]));
        case "demo" -> demo(tj3, Path.of(args[1]), Path.of(args[2]), Path.of(args[3]));
        case "generated" -> generated(tj3, Path.of(args[1]), Path.of(args[2]),
            Integer.parseInt(args[3]), Path.of(args[4]));
        case "directory" -> directory(tj3, Path.of(args[1]), Path.of(args[2]));
        default -> throw new AssertionError("no test case " + name);
      }
      System.out.println("PASS " + name);
    } catch (AssertionError e) {
      System.out.println("FAIL " + name + ": " + e.getMessage());
      System.exit(1);
    }
  }

  // The networks.

  /**
   * A network: activities "ID HOURS [snet=YYYY-MM-DD]" and links "FROM TO TYPE LAG_HOURS", on a
   * week of {@code daysPerWeek} days from {@code weekStart}.
   */
  record Case(String name, String projectDate, String weekStart, int daysPerWeek,
      List<String> activities, List<String> links) {}

  private static final List<Case> CASES = List.of(
      // Monday 2024-09-02, Monday to Friday. A lag of 4 hours, a lead of 6, a lag of 20 hours
      // over the weekend into a milestone's successor.
      new Case("finish_to_start_lags_and_leads", "2024-09-02", "MONDAY", 5,
          List.of("A 16", "B 12", "C 8", "D 0", "E 10"),
          List.of("A B FS 4", "B C FS -6", "C D FS 0", "D E FS 20")),
      // SS and FF with lags and leads; D's bound (A's finish less 12 hours less D's 40) lies
      // before the project start, which holds it; G is a milestone at A's start, F one at C's
      // finish less 2 hours; I has both an SS and an FF link from A (the FF one binds).
      new Case("start_and_finish_links", "2024-09-02", "MONDAY", 5,
          List.of("A 40", "B 24", "C 16", "D 40", "E 8", "F 0", "G 0", "H 4", "I 16"),
          List.of("A B SS 8", "A C FF 4", "A D FF -12", "B E SS -4", "C F FF -2", "A G SS 0",
              "C H SS 3", "G H FS 30", "A I SS 8", "A I FF 20")),
      // Two parallel branches that meet in C; start-no-earlier-than dates after the logic (X),
      // on a Saturday (Y: the Monday after), before the project date (Z: no effect) and on a
      // milestone (M). M lies at Wednesday 2024-09-18 08:00 (Tuesday 16:00), held by its date:
      // on 09-18; N at the same time, driven by M's FS link (X, Y and Z finish earlier), takes
      // M's side: on 09-18, not 09-17; so does the project finish, which M and N finish.
      new Case("start_dates_and_parallel_branches", "2024-09-02", "MONDAY", 5,
          List.of("S 0", "A 24", "B 32", "C 8", "X 16 snet=2024-09-11", "Y 8 snet=2024-09-07",
              "Z 8 snet=2024-08-26", "M 0 snet=2024-09-18", "N 0"),
          List.of("S A FS 0", "S B FS 0", "A C FS 0", "B C FS 0", "A X FS 0", "B Y FS 0",
              "C M FS 0", "X N FS 0", "Y N FS 0", "M N FS 0", "Z N SS 2")),
      // Three links from A to B (FS, SS and FF: the FF one binds, 20 hours after A's finish
      // less B's 16); C depends on the milestone M's start and, through X, on its finish.
      new Case("repeated_links_and_milestone_starts", "2024-09-02", "MONDAY", 5,
          List.of("A 8", "M 0", "X 5", "C 0", "B 16"),
          List.of("A M FS 0", "M X FS 2", "X C FS 0", "M C SS 0", "A B FS 0", "A B SS 4",
              "A B FF 20")),
      // Durations in fractions of an hour.
      new Case("fractional_hours", "2024-09-02", "MONDAY", 5,
          List.of("A 2.5", "B 0.25", "C 5.75", "D 7.5", "E 12.75"),
          List.of("A B FS 0", "B C SS 1", "C D FF -1", "D E FS 3", "A E SS -2")),
      // Six days from Monday, the project date a Sunday (F may start on it: the Monday); links
      // and a start-no-earlier-than date across the next Sunday. G lies at D's start, Monday
      // 2024-09-09 08:00 (Saturday 16:00), driven by an SS link from a start: on Monday 09-09,
      // not on Saturday 09-07.
      new Case("six_day_week", "2024-09-01", "MONDAY", 6,
          List.of("A 44", "B 12", "C 20", "D 8 snet=2024-09-08", "E 0", "F 4 snet=2024-09-01",
              "G 0"),
          List.of("A B FS 4", "B C FF -6", "C E FS 0", "D E FS 0", "A D SS 16", "F E FS 0",
              "D G SS 0")),
      // Four days from Sunday (Sunday to Wednesday), the project date a Thursday.
      new Case("four_day_week_from_sunday", "2024-09-05", "SUNDAY", 4,
          List.of("A 24", "B 16", "C 0", "D 8", "E 30 snet=2024-09-19"),
          List.of("A B SS 12", "B C FS 0", "C D FS -4", "A E FF 8", "D E SS 0")),
      // Milestones at day boundaries, Monday to Friday: A runs Monday 09-02 to Friday 09-06
      // 16:00, B Monday 09-09, C Tuesday 09-10 to Wednesday 09-11 16:00. Worked by hand:
      // M1 (SS from B's start, Monday 08:00) 09-09; M2 (FS from A, Friday 16:00) 09-06; M3
      // (driven by both M1 and M2, the start side holds) 09-09; M4 (SS from M2) takes M2's side,
      // 09-06; M5 (SS 8 hours from A's start: Tuesday 08:00) 09-03; M6 (FF from M1) 09-09;
      // M7 (SS 16 hours from C's start: Thursday 08:00) 09-12; M8 (FF from C, Wednesday 16:00)
      // 09-11. The project finish, Wednesday 16:00 = Thursday 08:00, where C, M7 and M8
      // finish: on 09-12, as M7, a milestone on the start side, is. Late: M3, M4, M5 and M6
      // are bound by that finish, on the start side: 09-12; so are M1 and M2, bound by M3, M4
      // and M6 at the same time; M7 has no float: 09-12; M8 neither, and lies on its early
      // day, 09-11, though the finish on the start side bounds it.
      new Case("milestones_at_day_boundaries", "2024-09-02", "MONDAY", 5,
          List.of("A 40", "B 8", "C 16", "M1 0", "M2 0", "M3 0", "M4 0", "M5 0", "M6 0", "M7 0",
              "M8 0"),
          List.of("A B FS 0", "B C FS 0", "B M1 SS 0", "A M2 FS 0", "M1 M3 FS 0", "M2 M3 FS 0",
              "M2 M4 SS 0", "A M5 SS 8", "M1 M6 FF 0", "C M7 SS 16", "C M8 FF 0")),
      // Milestones at day boundaries on the late side, Monday to Friday: A runs Monday 09-02
      // to Friday 09-06 16:00, B Monday 09-09, C Tuesday 09-10 to Wednesday 09-11 16:00 (the
      // project finish, on the finish side), all critical; P (8 hours) may start as late as
      // Monday 09-09. Worked by hand, early / late: K (FS from A, FS to B) 09-06 / 09-06, no
      // float: on its early day, though B's late start bounds it; H (held by its date, FS to
      // B, FF to A) 09-09 / 09-09, likewise; L1 (FS to B: its late start, Monday 08:00)
      // 09-02 / 09-09; L2 (FF to A: its late finish, Friday 16:00) 09-02 / 09-06; L3 (FS to L1
      // and to L2 at the same time: the finish side holds) 09-02 / 09-06; L4 (SS to L1) 09-09
      // late, L1's side; L5 (SS 8 hours to B: Friday 08:00) 09-06, not Thursday; L6 (FF to L1)
      // 09-09; L7 (bound by the project finish, Wednesday 16:00) 09-11, not Thursday; L8 (SS
      // to C: Tuesday 08:00) 09-10, not Monday.
      new Case("milestones_at_day_boundaries_late", "2024-09-02", "MONDAY", 5,
          List.of("A 40", "K 0", "B 8", "C 16", "H 0 snet=2024-09-09", "P 8", "L1 0", "L2 0",
              "L3 0", "L4 0", "L5 0", "L6 0", "L7 0", "L8 0"),
          List.of("A K FS 0", "K B FS 0", "B C FS 0", "H B FS 0", "H A FF 0", "P H SS 0",
              "L1 B FS 0", "L2 A FF 0", "L3 L1 FS 0", "L3 L2 FS 0", "L4 L1 SS 0", "L5 B SS 8",
              "L6 L1 FF 0", "L8 C SS 0")),
      // Every day of the week works.
      new Case("seven_day_week", "2024-09-04", "MONDAY", 7,
          List.of("A 36", "B 20", "C 10 snet=2024-09-10", "D 0"),
          List.of("A B FS -8", "B C SS 2", "C D FF 5", "A D FS 0")));

  private static void networks(Path tj3, Path work) throws Exception {
    removeTree(work);
    Files.createDirectories(work);
    List<Check> checks = new ArrayList<>();
    for (Case c : CASES) checks.add(new Check(c.name(), model(c), network(c), work));
    List<String> failures = new ArrayList<>();
    run(tj3, checks, failures);
    finish(failures, work);
  }

  /** Fails with every difference, keeping the projects and reports; removes them otherwise. */
  private static void finish(List<String> failures, Path work) throws IOException {
    if (!failures.isEmpty()) {
      throw new AssertionError(String.join("\n", failures) + "\n(the TaskJuggler projects and "
          + "reports are kept in " + work + ")");
    }
    removeTree(work);
  }

  /**
   * The example project, converted and read as the importer reads it, checked activity by
   * activity.
   */
  private static void demo(Path tj3, Path zebhost, Path examples, Path work) throws Exception {
    removeTree(work);
    Files.createDirectories(work);
    Files.copy(examples.resolve("demo.ini"), work.resolve("demo.ini"));
    try (Stream<Path> files = Files.walk(examples.resolve("demo"))) {
      for (Path p : (Iterable<Path>) files::iterator) {
        Path target = work.resolve(examples.relativize(p).toString());
        if (Files.isDirectory(p)) {
          Files.createDirectories(target);
        } else {
          Files.copy(p, target);
        }
      }
    }
    command(work, zebhost.toString(), "convert", "demo.ini", "--costs");

    RevisionNetwork n = read(work.resolve("demo/project"));
    if (n.count() < 30 || n.links() < 40) {
      throw new AssertionError("the example has " + n.count() + " activities and " + n.links()
          + " links");
    }
    List<String> failures = new ArrayList<>();
    run(tj3, List.of(new Check("demo", model(n), n, work)), failures);
    finish(failures, work);
  }

  /** The network files of {@code dir}, as the importer's check mode reads them. */
  private static RevisionNetwork read(Path dir) {
    Problems problems = new Problems();
    NetworkReader reader = new NetworkReader(dir, problems);
    if (!reader.readProject()) throw new AssertionError("Misc.Tmp: " + problems.lines());
    RevisionNetwork.Collector files = new RevisionNetwork.Collector(reader.project());
    reader.readRest(files, null);
    if (!problems.isEmpty()) throw new AssertionError(dir + ": " + problems.lines());
    return files.network;
  }

  /**
   * A generated project of the realistic network ({@code generator --network realistic}: lags on
   * most links, every link type, start-no-earlier-than dates) of {@code activities} activities,
   * converted by the stand-in host and checked activity by activity.
   */
  private static void generated(Path tj3, Path generator, Path zebhost, int activities, Path work)
      throws Exception {
    removeTree(work);
    Files.createDirectories(work);
    Path project = work.resolve("generated");
    command(work, generator.toString(), "--network", "realistic", "--activities",
        String.valueOf(activities), project.toString());
    command(work, zebhost.toString(), "convert", project.resolve("project.ini").toString(),
        "--costs");
    RevisionNetwork n = read(project.resolve("net"));
    if (n.count() != activities) {
      throw new AssertionError("the generated project has " + n.count() + " activities");
    }
    List<String> failures = new ArrayList<>();
    run(tj3, List.of(new Check("generated", model(n), n, work)), failures);
    finish(failures, work);
  }

  /** Runs a command in {@code dir}; fails with its output unless it succeeds. */
  private static void command(Path dir, String... command) throws Exception {
    Process p = new ProcessBuilder(command).directory(dir.toFile()).redirectErrorStream(true)
        .start();
    String said = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    if (p.waitFor() != 0) throw new AssertionError(String.join(" ", command) + " failed:\n" + said);
  }

  /** Any network directory (converted already), checked activity by activity. */
  private static void directory(Path tj3, Path dir, Path work) throws Exception {
    removeTree(work);
    Files.createDirectories(work);
    RevisionNetwork n = read(dir);
    List<String> failures = new ArrayList<>();
    run(tj3, List.of(new Check("network", model(n), n, work)), failures);
    finish(failures, work);
  }

  // A network as TaskJuggler is given it: the importer's input, independent of its arrays.

  record Activity(String id, double hours, LocalDate notBefore) {}

  record Link(int from, int to, String type, int lagHours) {}

  record Model(LocalDate projectDate, DayOfWeek weekStart, int daysPerWeek,
      List<Activity> activities, List<Link> links) {
    Set<DayOfWeek> workingDays() {
      Set<DayOfWeek> days = EnumSet.noneOf(DayOfWeek.class);
      for (int k = 0; k < daysPerWeek; k++) days.add(weekStart.plus(k));
      return days;
    }
  }

  private static Model model(Case c) {
    List<Activity> activities = new ArrayList<>();
    Map<String, Integer> index = new HashMap<>();
    for (String a : c.activities()) {
      String[] f = a.split(" ");
      LocalDate snet = null;
      for (int k = 2; k < f.length; k++) {
        if (f[k].startsWith("snet=")) snet = LocalDate.parse(f[k].substring(5));
      }
      index.put(f[0], activities.size());
      activities.add(new Activity(f[0], Double.parseDouble(f[1]), snet));
    }
    List<Link> links = new ArrayList<>();
    for (String l : c.links()) {
      String[] f = l.split(" ");
      links.add(new Link(index.get(f[0]), index.get(f[1]), f[2], Integer.parseInt(f[3])));
    }
    return new Model(LocalDate.parse(c.projectDate()), DayOfWeek.valueOf(c.weekStart()),
        c.daysPerWeek(), activities, links);
  }

  /** The network of a case as the importer builds it from the network files' rows. */
  private static RevisionNetwork network(Case c) {
    Network.Project p = new Network.Project(1, "P", "P", "E", "E", "O", "u", "",
        LocalDate.parse(c.projectDate()), c.weekStart(), c.daysPerWeek(), "RUK");
    RevisionNetwork.Collector collector = new RevisionNetwork.Collector(p);
    collector.codeTypes(List.of());
    Model m = model(c);
    for (int i = 0; i < m.activities().size(); i++) {
      Activity a = m.activities().get(i);
      collector.activity(i, i + 1, a.id(), a.hours(), a.hours(), "", "", a.notBefore(),
          new int[2], 0);
    }
    for (Link l : m.links()) collector.relationship(l.from(), l.to(), l.type(), l.lagHours());
    return collector.network;
  }

  /** The importer's network as TaskJuggler is given it (the demo: read by the importer). */
  private static Model model(RevisionNetwork n) {
    List<Activity> activities = new ArrayList<>();
    for (int i = 0; i < n.count(); i++) {
      LocalDate snet = n.notBeforeDay[i] == RevisionNetwork.NO_DATE ? null
          : LocalDate.ofEpochDay(n.notBeforeDay[i]);
      activities.add(new Activity(n.identifier(i),
          n.duration[i] / (double) NetworkSchedule.TICKS_PER_HOUR, snet));
    }
    List<Link> links = new ArrayList<>();
    for (int k = 0; k < n.links(); k++) {
      links.add(new Link(n.from[k], n.to[k], RevisionNetwork.typeName(n.type[k]), n.lagHours[k]));
    }
    LocalDate date = n.projectDate != null ? n.projectDate : n.week().start();
    return new Model(date, n.week().weekStart(), n.week().daysPerWeek(), activities, links);
  }

  // The TaskJuggler project and its report.

  private static final DateTimeFormatter TIME = DateTimeFormatter.ofPattern("yyyy-MM-dd HH:mm");

  /**
   * One network: TaskJuggler's projects of it (the network, for the early dates, and the
   * network reversed, for the late ones), the tj3 runs on them and the comparison.
   */
  private static final class Check {
    final String name;
    final Model model;
    final RevisionNetwork network;
    final Run forward;
    final Run backward;

    Check(String name, Model model, RevisionNetwork network, Path work) throws IOException {
      this.name = name;
      this.model = model;
      this.network = network;
      forward = new Run(work.resolve("tj3-" + name), model);
      backward = new Run(work.resolve("tj3-" + name + "-reversed"), reversed(model));
    }
  }

  /** A TaskJuggler project in a folder of its own and the tj3 run on it. */
  private static final class Run {
    final Path dir;
    final Model model;
    Process process;

    Run(Path dir, Model model) throws IOException {
      this.dir = Files.createDirectories(dir);
      this.model = model;
      Files.writeString(dir.resolve("network.tjp"), project(model), StandardCharsets.UTF_8);
    }

    void start(Path tj3) throws IOException {
      process = new ProcessBuilder(tj3.toString(), "--silent", "--no-color",
          "--abort-on-warnings", "-o", dir.toString(), "network.tjp")
          .directory(dir.toFile()).redirectErrorStream(true)
          .redirectOutput(dir.resolve("tj3.out").toFile()).start();
    }

    /** The report's times, or null with the reason added to {@code failures}. */
    Map<String, LocalDateTime[]> report(String name, List<String> failures) throws Exception {
      if (!process.waitFor(60, TimeUnit.SECONDS)) {
        process.destroyForcibly();
        failures.add(name + ": tj3 did not finish in 60 s");
        return null;
      }
      if (process.exitValue() != 0) {
        failures.add(name + ": tj3 failed (exit status " + process.exitValue() + ") on "
            + dir.resolve("network.tjp") + ":\n" + Files.readString(dir.resolve("tj3.out")));
        return null;
      }
      return readReport(dir.resolve("dates.csv"));
    }
  }

  /** Runs tj3 on the networks, as many at once as there are processors, and compares each. */
  private static void run(Path tj3, List<Check> checks, List<String> failures) throws Exception {
    List<Run> runs = new ArrayList<>();
    for (Check c : checks) {
      runs.add(c.forward);
      runs.add(c.backward);
    }
    int parallel = Math.max(2, Runtime.getRuntime().availableProcessors());
    int started = 0;
    while (started < Math.min(parallel, runs.size())) runs.get(started++).start(tj3);
    for (Check c : checks) {
      Map<String, LocalDateTime[]> early = c.forward.report(c.name, failures);
      if (started < runs.size()) runs.get(started++).start(tj3);
      Map<String, LocalDateTime[]> late = c.backward.report(c.name + " reversed", failures);
      if (started < runs.size()) runs.get(started++).start(tj3);
      if (early != null && late != null) compare(c, early, late, failures);
    }
  }

  /**
   * The network with its time reversed, whose early dates are the late dates of {@code m}
   * counted back from its finish: every link turned round, FS staying FS and SS and FF trading
   * places, with the same lag (LF(p) <= LS(s) - lag is the reversed ES(p) >= EF(s) + lag, and so
   * on); no start-no-earlier-than dates (the backward pass knows none), and the reversed start,
   * the finish, binds every activity. Working time is uniform, so a week of seven days on any
   * date counts it alike.
   */
  static Model reversed(Model m) {
    List<Activity> activities = new ArrayList<>();
    for (Activity a : m.activities()) activities.add(new Activity(a.id(), a.hours(), null));
    List<Link> links = new ArrayList<>();
    for (Link l : m.links()) {
      String type = switch (l.type()) {
        case "SS" -> "FF";
        case "FF" -> "SS";
        default -> "FS";
      };
      links.add(new Link(l.to(), l.from(), type, l.lagHours()));
    }
    return new Model(LocalDate.of(2001, 1, 1), DayOfWeek.MONDAY, 7, activities, links);
  }

  /**
   * The project: the working week from 08:00 to 16:00; a milestone "start" at the project date;
   * per activity a task "a{i}" (a milestone without duration), a milestone "n{i}" for its
   * start-no-earlier-than date; per link that TaskJuggler cannot state as a dependency a
   * milestone "k{k}" and for FF a task "g{k}" (see the class comment).
   */
  static String project(Model m) {
    boolean wholeHours = true;
    double reach = 0;
    LocalDate earliest = m.projectDate();
    for (Activity a : m.activities()) {
      if (Math.abs(a.hours() * 4 - Math.rint(a.hours() * 4)) > 1e-9) {
        throw new AssertionError(a.id() + ": " + a.hours() + " hours is no whole quarter hour");
      }
      wholeHours &= a.hours() == Math.rint(a.hours());
      if (a.notBefore() != null && a.notBefore().isBefore(earliest)) earliest = a.notBefore();
    }
    for (Link l : m.links()) {
      double back = Math.max(0, -l.lagHours());
      if (l.type().equals("FF")) back += m.activities().get(l.to()).hours();
      reach = Math.max(reach, back);
    }
    // Calendar days for a number of working hours, with a week to spare.
    int perWeek = m.daysPerWeek();
    long before = (long) Math.ceil(reach / 8 / perWeek * 7) + 7;
    long after = (long) Math.ceil(longestBound(m) / 8 / perWeek * 7) + 14;
    LocalDate begin = earliest.minusDays(before);
    LocalDate latestDate = m.projectDate();
    for (Activity a : m.activities()) {
      if (a.notBefore() != null && a.notBefore().isAfter(latestDate)) latestDate = a.notBefore();
    }
    LocalDate end = latestDate.plusDays(after);

    StringBuilder t = new StringBuilder();
    t.append("project zeb \"network\" ").append(begin).append("-00:00 - ").append(end)
        .append("-00:00 {\n");
    t.append("  timezone \"UTC\"\n");
    t.append("  timingresolution ").append(wholeHours ? "60min" : "15min").append('\n');
    t.append("  dailyworkinghours 8\n");
    Set<DayOfWeek> working = m.workingDays();
    for (DayOfWeek d : DayOfWeek.values()) {
      t.append("  workinghours ").append(day(d))
          .append(working.contains(d) ? " 8:00 - 16:00\n" : " off\n");
    }
    t.append("}\n");
    t.append("task start \"Project start\" { milestone start ").append(m.projectDate())
        .append("-00:00 }\n");

    List<List<String>> depends = new ArrayList<>();
    for (int i = 0; i < m.activities().size(); i++) depends.add(new ArrayList<>(List.of("start")));
    for (int i = 0; i < m.activities().size(); i++) {
      Activity a = m.activities().get(i);
      if (a.notBefore() == null) continue;
      t.append("task n").append(i).append(" \"Start no earlier than\" { milestone start ")
          .append(a.notBefore()).append("-00:00 }\n");
      depends.get(i).add("n" + i);
    }
    // TaskJuggler takes one dependency per pair of tasks: a second link between the same two
    // activities goes through a milestone of its own too.
    Set<Long> direct = new java.util.HashSet<>();
    for (int k = 0; k < m.links().size(); k++) {
      Link l = m.links().get(k);
      String p = "a" + l.from();
      int lag = l.lagHours();
      boolean ff = l.type().equals("FF");
      // A milestone's start is its finish; TaskJuggler takes a second path from a milestone's
      // finish to a task that depends on its start for a loop, so its finish stands for both.
      boolean fromStart = l.type().equals("SS") && m.activities().get(l.from()).hours() > 0;
      String edge = fromStart ? "onstart" : "onend";
      List<String> attributes = new ArrayList<>();
      if (edge.equals("onstart")) attributes.add("onstart");
      if (lag > 0) attributes.add("gaplength " + lag + "h");
      String dependency =
          p + (attributes.isEmpty() ? "" : " { " + String.join(" ", attributes) + " }");
      if (!ff && lag >= 0 && direct.add((long) l.from() << 32 | l.to())) {
        depends.get(l.to()).add(dependency);
        continue;
      }
      // The milestone at the predecessor's start or finish plus the lag.
      t.append("task k").append(k).append(" \"Link ").append(k).append("\" { milestone ");
      if (lag >= 0) {
        t.append("depends ").append(dependency);
      } else {
        t.append("scheduling alap precedes ").append(p).append(" { ").append(edge)
            .append(" gaplength ").append(-lag).append("h }");
      }
      t.append(" }\n");
      double successor = m.activities().get(l.to()).hours();
      if (!ff || successor == 0) {
        depends.get(l.to()).add("k" + k);
        continue;
      }
      t.append("task g").append(k).append(" \"Finish of link ").append(k)
          .append("\" { scheduling alap length ").append(hours(successor))
          .append(" precedes k").append(k).append(" }\n");
      depends.get(l.to()).add("g" + k + " { onstart }");
    }
    for (int i = 0; i < m.activities().size(); i++) {
      Activity a = m.activities().get(i);
      t.append("task a").append(i).append(" \"").append(a.id().replace("\"", "")).append("\" { ");
      t.append("depends ").append(String.join(", ", depends.get(i)));
      t.append(a.hours() == 0 ? " milestone" : " length " + hours(a.hours())).append(" }\n");
    }
    t.append("taskreport dates \"dates\" { formats csv columns id, start, end timeformat "
        + "\"%Y-%m-%d %H:%M\" }\n");
    return t.toString();
  }

  /**
   * An upper bound of the project's length in working hours, for TaskJuggler's horizon: the
   * longest path where every link counts its predecessor's duration and the lag if positive (no
   * link type binds more), each start-no-earlier-than date counted as that many working hours
   * after the start at most. A network with a loop (which TaskJuggler refuses) counts the sum.
   */
  static double longestBound(Model m) {
    int count = m.activities().size();
    double[] start = new double[count];
    int[] waiting = new int[count];
    List<List<Link>> out = new ArrayList<>();
    for (int i = 0; i < count; i++) {
      out.add(new ArrayList<>());
      LocalDate snet = m.activities().get(i).notBefore();
      if (snet != null && snet.isAfter(m.projectDate())) {
        start[i] = 8.0 * (snet.toEpochDay() - m.projectDate().toEpochDay() + 1);
      }
    }
    for (Link l : m.links()) {
      out.get(l.from()).add(l);
      waiting[l.to()]++;
    }
    List<Integer> ready = new ArrayList<>();
    for (int i = 0; i < count; i++) if (waiting[i] == 0) ready.add(i);
    double longest = 0;
    for (int head = 0; head < ready.size(); head++) {
      int i = ready.get(head);
      double hours = m.activities().get(i).hours();
      longest = Math.max(longest, start[i] + hours);
      for (Link l : out.get(i)) {
        start[l.to()] = Math.max(start[l.to()], start[i] + hours + Math.max(0, l.lagHours()));
        if (--waiting[l.to()] == 0) ready.add(l.to());
      }
    }
    if (ready.size() < count) {
      longest = 0;
      for (Activity a : m.activities()) longest += a.hours();
      for (Link l : m.links()) longest += Math.max(0, l.lagHours());
    }
    return longest;
  }

  private static String day(DayOfWeek d) {
    return d.getDisplayName(java.time.format.TextStyle.SHORT, Locale.ENGLISH).toLowerCase();
  }

  private static String hours(double h) {
    return (h == Math.rint(h) ? String.valueOf((long) h) : String.valueOf(h)) + "h";
  }

  /** Per task identifier its start and end, from the CSV report ("Id";"Start";"End"). */
  static Map<String, LocalDateTime[]> readReport(Path csv) throws IOException {
    Map<String, LocalDateTime[]> times = new LinkedHashMap<>();
    List<String> lines = Files.readAllLines(csv, StandardCharsets.UTF_8);
    for (String line : lines.subList(1, lines.size())) {
      String[] f = line.replace("\"", "").split(";");
      times.put(f[0], new LocalDateTime[] {LocalDateTime.parse(f[1], TIME),
          LocalDateTime.parse(f[2], TIME)});
    }
    return times;
  }

  // The comparison.

  private static void compare(Check c, Map<String, LocalDateTime[]> tj,
      Map<String, LocalDateTime[]> reversed, List<String> failures) {
    Model m = c.model;
    NetworkSchedule s = c.network.schedule();
    WorkWeek week = c.network.week();
    if (s.count() != m.activities().size()) {
      failures.add(c.name + ": " + s.count() + " activities scheduled, not "
          + m.activities().size());
      return;
    }
    long finish = 0;
    for (int i = 0; i < s.count(); i++) {
      LocalDateTime[] times = tj.get("a" + i);
      if (times != null) finish = Math.max(finish, ticks(m, times[1]));
    }
    // The finish of the trial passes that the comparison and the health metrics run (the same
    // network as a whole and on the schedule's own links) is the schedule's.
    RevisionNetwork n = c.network;
    long[] notBefore = n.notBeforeTicks(week);
    long whole = NetworkSchedule.finishOf(n.count(), n.duration, notBefore, n.links(), n.from,
        n.to, n.type, n.lagTicks());
    int count = n.count();
    long trial = s.finishWith(n.duration, notBefore, n.type, n.lagHours, new long[count],
        new int[count], new int[count]);
    if (s.finish() != finish || whole != finish || trial != finish) {
      failures.add(c.name + ": project finish " + hours(s.finish()) + " h (by the forward pass "
          + "alone " + hours(whole) + " h, by a trial " + hours(trial) + " h), TaskJuggler's "
          + hours(finish) + " h");
    }
    boolean[] startSide = startSides(m, tj);
    // The day of the finish: that of its time when a milestone on the start side finishes the
    // project, else that of the last working hour before it.
    LocalDateTime finishTime = null;
    boolean finishOnStart = false;
    for (int i = 0; i < s.count(); i++) {
      LocalDateTime[] times = tj.get("a" + i);
      if (times == null || ticks(m, times[1]) != finish) continue;
      finishTime = times[1];
      finishOnStart |= m.activities().get(i).hours() == 0 && startSide[i];
    }
    if (finishTime != null && finish > 0) {
      LocalDate expected = finishOnStart ? firstHourFrom(m, finishTime)
          : lastHourBefore(m, finishTime);
      LocalDate shown = week.dateOfDay(s.finishDay());
      LocalDate byTrial = week.dateOfDay(s.finishDayWith(n.duration, notBefore, n.type,
          n.lagHours, new long[count], new int[count], new int[count], new java.util.BitSet()));
      LocalDate byPass = week.dateOfDay(NetworkSchedule.finishDayOf(n.count(), n.duration,
          notBefore, n.links(), n.from, n.to, n.type, n.lagHours));
      if (!shown.equals(expected) || !byTrial.equals(expected) || !byPass.equals(expected)) {
        failures.add(c.name + ": project finish on " + shown + " (by a trial " + byTrial
            + ", by the forward pass alone " + byPass + "), by TaskJuggler's times " + expected);
      }
    }
    Model back = c.backward.model;
    long[] esOf = new long[count];
    long[] lsOf = new long[count];
    long[] lfOf = new long[count];
    for (int i = 0; i < count; i++) {
      LocalDateTime[] times = tj.get("a" + i);
      LocalDateTime[] mirror = reversed.get("a" + i);
      if (times == null || mirror == null) continue;
      esOf[i] = ticks(m, times[0]);
      lsOf[i] = finish - ticks(back, mirror[1]);
      lfOf[i] = finish - ticks(back, mirror[0]);
    }
    boolean[] lateOnFinish = lateFinishSides(m, esOf, lsOf, lfOf, finish, finishOnStart,
        startSide);
    for (int i = 0; i < count; i++) {
      String id = m.activities().get(i).id();
      LocalDateTime[] times = tj.get("a" + i);
      LocalDateTime[] mirror = reversed.get("a" + i);
      if (times == null || mirror == null) {
        failures.add(c.name + " " + id + ": not in TaskJuggler's reports");
        continue;
      }
      long es = ticks(m, times[0]);
      long ef = ticks(m, times[1]);
      long ls = lsOf[i];
      long lf = lfOf[i];
      boolean milestone = m.activities().get(i).hours() == 0;
      LocalDate startDate = milestone && !startSide[i] ? lastHourBefore(m, times[0])
          : firstHourFrom(m, times[0]);
      LocalDate finishDate = milestone ? startDate : lastHourBefore(m, times[1]);
      LocalDate lateStartDate = milestone && lateOnFinish[i] ? lastHourBefore(m, timeOf(m, ls))
          : firstHourFrom(m, timeOf(m, ls));
      LocalDate lateFinishDate = milestone ? lateStartDate : lastHourBefore(m, timeOf(m, lf));
      if (milestone && ls == es && !lateStartDate.equals(startDate)) {
        failures.add(c.name + " " + id + ": a milestone without float on " + startDate
            + " early and " + lateStartDate + " late by the rule");
      }
      String expected = String.format(
          "early start %s (%s h), early finish %s (%s h), %s to %s; late %s h to %s h, %s to %s",
          times[0].format(TIME), hours(es), times[1].format(TIME), hours(ef), startDate,
          finishDate, hours(ls), hours(lf), lateStartDate, lateFinishDate);
      String actual = String.format(
          "early start %s (%s h), early finish %s (%s h), %s to %s; late %s h to %s h, %s to %s",
          s.dated(i) ? week.startTime(s.earlyStart(i)).format(TIME) : "-",
          hours(s.earlyStart(i)), s.dated(i) ? week.finishTime(s.earlyFinish(i)).format(TIME) : "-",
          hours(s.earlyFinish(i)), week.dateOfDay(s.earlyStartDay(i)),
          week.dateOfDay(s.earlyFinishDay(i)), hours(s.lateStart(i)), hours(s.lateFinish(i)),
          week.dateOfDay(s.lateStartDay(i)), week.dateOfDay(s.lateFinishDay(i)));
      boolean same = s.dated(i) && s.earlyStart(i) == es && s.earlyFinish(i) == ef
          && week.dateOfDay(s.earlyStartDay(i)).equals(startDate)
          && week.dateOfDay(s.earlyFinishDay(i)).equals(finishDate)
          && s.lateStart(i) == ls && s.lateFinish(i) == lf
          && week.dateOfDay(s.lateStartDay(i)).equals(lateStartDate)
          && week.dateOfDay(s.lateFinishDay(i)).equals(lateFinishDate)
          && s.totalFloat(i) == ls - es && s.critical(i) == (ls - es <= 0);
      if (!same) {
        failures.add(c.name + " " + id + ":\n  TaskJuggler: " + expected + "\n  importer:    "
            + actual);
      }
    }
  }

  /**
   * Per activity, for a milestone: true when its late time lies on the finish side, by the
   * mirror of {@link #startSides}, from the network and TaskJuggler's late times ({@code ls},
   * {@code lf}, from the reversed run), taking the activities against the order of the links so
   * that a milestone's successors are known before it. A milestone without float lies on its
   * early side. Otherwise each bound that equals its late time counts: the project finish
   * ({@code finish}) on the finish side unless a milestone on the start side finishes the
   * project ({@code finishOnStart}); an FF link to an activity with duration (its late finish)
   * on the finish side, an FS or SS link to one (its late start) on the start side; any link to
   * a milestone on that milestone's side. The finish side holds when bounds of both sides tie.
   */
  static boolean[] lateFinishSides(Model m, long[] es, long[] ls, long[] lf, long finish,
      boolean finishOnStart, boolean[] startSide) {
    int count = m.activities().size();
    List<List<Link>> out = new ArrayList<>();
    for (int i = 0; i < count; i++) out.add(new ArrayList<>());
    int[] waiting = new int[count];
    for (Link l : m.links()) {
      out.get(l.from()).add(l);
      waiting[l.to()]++;
    }
    List<Integer> order = new ArrayList<>();
    for (int i = 0; i < count; i++) if (waiting[i] == 0) order.add(i);
    for (int head = 0; head < order.size(); head++) {
      for (Link l : out.get(order.get(head))) if (--waiting[l.to()] == 0) order.add(l.to());
    }
    boolean[] onFinish = new boolean[count];
    for (int head = order.size() - 1; head >= 0; head--) {
      int i = order.get(head);
      if (m.activities().get(i).hours() != 0) continue;
      if (ls[i] == es[i]) {
        onFinish[i] = !startSide[i];
        continue;
      }
      boolean side = lf[i] == finish && !finishOnStart;
      for (Link l : out.get(i)) {
        int s = l.to();
        boolean ff = l.type().equals("FF");
        long bound = (ff ? lf[s] : ls[s]) - l.lagHours() * NetworkSchedule.TICKS_PER_HOUR;
        if (bound != lf[i]) continue;
        side |= m.activities().get(s).hours() == 0 ? onFinish[s] : ff;
      }
      onFinish[i] = side;
    }
    return onFinish;
  }

  /** The time of working time {@code ticks} (at least 0): on its working day, from 08:00. */
  static LocalDateTime timeOf(Model m, long ticks) {
    long perDay = 8 * NetworkSchedule.TICKS_PER_HOUR;
    long day = Math.floorDiv(ticks, perDay);
    long within = ticks - day * perDay;
    Set<DayOfWeek> working = m.workingDays();
    LocalDate d = m.projectDate();
    while (!working.contains(d.getDayOfWeek())) d = d.plusDays(1);
    for (long k = 0; k < day; k++) {
      d = d.plusDays(1);
      while (!working.contains(d.getDayOfWeek())) d = d.plusDays(1);
    }
    return d.atTime(8, 0).plusSeconds(within * 3600 / NetworkSchedule.TICKS_PER_HOUR);
  }

  /**
   * Per activity, for a milestone: true when its time lies on the start side (see the class
   * comment), from TaskJuggler's times of the activities and of the start-no-earlier-than
   * milestones, taking the activities in the order of the links so that a milestone's
   * predecessors are known before it.
   */
  static boolean[] startSides(Model m, Map<String, LocalDateTime[]> tj) {
    int count = m.activities().size();
    long[] es = new long[count];
    long[] ef = new long[count];
    boolean[] held = new boolean[count];
    for (int i = 0; i < count; i++) {
      LocalDateTime[] times = tj.get("a" + i);
      if (times == null) continue;
      es[i] = ticks(m, times[0]);
      ef[i] = ticks(m, times[1]);
      LocalDateTime[] date = tj.get("n" + i);
      held[i] = date != null && es[i] == ticks(m, date[0]);
    }
    List<List<Link>> into = new ArrayList<>();
    List<List<Link>> out = new ArrayList<>();
    for (int i = 0; i < count; i++) {
      into.add(new ArrayList<>());
      out.add(new ArrayList<>());
    }
    int[] waiting = new int[count];
    for (Link l : m.links()) {
      into.get(l.to()).add(l);
      out.get(l.from()).add(l);
      waiting[l.to()]++;
    }
    List<Integer> order = new ArrayList<>();
    for (int i = 0; i < count; i++) if (waiting[i] == 0) order.add(i);
    boolean[] start = new boolean[count];
    for (int head = 0; head < order.size(); head++) {
      int i = order.get(head);
      for (Link l : out.get(i)) if (--waiting[l.to()] == 0) order.add(l.to());
      if (m.activities().get(i).hours() != 0) continue;
      boolean side = es[i] <= 0 || held[i];
      for (Link l : into.get(i)) {
        int p = l.from();
        long lag = l.lagHours() * NetworkSchedule.TICKS_PER_HOUR;
        long bound = (l.type().equals("SS") ? es[p] : ef[p]) + lag;
        boolean fromStart = m.activities().get(p).hours() == 0 ? start[p] : l.type().equals("SS");
        side |= bound == es[i] && fromStart;
      }
      start[i] = side;
    }
    return start;
  }

  private static String hours(long ticks) {
    return java.math.BigDecimal.valueOf(ticks, 3).stripTrailingZeros().toPlainString();
  }

  /**
   * Working time in ticks from the project date's 00:00 to {@code t}, counted over the week's
   * working days from 08:00 to 16:00 (negative before the project date).
   */
  static long ticks(Model m, LocalDateTime t) {
    Set<DayOfWeek> working = m.workingDays();
    long minutes = 0;
    LocalDate from = m.projectDate();
    LocalDate day = t.toLocalDate();
    int sign = day.isBefore(from) ? -1 : 1;
    LocalDate lo = sign > 0 ? from : day;
    LocalDate hi = sign > 0 ? day : from;
    for (LocalDate d = lo; d.isBefore(hi); d = d.plusDays(1)) {
      if (working.contains(d.getDayOfWeek())) minutes += 8 * 60;
    }
    minutes *= sign;
    if (working.contains(day.getDayOfWeek())) {
      int within = t.getHour() * 60 + t.getMinute() - 8 * 60;
      minutes += Math.max(0, Math.min(8 * 60, within));
    }
    return minutes * NetworkSchedule.TICKS_PER_HOUR / 60;
  }

  /** The day of the first working hour at or after {@code t}. */
  static LocalDate firstHourFrom(Model m, LocalDateTime t) {
    Set<DayOfWeek> working = m.workingDays();
    LocalDate d = t.toLocalDate();
    if (t.getHour() >= 16) d = d.plusDays(1);
    while (!working.contains(d.getDayOfWeek())) d = d.plusDays(1);
    return d;
  }

  /** The day of the last working hour before {@code t}. */
  static LocalDate lastHourBefore(Model m, LocalDateTime t) {
    Set<DayOfWeek> working = m.workingDays();
    LocalDate d = t.toLocalDate();
    if (t.getHour() * 60 + t.getMinute() <= 8 * 60) d = d.minusDays(1);
    while (!working.contains(d.getDayOfWeek())) d = d.minusDays(1);
    return d;
  }

  private static Path onPath(String program) {
    String path = System.getenv("PATH");
    if (path == null) return null;
    for (String dir : path.split(java.io.File.pathSeparator)) {
      if (dir.isEmpty()) continue;
      Path p = Path.of(dir, program);
      if (Files.isRegularFile(p) && Files.isExecutable(p)) return p;
    }
    return null;
  }

  private static void removeTree(Path root) throws IOException {
    if (!Files.exists(root)) return;
    try (Stream<Path> paths = Files.walk(root)) {
      for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) Files.delete(p);
    }
  }
}
