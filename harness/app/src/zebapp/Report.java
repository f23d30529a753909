package zebapp;

import java.util.ArrayList;
import java.util.List;

/** A report built once and rendered twice: as plain text and as an HTML page. */
final class Report {
  private String title = "Schedule report";
  private final List<String> text = new ArrayList<>();
  private final StringBuilder body = new StringBuilder();

  void title(String title) {
    this.title = title;
    text.add(title);
    text.add("=".repeat(title.length()));
  }

  void problem(String message) {
    text.add(message);
    body.append("<p class=\"problem\">").append(escape(message)).append("</p>\n");
  }

  /** A paragraph of explanation. */
  void note(String message) {
    text.add(message);
    body.append("<p class=\"note\">").append(escape(message)).append("</p>\n");
  }

  /** Label-value pairs; a value may run over several lines. */
  void facts(List<String[]> facts) {
    body.append("<table class=\"facts\">\n");
    for (String[] f : facts) {
      String[] lines = f[1].split("\n", -1);
      text.add(f[0] + ": " + lines[0]);
      for (int i = 1; i < lines.length; i++) text.add("  " + lines[i]);
      body.append("<tr><th>").append(escape(f[0])).append("</th><td>");
      for (int i = 0; i < lines.length; i++) {
        if (i > 0) body.append("<br>");
        body.append(escape(lines[i]));
      }
      body.append("</td></tr>\n");
    }
    body.append("</table>\n");
  }

  /**
   * A section of the page only ({@code html} is trusted markup); the text gets {@code textLine}
   * instead when it is not null.
   */
  void markup(String html, String textLine) {
    if (textLine != null) text.add(textLine);
    body.append(html);
  }

  void table(String caption, String[] headings, List<String[]> rows) {
    table(caption, headings, rows, rows.size());
  }

  /** A table of the first rows of {@code total}; the caption says when some are left out. */
  void table(String caption, String[] headings, List<String[]> rows, long total) {
    table(caption, headings, rows, total, true);
  }

  /**
   * A table of the first rows of {@code total}; the caption says when some are left out. The
   * page gets it only with {@code onPage} (the schedule view shows the activities there).
   */
  void table(String caption, String[] headings, List<String[]> rows, long total, boolean onPage) {
    String counted = caption + " (" + (total > rows.size()
        ? "the first " + rows.size() + " of " + total : String.valueOf(total)) + ")";
    text.add("");
    text.add(counted);
    if (onPage) body.append("<h2>").append(escape(counted)).append("</h2>\n");
    if (rows.isEmpty()) return;
    int[] widths = new int[headings.length];
    for (int i = 0; i < headings.length; i++) widths[i] = headings[i].length();
    for (String[] row : rows) {
      for (int i = 0; i < row.length; i++) widths[i] = Math.max(widths[i], row[i].length());
    }
    text.add("  " + line(headings, widths));
    for (String[] row : rows) text.add("  " + line(row, widths));
    if (!onPage) return;
    body.append("<table class=\"rows\">\n<tr>");
    for (String h : headings) body.append("<th>").append(escape(h)).append("</th>");
    body.append("</tr>\n");
    for (String[] row : rows) {
      body.append("<tr>");
      // Short cells (codes, numbers, dates, identifiers) keep to one line; longer ones wrap.
      for (String cell : row) {
        body.append(cell.length() > 16 ? "<td class=\"w\">" : "<td>").append(escape(cell))
            .append("</td>");
      }
      body.append("</tr>\n");
    }
    body.append("</table>\n");
  }

  String text() {
    StringBuilder out = new StringBuilder();
    for (String line : text) out.append(line).append(System.lineSeparator());
    return out.toString();
  }

  String html() {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escape(title)
        + "</title>\n<style>body{font:13px sans-serif;margin:12px}"
        + "table{border-collapse:collapse}th,td{border:1px solid #bbb;padding:2px 5px;"
        + "text-align:left;vertical-align:top}"
        + "table.rows td{white-space:pre}table.rows td.w{white-space:pre-wrap}table.facts th{background:#f2f2f2}"
        + ".problem{color:#a00}.note{color:#333}"
        + "svg.gantt{display:block;border:1px solid #ccc;background:#fff}"
        + "svg.gantt text{font:11px sans-serif}svg.gantt .axis{fill:#555}"
        + "svg.gantt .grid{stroke:#e4e4e4}svg.gantt .bar{fill:#4a78c2}"
        + "svg.gantt .bar.critical{fill:#d62020}svg.gantt .summary{fill:#777}"
        + "svg.gantt .group{font-weight:bold}svg.gantt .link{fill:none;stroke:#8a8a8a;"
        + "stroke-width:1}svg.gantt .finish{stroke:#000;stroke-width:2;stroke-dasharray:6 3}"
        + "svg.gantt .undated{fill:#a00}" + SchedulePage.style() + "</style>\n"
        + "</head><body>\n<h1>" + escape(title) + "</h1>\n" + body + "</body></html>\n";
  }

  /** The text with the five characters that HTML gives a meaning replaced by references. */
  static String escape(String value) {
    StringBuilder out = new StringBuilder(value.length());
    for (char ch : value.toCharArray()) {
      switch (ch) {
        case '&' -> out.append("&amp;");
        case '<' -> out.append("&lt;");
        case '>' -> out.append("&gt;");
        case '"' -> out.append("&quot;");
        case '\'' -> out.append("&#39;");
        default -> out.append(ch);
      }
    }
    return out.toString();
  }

  private static String line(String[] cells, int[] widths) {
    StringBuilder out = new StringBuilder();
    for (int i = 0; i < cells.length; i++) {
      if (i > 0) out.append("  ");
      out.append(i == cells.length - 1 ? cells[i] : String.format("%-" + widths[i] + "s", cells[i]));
    }
    return out.toString();
  }
}
