package zebapp;

import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.time.LocalDate;
import java.time.LocalDateTime;

/**
 * The schedule section of the report page: the activities of the page as JSON in the page and
 * the script and styles that show them (schedule-page.js, schedule-page.css, inlined), with the
 * tool bar, the legend and the place of the detail. Nothing is fetched when the page is opened.
 *
 * <p>Times are written as working hours from the project start, durations and float as working
 * hours too; the script shows them as dates and working days of {@link
 * WorkCalendar#HOURS_PER_DAY} hours, with the hours in an activity's detail.
 */
final class SchedulePage {
  /** A group of the whole selection, for the summary form of a project beyond one page. */
  /**
   * A group of activities over all its members: the earliest early start and latest early
   * finish in ticks, and their working days as the schedule dates them (a milestone's its own).
   */
  record Group(int count, int critical, long fromTicks, long toTicks, long fromDay, long toDay) {}

  /**
   * What a page in summary form says beyond its rows: the note, the command line that writes the
   * page of one group, and every group over all activities (value index; the last one: none).
   */
  record Summary(String note, String command, Group[] groups) {}

  static final String STYLE = resource("schedule-page.css");
  private static final String SCRIPT = resource("schedule-page.js");

  private SchedulePage() {}

  /** The styles the page needs in its head. */
  static String style() {
    return STYLE;
  }

  /**
   * The section for the activities {@code rows} (load indexes in load order) of {@code p},
   * grouped at first by code type {@code group} (index into {@code p.codeTypes}, -1 none);
   * {@code codes[t][r]} is row r's value of code type t (-1 none). {@code summary} is null for a
   * page of every selected activity.
   */
  static String section(ProjectData p, Schedule s, WorkCalendar cal, int[] rows, int[][] codes,
      int group, PageExtras extras, Summary summary) {
    StringBuilder out = new StringBuilder(256 + rows.length * 160);
    if (!extras.reviewHtml.isEmpty()) {
      out.append("<section class=\"review\">\n").append(extras.reviewHtml).append("\n</section>\n");
    }
    out.append("<section id=\"sv-schedule\">\n<h2>Schedule</h2>\n");
    if (summary != null) {
      out.append("<p class=\"note summary-form\">").append(Report.escape(summary.note()))
          .append("</p>\n<pre class=\"command\">").append(Report.escape(summary.command()))
          .append("</pre>\n");
    }
    tools(out, p, group, summary != null);
    legend(out, extras);
    out.append("<div id=\"sv-view\"><div id=\"sv-inner\"><div id=\"sv-stage\">"
        + "<div id=\"sv-sheet-head\"></div><div id=\"sv-sheet-body\"></div>"
        + "<svg id=\"sv-axis\" xmlns=\"http://www.w3.org/2000/svg\" height=\"42\"></svg>"
        + "<svg id=\"sv-chart\" xmlns=\"http://www.w3.org/2000/svg\"></svg>"
        + "</div></div></div>\n<div id=\"sv-detail\" hidden></div>\n");
    out.append("<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\">"
        + "<defs><pattern id=\"sv-hatch\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\""
        + " patternTransform=\"rotate(45)\"><rect width=\"5\" height=\"5\" fill=\"#d55e00\"/>"
        + "<rect width=\"1.6\" height=\"5\" fill=\"#fff\"/></pattern>"
        + "<marker id=\"sv-arrow-crit\" viewBox=\"0 0 6 6\" refX=\"6\" refY=\"3\""
        + " markerWidth=\"6\" markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0L6,3L0,6z\"/>"
        + "</marker><marker id=\"sv-arrow-sel\" viewBox=\"0 0 6 6\" refX=\"6\" refY=\"3\""
        + " markerWidth=\"6\" markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0L6,3L0,6z\""
        + " fill=\"#e69f00\"/></marker></defs></svg>\n");
    out.append("<script type=\"application/json\" id=\"schedule-data\">");
    data(out, p, s, cal, rows, codes, group, extras, summary);
    out.append("</script>\n<script>\n").append(SCRIPT).append("</script>\n</section>\n");
    return out.toString();
  }

  private static void tools(StringBuilder out, ProjectData p, int group, boolean summary) {
    out.append("<div id=\"sv-tools\"><span>Scale: ");
    for (String[] scale : new String[][] {{"day", "Day"}, {"week", "Week"}, {"month", "Month"},
        {"quarter", "Quarter"}, {"year", "Year"}, {"fit", "Fit the project"}}) {
      out.append("<button type=\"button\" data-scale=\"").append(scale[0]).append("\">")
          .append(scale[1]).append("</button>");
    }
    out.append("</span><label>Group by <select id=\"sv-group\"")
        .append(summary ? " disabled" : "").append(">");
    for (int t = 0; t < p.codeTypes.size(); t++) {
      out.append("<option value=\"").append(t).append('"').append(t == group ? " selected" : "")
          .append('>').append(Report.escape(p.codeTypes.get(t).title())).append("</option>");
    }
    out.append("<option value=\"-1\"").append(group < 0 ? " selected" : "")
        .append(">no grouping</option></select></label>")
        .append("<span><button type=\"button\" id=\"sv-collapse\">Collapse all</button>"
            + "<button type=\"button\" id=\"sv-expand\">Expand all</button></span>")
        .append("<label><input type=\"checkbox\" id=\"sv-filter\"> Critical and near-critical:"
            + " float \u2264 <input type=\"number\" id=\"sv-float\" min=\"0\" step=\"1\""
            + " value=\"5\"> working days</label>")
        .append("<form id=\"sv-find\"><input id=\"sv-find-text\" size=\"16\""
            + " placeholder=\"activity or text\"> <button>Go to</button>"
            + " <span id=\"sv-find-result\"></span></form>")
        .append("<span>Code columns:");
    for (int t = 0; t < p.codeTypes.size(); t++) {
      out.append(" <label><input type=\"checkbox\" data-code-column=\"").append(t).append("\">")
          .append(Report.escape(p.codeTypes.get(t).title())).append("</label>");
    }
    out.append("</span><button type=\"button\" id=\"sv-print-button\">Print</button></div>\n");
  }

  private static void legend(StringBuilder out, PageExtras extras) {
    out.append("<div id=\"sv-legend\">"
        + "<span><svg width=\"30\" height=\"14\"><rect class=\"bar\" x=\"2\" y=\"2\" width=\"26\""
        + " height=\"10\"/></svg> activity</span>"
        + "<span><svg width=\"30\" height=\"14\"><rect class=\"bar critical\" x=\"2\" y=\"2\""
        + " width=\"26\" height=\"10\"/></svg> critical (hatched, outlined)</span>"
        + "<span><svg width=\"16\" height=\"16\"><path class=\"milestone\""
        + " d=\"M8,1l6,7l-6,7l-6,-7z\"/></svg> milestone</span>"
        + "<span><svg width=\"16\" height=\"16\"><path class=\"milestone critical\""
        + " d=\"M8,1l6,7l-6,7l-6,-7z\"/></svg> critical milestone</span>"
        + "<span><svg width=\"30\" height=\"14\"><path class=\"summary\""
        + " d=\"M2,2H28v9l-4,-4H6l-4,4z\"/></svg> group</span>");
    if (!extras.baselines.isEmpty()) {
      out.append("<span><svg width=\"30\" height=\"14\"><rect class=\"baseline\" x=\"2\" y=\"6\""
          + " width=\"26\" height=\"3\"/></svg> earlier revision</span>");
    }
    out.append("<span><svg width=\"30\" height=\"14\"><path class=\"link crit FS\""
        + " d=\"M1,7H29\"/></svg> FS</span>"
        + "<span><svg width=\"30\" height=\"14\"><path class=\"link crit SS\" d=\"M1,7H29\"/>"
        + "</svg> SS</span><span><svg width=\"30\" height=\"14\"><path class=\"link crit FF\""
        + " d=\"M1,7H29\"/></svg> FF (links of the critical path in black, of the selected"
        + " activity in orange)</span>"
        + "<span><svg width=\"14\" height=\"14\"><line class=\"legend projline start\" x1=\"7\" x2=\"7\""
        + " y1=\"0\" y2=\"14\"/></svg> project start</span>"
        + "<span><svg width=\"14\" height=\"14\"><line class=\"legend projline finish\" x1=\"7\""
        + " x2=\"7\" y1=\"0\" y2=\"14\"/></svg> project finish</span></div>\n");
  }

  private static void data(StringBuilder out, ProjectData p, Schedule s, WorkCalendar cal,
      int[] rows, int[][] codes, int group, PageExtras extras, Summary summary) {
    int[] pageIndex = new int[p.count];
    java.util.Arrays.fill(pageIndex, -1);
    for (int r = 0; r < rows.length; r++) pageIndex[rows[r]] = r;
    out.append("{\"start\":\"").append(cal.start()).append("\",\"weekStart\":")
        .append(cal.weekStart().getValue()).append(",\"daysPerWeek\":").append(cal.daysPerWeek())
        .append(",\"hoursPerDay\":").append(WorkCalendar.HOURS_PER_DAY).append(",\"finish\":")
        .append(Text.hours(s.finish())).append(",\"finishDate\":\"")
        .append(cal.dateOfDay(s.finishDay())).append("\",\"group\":").append(group);
    out.append(",\"types\":[");
    for (int t = 0; t < p.codeTypes.size(); t++) {
      ProjectData.CodeType type = p.codeTypes.get(t);
      out.append(t == 0 ? "" : ",").append("{\"title\":");
      string(out, type.title());
      out.append(",\"labels\":[");
      for (int v = 0; v < type.codes().size(); v++) {
        if (v > 0) out.append(',');
        string(out, type.label(v).strip());
      }
      out.append("]}");
    }
    out.append("],\n\"id\":[");
    for (int r = 0; r < rows.length; r++) {
      if (r > 0) out.append(',');
      string(out, p.identifiers[rows[r]]);
    }
    out.append("],\n\"de\":[");
    for (int r = 0; r < rows.length; r++) {
      if (r > 0) out.append(',');
      String d = p.descriptions[rows[r]];
      string(out, d == null ? "" : d);
    }
    hours(out, "od", rows, i -> p.originalTicks[i], i -> true);
    hours(out, "rd", rows, i -> p.remainingTicks[i], i -> true);
    hours(out, "es", rows, s::earlyStart, s::dated);
    hours(out, "ef", rows, s::earlyFinish, s::dated);
    hours(out, "ls", rows, s::lateStart, s::dated);
    hours(out, "lf", rows, s::lateFinish, s::dated);
    hours(out, "tf", rows, s::totalFloat, s::dated);
    // The working days of the dates as the schedule gives them (a zero-length activity's day
    // included), so the sheet and the chart tell the same dates as the text and the CSV.
    days(out, "esd", rows, s::earlyStartDay, s::dated);
    days(out, "efd", rows, s::earlyFinishDay, s::dated);
    days(out, "lsd", rows, s::lateStartDay, s::dated);
    days(out, "lfd", rows, s::lateFinishDay, s::dated);
    out.append("],\n\"cr\":[");
    for (int r = 0; r < rows.length; r++) {
      out.append(r == 0 ? "" : ",").append(s.critical(rows[r]) ? '1' : '0');
    }
    out.append("],\n\"nb\":[");
    for (int r = 0; r < rows.length; r++) {
      if (r > 0) out.append(',');
      int day = p.startEpochDay[rows[r]];
      if (day == ProjectData.NO_DATE) {
        out.append('0');
      } else {
        out.append('"').append(LocalDate.ofEpochDay(day)).append('"');
      }
    }
    out.append("],\n\"codes\":[");
    for (int t = 0; t < codes.length; t++) {
      out.append(t == 0 ? "[" : ",\n[");
      for (int r = 0; r < rows.length; r++) {
        if (r > 0) out.append(',');
        out.append(codes[t][r]);
      }
      out.append(']');
    }
    out.append("],\n\"link\":");
    links(out, p, s, pageIndex);
    if (!extras.baselines.isEmpty()) baselines(out, p, rows, extras);
    if (summary != null) {
      out.append(",\n\"summary\":{\"groups\":[");
      Group[] groups = summary.groups();
      for (int g = 0; g < groups.length; g++) {
        if (g > 0) out.append(',');
        Group x = groups[g];
        if (x == null || x.count() == 0) {
          out.append("null");
          continue;
        }
        out.append("{\"count\":").append(x.count()).append(",\"critical\":").append(x.critical())
            .append(",\"from\":").append(x.fromTicks() <= x.toTicks() ? Text.hours(x.fromTicks())
                : "1e30").append(",\"to\":").append(x.fromTicks() <= x.toTicks()
                ? Text.hours(x.toTicks()) : "-1e30");
        if (x.fromTicks() <= x.toTicks()) {
          out.append(",\"fromDay\":").append(x.fromDay()).append(",\"toDay\":")
              .append(x.toDay());
        }
        out.append('}');
      }
      out.append("]}");
    }
    out.append("}\n");
  }

  /** The links between activities of the page, and which of them drive their successor. */
  private static void links(StringBuilder out, ProjectData p, Schedule s, int[] pageIndex) {
    StringBuilder from = new StringBuilder();
    StringBuilder to = new StringBuilder();
    StringBuilder type = new StringBuilder();
    StringBuilder lag = new StringBuilder();
    StringBuilder driving = new StringBuilder();
    boolean first = true;
    for (int k = 0; k < p.links; k++) {
      int a = pageIndex[p.linkFrom[k]];
      int b = pageIndex[p.linkTo[k]];
      if (a < 0 || b < 0) continue;
      String comma = first ? "" : ",";
      first = false;
      from.append(comma).append(a);
      to.append(comma).append(b);
      type.append(comma).append(p.linkType[k]);
      lag.append(comma).append(p.lagHours[k]);
      driving.append(comma).append(drives(p, s, k) ? '1' : '0');
    }
    out.append("{\"f\":[").append(from).append("],\"t\":[").append(to).append("],\"ty\":[")
        .append(type).append("],\"lag\":[").append(lag).append("],\"drv\":[").append(driving)
        .append("]}");
  }

  /** True when link {@code k} sets its successor's early dates (no slack along it). */
  static boolean drives(ProjectData p, Schedule s, int k) {
    int a = p.linkFrom[k];
    int b = p.linkTo[k];
    if (!s.dated(a) || !s.dated(b)) return false;
    long lag = p.lagHours[k] * Schedule.TICKS_PER_HOUR;
    return switch (p.linkType[k]) {
      case Schedule.SS -> Schedule.add(s.earlyStart(a), lag) == s.earlyStart(b);
      case Schedule.FF -> Schedule.add(s.earlyFinish(a), lag) == s.earlyFinish(b);
      default -> Schedule.add(s.earlyFinish(a), lag) == s.earlyStart(b);
    };
  }

  private static void baselines(StringBuilder out, ProjectData p, int[] rows,
      PageExtras extras) {
    StringBuilder index = new StringBuilder();
    StringBuilder es = new StringBuilder();
    StringBuilder ef = new StringBuilder();
    StringBuilder sv = new StringBuilder();
    StringBuilder fv = new StringBuilder();
    boolean first = true;
    for (int r = 0; r < rows.length; r++) {
      PageExtras.Baseline b = extras.baselines.get(p.identifiers[rows[r]]);
      if (b == null || b.earlyStart() == null || b.earlyFinish() == null) continue;
      String comma = first ? "" : ",";
      first = false;
      index.append(comma).append(r);
      es.append(comma).append(position(b.earlyStart()));
      ef.append(comma).append(position(b.earlyFinish()));
      sv.append(comma).append(variance(b.startVarianceDays()));
      fv.append(comma).append(variance(b.finishVarianceDays()));
    }
    out.append(",\n\"baseline\":{\"i\":[").append(index).append("],\"es\":[").append(es)
        .append("],\"ef\":[").append(ef).append("],\"sv\":[").append(sv).append("],\"fv\":[")
        .append(fv).append("]}");
  }

  /**
   * A time as days from the epoch on the chart's scale: the working hours 08:00 to 16:00 fill
   * the day, so 16:00 is the end of the day as a finish of the page's own dates is.
   */
  static String position(LocalDateTime t) {
    double hour = t.getHour() + t.getMinute() / 60.0;
    double within = hour <= 8 ? 0 : hour >= 16 ? 1 : (hour - 8) / 8;
    return Double.toString(t.toLocalDate().toEpochDay() + Math.round(within * 1000) / 1000.0);
  }

  private static String variance(double days) {
    double rounded = Math.round(days * 10) / 10.0;
    return rounded == Math.rint(rounded) ? Long.toString((long) rounded)
        : Double.toString(rounded);
  }

  private interface Ticks {
    long of(int i);
  }

  private interface Dated {
    boolean of(int i);
  }

  private static void hours(StringBuilder out, String name, int[] rows, Ticks ticks,
      Dated dated) {
    out.append("],\n\"").append(name).append("\":[");
    for (int r = 0; r < rows.length; r++) {
      if (r > 0) out.append(',');
      out.append(dated.of(rows[r]) ? Text.hours(ticks.of(rows[r])) : "null");
    }
  }

  private static void days(StringBuilder out, String name, int[] rows, Ticks day, Dated dated) {
    out.append("],\n\"").append(name).append("\":[");
    for (int r = 0; r < rows.length; r++) {
      if (r > 0) out.append(',');
      out.append(dated.of(rows[r]) ? Long.toString(day.of(rows[r])) : "null");
    }
  }

  /** A JSON string that cannot end the script element it stands in. */
  static void string(StringBuilder out, String value) {
    out.append('"');
    for (int i = 0; i < value.length(); i++) {
      char ch = value.charAt(i);
      switch (ch) {
        case '"' -> out.append("\\\"");
        case '\\' -> out.append("\\\\");
        case '<' -> out.append("\\u003c");
        case '>' -> out.append("\\u003e");
        case '&' -> out.append("\\u0026");
        case '\n' -> out.append("\\n");
        case '\r' -> out.append("\\r");
        case '\t' -> out.append("\\t");
        case '\u2028' -> out.append("\\u2028");
        case '\u2029' -> out.append("\\u2029");
        default -> {
          if (ch < 0x20) {
            out.append(String.format("\\u%04x", (int) ch));
          } else {
            out.append(ch);
          }
        }
      }
    }
    out.append('"');
  }

  private static String resource(String name) {
    try (InputStream in = SchedulePage.class.getResourceAsStream(name)) {
      if (in == null) throw new IllegalStateException("missing resource " + name);
      return new String(in.readAllBytes(), StandardCharsets.UTF_8);
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
  }
}
