package zebapp;

import java.io.BufferedWriter;
import java.io.IOException;
import java.io.PrintStream;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.sql.Connection;
import java.sql.SQLException;
import java.time.DayOfWeek;
import java.time.Instant;
import java.time.LocalDate;
import java.time.LocalDateTime;
import java.time.OffsetDateTime;
import java.time.ZoneId;
import java.time.format.DateTimeFormatter;
import java.time.format.DateTimeParseException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.FutureTask;
import xmlimport.Settings;

/**
 * The stand-in scheduling application: calculates the schedule of a loaded project and reports
 * it as an HTML page with its schedule view ({@link SchedulePage}), as text, and its dates as CSV.
 *
 * <p>{@code java -cp CP zebapp.ScheduleReport [--root ROOT] [--out DIR] [--project NAME] [--group
 * CODE_TYPE_TITLE] [--activities PREFIX] [--value CODE] [anything else]}: ROOT is the
 * Integration API root whose settings name the database (default: the system property
 * primavera.bootstrap.home); the project is NAME, else the one loaded last; the page groups by
 * the code type so titled (default AREA); PREFIX limits the page and the tables to the
 * activities whose identifiers begin with it, CODE to those with that value of the grouping code
 * type. The page is DIR/PROJECT/schedule-report.html (a folder per project, {@link
 * #folderName}), beside it schedule-report.txt and schedule-dates.csv; DIR/schedule-report.html
 * is the index of the projects' pages (default DIR: the current directory). Standard output gets
 * a short summary and the paths, the page's last. Other arguments, such as the file that the
 * application was opened with, are ignored.
 */
public final class ScheduleReport {
  public static final String PAGE = "schedule-report.html";
  public static final String TEXT = "schedule-report.txt";
  public static final String DATES = "schedule-dates.csv";
  public static final String DATES_HEADER = "identifier,early_start_hours,early_finish_hours,"
      + "late_start_hours,late_finish_hours,total_float_hours,early_start,early_finish,critical,"
      + "late_start,late_finish";
  /** The most activities the text report's tables and the page's other tables show. */
  static final int SHOWN = 2000;
  /**
   * The most activities one page carries; beyond them it takes its summary form (the system
   * property zebapp.pageMax sets a smaller number, for the tests of that form).
   */
  static final int PAGE_MAX = Integer.getInteger("zebapp.pageMax", 100_000);
  /** In the summary form: the first activities of each group on the page. */
  static final int PER_GROUP = 20;
  /** In the summary form: the most critical and near-critical activities on the page. */
  static final int NEAR_CRITICAL_MAX = 3000;
  /** Near-critical: total float of at most so many working days. */
  static final int NEAR_CRITICAL_DAYS = 5;
  /** The index of the projects' pages, in the report folder above theirs. */
  public static final String INDEX = PAGE;
  /** The most names a list in the facts holds. */
  private static final int NAMES = 50;
  private static final String DEFAULT_GROUP = "AREA";
  private static final DateTimeFormatter MINUTE = DateTimeFormatter.ofPattern("yyyy-MM-dd HH:mm");

  /**
   * What became of a report whose server connection was lost, and what to do, after the
   * importer's words for the loss ("the PostgreSQL server at HOST:PORT ended the connection or
   * cannot be reached").
   */
  static final String UNFINISHED = ": no new report was made (the last one stays as it was);"
      + " open the project again once the server can be reached.";

  private ScheduleReport() {}

  public static void main(String[] args) {
    System.exit(run(args, System.out));
  }

  /** What the command line asks for. */
  private record Options(String root, Path dir, String project, String group, String prefix,
      String value) {}

  static int run(String[] args, PrintStream out) {
    String root = System.getProperty(Settings.ROOT_PROPERTY);
    Path dir = Path.of(".");
    String project = null;
    String group = null;
    String prefix = null;
    String valueOf = null;
    for (int i = 0; i < args.length; i++) {
      boolean value = i + 1 < args.length;
      switch (args[i]) {
        case "--root" -> root = value ? args[++i] : root;
        case "--out" -> dir = value ? Path.of(args[++i]) : dir;
        case "--project" -> project = value ? args[++i] : project;
        case "--group" -> group = value ? args[++i] : group;
        case "--activities" -> prefix = value ? args[++i] : prefix;
        case "--value" -> valueOf = value ? args[++i] : valueOf;
        default -> {}
      }
    }
    Options options = new Options(root, dir, project, group, prefix, valueOf);
    Report report = new Report();
    List<String> summary = new ArrayList<>();
    Result result = null;
    int status = 0;
    if (root == null || root.isEmpty()) {
      report.problem("No Integration API root is given (--root or -D" + Settings.ROOT_PROPERTY
          + ").");
      summary.add("No Integration API root is given.");
      status = 1;
    } else {
      Settings settings = null;
      try {
        settings = Settings.load(Path.of(root));
        Path file = settings.sqliteFile();
        if (file != null && !Files.exists(file)) {
          String message = "No project has been loaded: there is no schedule database " + file
              + " yet.";
          report.problem(message);
          summary.add(message);
          status = project == null ? 0 : 1;
        } else {
          try (Connection c = settings.connectForReading()) {
            ProjectReader reader = new ProjectReader(c, settings::connectForReading);
            // A server's database is there before the first load has made the tables.
            boolean tables = settings.hasSchema(c);
            ProjectData.Header header = tables ? reader.header(project) : null;
            if (header == null) {
              String message = project == null ? "No project has been loaded."
                  : "No project " + project + " has been loaded; the database holds: "
                      + (tables ? String.join(", ", reader.projectNames()) : "") + ".";
              report.problem(message);
              summary.add(message);
              status = project == null ? 0 : 1;
            } else {
              result = build(settings, reader, header, options, report, summary);
            }
          }
        }
      } catch (SQLException | IOException e) {
        // A server lost on the way is said as the importer says it, without the driver's text.
        String message = "The schedule database cannot be read: "
            + (e instanceof SQLException sql && settings != null
                ? settings.describe(sql, UNFINISHED)
                : e.getMessage());
        report.problem(message);
        summary.add(message);
        status = 1;
      }
    }
    try {
      if (status != 0) {
        // The last good report stays; the error goes beside it.
        Path error = ErrorBeside.write(dir, report.text(), report.html());
        for (String line : summary) out.println(line);
        out.println("Error page: " + error);
        out.flush();
        return status;
      }
      // Each project reports into a folder of its own; the folder above keeps their index.
      Path own = result == null ? dir : dir.resolve(folderName(result.data().header.name()));
      Files.createDirectories(own);
      Path page = own.resolve(PAGE).toAbsolutePath();
      Path text = own.resolve(TEXT).toAbsolutePath();
      Path dates = own.resolve(DATES).toAbsolutePath();
      if (result != null) {
        writeDates(dates, result);
      } else {
        Files.deleteIfExists(dates);
      }
      replace(text, report.text());
      replace(page, report.html());
      if (result != null) replace(dir.resolve(INDEX), ReportIndex.html(dir));
      ErrorBeside.clear(dir);
      for (String line : summary) out.println(line);
      if (result != null) out.println("Schedule dates: " + dates);
      out.println("Report text: " + text);
      out.println("Report page: " + page);
    } catch (IOException e) {
      for (String line : summary) out.println(line);
      System.err.println("The report cannot be written to " + dir + ": " + e.getMessage());
      return 1;
    }
    out.flush();
    return status;
  }

  /** A calculated project. */
  private record Result(ProjectData data, WorkCalendar calendar, Schedule schedule) {}

  private static Result build(Settings settings, ProjectReader reader, ProjectData.Header h,
      Options options, Report report, List<String> summary) throws SQLException {
    FutureTask<PageExtras> reviewing = ReviewPage.start(settings, h.id());
    // The further tables are read on a connection of their own meanwhile.
    FutureTask<ProjectReader.Extras> further = new FutureTask<>(() -> {
      try (Connection c = settings.connectForReading()) {
        return new ProjectReader(c, null).extras(h, SHOWN,
            options.prefix() == null ? "" : options.prefix());
      }
    });
    Thread thread = new Thread(further, "further tables");
    thread.setDaemon(true);
    thread.start();
    ProjectData p = reader.project(h);
    String loaded = localMinute(h.loadedAt());
    LocalDate projectDate = h.projectDate();
    boolean noProjectDate = projectDate == null;
    if (noProjectDate) {
      projectDate = loaded.length() >= 10 ? parseDate(loaded.substring(0, 10)) : null;
      if (projectDate == null) projectDate = LocalDate.now();
    }
    DayOfWeek weekStart = dayOfWeek(h.weekStartDay());
    WorkCalendar cal = new WorkCalendar(projectDate, weekStart, h.daysPerWeek());
    // The chart's grouping.
    String wanted = options.group() == null ? DEFAULT_GROUP : options.group();
    ProjectData.CodeType type = p.codeType(wanted);
    String groupNote = null;
    if (type == null && options.group() == null) {
      for (ProjectData.CodeType t : p.codeTypes) {
        if (type == null && t.title().toUpperCase(java.util.Locale.ROOT).contains(DEFAULT_GROUP)) {
          type = t;
        }
      }
    }
    if (type == null && (options.group() != null || !p.codeTypes.isEmpty())) {
      List<String> titles = new ArrayList<>();
      for (ProjectData.CodeType t : p.codeTypes) titles.add(t.title());
      groupNote = "There is no code type " + wanted + " to group the chart by; the project's"
          + " code types are: " + (titles.isEmpty() ? "none" : String.join(", ", titles)) + ".";
    }
    // The grouping codes are read while the schedule is calculated.
    ProjectData.CodeType groupType = type;
    FutureTask<int[]> codes = new FutureTask<>(
        () -> groupType == null ? null : reader.codesOfType(p, groupType));
    Thread codeThread = new Thread(codes, "grouping codes");
    codeThread.setDaemon(true);
    codeThread.start();
    Schedule s = calculate(p, cal);
    int[] group = ProjectReader.join(codes);

    // The activities that the page and the tables show: those with the prefix and, with
    // --value, the grouping code's value.
    String prefix = options.prefix() == null ? "" : options.prefix();
    int wantedValue = -1;
    if (options.value() != null && type != null) {
      for (int v = 0; v < type.codes().size(); v++) {
        if (type.codes().get(v).strip().equalsIgnoreCase(options.value().strip())) wantedValue = v;
      }
    }
    boolean byValue = options.value() != null;
    int selectedCount = 0;
    int[] selected = new int[p.count];
    for (int i = 0; i < p.count; i++) {
      if (!p.identifiers[i].startsWith(prefix)) continue;
      if (byValue && (group == null || group[i] != wantedValue || wantedValue < 0)) continue;
      selected[selectedCount++] = i;
    }
    selected = Arrays.copyOf(selected, selectedCount);
    int[] shown = Arrays.copyOf(selected, Math.min(SHOWN, selectedCount));
    boolean summaryForm = selectedCount > PAGE_MAX;
    int[] rows = summaryForm ? summaryRows(p, s, selected, group, type) : selected;

    int[][] shownCodes = reader.details(p, shown);
    int[][] rowCodes = pageCodes(reader, p, rows, shown, shownCodes);
    ProjectReader.Extras extras = ProjectReader.join(further);
    report.title("Project " + h.name());
    // The review's heading line, when a review gives one.
    PageExtras pageExtras = ReviewPage.join(reviewing);
    if (!pageExtras.headlineHtml.isEmpty()) {
      report.markup("<p class=\"headline\">" + pageExtras.headlineHtml + "</p>\n", null);
    }
    if (p.replaceSummary != null) report.note(p.replaceSummary);
    report.facts(facts(p, extras, cal, s, loaded, noProjectDate));
    if (groupNote != null) report.note(groupNote);
    if (!prefix.isEmpty()) {
      report.note(selectedCount + " of the project's " + p.count + " activities have identifiers"
          + " beginning with \"" + prefix + "\": the page and the tables show those only.");
    }
    if (byValue) {
      report.note(selectedCount + " of the project's " + p.count + " activities have the "
          + (type == null ? "grouping code" : type.title()) + " " + options.value()
          + ": the page and the tables show those only.");
    }
    SchedulePage.Summary summaryOfPage = null;
    if (summaryForm) {
      String note = "The project has " + selectedCount + " activities, more than one page"
          + " carries (" + PAGE_MAX + "): this page shows every "
          + (type == null ? "group" : type.title()) + " with its summary bar, the critical and"
          + " near-critical activities (total float of at most " + NEAR_CRITICAL_DAYS
          + " working days, the first " + NEAR_CRITICAL_MAX + ") and the first " + PER_GROUP
          + " activities of each group, " + rows.length + " in all. The dates of all activities"
          + " are in " + DATES + ". The page of one group is written by:";
      String command = groupCommand(options, h, type, group, selected);
      // The page says it in its schedule section; the text here.
      report.markup("", note + " " + command);
      summaryOfPage = new SchedulePage.Summary(note, command, groups(s, selected, group, type));
    }
    int groupIndex = type == null ? -1 : p.codeTypes.indexOf(type);
    report.markup(SchedulePage.section(p, s, cal, rows, rowCodes, groupIndex, pageExtras,
        summaryOfPage), null);
    tables(p, extras, cal, s, selected, shown, shownCodes, report);

    long dated = 0;
    long critical = 0;
    for (int i = 0; i < p.count; i++) {
      if (s.dated(i)) dated++;
      if (s.critical(i)) critical++;
    }
    summary.add("Project " + h.name() + ": " + p.count + " activities, " + p.links
        + " relationships; start " + cal.start() + ", finish " + cal.dateOfDay(s.finishDay())
        + " (" + workingDays(s) + " working days), " + critical + " critical"
        + (dated < p.count ? ", " + s.loops().size() + " loops, " + (p.count - dated)
            + " activities without dates" : ""));
    return new Result(p, cal, s);
  }

  /**
   * The rows of a page in summary form: the critical and near-critical activities (the first
   * {@link #NEAR_CRITICAL_MAX}) and the first {@link #PER_GROUP} of each group, in load order.
   */
  static int[] summaryRows(ProjectData p, Schedule s, int[] selected, int[] group,
      ProjectData.CodeType type) {
    int groups = type == null ? 1 : type.codes().size() + 1;
    int[] taken = new int[groups];
    int near = 0;
    int[] rows = new int[Math.min(selected.length, NEAR_CRITICAL_MAX + groups * PER_GROUP)];
    int n = 0;
    long limit = NEAR_CRITICAL_DAYS * Schedule.TICKS_PER_DAY;
    for (int i : selected) {
      int g = groupOf(group, type, i);
      boolean critical = s.dated(i) && s.totalFloat(i) <= limit && near < NEAR_CRITICAL_MAX;
      if (critical) near++;
      if (critical || taken[g] < PER_GROUP) {
        if (taken[g] < PER_GROUP) taken[g]++;
        if (n < rows.length) rows[n++] = i;
      }
    }
    return Arrays.copyOf(rows, n);
  }

  private static int groupOf(int[] group, ProjectData.CodeType type, int i) {
    if (type == null || group == null) return 0;
    return group[i] < 0 ? type.codes().size() : group[i];
  }

  /** Every group of the selection over all its activities. */
  private static SchedulePage.Group[] groups(Schedule s, int[] selected, int[] group,
      ProjectData.CodeType type) {
    int groups = type == null ? 1 : type.codes().size() + 1;
    int[] count = new int[groups];
    int[] critical = new int[groups];
    long[] from = new long[groups];
    long[] to = new long[groups];
    long[] fromDay = new long[groups];
    long[] toDay = new long[groups];
    Arrays.fill(from, Long.MAX_VALUE);
    Arrays.fill(to, Long.MIN_VALUE);
    Arrays.fill(fromDay, Long.MAX_VALUE);
    Arrays.fill(toDay, Long.MIN_VALUE);
    for (int i : selected) {
      int g = groupOf(group, type, i);
      count[g]++;
      if (!s.dated(i)) continue;
      if (s.critical(i)) critical[g]++;
      from[g] = Math.min(from[g], s.earlyStart(i));
      to[g] = Math.max(to[g], s.earlyFinish(i));
      fromDay[g] = Math.min(fromDay[g], s.earlyStartDay(i));
      toDay[g] = Math.max(toDay[g], s.earlyFinishDay(i));
    }
    SchedulePage.Group[] out = new SchedulePage.Group[groups];
    for (int g = 0; g < groups; g++) {
      out[g] = new SchedulePage.Group(count[g], critical[g], from[g], to[g], fromDay[g],
          toDay[g]);
    }
    return out;
  }

  /**
   * The command line that writes the page of one group (the first group of the selection with
   * a value), each argument quoted for a POSIX shell.
   */
  private static String groupCommand(Options options, ProjectData.Header h,
      ProjectData.CodeType type, int[] group, int[] selected) {
    String code = "CODE";
    if (type != null && group != null) {
      for (int i : selected) {
        if (group[i] >= 0) {
          code = type.codes().get(group[i]).strip();
          break;
        }
      }
    }
    List<String> args = new ArrayList<>(List.of(
        Path.of(System.getProperty("java.home"), "bin", "java").toString(), "-cp",
        System.getProperty("java.class.path", "."), "zebapp.ScheduleReport"));
    if (options.root() != null) args.addAll(List.of("--root", options.root()));
    args.addAll(List.of("--out", options.dir().toAbsolutePath().normalize().toString(),
        "--project", h.name()));
    if (type != null) args.addAll(List.of("--group", type.title()));
    if (options.prefix() != null) args.addAll(List.of("--activities", options.prefix()));
    args.addAll(List.of("--value", code));
    StringBuilder out = new StringBuilder();
    for (String a : args) {
      if (out.length() > 0) out.append(' ');
      out.append(a.matches("[A-Za-z0-9_./:=@%+-]+") ? a : "'" + a.replace("'", "'\\''") + "'");
    }
    return out.toString();
  }

  /**
   * The codes of the page's rows, per code type: from {@code shownCodes} (the details of the
   * first rows) when they cover the rows, else one scan of each code type.
   */
  private static int[][] pageCodes(ProjectReader reader, ProjectData p, int[] rows, int[] shown,
      int[][] shownCodes) throws SQLException {
    int types = p.codeTypes.size();
    int[][] codes = new int[types][rows.length];
    if (rows.length <= shown.length && Arrays.equals(rows, Arrays.copyOf(shown, rows.length))) {
      for (int r = 0; r < rows.length; r++) {
        for (int t = 0; t < types; t++) codes[t][r] = shownCodes[r][t];
      }
      return codes;
    }
    if (rows.length <= NEAR_CRITICAL_MAX * 4) {
      int[][] details = reader.details(p, rows);
      for (int r = 0; r < rows.length; r++) {
        for (int t = 0; t < types; t++) codes[t][r] = details[r][t];
      }
      return codes;
    }
    reader.describe(p);
    for (int t = 0; t < types; t++) {
      int[] all = reader.codesOfType(p, p.codeTypes.get(t));
      for (int r = 0; r < rows.length; r++) codes[t][r] = all[rows[r]];
    }
    return codes;
  }

  /**
   * The report folder of project {@code name}: its name where it is a plain file name, else its
   * letters and digits with a short hash of the whole name, so that no two projects share one.
   */
  static String folderName(String name) {
    if (name.matches("[A-Za-z0-9][A-Za-z0-9._-]{0,99}") && !name.endsWith(".")) return name;
    String plain = name.replaceAll("[^A-Za-z0-9._-]", "_");
    if (plain.length() > 60) plain = plain.substring(0, 60);
    return "project-" + plain + "-" + Integer.toHexString(name.hashCode());
  }

  /** The schedule of {@code p} in calendar {@code cal}. */
  static Schedule calculate(ProjectData p, WorkCalendar cal) {
    long[] notBefore = new long[p.count];
    for (int i = 0; i < p.count; i++) {
      notBefore[i] = p.startEpochDay[i] == ProjectData.NO_DATE ? Schedule.NONE
          : cal.hoursTo(LocalDate.ofEpochDay(p.startEpochDay[i])) * Schedule.TICKS_PER_HOUR;
    }
    long[] lag = new long[p.links];
    for (int k = 0; k < p.links; k++) lag[k] = p.lagHours[k] * Schedule.TICKS_PER_HOUR;
    return new Schedule(p.count, p.originalTicks, notBefore, p.links, p.linkFrom, p.linkTo,
        p.linkType, lag);
  }

  private static List<String[]> facts(ProjectData p, ProjectReader.Extras extras,
      WorkCalendar cal, Schedule s, String loaded, boolean noProjectDate) {
    ProjectData.Header h = p.header;
    List<String[]> facts = new ArrayList<>();
    facts.add(new String[] {"Project", h.name() + " \u2013 " + h.title()});
    facts.add(new String[] {"EPS", h.epsId() + " (" + h.epsName() + "), OBS " + h.obsName()});
    facts.add(new String[] {"Start", cal.start() + (noProjectDate
        ? " (no project date: counted from the day of loading)" : "")});
    facts.add(new String[] {"Finish", cal.dateOfDay(s.finishDay()).toString()});
    facts.add(new String[] {"Duration", workingDays(s) + " working days ("
        + Text.hours(s.finish()) + " h)"});
    facts.add(new String[] {"Week", cal.daysPerWeek() + " working days from " + cal.weekStart()
        + ", " + WorkCalendar.HOURS_PER_DAY + " hours a day"});
    long critical = 0;
    List<String> noPredecessor = new ArrayList<>();
    List<String> noSuccessor = new ArrayList<>();
    int noPredecessors = 0;
    int noSuccessors = 0;
    for (int i = 0; i < p.count; i++) {
      if (s.critical(i)) critical++;
      if (s.predecessorCount(i) == 0 && noPredecessors++ < NAMES) {
        noPredecessor.add(p.identifiers[i]);
      }
      if (s.successorCount(i) == 0 && noSuccessors++ < NAMES) noSuccessor.add(p.identifiers[i]);
    }
    facts.add(new String[] {"Activities", p.count + " activities, " + p.links + " relationships"});
    facts.add(new String[] {"Critical activities", critical + " (no float; red in the chart)"});
    facts.add(new String[] {"Open ends", "without predecessor: "
        + names(noPredecessor, noPredecessors) + "\nwithout successor: "
        + names(noSuccessor, noSuccessors)});
    List<int[]> loops = s.loops();
    StringBuilder loopText = new StringBuilder();
    if (loops.isEmpty()) loopText.append("none");
    int undated = 0;
    for (int i = 0; i < p.count; i++) {
      if (!s.dated(i)) undated++;
    }
    if (!loops.isEmpty()) {
      loopText.append(loops.size()).append(loops.size() == 1 ? " loop" : " loops")
          .append("; its activities and the ").append(undated - loopMembers(loops))
          .append(" that depend on them have no dates:");
      for (int l = 0; l < loops.size() && l < NAMES; l++) {
        int[] loop = loops.get(l);
        loopText.append('\n');
        for (int m = 0; m < loop.length && m < NAMES; m++) {
          loopText.append(p.identifiers[loop[m]]).append(" \u2192 ");
        }
        if (loop.length > NAMES) {
          loopText.append("\u2026 (").append(loop.length).append(" activities in all)");
        } else {
          loopText.append(p.identifiers[loop[0]]);
        }
      }
      if (loops.size() > NAMES) {
        loopText.append("\n\u2026 and ").append(loops.size() - NAMES).append(" more");
      }
    }
    facts.add(new String[] {"Loops", loopText.toString()});
    ProjectReader.CostTotals costs = extras.costs();
    StringBuilder costText = new StringBuilder();
    for (ProjectReader.CostType t : costs.byType()) {
      costText.append(t.type() == null ? "no cost type" : t.type()).append(": ")
          .append(Text.amount(t.sum())).append(" (").append(t.lines())
          .append(t.lines() == 1 ? " line)\n" : " lines)\n");
    }
    costText.append("all ").append(costs.lines()).append(" cost lines: ")
        .append(Text.amount(costs.all()));
    facts.add(new String[] {"Costs", costText.toString()});
    facts.add(new String[] {"Run mode", h.runMode()});
    facts.add(new String[] {"Loaded", loaded + " by " + h.loadedBy()});
    return facts;
  }

  private static void tables(ProjectData p, ProjectReader.Extras extras, WorkCalendar cal,
      Schedule s, int[] selected, int[] shown, int[][] codes, Report report) {
    List<String> headings = new ArrayList<>(List.of("Activity", "Description", "Original (h)",
        "Original (days)", "Remaining (h)", "Not before", "Early start", "Early finish",
        "Late start", "Late finish", "Float (h)", "Critical"));
    for (ProjectData.CodeType t : p.codeTypes) headings.add(t.title());
    List<String[]> rows = new ArrayList<>(shown.length);
    for (int r = 0; r < shown.length; r++) {
      int i = shown[r];
      List<String> row = new ArrayList<>(headings.size());
      row.add(p.identifiers[i]);
      row.add(p.descriptions[i]);
      row.add(Text.hours(p.originalTicks[i]));
      row.add(Text.days(p.originalTicks[i]));
      row.add(Text.hours(p.remainingTicks[i]));
      row.add(p.startEpochDay[i] == ProjectData.NO_DATE ? "-"
          : LocalDate.ofEpochDay(p.startEpochDay[i]).toString());
      if (s.dated(i)) {
        row.add(cal.dateOfDay(s.earlyStartDay(i)).toString());
        row.add(cal.dateOfDay(s.earlyFinishDay(i)).toString());
        row.add(cal.dateOfDay(s.lateStartDay(i)).toString());
        row.add(cal.dateOfDay(s.lateFinishDay(i)).toString());
        row.add(Text.hours(s.totalFloat(i)));
        row.add(s.critical(i) ? "yes" : "no");
      } else {
        row.addAll(List.of("-", "-", "-", "-", "-", "no dates (loop)"));
      }
      for (int t = 0; t < p.codeTypes.size(); t++) {
        row.add(codes[r][t] < 0 ? "-" : p.codeTypes.get(t).label(codes[r][t]));
      }
      rows.add(row.toArray(new String[0]));
    }
    // The page shows the activities and their relationships in its schedule view.
    report.table("Activities", headings.toArray(new String[0]), rows, selected.length, false);

    boolean[] inSelection = null;
    if (selected.length < p.count) {
      inSelection = new boolean[p.count];
      for (int i : selected) inSelection[i] = true;
    }
    List<String[]> links = new ArrayList<>();
    long linkCount = 0;
    String[] typeNames = {"FS", "SS", "FF"};
    for (int k = 0; k < p.links; k++) {
      int a = p.linkFrom[k];
      int b = p.linkTo[k];
      if (inSelection != null && !inSelection[a] && !inSelection[b]) continue;
      if (linkCount++ < SHOWN) {
        links.add(new String[] {p.identifiers[a], p.identifiers[b], typeNames[p.linkType[k]],
            Integer.toString(p.lagHours[k])});
      }
    }
    report.table("Relationships",
        new String[] {"Activity", "Linked activity", "Type", "Lag (h)"}, links, linkCount, false);
    report.markup("<details class=\"more\"><summary>Resources, assignments, costs and spending"
        + " curves</summary>\n", null);
    ProjectReader.Rows resources = extras.resources();
    report.table("Resources", new String[] {"Resource", "Unit", "Description"},
        resources.rows(), resources.total());
    ProjectReader.Rows assignments = extras.assignments();
    report.table("Resource assignments", new String[] {"Activity", "Resource", "Quantity"},
        assignments.rows(), assignments.total());
    ProjectReader.Rows costs = extras.costLines();
    report.table("Costs", new String[] {"Activity", "Resource", "Cost type", "Amount", "Curve"},
        costs.rows(), costs.total());
    ProjectReader.Rows curves = extras.curves();
    report.table("Spending curves", new String[] {"Definition"}, curves.rows(), curves.total());
    report.markup("</details>\n", null);
  }

  /** One line per activity in load order, through a temporary file. */
  private static void writeDates(Path file, Result result) throws IOException {
    Path temporary = file.resolveSibling(file.getFileName() + ".part");
    ProjectData p = result.data();
    Schedule s = result.schedule();
    WorkCalendar cal = result.calendar();
    try (Writer w = new BufferedWriter(Files.newBufferedWriter(temporary, StandardCharsets.UTF_8),
        1 << 16)) {
      w.write(DATES_HEADER);
      w.write('\n');
      StringBuilder line = new StringBuilder(128);
      // Each working day's date written once: most activities share their days with others.
      String[] days = new String[(int) Math.min(100_000, s.finishDay() + 1)];
      for (int i = 0; i < p.count; i++) {
        line.setLength(0);
        line.append(Text.csv(p.identifiers[i]));
        if (s.dated(i)) {
          line.append(',').append(Text.hours(s.earlyStart(i)))
              .append(',').append(Text.hours(s.earlyFinish(i)))
              .append(',').append(Text.hours(s.lateStart(i)))
              .append(',').append(Text.hours(s.lateFinish(i)))
              .append(',').append(Text.hours(s.totalFloat(i)))
              .append(',').append(dayText(days, cal, s.earlyStartDay(i)))
              .append(',').append(dayText(days, cal, s.earlyFinishDay(i)))
              .append(',').append(s.critical(i))
              .append(',').append(dayText(days, cal, s.lateStartDay(i)))
              .append(',').append(dayText(days, cal, s.lateFinishDay(i)));
        } else {
          line.append(",,,,,,,,,,");
        }
        line.append('\n');
        w.append(line);
      }
    }
    Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING,
        StandardCopyOption.ATOMIC_MOVE);
  }

  /** The date of working day {@code day}, from {@code days} once it has been made. */
  private static String dayText(String[] days, WorkCalendar cal, long day) {
    if (day < 0 || day >= days.length) return cal.dateOfDay(day).toString();
    String text = days[(int) day];
    if (text == null) {
      text = cal.dateOfDay(day).toString();
      days[(int) day] = text;
    }
    return text;
  }

  /** Writes {@code content} to {@code file} through a temporary file, so no one sees half of it. */
  private static void replace(Path file, String content) throws IOException {
    Path temporary = file.resolveSibling(file.getFileName() + ".part");
    Files.writeString(temporary, content, StandardCharsets.UTF_8);
    Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
  }

  private static long workingDays(Schedule s) {
    return s.finish() <= 0 ? 0 : s.finishDay() + 1;
  }

  private static int loopMembers(List<int[]> loops) {
    int n = 0;
    for (int[] loop : loops) n += loop.length;
    return n;
  }

  private static String names(List<String> names, int total) {
    if (total == 0) return "none";
    String listed = total + ": " + String.join(", ", names);
    return total > names.size() ? listed + " \u2026 and " + (total - names.size()) + " more"
        : listed;
  }

  private static DayOfWeek dayOfWeek(String name) {
    try {
      return DayOfWeek.valueOf(name.trim().toUpperCase(java.util.Locale.ROOT));
    } catch (RuntimeException e) {
      return DayOfWeek.MONDAY;
    }
  }

  /** A time as the database holds it, in this machine's time zone to the minute. */
  static String localMinute(String stored) {
    if (stored == null) return "-";
    ZoneId zone = ZoneId.systemDefault();
    try {
      return MINUTE.format(Instant.parse(stored).atZone(zone));
    } catch (DateTimeParseException e) {
      // Not an instant with Z: try one with an offset, then a local time.
    }
    try {
      return MINUTE.format(OffsetDateTime.parse(stored).atZoneSameInstant(zone));
    } catch (DateTimeParseException e) {
      // Fall through.
    }
    try {
      return MINUTE.format(LocalDateTime.parse(stored.replace(' ', 'T')));
    } catch (DateTimeParseException e) {
      return stored;
    }
  }

  private static LocalDate parseDate(String text) {
    try {
      return LocalDate.parse(text);
    } catch (DateTimeParseException e) {
      return null;
    }
  }
}
