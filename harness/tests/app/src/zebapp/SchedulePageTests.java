package zebapp;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.DayOfWeek;
import java.time.LocalDate;
import java.time.LocalDateTime;
import java.util.List;
import java.util.Map;

/**
 * The schedule page's data on a hand-worked network, and the page with a review's additions.
 * {@code SchedulePageTests} runs the cases; {@code SchedulePageTests write FILE} writes the page
 * of the network with a hand-made review, which the browser test opens.
 */
public final class SchedulePageTests {
  private SchedulePageTests() {}

  public static void main(String[] args) throws Exception {
    if (args.length == 2 && args[0].equals("write")) {
      Files.writeString(Path.of(args[1]), page(review()), StandardCharsets.UTF_8);
      return;
    }
    int failed = 0;
    for (String[] c : new String[][] {{"hand_worked_data"}, {"summary_rows"}, {"folder_names"},
        {"index_of_pages"}}) {
      try {
        switch (c[0]) {
          case "hand_worked_data" -> handWorkedData();
          case "summary_rows" -> summaryRows();
          case "folder_names" -> folderNames();
          default -> indexOfPages();
        }
        System.out.println("ok   " + c[0]);
      } catch (AssertionError e) {
        System.out.println("FAIL " + c[0] + ": " + e.getMessage());
        failed++;
      }
    }
    if (failed > 0) System.exit(1);
  }

  // Monday 2024-09-02, five days of 8 hours. A100 (40 h) -FS-> A200 (80 h) -SS 16 h-> A300
  // (24 h); A200 -FS-> M900 (a milestone) and A300 -FF-> M900; "<i>&'" (8 h) has no links;
  // A300 -SS 24 h-> M950 (a milestone). Forward: A100 0-40, A200 40-120, A300 56-80, M900 120,
  // the lone one 0-8, M950 80; the finish 120 h is working day 14, Friday 2024-09-20.
  // Backward: A300 finishes by M900's 120 (FF), so it has 40 h of float (5 days); the lone
  // activity 112 h (14 days); M950, bound by the finish only, 40 h; the others none. Days: M900
  // lies at 16:00 of day 14 (Friday 09-20) after A200's work, early and late (no float, bound
  // by the finish on the finish side); M950 at 08:00 of day 10 (Monday 09-16), as the start
  // of A300 that drives it, and late at the finish, day 14. The group of activities without an
  // area (the lone one and M950) runs from day 0 to day 10, Monday 09-16, not the Friday
  // before that its hour 80 ends.
  static final String[] IDS = {"A100", "A200", "A300", "M900", "<i>&'", "M950"};

  static ProjectData network() {
    int n = IDS.length;
    long h = Schedule.TICKS_PER_HOUR;
    long[] duration = {40 * h, 80 * h, 24 * h, 0, 8 * h, 0};
    int[] none = new int[n];
    java.util.Arrays.fill(none, ProjectData.NO_DATE);
    ProjectData.CodeType area = new ProjectData.CodeType(1, "AREA", List.of("AR01", "AR02"),
        List.of("PUMP HOUSE", "</script><b>"));
    return new ProjectData(new ProjectData.Header(1, "FIX", "FIX", "E", "E", "O",
        LocalDate.of(2024, 9, 2), "MONDAY", 5, "RUK", "admin", "2024-09-01T10:00:00Z"),
        List.of(area), n, new long[] {1, 2, 3, 4, 5, 6}, IDS.clone(),
        new String[] {"Design", "Procure", "Install", "Finish", "Alone </script>", "Handover"},
        duration, duration, none, 5, new int[] {0, 1, 1, 2, 2}, new int[] {1, 2, 3, 3, 5},
        new byte[] {Schedule.FS, Schedule.SS, Schedule.FS, Schedule.FF, Schedule.SS},
        new int[] {0, 16, 0, 0, 24});
  }

  static PageExtras review() {
    return new PageExtras("<b>Revision 2</b> against revision 1",
        "<ul><li data-goto=\"A300\" id=\"review-a300\">A300 starts later</li></ul>",
        Map.of("A200", new PageExtras.Baseline(LocalDateTime.of(2024, 9, 6, 8, 0),
            LocalDateTime.of(2024, 9, 17, 16, 0), 1, 2.5)));
  }

  static String page(PageExtras extras) {
    ProjectData p = network();
    WorkCalendar cal = new WorkCalendar(LocalDate.of(2024, 9, 2), DayOfWeek.MONDAY, 5);
    Schedule s = ScheduleReport.calculate(p, cal);
    int[] rows = {0, 1, 2, 3, 4, 5};
    int[][] codes = {{0, 0, 1, 1, -1, -1}};
    Report report = new Report();
    report.title("Project FIX");
    if (!extras.headlineHtml.isEmpty()) {
      report.markup("<p class=\"headline\">" + extras.headlineHtml + "</p>\n", null);
    }
    report.markup(SchedulePage.section(p, s, cal, rows, codes, 0, extras, null), null);
    return report.html();
  }

  private static void handWorkedData() {
    String html = page(review());
    String json = between(html, "<script type=\"application/json\" id=\"schedule-data\">",
        "</script>");
    for (String[] want : new String[][] {
        {"\"es\":[", "0,40,56,120,0,80]"}, {"\"ef\":[", "40,120,80,120,8,80]"},
        {"\"ls\":[", "0,40,96,120,112,120]"}, {"\"lf\":[", "40,120,120,120,120,120]"},
        {"\"tf\":[", "0,0,40,0,112,40]"}, {"\"cr\":[", "1,1,0,1,0,0]"},
        {"\"od\":[", "40,80,24,0,8,0]"}, {"\"finish\":", "120,"},
        // The working days: a milestone's late day the schedule's, M900's its early one.
        {"\"esd\":[", "0,5,7,14,0,10]"}, {"\"efd\":[", "4,14,9,14,0,10]"},
        {"\"lsd\":[", "0,5,12,14,14,14]"}, {"\"lfd\":[", "4,14,14,14,14,14]"},
        {"\"finishDate\":", "\"2024-09-20\""},
        // Links in load order; FF A300-M900 leaves M900 40 h later than it needs: not driving.
        {"\"link\":", "{\"f\":[0,1,1,2,2],\"t\":[1,2,3,3,5],\"ty\":[0,1,0,2,1],"
            + "\"lag\":[0,16,0,0,24],\"drv\":[1,1,1,0,1]}"},
        // A200 only: Friday 08:00 is the start of 2024-09-06 (epoch day 19972), 16:00 the end
        // of 2024-09-17 (19983).
        {"\"baseline\":", "{\"i\":[1],\"es\":[19972.0],\"ef\":[19984.0],\"sv\":[1],"
            + "\"fv\":[2.5]}"}}) {
      check(json.contains(want[0] + want[1]), want[0] + want[1] + " in " + json);
    }
    // Every text stays text: nothing in the data ends the script or opens an element.
    check(!json.contains("<") && json.contains("\\u003c/script\\u003e\\u003cb\\u003e")
        && json.contains("\"\\u003ci\\u003e\\u0026'\""), "escaped texts");
    check(html.indexOf("<p class=\"headline\"><b>Revision 2</b>") < html.indexOf("id=\"sv-schedule\""),
        "the headline above the schedule");
    check(html.indexOf("<section class=\"review\">") < html.indexOf("id=\"sv-schedule\""),
        "the review above the chart");
    String plain = page(PageExtras.NONE);
    check(!plain.contains("\"baseline\"") && !plain.contains("class=\"review\"")
        && !plain.contains("class=\"headline\""), "nothing of a review without one");
  }

  // 12 activities in two groups and none, AR01 holding 0-5; the critical and near-critical ones
  // come first of all, then each group's first PER_GROUP.
  private static void summaryRows() {
    int n = 3 * ScheduleReport.PER_GROUP + 5;
    long h = Schedule.TICKS_PER_HOUR;
    long[] duration = new long[n];
    int[] none = new int[n];
    String[] ids = new String[n];
    for (int i = 0; i < n; i++) {
      ids[i] = "X" + i;
      // Activity 0 takes 100 days; every other one day, so it has 99 days of float; those
      // numbered 5k take 96 days: 4 days of float, near-critical.
      duration[i] = (i == 0 ? 800 : i % 5 == 0 ? 768 : 8) * h;
      none[i] = ProjectData.NO_DATE;
    }
    ProjectData.CodeType area = new ProjectData.CodeType(1, "AREA", List.of("AR01", "AR02"),
        List.of("", ""));
    ProjectData p = new ProjectData(new ProjectData.Header(1, "S", "S", "E", "E", "O",
        LocalDate.of(2024, 9, 2), "MONDAY", 5, "RUK", "admin", "-"), List.of(area), n,
        new long[n], ids, new String[n], duration, duration, none, 0, new int[0], new int[0],
        new byte[0], new int[0]);
    Schedule s = ScheduleReport.calculate(p, new WorkCalendar(LocalDate.of(2024, 9, 2),
        DayOfWeek.MONDAY, 5));
    int[] group = new int[n];
    // The first 30 in AR01, the next 30 in AR02, the last 5 without.
    for (int i = 0; i < n; i++) group[i] = i < 30 ? 0 : i < 60 ? 1 : -1;
    int[] all = new int[n];
    for (int i = 0; i < n; i++) all[i] = i;
    int[] rows = ScheduleReport.summaryRows(p, s, all, group, area);
    StringBuilder got = new StringBuilder();
    for (int r : rows) got.append(r).append(' ');
    // AR01: 0-19 and the near-critical 20, 25; AR02: 30-49, 50, 55; none: 60-64.
    StringBuilder want = new StringBuilder();
    for (int i = 0; i < n; i++) {
      if (i < 20 || i == 20 || i == 25 || (i >= 30 && i < 50) || i == 50 || i == 55 || i >= 60) {
        want.append(i).append(' ');
      }
    }
    check(got.toString().equals(want.toString()), "rows " + got + " expected " + want);
  }

  private static void folderNames() {
    for (String[] c : new String[][] {{"PUMPSTN1", "PUMPSTN1"}, {"A.B-C_1", "A.B-C_1"}}) {
      check(ScheduleReport.folderName(c[0]).equals(c[1]), c[0] + " kept as it is");
    }
    for (String name : new String[] {"..", ".", "A/B", "A B", "A_B.", "", "x".repeat(120)}) {
      String f = ScheduleReport.folderName(name);
      check(f.matches("project-[A-Za-z0-9._-]*-[0-9a-f]+") && !f.contains("/")
          && f.length() < 90, name + " gives a folder of its own: " + f);
    }
    check(!ScheduleReport.folderName("A B").equals(ScheduleReport.folderName("A_B")),
        "names that differ keep folders apart");
  }

  // The index links every project folder that holds a page, by a relative link with every
  // other byte of the folder's name percent-encoded, under the page's own (escaped) title;
  // folders without a page and files are left out.
  private static void indexOfPages() throws Exception {
    Path dir = Files.createTempDirectory("report-index");
    try {
      Report a = new Report();
      a.title("Project <B&C>");
      Files.createDirectories(dir.resolve("B1"));
      Files.writeString(dir.resolve("B1").resolve(ScheduleReport.PAGE), a.html());
      Report b = new Report();
      b.title("Project Ä");
      String odd = ScheduleReport.folderName("Ä \"x\"");
      Files.createDirectories(dir.resolve(odd));
      Files.writeString(dir.resolve(odd).resolve(ScheduleReport.PAGE), b.html());
      Files.createDirectories(dir.resolve("EMPTY"));
      Files.writeString(dir.resolve("loose.html"), "<title>no</title>");
      String index = ReportIndex.html(dir);
      check(index.contains("<a href=\"B1/schedule-report.html\">Project &lt;B&amp;C&gt;</a>"),
          "the first project's link: " + index);
      check(index.contains("<a href=\"" + odd + "/schedule-report.html\">Project \u00c4</a>"),
          "the second project's link under its folder " + odd + ": " + index);
      check(!index.contains("EMPTY") && !index.contains("loose") && !index.contains(">no<"),
          "only folders with a page");
      check(index.indexOf("B1/") < index.indexOf(odd + "/"), "in the order of the folders");
    } finally {
      try (var paths = Files.walk(dir)) {
        for (Path p : paths.sorted(java.util.Comparator.reverseOrder()).toList()) {
          Files.delete(p);
        }
      }
    }
  }

  private static String between(String text, String from, String to) {
    int a = text.indexOf(from);
    check(a >= 0, from);
    int b = text.indexOf(to, a + from.length());
    return text.substring(a + from.length(), b);
  }

  private static void check(boolean condition, String what) {
    if (!condition) throw new AssertionError("expected: " + what);
  }
}
