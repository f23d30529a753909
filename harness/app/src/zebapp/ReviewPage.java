package zebapp;

import static zebapp.Report.escape;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import xmlimport.Review;

/**
 * The review of the shown revision for the page: a headline when it removed most of the
 * revision it replaced, and above the chart the comparison's summary, why the finish moved and
 * a health panel (a row per metric, its offending activities as elements with
 * {@code data-goto="ID"}, which the page makes links to them), with its own small style sheet;
 * and the earlier revision's dates per activity. Every value is escaped.
 */
final class ReviewPage {
  /** Offending activities shown per metric in the panel. */
  static final int OFFENDERS_SHOWN = 20;

  private static final String STYLE = "<style>"
      + ".review{margin:1em 0;font-size:14px}"
      + ".review h2{margin:.4em 0}.review h3{margin:.6em 0 .3em;font-size:15px}"
      + ".review-list{margin:.2em 0 .6em 1.2em;padding:0}"
      + ".review-why li{font-weight:600}"
      + ".review-metrics{border-collapse:collapse}"
      + ".review-metrics th,.review-metrics td{border:1px solid #bbb;padding:2px 6px;"
      + "text-align:left;vertical-align:top;white-space:normal}"
      + ".review-metrics td:nth-child(2){min-width:14em}"
      + ".review-metrics td:last-child{max-width:60em}"
      + ".review-pass{color:#1a6b1a}.review-fail{color:#b00020;font-weight:600}"
      + ".review-na{color:#666}"
      + ".review-goto{display:inline-block;cursor:pointer;text-decoration:underline;"
      + "margin-right:.5em;font-family:monospace}"
      + ".review-note{color:#555}"
      + ".review-headline{display:block;background:#fff3cd;border:1px solid #c9a227;"
      + "padding:.4em .6em;font-weight:600}"
      // In print the schedule keeps the pages: the health panel is left to the screen.
      + "@media print{.review-health{display:none}}"
      + "</style>";

  /** The name of the review's session on a server. */
  static final String SESSION_NAME = "zebexport review";

  private ReviewPage() {}

  /** The page's additions for revision {@code projectId}. */
  static PageExtras of(Connection c, long projectId) throws SQLException {
    return of(Review.page(c, projectId));
  }

  /** Starts reading the review of revision {@code projectId} on a thread of its own. */
  static java.util.concurrent.FutureTask<PageExtras> start(xmlimport.Settings settings,
      long projectId) {
    java.util.concurrent.FutureTask<PageExtras> task =
        new java.util.concurrent.FutureTask<>(() -> of(settings, projectId));
    Thread thread = new Thread(task, "review");
    thread.setDaemon(true);
    thread.start();
    return task;
  }

  /** The review that {@link #start} reads. */
  static PageExtras join(java.util.concurrent.FutureTask<PageExtras> task) {
    try {
      return task.get();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      return PageExtras.NONE;
    } catch (java.util.concurrent.ExecutionException e) {
      return PageExtras.NONE;
    }
  }

  /**
   * The page's additions for revision {@code projectId}, read on a connection of its own; when
   * the review cannot be read, a line that says so instead.
   */
  static PageExtras of(xmlimport.Settings settings, long projectId) {
    // Parts of the revisions are read at once on more connections (on a server in the first
    // one's snapshot).
    try (Connection c = settings.connectForReading()) {
      // A server lists the session as the review's (pg_stat_activity), beside the readers'.
      if (settings.isPostgres()) c.setClientInfo("ApplicationName", SESSION_NAME);
      return of(Review.page(c, settings::connectForReading, projectId));
    } catch (SQLException | RuntimeException e) {
      String reason = e instanceof SQLException sql
          ? settings.describe(sql, ": the page shows the schedule without it; open the project"
              + " again once the server can be reached.")
          : String.valueOf(e.getMessage());
      return new PageExtras("", STYLE + "<p class=\"review-note\">The review of this revision"
          + " cannot be read: " + escape(reason) + "</p>", Map.of());
    }
  }

  static PageExtras of(Review.Page r) {
    String headline = r.headline() == null ? ""
        : "<span class=\"review-headline\">" + escape(r.headline()) + "</span>";
    StringBuilder html = new StringBuilder(STYLE).append("<section class=\"review\">");
    html.append("<h2>Review of revision ").append(r.revision()).append("</h2>");
    if (r.replaced() > 0) {
      html.append("<div class=\"review-comparison\"><h3>Compared with revision ")
          .append(r.replaced()).append("</h3>");
      list(html, r.comparison(), "review-list");
      html.append("</div><div class=\"review-why\"><h3>Why the finish moved</h3>");
      list(html, r.why(), "review-list");
      html.append("</div>");
    }
    html.append("<div class=\"review-health\"><h3>Schedule health (DCMA 14-point assessment)"
        + "</h3><table class=\"review-metrics\"><thead><tr><th>#</th><th>Metric</th>"
        + "<th>Count</th><th>Share</th><th>Threshold</th><th>Result</th><th>Activities</th>"
        + "</tr></thead><tbody>");
    for (Review.PageMetric m : r.health()) metric(html, m);
    html.append("</tbody></table></div></section>");
    Map<String, PageExtras.Baseline> baselines = new HashMap<>();
    for (Map.Entry<String, Review.PageBaseline> e : r.baselines().entrySet()) {
      Review.PageBaseline b = e.getValue();
      baselines.put(e.getKey(), new PageExtras.Baseline(b.earlyStart(), b.earlyFinish(),
          b.startVarianceDays(), b.finishVarianceDays()));
    }
    return new PageExtras(headline, html.toString(), baselines);
  }

  private static void list(StringBuilder html, List<String> lines, String css) {
    html.append("<ul class=\"").append(css).append("\">");
    for (String line : lines) html.append("<li>").append(escape(line)).append("</li>");
    html.append("</ul>");
  }

  private static void metric(StringBuilder html, Review.PageMetric m) {
    html.append("<tr data-metric=\"").append(m.number()).append("\"><td>").append(m.number())
        .append("</td><td>").append(escape(m.name()));
    if (!m.counted().isEmpty()) {
      html.append("<br><span class=\"review-note\">").append(escape(m.counted()))
          .append("</span>");
    }
    html.append("</td>");
    if (m.pass() == null) {
      html.append("<td>-</td><td>-</td><td>-</td><td class=\"review-na\">not applicable</td>"
          + "<td class=\"review-note\">").append(escape(m.note())).append("</td></tr>");
      return;
    }
    html.append("<td>").append(m.count()).append(" of ").append(m.total()).append("</td><td>")
        .append(escape(m.share())).append("</td><td>").append(escape(m.threshold()))
        .append("</td><td class=\"").append(m.pass() ? "review-pass\">pass" : "review-fail\">fail")
        .append("</td><td>");
    // One element per activity; an activity that offends through several links once, with
    // all its notes.
    Map<String, String> titles = new java.util.LinkedHashMap<>();
    for (Review.PageOffender o : m.offenders()) {
      String note = titles.get(o.identifier());
      titles.put(o.identifier(), note == null
          ? (o.description().isEmpty() ? o.note() : o.description() + ": " + o.note())
          : note + "; " + o.note());
    }
    int shown = 0;
    int listed = m.offenders().size();
    for (Map.Entry<String, String> o : titles.entrySet()) {
      if (shown == OFFENDERS_SHOWN) break;
      shown++;
      String title = o.getValue();
      html.append("<a class=\"review-goto\" href=\"#\" data-goto=\"")
          .append(escape(o.getKey())).append("\" title=\"").append(escape(title))
          .append("\">").append(escape(o.getKey())).append("</a>");
    }
    if (titles.size() > shown || m.offenderCount() > listed) {
      html.append("<span class=\"review-note\">and more (").append(m.offenderCount())
          .append(" in all)</span>");
    }
    if (!m.note().isEmpty()) {
      html.append("<div class=\"review-note\">").append(escape(m.note())).append("</div>");
    }
    html.append("</td></tr>");
  }
}
