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

  /** Label-value pairs. */
  void facts(List<String[]> facts) {
    body.append("<table class=\"facts\">\n");
    for (String[] f : facts) {
      text.add(f[0] + ": " + f[1]);
      body.append("<tr><th>").append(escape(f[0])).append("</th><td>").append(escape(f[1]))
          .append("</td></tr>\n");
    }
    body.append("</table>\n");
  }

  void table(String caption, String[] headings, List<String[]> rows) {
    text.add("");
    text.add(caption + " (" + rows.size() + ")");
    body.append("<h2>").append(escape(caption)).append(" (").append(rows.size()).append(")</h2>\n");
    if (rows.isEmpty()) return;
    int[] widths = new int[headings.length];
    for (int i = 0; i < headings.length; i++) widths[i] = headings[i].length();
    for (String[] row : rows) {
      for (int i = 0; i < row.length; i++) widths[i] = Math.max(widths[i], row[i].length());
    }
    text.add("  " + line(headings, widths));
    for (String[] row : rows) text.add("  " + line(row, widths));
    body.append("<table>\n<tr>");
    for (String h : headings) body.append("<th>").append(escape(h)).append("</th>");
    body.append("</tr>\n");
    for (String[] row : rows) {
      body.append("<tr>");
      for (String cell : row) body.append("<td>").append(escape(cell)).append("</td>");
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
        + "</title>\n<style>table{border-collapse:collapse}th,td{border:1px solid #999;"
        + "padding:2px 6px;text-align:left;white-space:pre}.problem{color:#a00}</style>\n"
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
