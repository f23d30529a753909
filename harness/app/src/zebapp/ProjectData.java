package zebapp;

import java.time.LocalDate;
import java.util.List;

/**
 * One loaded project as plain values and arrays, indexed by the activities' load order: what
 * {@link ProjectReader} reads from the schedule database and the report shows.
 */
final class ProjectData {
  /** The project row and who loaded it when ({@code loadedAt} as the database holds it). */
  record Header(long id, String name, String title, String epsId, String epsName, String obsName,
      LocalDate projectDate, String weekStartDay, int daysPerWeek, String runMode, String loadedBy,
      String loadedAt) {}

  /** A code type and its values; {@code codes} and {@code descriptions} run in parallel. */
  record CodeType(long id, String title, List<String> codes, List<String> descriptions) {
    /** "CODE DESCRIPTION" of value {@code v}, or the code alone. */
    String label(int v) {
      String d = descriptions.get(v);
      return d.isEmpty() ? codes.get(v) : codes.get(v) + " " + d;
    }
  }

  /** No start-no-earlier-than date in {@link #startEpochDay}. */
  static final int NO_DATE = Integer.MIN_VALUE;

  final Header header;
  final List<CodeType> codeTypes;

  // Activities, in load order.
  final int count;
  final long[] activityIds;
  final String[] identifiers;
  final String[] descriptions;
  final long[] originalTicks;
  final long[] remainingTicks;
  final int[] startEpochDay;

  // Relationships, in load order: activity index to linked activity index.
  final int links;
  final int[] linkFrom;
  final int[] linkTo;
  final byte[] linkType;
  final int[] lagHours;

  /**
   * What the load that made this revision replaced, as one line of text, when the database
   * records it; null otherwise.
   */
  String replaceSummary;

  ProjectData(Header header, List<CodeType> codeTypes, int count, long[] activityIds,
      String[] identifiers, String[] descriptions, long[] originalTicks, long[] remainingTicks,
      int[] startEpochDay, int links, int[] linkFrom, int[] linkTo, byte[] linkType,
      int[] lagHours) {
    this.header = header;
    this.codeTypes = codeTypes;
    this.count = count;
    this.activityIds = activityIds;
    this.identifiers = identifiers;
    this.descriptions = descriptions;
    this.originalTicks = originalTicks;
    this.remainingTicks = remainingTicks;
    this.startEpochDay = startEpochDay;
    this.links = links;
    this.linkFrom = linkFrom;
    this.linkTo = linkTo;
    this.linkType = linkType;
    this.lagHours = lagHours;
  }

  /** The code type titled {@code title} (case ignored), or null. */
  CodeType codeType(String title) {
    for (CodeType t : codeTypes) {
      if (t.title().equalsIgnoreCase(title)) return t;
    }
    return null;
  }
}
