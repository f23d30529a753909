package zebapp;

import java.time.DayOfWeek;
import java.time.LocalDate;
import java.util.Arrays;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The Gantt chart of a project larger than the chart shows one by one. {@code GanttTests} runs
 * its one case.
 */
public final class GanttTests {
  private GanttTests() {}

  public static void main(String[] args) {
    try {
      beyondTheShownActivities();
      System.out.println("ok   beyond_the_shown_activities");
    } catch (AssertionError e) {
      System.out.println("FAIL beyond_the_shown_activities: " + e.getMessage());
      System.exit(1);
    }
  }

  // 2,500 activities in one chain, in three areas (every third activity has none): the chart
  // shows a summary bar per area over all 2,500 and then the first 2,000 bars, with lines only
  // between bars it shows; an identifier that looks like markup is escaped.
  private static void beyondTheShownActivities() {
    int n = 2500;
    String[] ids = new String[n];
    String[] descriptions = new String[n];
    long[] duration = new long[n];
    long[] ids64 = new long[n];
    int[] none = new int[n];
    Arrays.fill(none, ProjectData.NO_DATE);
    for (int i = 0; i < n; i++) {
      ids[i] = String.format("A%05d", i);
      descriptions[i] = "WORK " + i;
      duration[i] = 8 * Schedule.TICKS_PER_HOUR;
      ids64[i] = i + 1;
    }
    ids[5] = "<b>&";
    int links = n - 1;
    int[] from = new int[links];
    int[] to = new int[links];
    for (int k = 0; k < links; k++) {
      from[k] = k;
      to[k] = k + 1;
    }
    ProjectData.CodeType area = new ProjectData.CodeType(1, "AREA", List.of("AR01", "AR02"),
        List.of("PUMP HOUSE", "TANK FARM"));
    ProjectData p = new ProjectData(new ProjectData.Header(1, "BIG", "BIG", "E", "E", "O",
        LocalDate.of(2024, 9, 2), "MONDAY", 5, "RUK", "admin", "2024-09-01T10:00:00Z"),
        List.of(area), n, ids64, ids, descriptions, duration, duration, none, links, from, to,
        new byte[links], new int[links]);
    WorkCalendar cal = new WorkCalendar(LocalDate.of(2024, 9, 2), DayOfWeek.MONDAY, 5);
    Schedule s = ScheduleReport.calculate(p, cal);
    int[] group = new int[n];
    for (int i = 0; i < n; i++) group[i] = i % 3 == 2 ? -1 : i % 3;
    int[] all = new int[n];
    for (int i = 0; i < n; i++) all[i] = i;
    int[] shown = Arrays.copyOf(all, ScheduleReport.SHOWN);
    String svg = Gantt.render(p, s, cal, shown, group, area, all);

    check(count(svg, "<rect class=\"bar critical\"") == 2000, "2,000 critical bars");
    check(count(svg, "<rect class=\"bar") == 2000, "2,000 bars");
    check(count(svg, "<rect class=\"summary\"") == 3, "a summary bar per group");
    for (String group3 : List.of("AR01 PUMP HOUSE (834, 834 critical)",
        "AR02 TANK FARM (833, 833 critical)", "No AREA (833, 833 critical)")) {
      check(svg.contains(">" + group3 + "</text>"), "the summary of " + group3);
    }
    check(svg.contains(">The first 2000 activities</text>"), "the heading of the first 2000");
    check(svg.contains(">AR01 PUMP HOUSE (667)</text>"), "the shown ones grouped");
    // The chain links bars 0-1999 among themselves: 1,999 lines.
    check(count(svg, "<path class=\"link\"") == 1999, "lines between shown bars only");
    check(svg.contains("data-activity=\"&lt;b&gt;&amp;\"") && !svg.contains("<b>"),
        "identifiers escaped");
    // 2,500 working days of 8 hours from Monday 2024-09-02: 500 weeks, so the last day is the
    // Friday 3,500 days on.
    check(svg.contains(">Finish " + LocalDate.of(2024, 9, 2).plusDays(3500 - 3) + "</text>"),
        "the finish line's date");
  }

  private static int count(String text, String what) {
    Matcher m = Pattern.compile(Pattern.quote(what)).matcher(text);
    int n = 0;
    while (m.find()) n++;
    return n;
  }

  private static void check(boolean condition, String what) {
    if (!condition) throw new AssertionError("expected: " + what);
  }
}
