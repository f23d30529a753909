package zebapp;

import java.time.LocalDateTime;
import java.util.Map;

/**
 * What the review of a revision adds to the schedule page: a line that heads it, a section above
 * the chart and the earlier revision's dates per activity. {@link #NONE} adds nothing.
 */
public final class PageExtras {
  /**
   * An activity as the earlier revision schedules it, and how far the shown revision moved it, in
   * working days (positive: later).
   */
  public record Baseline(LocalDateTime earlyStart, LocalDateTime earlyFinish,
      double startVarianceDays, double finishVarianceDays) {}

  public static final PageExtras NONE = new PageExtras("", "", Map.of());

  /** One line of HTML, every value escaped, that heads the page; empty when there is none. */
  public final String headlineHtml;
  /**
   * HTML, every value escaped, placed above the chart; empty when there is none. A click on an
   * element with {@code data-goto="IDENTIFIER"} goes to that activity on the page.
   */
  public final String reviewHtml;
  /** The earlier revision's dates by activity identifier; empty without an earlier revision. */
  public final Map<String, Baseline> baselines;

  public PageExtras(String headlineHtml, String reviewHtml, Map<String, Baseline> baselines) {
    this.headlineHtml = headlineHtml;
    this.reviewHtml = reviewHtml;
    this.baselines = Map.copyOf(baselines);
  }
}
