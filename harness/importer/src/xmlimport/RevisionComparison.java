package xmlimport;

import java.math.BigDecimal;
import java.time.LocalDate;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.BitSet;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;

/**
 * What one schedule changed against an earlier one: per activity the change of early start,
 * early finish, duration, total float and codes in working days (of the later schedule's
 * week); activities and relationships added and removed; the costs by resource and by account;
 * the project finish before and after, and why the finish moved.
 *
 * <p>Why: the changes that lie on the driving path to the finish (the later schedule's, or the
 * earlier's for a change that shortened it) are undone in the later network all at once, and
 * then each alone is done again; the finish each moves is its share. When the shares do not add
 * up to what all of them move together, the rest is told as theirs together (they interact).
 * What none of them explains (changes off the driving paths, activities removed) is said to be
 * unexplained, never put on a cause. Only the forward pass runs for each trial.
 */
public final class RevisionComparison {
  /** The most changes on the driving paths weighed one by one. */
  static final int WEIGHED = 16;

  private final RevisionNetwork before;
  private final RevisionNetwork after;
  private final NetworkSchedule was;
  private final NetworkSchedule now;
  private final int[] oldOf;
  private final int[] newOf;
  /** Per link of {@code after}: the matching link of {@code before}, or -1 (added). */
  private final int[] oldLinkOf;
  /** Per link of {@code before}: matched by a link of {@code after}. */
  private final BitSet oldLinkKept;

  private final List<String> summary = new ArrayList<>();
  private final List<String> why = new ArrayList<>();
  private long finishMovement;

  // Counts of the summary.
  private int added;
  private int removed;
  private int changed;
  private int moved;
  private int linksAdded;
  private int linksRemoved;
  private int linksChanged;
  /**
   * What the detail lines name, found by {@link #scan}: the later activities added, changed or
   * moved, the earlier ones removed, the later relationships added or changed (the earlier
   * ones removed are {@link #removedLinks}); each in its order.
   */
  private final Ints notedActivities = new Ints();
  private final Ints removedActivities = new Ints();
  private final Ints notedLinks = new Ints();

  /** A growing list of ints. */
  private static final class Ints {
    private int[] values = new int[16];
    private int size;

    void add(int v) {
      if (size == values.length) values = Arrays.copyOf(values, 2 * size);
      values[size++] = v;
    }

    int size() {
      return size;
    }

    int get(int i) {
      return values[i];
    }
  }

  private RevisionComparison(RevisionNetwork before, RevisionNetwork after) {
    this.before = before;
    this.after = after;
    this.was = before.schedule();
    this.now = after.schedule();
    oldOf = new int[after.count()];
    int[] mapped = before.laterIndexes(after);
    if (mapped != null) {
      // Read against the later network: the mapping is there (negative: removed).
      newOf = mapped;
      Arrays.fill(oldOf, -1);
      for (int j = 0; j < before.count(); j++) {
        if (newOf[j] >= 0) oldOf[newOf[j]] = j;
      }
    } else {
      newOf = new int[before.count()];
      Arrays.fill(newOf, -1);
      for (int i = 0; i < after.count(); i++) {
        int j = before.indexOf(after.identifier(i));
        oldOf[i] = j;
        if (j >= 0) newOf[j] = i;
      }
    }
    oldLinkOf = new int[after.links()];
    oldLinkKept = new BitSet(before.links());
    matchLinks();
    int unkept = before.links() - oldLinkKept.cardinality();
    removedLinks = new int[unkept];
    removedFrom = new int[unkept];
    removedTo = new int[unkept];
    removedType = new byte[unkept];
    removedLag = new int[unkept];
    int r = 0;
    for (int k = oldLinkKept.nextClearBit(0); k < before.links();
        k = oldLinkKept.nextClearBit(k + 1)) {
      removedLinks[r] = k;
      removedFrom[r] = before.from[k];
      removedTo[r] = before.to[k];
      removedType[r] = before.type[k];
      removedLag[r] = before.lagHours[k];
      r++;
    }
    // The kept links whose type or lag changed, with the earlier values.
    Ints changedAt = new Ints();
    for (int k = 0; k < after.links(); k++) {
      int o = oldLinkOf[k];
      if (o >= 0
          && (after.type[k] != before.type[o] || after.lagHours[k] != before.lagHours[o])) {
        changedAt.add(k);
      }
    }
    changedLinks = Arrays.copyOf(changedAt.values, changedAt.size());
    changedType = new byte[changedLinks.length];
    changedLag = new int[changedLinks.length];
    for (int c = 0; c < changedLinks.length; c++) {
      int o = oldLinkOf[changedLinks[c]];
      changedType[c] = before.type[o];
      changedLag[c] = before.lagHours[o];
    }
    // An earlier revision read for this comparison (its schedule keeping its results only)
    // needs its links no more: what the comparison asks of them is here.
    if (mapped != null && was.keepsResultsOnly()) before.forgetLinks();
  }

  /** The earlier links that no later one matches, in their order, their ends, types and lags. */
  private final int[] removedLinks;
  private final int[] removedFrom;
  private final int[] removedTo;
  private final byte[] removedType;
  private final int[] removedLag;
  /** The later links whose earlier one had another type or lag, in order, and those. */
  private final int[] changedLinks;
  private final byte[] changedType;
  private final int[] changedLag;

  /** True when later link {@code k}'s earlier one had another type or lag. */
  private boolean linkChanged(int k) {
    return Arrays.binarySearch(changedLinks, k) >= 0;
  }

  /** The type of later link {@code k}'s earlier one (it has one). */
  private byte oldType(int k) {
    int c = Arrays.binarySearch(changedLinks, k);
    return c >= 0 ? changedType[c] : after.type[k];
  }

  /** The lag of later link {@code k}'s earlier one (it has one). */
  private int oldLag(int k) {
    int c = Arrays.binarySearch(changedLinks, k);
    return c >= 0 ? changedLag[c] : after.lagHours[k];
  }

  /** The type of earlier link {@code k}, which no later link matches. */
  private byte earlierType(int k) {
    return removedType[Arrays.binarySearch(removedLinks, k)];
  }

  /** The lag of earlier link {@code k}, which no later link matches. */
  private int earlierLag(int k) {
    return removedLag[Arrays.binarySearch(removedLinks, k)];
  }

  /** The earlier predecessor of earlier link {@code k}, which no later link matches. */
  private int earlierFrom(int k) {
    return removedFrom[Arrays.binarySearch(removedLinks, k)];
  }

  private int earlierTo(int k) {
    return removedTo[Arrays.binarySearch(removedLinks, k)];
  }

  private String earlierLinkName(int k) {
    return before.identifier(earlierFrom(k)) + " -> " + before.identifier(earlierTo(k));
  }

  /** Compares {@code after} with the earlier {@code before}. */
  public static RevisionComparison of(RevisionNetwork before, RevisionNetwork after) {
    RevisionComparison c = new RevisionComparison(before, after);
    c.compare();
    return c;
  }

  /** The summary lines, then the lines of why the finish moved, then one line per change. */
  public List<String> lines(String comparePrefix, String whyPrefix) {
    List<String> out = new ArrayList<>();
    for (String s : summary) out.add(comparePrefix + s);
    for (String s : why) out.add(whyPrefix + s);
    eachDetail(line -> out.add(comparePrefix + line));
    return out;
  }

  public List<String> summary() {
    return summary;
  }

  public List<String> why() {
    return why;
  }

  /** One line per change (made anew at every call). */
  public List<String> details() {
    List<String> lines = new ArrayList<>();
    eachDetail(lines::add);
    return lines;
  }

  /** Writes the lines of {@link #lines} to {@code out} without holding them. */
  public void write(java.io.PrintStream out, String comparePrefix, String whyPrefix) {
    for (String s : summary) out.println(comparePrefix + s);
    for (String s : why) out.println(whyPrefix + s);
    eachDetail(line -> out.println(comparePrefix + line));
  }

  /** How far the finish moved, in working days (positive: later). */
  public long finishMovement() {
    return finishMovement;
  }

  public RevisionNetwork before() {
    return before;
  }

  public RevisionNetwork after() {
    return after;
  }

  /** The later revision's activity index of earlier activity {@code j}, or -1. */
  public int newIndex(int j) {
    return Math.max(-1, newOf[j]);
  }

  /** The working day, in the later week, of a day of the earlier week. */
  long mapDay(long oldDay) {
    return after.week.workingDaysTo(before.week.dateOfDay(oldDay));
  }

  // Links: the same predecessor and successor (by identifier) are the same relationship; a
  // repeated link is matched with the repeat in order.
  // The later links by predecessor are the later schedule's.
  private void matchLinks() {
    Arrays.fill(oldLinkOf, -1);
    for (int k = 0; k < before.links(); k++) {
      int a = newOf[before.from[k]];
      int b = newOf[before.to[k]];
      if (a < 0 || b < 0) continue;
      for (int e = now.linkStart(a); e < now.linkStart(a + 1); e++) {
        int m = now.linkAt(e);
        if (after.to[m] == b && oldLinkOf[m] < 0) {
          oldLinkOf[m] = k;
          oldLinkKept.set(k);
          break;
        }
      }
    }
  }

  private String linkName(RevisionNetwork n, int k) {
    return n.identifier(n.from[k]) + " -> " + n.identifier(n.to[k]);
  }

  private String activityName(RevisionNetwork n, int i) {
    String d = n.description(i).trim();
    return n.identifier(i) + (d.isEmpty() ? "" : " " + d);
  }

  private void compare() {
    LocalDate oldFinish = before.finishDate();
    LocalDate newFinish = after.finishDate();
    long oldFinishDay = before.count() == 0 ? 0 : after.week.workingDaysTo(oldFinish);
    long newFinishDay = now.finishDay();
    finishMovement = newFinishDay - oldFinishDay;

    scan();
    long criticalBefore = 0;
    long criticalAfter = 0;
    for (int j = 0; j < before.count(); j++) {
      if (was.critical(j)) criticalBefore++;
    }
    for (int i = 0; i < after.count(); i++) {
      if (now.critical(i)) criticalAfter++;
    }
    summary.add(before.name + " " + label(before) + " -> " + label(after));
    summary.add("finish " + oldFinish + " -> " + newFinish + ", " + Days.signed(finishMovement)
        + " working days");
    if (!before.week.start().equals(after.week.start())) {
      summary.add("start " + before.week.start() + " -> " + after.week.start());
    }
    summary.add("activities " + before.count() + " -> " + after.count() + ": " + added
        + " added, " + removed + " removed, " + changed + " changed, " + moved + " moved");
    summary.add("relationships " + before.links() + " -> " + after.links() + ": " + linksAdded
        + " added, " + linksRemoved + " removed, " + linksChanged + " changed");
    summary.add("critical activities " + criticalBefore + " -> " + criticalAfter);
    BigDecimal costBefore = total(before.costByResource);
    BigDecimal costAfter = total(after.costByResource);
    if (costBefore.signum() != 0 || costAfter.signum() != 0) {
      summary.add("costs " + costBefore.toPlainString() + " -> " + costAfter.toPlainString()
          + " (" + signed(costAfter.subtract(costBefore)) + ")");
    }
    explain(oldFinishDay, newFinishDay, oldFinish, newFinish);
  }

  /** Counts the changes of the summary and notes what the detail lines name. */
  private void scan() {
    for (int i = 0; i < after.count(); i++) {
      int j = oldOf[i];
      if (j < 0) {
        added++;
        notedActivities.add(i);
      } else if (activityChanged(i, j)) {
        changed++;
        notedActivities.add(i);
      } else if (datesMoved(i, j)) {
        moved++;
        notedActivities.add(i);
      }
    }
    for (int j = 0; j < before.count(); j++) {
      if (newOf[j] < 0) removedActivities.add(j);
    }
    removed = removedActivities.size();
    for (int k = 0; k < after.links(); k++) {
      int o = oldLinkOf[k];
      if (o < 0) {
        linksAdded++;
        notedLinks.add(k);
      } else if (linkChanged(k)) {
        linksChanged++;
        notedLinks.add(k);
      }
    }
    linksRemoved = removedLinks.length;
  }

  private boolean activityChanged(int i, int j) {
    return after.duration[i] != before.duration[j]
        || after.notBeforeDay[i] != before.notBeforeDay[j] || before.codesDiffer(j, after, i);
  }

  /**
   * Hands one line per change to {@code out}, in the order of the lines: activities in the
   * later load order, then the removed ones in the earlier; relationships likewise; the costs.
   */
  private void eachDetail(java.util.function.Consumer<String> out) {
    for (int n = 0; n < notedActivities.size(); n++) {
      out.accept(activityLine(notedActivities.get(n)));
    }
    for (int n = 0; n < removedActivities.size(); n++) {
      int j = removedActivities.get(n);
      out.accept("activity " + before.identifier(j) + " removed: "
          + Days.of(before.duration[j]) + " days");
    }
    for (int n = 0; n < notedLinks.size(); n++) out.accept(linkLine(notedLinks.get(n)));
    for (int k : removedLinks) {
      out.accept("relationship " + earlierLinkName(k) + " "
          + RevisionNetwork.typeName(earlierType(k)) + " removed");
    }
    costLines(out, "resource", before.costByResource, after.costByResource);
    costLines(out, "account", before.costByAccount, after.costByAccount);
  }

  /** The line of later activity {@code i}, added, changed or moved. */
  private String activityLine(int i) {
    int j = oldOf[i];
    if (j < 0) {
      return "activity " + after.identifier(i) + " added: " + Days.of(after.duration[i])
          + " days" + (now.dated(i) ? ", early start " + after.week.dateOfDay(
              now.earlyStartDay(i)) + ", early finish " + after.week.dateOfDay(
                  now.earlyFinishDay(i)) : ", no dates (loop)");
    }
    if (!activityChanged(i, j)) {
      return "activity " + after.identifier(i) + " moved: " + dateChanges(i, j);
    }
    List<String> what = new ArrayList<>();
    if (after.duration[i] != before.duration[j]) {
      what.add("duration " + Days.of(before.duration[j]) + " -> " + Days.of(after.duration[i])
          + " days (" + Days.signedOf(after.duration[i] - before.duration[j]) + ")");
    }
    if (after.notBeforeDay[i] != before.notBeforeDay[j]) {
      what.add("start no earlier than " + dateText(before.notBeforeDay[j]) + " -> "
          + dateText(after.notBeforeDay[i]));
    }
    if (before.codesDiffer(j, after, i)) what.add("codes changed");
    String dates = dateChanges(i, j);
    return "activity " + after.identifier(i) + " changed: " + String.join("; ", what)
        + (dates.isEmpty() ? "" : "; " + dates);
  }

  /** The line of later relationship {@code k}, added or changed. */
  private String linkLine(int k) {
    int o = oldLinkOf[k];
    String type = RevisionNetwork.typeName(after.type[k]);
    if (o < 0) {
      return "relationship " + linkName(after, k) + " " + type + " lag "
          + Days.ofHours(after.lagHours[k]) + " days added";
    }
    List<String> what = new ArrayList<>();
    if (after.type[k] != oldType(k)) {
      what.add("type " + RevisionNetwork.typeName(oldType(k)) + " -> " + type);
    }
    if (after.lagHours[k] != oldLag(k)) {
      what.add("lag " + Days.ofHours(oldLag(k)) + " -> "
          + Days.ofHours(after.lagHours[k]) + " days");
    }
    return "relationship " + linkName(after, k) + " changed: " + String.join("; ", what);
  }

  private static String label(RevisionNetwork n) {
    return n.revision == 0 ? "the files" : "revision " + n.revision;
  }

  /** Early start, early finish and total float moved, in working days; empty when none. */
  private boolean datesMoved(int i, int j) {
    if (!now.dated(i) || !was.dated(j)) return now.dated(i) != was.dated(j);
    return now.earlyStartDay(i) != mapDay(was.earlyStartDay(j))
        || now.earlyFinishDay(i) != mapDay(was.earlyFinishDay(j))
        || now.totalFloat(i) != was.totalFloat(j);
  }

  private String dateChanges(int i, int j) {
    if (!now.dated(i) || !was.dated(j)) {
      return now.dated(i) == was.dated(j) ? "" : now.dated(i) ? "now dated" : "no dates (loop)";
    }
    long start = now.earlyStartDay(i) - mapDay(was.earlyStartDay(j));
    long finish = now.earlyFinishDay(i) - mapDay(was.earlyFinishDay(j));
    long floatTicks = now.totalFloat(i) - was.totalFloat(j);
    if (start == 0 && finish == 0 && floatTicks == 0) return "";
    return "early start " + Days.signed(start) + ", early finish " + Days.signed(finish)
        + ", total float " + Days.signedOf(floatTicks) + " working days";
  }

  private static String dateText(int epochDay) {
    return epochDay == RevisionNetwork.NO_DATE ? "none" : LocalDate.ofEpochDay(epochDay).toString();
  }

  private static final BigDecimal NO_COST = BigDecimal.ZERO.setScale(2);

  private void costLines(java.util.function.Consumer<String> out, String kind,
      Map<String, BigDecimal> was, Map<String, BigDecimal> now) {
    TreeSet<String> keys = new TreeSet<>(was.keySet());
    keys.addAll(now.keySet());
    for (String key : keys) {
      // A side without the key shows none to the cent, as the amounts are.
      BigDecimal a = was.getOrDefault(key, NO_COST);
      BigDecimal b = now.getOrDefault(key, NO_COST);
      if (a.compareTo(b) == 0) continue;
      out.accept("cost " + kind + " " + key + " " + a.toPlainString() + " -> "
          + b.toPlainString() + " (" + signed(b.subtract(a)) + ")");
    }
  }

  private static BigDecimal total(Map<String, BigDecimal> sums) {
    BigDecimal all = BigDecimal.ZERO;
    for (BigDecimal v : sums.values()) all = all.add(v);
    return all;
  }

  private static String signed(BigDecimal v) {
    return (v.signum() > 0 ? "+" : "") + v.toPlainString();
  }

  // Why the finish moved.

  private static final int START = 0;
  private static final int DURATION = 1;
  private static final int NOT_BEFORE = 2;
  private static final int ADDED = 3;
  private static final int LINK_ADDED = 4;
  private static final int LINK_CHANGED = 5;
  private static final int LINK_REMOVED = 6;

  /**
   * A change on a driving path: {@code kind}, the later activity or link it concerns ({@code
   * item}; for a removed link the earlier link), where along the path it lies ({@code at}, the
   * later early start of the activity it concerns) and whether it is on the later path.
   */
  private record Candidate(int kind, int item, long at, boolean onLaterPath, int[] restores) {
    Candidate(int kind, int item, long at, boolean onLaterPath) {
      this(kind, item, at, onLaterPath, new int[0]);
    }
  }

  /**
   * The earlier links that added activity {@code x} replaces: removed links A -> B of the
   * earlier driving path where the later network links A -> x -> B.
   */
  private int[] replacedBy(int x, List<Integer> removedOnPath) {
    List<Integer> found = new ArrayList<>();
    for (int k : removedOnPath) {
      int a = newOf[earlierFrom(k)];
      int b = newOf[earlierTo(k)];
      boolean in = false;
      boolean out = false;
      for (int e = now.linkStart(a); e < now.linkStart(a + 1) && !in; e++) {
        in = after.to[now.linkAt(e)] == x;
      }
      for (int e = now.linkStart(x); e < now.linkStart(x + 1) && !out; e++) {
        out = after.to[now.linkAt(e)] == b;
      }
      if (in && out) found.add(k);
    }
    int[] result = new int[found.size()];
    for (int i = 0; i < result.length; i++) result[i] = found.get(i);
    return result;
  }

  private void explain(long oldFinishDay, long newFinishDay, LocalDate oldFinish,
      LocalDate newFinish) {
    BitSet laterPath = now.drivingPath();
    BitSet earlierPath = was.drivingPath();
    BitSet earlierOnLater = new BitSet(after.count());
    for (int j = earlierPath.nextSetBit(0); j >= 0; j = earlierPath.nextSetBit(j + 1)) {
      if (newOf[j] >= 0) earlierOnLater.set(newOf[j]);
    }
    List<Candidate> found = new ArrayList<>();
    if (!before.week.start().equals(after.week.start())) found.add(new Candidate(START, 0,
        Long.MIN_VALUE, true));
    BitSet either = (BitSet) laterPath.clone();
    either.or(earlierOnLater);
    for (int i = either.nextSetBit(0); i >= 0; i = either.nextSetBit(i + 1)) {
      int j = oldOf[i];
      boolean later = laterPath.get(i);
      long at = now.dated(i) ? now.earlyStart(i) : Long.MAX_VALUE;
      if (j < 0) {
        found.add(new Candidate(ADDED, i, at, true));
        continue;
      }
      if (after.duration[i] != before.duration[j]) found.add(new Candidate(DURATION, i, at, later));
      if (after.notBeforeDay[i] != before.notBeforeDay[j]) {
        found.add(new Candidate(NOT_BEFORE, i, at, later));
      }
    }
    for (int k = 0; k < after.links(); k++) {
      int a = after.from[k];
      int b = after.to[k];
      int o = oldLinkOf[k];
      boolean onLater = laterPath.get(a) && laterPath.get(b) && now.drives(a, k, b);
      // A kept link joins the earlier activities of its ends.
      boolean onEarlier = o >= 0 && earlierPath.get(oldOf[a]) && earlierPath.get(oldOf[b])
          && was.drives(oldOf[a], o, oldOf[b]);
      long at = now.dated(b) ? now.earlyStart(b) : Long.MAX_VALUE;
      if (o < 0 && onLater) {
        // A link of an added activity comes and goes with it.
        if (oldOf[a] >= 0 && oldOf[b] >= 0) found.add(new Candidate(LINK_ADDED, k, at, true));
      } else if (o >= 0 && (onLater || onEarlier)
          && linkChanged(k)) {
        found.add(new Candidate(LINK_CHANGED, k, at, onLater));
      }
    }
    List<Integer> removedOnPath = new ArrayList<>();
    for (int k = 0; k < before.links(); k++) {
      if (oldLinkKept.get(k)) continue;
      int a = earlierFrom(k);
      int b = earlierTo(k);
      if (!earlierPath.get(a) || !earlierPath.get(b) || !was.drives(a, k, b)) continue;
      if (newOf[a] < 0 || newOf[b] < 0) continue;
      removedOnPath.add(k);
    }
    // An added activity between two that were linked replaces their link: one change.
    java.util.Set<Integer> replaced = new java.util.HashSet<>();
    for (int c = 0; c < found.size(); c++) {
      Candidate x = found.get(c);
      if (x.kind() != ADDED || removedOnPath.isEmpty()) continue;
      int[] restores = replacedBy(x.item(), removedOnPath);
      for (int k : restores) replaced.add(k);
      found.set(c, new Candidate(ADDED, x.item(), x.at(), true, restores));
    }
    for (int k : removedOnPath) {
      if (replaced.contains(k)) continue;
      int nb = newOf[earlierTo(k)];
      found.add(new Candidate(LINK_REMOVED, k, now.dated(nb) ? now.earlyStart(nb)
          : Long.MAX_VALUE, false, new int[] {k}));
    }
    found.sort((x, y) -> x.at() != y.at() ? Long.compare(x.at(), y.at())
        : x.kind() != y.kind() ? Integer.compare(x.kind(), y.kind())
        : Integer.compare(x.item(), y.item()));
    int notWeighed = Math.max(0, found.size() - WEIGHED);
    List<Candidate> weighed = found.subList(0, Math.min(WEIGHED, found.size()));

    Trial trial = new Trial(weighed);
    boolean[] undo = new boolean[weighed.size()];
    Arrays.fill(undo, true);
    long base = trial.finishDay(undo);
    long[] share = new long[weighed.size()];
    long sum = 0;
    for (int c = 0; c < weighed.size(); c++) {
      undo[c] = false;
      share[c] = trial.finishDay(undo) - base;
      undo[c] = true;
      sum += share[c];
    }
    Arrays.fill(undo, false);
    long all = trial.finishDay(undo);
    long joint = all - base;
    long together = joint - sum;
    long unexplained = finishMovement - joint;

    String movement = "finish " + Days.signed(finishMovement) + " working days";
    List<Integer> moving = new ArrayList<>();
    for (int c = 0; c < weighed.size(); c++) {
      if (share[c] != 0) moving.add(c);
    }
    if (finishMovement == 0 && moving.isEmpty() && together == 0) {
      why.add("finish unchanged (" + newFinish + ")"
          + (found.isEmpty() ? "" : "; no change on the driving path moves it"));
      return;
    }
    if (moving.size() == 1 && together == 0 && unexplained == 0 && notWeighed == 0) {
      why.add(movement + ": " + describe(weighed.get(moving.get(0))));
      return;
    }
    List<String> parts = new ArrayList<>();
    if (joint != 0 || !moving.isEmpty()) {
      parts.add(Days.signed(joint) + " explained by changes on the driving path");
    }
    if (unexplained != 0) parts.add(Days.signed(unexplained) + " not explained by them");
    why.add(movement + " (" + oldFinish + " -> " + newFinish + ")"
        + (parts.isEmpty() ? "" : ": " + String.join(", ", parts)));
    for (int c : moving) {
      why.add(Days.signed(share[c]) + " working days: " + describe(weighed.get(c)));
    }
    if (together > 0) {
      List<String> names = new ArrayList<>();
      for (int c = 0; c < weighed.size(); c++) {
        if (share[c] == 0) names.add(describe(weighed.get(c)));
      }
      if (names.isEmpty()) {
        for (Candidate c : weighed) names.add(describe(c));
      }
      why.add(Days.signed(together) + " working days: only from these changes together, no one"
          + " of them alone: " + String.join("; ", names));
    } else if (together < 0) {
      why.add(Days.signed(together) + " working days: the changes above overlap (together they"
          + " move the finish less than each alone, added up)");
    }
    if (unexplained != 0) {
      List<String> gone = new ArrayList<>();
      for (int j = earlierPath.nextSetBit(0); j >= 0; j = earlierPath.nextSetBit(j + 1)) {
        if (newOf[j] < 0 && gone.size() < 10) gone.add(before.identifier(j));
      }
      why.add(Days.signed(unexplained) + " working days not explained by the changes on the"
          + " driving path" + (notWeighed > 0 ? " (" + notWeighed + " more changes on it were"
              + " not weighed one by one)" : "") + "; the other changes: " + added + " added, "
          + removed + " removed, " + changed + " changed activities, " + (linksAdded
              + linksRemoved + linksChanged) + " relationships added, removed or changed"
          + (gone.isEmpty() ? "" : "; removed from the earlier driving path: "
              + String.join(", ", gone)));
    }
  }

  private String describe(Candidate c) {
    String path = c.onLaterPath() ? " on the driving path" : " on the earlier driving path";
    switch (c.kind()) {
      case START:
        return "project start moved from " + before.week.start() + " to " + after.week.start();
      case DURATION: {
        int i = c.item();
        int j = oldOf[i];
        boolean longer = after.duration[i] > before.duration[j];
        return activityName(after, i) + (longer ? " lengthened" : " shortened") + " from "
            + Days.of(before.duration[j]) + " to " + Days.of(after.duration[i]) + " days" + path;
      }
      case NOT_BEFORE: {
        int i = c.item();
        int j = oldOf[i];
        return activityName(after, i) + " start-no-earlier-than date "
            + (before.notBeforeDay[j] == RevisionNetwork.NO_DATE ? "set to "
                + dateText(after.notBeforeDay[i])
                : after.notBeforeDay[i] == RevisionNetwork.NO_DATE ? "removed (was "
                    + dateText(before.notBeforeDay[j]) + ")"
                    : "moved from " + dateText(before.notBeforeDay[j]) + " to "
                        + dateText(after.notBeforeDay[i])) + path;
      }
      case ADDED:
        return activityName(after, c.item()) + " added on the driving path ("
            + Days.of(after.duration[c.item()]) + " days)";
      case LINK_ADDED: {
        int k = c.item();
        return "relationship " + linkName(after, k) + " " + RevisionNetwork.typeName(after.type[k])
            + " lag " + Days.ofHours(after.lagHours[k]) + " days added on the driving path";
      }
      case LINK_CHANGED: {
        int k = c.item();
        int o = oldLinkOf[k];
        List<String> what = new ArrayList<>();
        if (after.type[k] != oldType(k)) {
          what.add("type changed from " + RevisionNetwork.typeName(oldType(k)) + " to "
              + RevisionNetwork.typeName(after.type[k]));
        }
        if (after.lagHours[k] != oldLag(k)) {
          what.add("lag changed from " + Days.ofHours(oldLag(k)) + " to "
              + Days.ofHours(after.lagHours[k]) + " days");
        }
        return "relationship " + linkName(after, k) + " " + String.join(", ", what) + path;
      }
      default: {
        int k = c.item();
        return "relationship " + earlierLinkName(k) + " "
            + RevisionNetwork.typeName(earlierType(k)) + " removed from the earlier driving path";
      }
    }
  }

  /**
   * The later network with any of the candidates undone: each trial sets the undone values in
   * the later network's own arrays (copies only when earlier links are put back, whose places
   * follow the later ones), runs the forward pass and puts the later values back.
   */
  private final class Trial {
    private final List<Candidate> candidates;
    private final long[] duration;
    /** The later start-no-earlier-than times, as each trial finds them. */
    private final long[] notBefore;
    private final WorkWeek earlierStart;
    private final int links;
    private final int[] from;
    private final int[] to;
    private final byte[] type;
    private final int[] lag;
    // What a trial replaced, per candidate, to put back.
    private final long[] savedDuration;
    private final long[] savedNotBefore;
    private final int[] savedLag;
    private final byte[] savedType;
    private final int[][] savedLinkLags;
    // The work arrays of the forward pass, made on first use.
    private long[] es;
    private int[] order;
    private int[] waiting;
    private BitSet sides;

    Trial(List<Candidate> candidates) {
      this.candidates = candidates;
      duration = after.duration;
      notBefore = after.notBeforeTicks(after.week);
      boolean startMoved = !before.week.start().equals(after.week.start());
      earlierStart = startMoved ? new WorkWeek(before.week.start(), after.week.weekStart(),
          after.week.daysPerWeek()) : after.week;
      int extra = 0;
      for (Candidate c : candidates) extra += c.restores().length;
      links = after.links() + extra;
      from = extra == 0 ? after.from : Arrays.copyOf(after.from, links);
      to = extra == 0 ? after.to : Arrays.copyOf(after.to, links);
      type = extra == 0 ? after.type : Arrays.copyOf(after.type, links);
      lag = extra == 0 ? after.lagHours : Arrays.copyOf(after.lagHours, links);
      int k = after.links();
      for (Candidate c : candidates) {
        for (int o : c.restores()) {
          from[k] = newOf[earlierFrom(o)];
          to[k] = newOf[earlierTo(o)];
          type[k] = earlierType(o);
          lag[k] = NetworkSchedule.UNLINKED;  // binds nothing until the removal is undone
          k++;
        }
      }
      int n = candidates.size();
      savedDuration = new long[n];
      savedNotBefore = new long[n];
      savedLag = new int[n];
      savedType = new byte[n];
      savedLinkLags = new int[n][];
    }

    /** The links into and out of activity {@code i}. */
    private int[] linksOf(int i) {
      int[] found = linksOfAdded.get(i);
      if (found != null) return found;
      int n = 0;
      int[] links = new int[4];
      for (int k = 0; k < after.links(); k++) {
        if (after.from[k] != i && after.to[k] != i) continue;
        if (n == links.length) links = Arrays.copyOf(links, 2 * n);
        links[n++] = k;
      }
      found = Arrays.copyOf(links, n);
      linksOfAdded.put(i, found);
      return found;
    }

    private final java.util.Map<Integer, int[]> linksOfAdded = new java.util.HashMap<>();

    private void fillNotBefore(WorkWeek week) {
      for (int i = 0; i < after.count(); i++) {
        int d = after.notBeforeDay[i];
        notBefore[i] = d == RevisionNetwork.NO_DATE ? NetworkSchedule.NONE
            : week.hoursTo(LocalDate.ofEpochDay(d)) * NetworkSchedule.TICKS_PER_HOUR;
      }
    }

    /**
     * The finish day (as {@link NetworkSchedule#finishDay} shows it), as a working day of the
     * later week, with the candidates {@code undo} undone.
     */
    long finishDay(boolean[] undo) {
      boolean startUndone = false;
      for (int c = 0; c < candidates.size(); c++) {
        if (undo[c] && candidates.get(c).kind() == START) startUndone = true;
      }
      WorkWeek week = startUndone ? earlierStart : after.week;
      if (startUndone) fillNotBefore(week);
      long day;
      try {
        int appended = after.links();
        for (int c = 0; c < candidates.size(); c++) {
          Candidate x = candidates.get(c);
          int i = x.item();
          switch (x.kind()) {
            case DURATION -> {
              savedDuration[c] = duration[i];
              if (undo[c]) duration[i] = before.duration[oldOf[i]];
            }
            case NOT_BEFORE -> {
              savedNotBefore[c] = notBefore[i];
              if (undo[c]) {
                int d = before.notBeforeDay[oldOf[i]];
                notBefore[i] = d == RevisionNetwork.NO_DATE ? NetworkSchedule.NONE
                    : week.hoursTo(LocalDate.ofEpochDay(d)) * NetworkSchedule.TICKS_PER_HOUR;
              }
            }
            case ADDED -> {
              savedDuration[c] = duration[i];
              savedNotBefore[c] = notBefore[i];
              int[] own = linksOf(i);
              int[] lags = new int[own.length];
              for (int e = 0; e < own.length; e++) lags[e] = lag[own[e]];
              savedLinkLags[c] = lags;
              if (undo[c]) {
                duration[i] = 0;
                notBefore[i] = NetworkSchedule.NONE;
                for (int k : own) lag[k] = NetworkSchedule.UNLINKED;
              }
            }
            case LINK_ADDED -> {
              savedLag[c] = lag[i];
              if (undo[c]) lag[i] = NetworkSchedule.UNLINKED;
            }
            case LINK_CHANGED -> {
              savedLag[c] = lag[i];
              savedType[c] = type[i];
              if (undo[c]) {
                lag[i] = oldLag(i);
                type[i] = oldType(i);
              }
            }
            default -> {}
          }
          for (int o : x.restores()) {
            if (undo[c]) lag[appended] = earlierLag(o);
            appended++;
          }
        }
        if (links == after.links()) {
          // The later links themselves: the later schedule's index of them serves.
          if (es == null) {
            es = new long[after.count()];
            order = new int[after.count()];
            waiting = new int[after.count()];
            sides = new BitSet();
          }
          day = now.finishDayWith(duration, notBefore, type, lag, es, order, waiting, sides);
        } else {
          day = NetworkSchedule.finishDayOf(after.count(), duration, notBefore, links, from, to,
              type, lag);
        }
      } finally {
        // The later values back, the last changed first.
        int appended = links;
        for (int c = candidates.size() - 1; c >= 0; c--) {
          Candidate x = candidates.get(c);
          int i = x.item();
          for (int o = 0; o < x.restores().length; o++) lag[--appended] = NetworkSchedule.UNLINKED;
          switch (x.kind()) {
            case DURATION -> duration[i] = savedDuration[c];
            case NOT_BEFORE -> notBefore[i] = savedNotBefore[c];
            case ADDED -> {
              duration[i] = savedDuration[c];
              notBefore[i] = savedNotBefore[c];
              int[] own = linksOf(i);
              int[] lags = savedLinkLags[c];
              if (lags != null) {
                for (int e = own.length - 1; e >= 0; e--) lag[own[e]] = lags[e];
              }
            }
            case LINK_ADDED -> lag[i] = savedLag[c];
            case LINK_CHANGED -> {
              lag[i] = savedLag[c];
              type[i] = savedType[c];
            }
            default -> {}
          }
        }
        if (startUndone) fillNotBefore(after.week);
      }
      // The day shown for the finish, as the schedule shows its own (a milestone that finishes
      // the project on the start side of a day boundary takes the day after): the trial with
      // nothing undone is the later finish to the day.
      return after.week.workingDaysTo(week.dateOfDay(day));
    }
  }
}
