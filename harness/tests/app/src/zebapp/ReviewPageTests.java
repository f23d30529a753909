package zebapp;

import java.time.LocalDateTime;
import java.util.List;
import java.util.Map;
import xmlimport.Review;

/**
 * The review's additions to the page: every value escaped, an offending activity once per
 * metric as an element that goes to it, the headline of a load that removed most, the baselines
 * handed on.
 */
public final class ReviewPageTests {
  private ReviewPageTests() {}

  public static void main(String[] args) {
    Review.PageMetric logic = new Review.PageMetric(1, "Logic", "activities without links", 2, 3,
        "66.7%", "at most 5%", false, "", List.of(
            new Review.PageOffender("A<1>", "PUMP \"P1\" & CO", "no predecessor"),
            new Review.PageOffender("A<1>", "PUMP \"P1\" & CO", "no successor"),
            new Review.PageOffender("B2", "", "no successor")), 3);
    Review.PageMetric bei = new Review.PageMetric(14, "BEI", "", 0, 0, "-", "-", null,
        "needs progress", List.of(), 0);
    LocalDateTime start = LocalDateTime.of(2024, 9, 2, 8, 0);
    Review.Page page = new Review.Page("P&Q", 3, 2, "Revision 3 removed 3 of the 4 activities"
        + " of revision 2 and kept 1 <!>", List.of("finish 2024-09-20 -> 2024-09-23 <x>"),
        List.of("finish +1 working days: A<1> lengthened"), List.of(logic, bei),
        Map.of("B2", new Review.PageBaseline(start, start.plusHours(8), 0.5, -1)));
    PageExtras extras = ReviewPage.of(page);
    String html = extras.reviewHtml;
    List<String> expected = List.of(
        "<a class=\"review-goto\" href=\"#\" data-goto=\"A&lt;1&gt;\" title=\"PUMP &quot;P1&quot;"
            + " &amp; CO: no predecessor; no successor\">A&lt;1&gt;</a>",
        "data-goto=\"B2\" title=\"no successor\">B2</a>",
        "<li>finish 2024-09-20 -&gt; 2024-09-23 &lt;x&gt;</li>",
        "<li>finish +1 working days: A&lt;1&gt; lengthened</li>",
        "<td class=\"review-fail\">fail</td>",
        "<td class=\"review-na\">not applicable</td><td class=\"review-note\">needs progress</td>",
        "<h3>Compared with revision 2</h3>", "<style>");
    StringBuilder failures = new StringBuilder();
    for (String e : expected) {
      if (!html.contains(e)) failures.append("\n  missing: ").append(e);
    }
    if (html.indexOf("data-goto=\"A&lt;1&gt;\"") != html.lastIndexOf("data-goto=\"A&lt;1&gt;\"")) {
      failures.append("\n  A<1> is listed twice in one metric");
    }
    if (html.contains("<1>") || html.contains("<!>") || html.contains("<x>")) {
      failures.append("\n  a value is not escaped");
    }
    if (!extras.headlineHtml.equals("<span class=\"review-headline\">Revision 3 removed 3 of"
        + " the 4 activities of revision 2 and kept 1 &lt;!&gt;</span>")) {
      failures.append("\n  headline: ").append(extras.headlineHtml);
    }
    PageExtras.Baseline b = extras.baselines.get("B2");
    if (b == null || !b.earlyFinish().equals(LocalDateTime.of(2024, 9, 2, 16, 0))
        || b.startVarianceDays() != 0.5) {
      failures.append("\n  baseline of B2: ").append(b);
    }
    if (failures.length() > 0) {
      System.out.println("FAIL review page:" + failures + "\n" + html);
      System.exit(1);
    }
    System.out.println("ok   review page");
  }
}
