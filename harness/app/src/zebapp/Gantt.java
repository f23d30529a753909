package zebapp;

import java.time.LocalDate;
import java.time.format.DateTimeFormatter;
import java.time.temporal.TemporalAdjusters;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;

/**
 * The Gantt chart as inline SVG: rows of activities under the values of one code type, one bar
 * per dated activity from its early start day to its early finish day on a calendar scale of
 * weeks or months, critical bars red ({@code class="bar critical"}), lines along the links
 * between the bars shown, a dashed line at the project finish. With summary bars, each group
 * first gets one bar over all its activities.
 */
final class Gantt {
  static final int WIDTH = 1360;
  private static final int LABEL = 430;
  private static final int ROW = 18;
  private static final int HEAD = 34;
  private static final int RIGHT = 70;
  private static final DateTimeFormatter WEEK = DateTimeFormatter.ofPattern("d MMM", Locale.ROOT);
  private static final DateTimeFormatter MONTH =
      DateTimeFormatter.ofPattern("MMM yyyy", Locale.ROOT);

  private final ProjectData p;
  private final Schedule s;
  private final WorkCalendar cal;
  private final long firstDay;
  private final double perDay;
  private final StringBuilder svg = new StringBuilder(1 << 16);
  private final StringBuilder links = new StringBuilder();
  private int rows;

  private Gantt(ProjectData p, Schedule s, WorkCalendar cal) {
    this.p = p;
    this.s = s;
    this.cal = cal;
    firstDay = cal.start().toEpochDay();
    long lastDay = cal.dateOfDay(s.finishDay()).toEpochDay();
    perDay = (double) (WIDTH - LABEL - RIGHT) / Math.max(7, lastDay - firstDay + 1);
  }

  /**
   * The chart of the activities {@code shown} (load indexes, shown in that order within their
   * group), grouped by {@code group} (value index per activity, -1 none; null: one group) under
   * the names of {@code type}. With {@code summaryOf} (load indexes) every group that has any of
   * them first gets a summary bar over them.
   */
  static String render(ProjectData p, Schedule s, WorkCalendar cal, int[] shown, int[] group,
      ProjectData.CodeType type, int[] summaryOf) {
    return new Gantt(p, s, cal).draw(shown, group, type, summaryOf);
  }

  private String draw(int[] shown, int[] group, ProjectData.CodeType type, int[] summaryOf) {
    int groups = type == null ? 1 : type.codes().size() + 1;
    // Groups in value order, activities without a value last.
    int[] groupOf = new int[shown.length];
    int[] perGroup = new int[groups];
    for (int i = 0; i < shown.length; i++) {
      int v = group == null || group[shown[i]] < 0 ? groups - 1 : group[shown[i]];
      groupOf[i] = v;
      perGroup[v]++;
    }
    int[] row = new int[p.count];
    Arrays.fill(row, -1);
    StringBuilder body = new StringBuilder();
    if (summaryOf != null) {
      long[] from = new long[groups];
      long[] to = new long[groups];
      int[] members = new int[groups];
      int[] critical = new int[groups];
      Arrays.fill(from, Long.MAX_VALUE);
      Arrays.fill(to, Long.MIN_VALUE);
      for (int a : summaryOf) {
        int v = group == null || group[a] < 0 ? groups - 1 : group[a];
        members[v]++;
        if (!s.dated(a)) continue;
        if (s.critical(a)) critical[v]++;
        from[v] = Math.min(from[v], s.earlyStartDay(a));
        to[v] = Math.max(to[v], s.earlyFinishDay(a));
      }
      heading(body, "All activities by " + (type == null ? "group" : type.title()));
      for (int v = 0; v < groups; v++) {
        if (members[v] == 0) continue;
        String name = groupName(type, v) + " (" + members[v] + ", " + critical[v] + " critical)";
        int y = HEAD + rows * ROW;
        label(body, y, name, null, "group");
        if (from[v] <= to[v]) {
          double x = x(cal.dateOfDay(from[v]));
          double w = Math.max(2, x(cal.dateOfDay(to[v]).plusDays(1)) - x);
          body.append("<rect class=\"summary\" x=\"").append(fmt(x)).append("\" y=\"")
              .append(y + 4).append("\" width=\"").append(fmt(w)).append("\" height=\"10\"><title>")
              .append(Report.escape(name + ": " + cal.dateOfDay(from[v]) + " to "
                  + cal.dateOfDay(to[v])))
              .append("</title></rect>\n");
        }
        rows++;
      }
      heading(body, "The first " + shown.length + " activities");
    }
    for (int v = 0; v < groups; v++) {
      if (perGroup[v] == 0) continue;
      if (type != null) heading(body, groupName(type, v) + " (" + perGroup[v] + ")");
      for (int i = 0; i < shown.length; i++) {
        if (groupOf[i] != v) continue;
        row[shown[i]] = rows;
        activity(body, shown[i]);
        rows++;
      }
    }
    for (int k = 0; k < p.links; k++) link(row, k);

    int height = HEAD + rows * ROW + 8;
    svg.append("<svg class=\"gantt\" xmlns=\"http://www.w3.org/2000/svg\" width=\"").append(WIDTH)
        .append("\" height=\"").append(height).append("\" viewBox=\"0 0 ").append(WIDTH)
        .append(' ').append(height).append("\">\n")
        .append("<defs><marker id=\"arrow\" viewBox=\"0 0 6 6\" refX=\"6\" refY=\"3\""
            + " markerWidth=\"6\" markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0L6,3L0,6z\""
            + " fill=\"#8a8a8a\"/></marker></defs>\n");
    scale(height);
    svg.append("<g class=\"links\">\n").append(links).append("</g>\n");
    svg.append(body);
    double fx = x(cal.dateOfDay(s.finishDay()).plusDays(1));
    svg.append("<line class=\"finish\" x1=\"").append(fmt(fx)).append("\" y1=\"").append(HEAD - 4)
        .append("\" x2=\"").append(fmt(fx)).append("\" y2=\"").append(height - 4).append("\"/>\n")
        .append("<text class=\"axis\" text-anchor=\"end\" x=\"").append(fmt(fx - 3))
        .append("\" y=\"").append(HEAD - 6).append("\">Finish ").append(cal.dateOfDay(s.finishDay()))
        .append("</text>\n</svg>\n");
    return svg.toString();
  }

  /**
   * The time scale: week lines for up to 4 months, month lines beyond, labelled every so many
   * months or years that the labels do not overlap.
   */
  private void scale(int height) {
    LocalDate first = cal.start();
    LocalDate last = LocalDate.ofEpochDay(firstDay
        + (long) Math.ceil((WIDTH - LABEL - RIGHT) / perDay));
    boolean weeks = last.toEpochDay() - firstDay <= 120;
    LocalDate tick = weeks
        ? first.with(TemporalAdjusters.previousOrSame(cal.weekStart()))
        : first.withDayOfMonth(1);
    List<LocalDate> ticks = new ArrayList<>();
    for (; !tick.isAfter(last); tick = weeks ? tick.plusWeeks(1) : tick.plusMonths(1)) {
      if (!tick.isBefore(first)) ticks.add(tick);
    }
    double spacing = perDay * (weeks ? 7 : 30.4);
    int every = (int) Math.max(1, Math.ceil(64 / spacing));
    if (!weeks && every > 1) every = every <= 3 ? 3 : every <= 6 ? 6 : 12 * ((every + 11) / 12);
    for (int i = 0; i < ticks.size(); i++) {
      LocalDate t = ticks.get(i);
      // Month labels fall on quarters, half years or years as the scale needs.
      boolean labelled = weeks || every == 1 ? i % every == 0
          : every < 12 ? (t.getMonthValue() - 1) % every == 0
          : t.getMonthValue() == 1 && t.getYear() % (every / 12) == 0;
      if (!labelled && spacing < 6) continue;
      double x = x(t);
      svg.append("<line class=\"grid\" x1=\"").append(fmt(x)).append("\" y1=\"").append(HEAD - 14)
          .append("\" x2=\"").append(fmt(x)).append("\" y2=\"").append(height).append("\"/>");
      if (labelled) {
        svg.append("<text class=\"axis\" x=\"").append(fmt(x + 2)).append("\" y=\"")
            .append(HEAD - 18).append("\">")
            .append(weeks ? WEEK.format(t) : every >= 12 ? Integer.toString(t.getYear())
                : MONTH.format(t))
            .append("</text>");
      }
      svg.append('\n');
    }
  }

  private void heading(StringBuilder body, String text) {
    label(body, HEAD + rows * ROW, text, null, "group");
    rows++;
  }

  private void activity(StringBuilder body, int a) {
    int y = HEAD + rows * ROW;
    label(body, y, p.identifiers[a], p.descriptions[a], null);
    if (!s.dated(a)) {
      body.append("<text class=\"undated\" x=\"").append(LABEL + 4).append("\" y=\"")
          .append(y + 13).append("\">no dates: in a loop or after one</text>\n");
      return;
    }
    LocalDate start = cal.dateOfDay(s.earlyStartDay(a));
    LocalDate end = cal.dateOfDay(s.earlyFinishDay(a));
    double x = x(start);
    double w = s.earlyFinish(a) > s.earlyStart(a) ? Math.max(2, x(end.plusDays(1)) - x) : 3;
    boolean critical = s.critical(a);
    body.append("<rect class=\"bar").append(critical ? " critical" : "")
        .append("\" data-activity=\"").append(Report.escape(p.identifiers[a])).append("\" x=\"")
        .append(fmt(x)).append("\" y=\"").append(y + 4).append("\" width=\"").append(fmt(w))
        .append("\" height=\"10\"><title>")
        .append(Report.escape(p.identifiers[a] + " " + p.descriptions[a] + ": " + start + " to "
            + end + ", float " + Text.hours(s.totalFloat(a)) + " h"
            + (critical ? ", critical" : "")))
        .append("</title></rect>\n");
  }

  private void link(int[] row, int k) {
    int a = p.linkFrom[k];
    int b = p.linkTo[k];
    if (a == b || row[a] < 0 || row[b] < 0 || !s.dated(a) || !s.dated(b)) return;
    byte type = p.linkType[k];
    double x1 = type == Schedule.SS ? x(cal.dateOfDay(s.earlyStartDay(a))) : barEnd(a);
    double x2 = type == Schedule.FF ? barEnd(b) : x(cal.dateOfDay(s.earlyStartDay(b)));
    int y1 = HEAD + row[a] * ROW + 9;
    int y2 = HEAD + row[b] * ROW + 9;
    double bend = type == Schedule.FF ? Math.max(x1, x2) + 6 : type == Schedule.SS
        ? Math.min(x1, x2) - 6 : x1 + 4;
    links.append("<path class=\"link\" d=\"M").append(fmt(x1)).append(',').append(y1)
        .append("H").append(fmt(bend)).append("V").append(y2).append("H").append(fmt(x2))
        .append("\" marker-end=\"url(#arrow)\"/>\n");
  }

  private double barEnd(int a) {
    if (s.earlyFinish(a) <= s.earlyStart(a)) return x(cal.dateOfDay(s.earlyStartDay(a))) + 3;
    return x(cal.dateOfDay(s.earlyFinishDay(a)).plusDays(1));
  }

  private void label(StringBuilder body, int y, String first, String second, String cls) {
    body.append("<text").append(cls == null ? "" : " class=\"" + cls + "\"").append(" x=\"4\" y=\"")
        .append(y + 13).append("\">").append(Report.escape(cut(first, second == null ? 70 : 16)))
        .append("</text>");
    if (second != null) {
      body.append("<text x=\"112\" y=\"").append(y + 13).append("\">")
          .append(Report.escape(cut(second, 52))).append("</text>");
    }
    body.append('\n');
  }

  private static String groupName(ProjectData.CodeType type, int v) {
    if (type == null) return "All activities";
    if (v >= type.codes().size()) return "No " + type.title();
    return type.label(v).strip();
  }

  private double x(LocalDate day) {
    return LABEL + (day.toEpochDay() - firstDay) * perDay;
  }

  private static String cut(String text, int length) {
    return text.length() <= length ? text : text.substring(0, length - 1) + "\u2026";
  }

  private static String fmt(double v) {
    return String.valueOf(Math.round(v * 10) / 10.0);
  }
}
