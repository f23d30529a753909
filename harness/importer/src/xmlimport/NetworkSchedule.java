package xmlimport;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The critical path calculation over a network held in arrays (no objects per activity or link),
 * in working time counted from the project start.
 *
 * <p>Times are ticks, thousandths of a working hour, so fractional durations add up exactly. A
 * link runs from its predecessor to its successor with a lag in working hours: FS: ES(succ) >=
 * EF(pred) + lag; SS: ES(succ) >= ES(pred) + lag; FF: EF(succ) >= EF(pred) + lag; EF = ES +
 * duration; no activity starts before the project start or before its start-no-earlier-than
 * time. The backward pass starts from the project finish (the latest EF): no activity finishes
 * later than it (so one without successors finishes by it), FS: LF(pred) <= LS(succ) - lag; SS:
 * LS(pred) <= LS(succ) - lag; FF: LF(pred) <= LF(succ) - lag; LS = LF - duration. Total float =
 * LS - ES; critical = no float.
 *
 * <p>Activities in a loop of links, and every activity that depends on one, get no times; the
 * loops are listed. All passes are linear in the size of the network and iterative, so neither
 * loops, self-links nor a million activities make it hang or run out of stack; sums saturate
 * instead of overflowing.
 */
public class NetworkSchedule {
  public static final long TICKS_PER_HOUR = 1000;
  public static final long TICKS_PER_DAY = TICKS_PER_HOUR * WorkWeek.HOURS_PER_DAY;
  public static final byte FS = 0;
  public static final byte SS = 1;
  public static final byte FF = 2;
  /** {@link #notBefore} of an activity without a start-no-earlier-than time. */
  public static final long NONE = Long.MIN_VALUE;

  private final int count;
  private final long[] duration;
  private final long[] earlyStart;
  private final long[] lateFinish;
  private final boolean[] dated;
  private int[] predecessors;
  /** Found on first use (null until then): a comparison never asks. */
  private List<int[]> loops;
  private final long finish;
  /** Activities whose early start their start-no-earlier-than time sets (null: none). */
  private final java.util.BitSet held;
  /**
   * The zero-length activities whose early time is the finish of what drives them (see {@link
   * #earlyStartDay}); the others lie on the start side.
   */
  private final java.util.BitSet finishSide;
  /** True when an activity that finishes the project is a milestone on the start side. */
  private final boolean finishOnStartSide;
  /**
   * The zero-length activities whose late time is on the finish side (see {@link
   * #lateStartDay}); the others lie on the start side.
   */
  private final java.util.BitSet lateFinishSide;
  // The links by predecessor, kept for the driving links and the finish of a variant.
  private int[] first;
  private int[] byFrom;
  private int[] linkTo;
  private byte[] linkType;
  private long[] linkLag;
  /** The lags in whole hours instead of {@link #linkLag}; {@link #UNLINKED} binds nothing. */
  private int[] linkLagHours;
  /** Kept by {@link #keepResultsOnly} instead of the links: those that drive their successor. */
  private java.util.BitSet keptDrives;

  /** A lag in {@code lagHours} of a link that binds nothing. */
  public static final int UNLINKED = Integer.MIN_VALUE;
  private int[] topological;
  private final int taken;
  /** The driving path kept by {@link #keepResultsOnly}. */
  private java.util.BitSet keptPath;

  /**
   * Calculates the schedule of {@code count} activities with durations and start-no-earlier-than
   * times ({@link #NONE} for none) in ticks, and links {@code from[k]} to {@code to[k]} (activity
   * indexes) of type {@code type[k]} ({@link #FS}, {@link #SS}, {@link #FF}) with lag {@code
   * lagTicks[k]}. The arrays are read, never kept or changed.
   */
  public NetworkSchedule(int count, long[] durationTicks, long[] notBefore, int links, int[] from, int[] to,
      byte[] type, long[] lagTicks) {
    this(count, durationTicks, notBefore, links, from, to, type, lagTicks, null);
  }

  /** The same with the lags in whole working hours ({@link #UNLINKED}: the link binds nothing). */
  public NetworkSchedule(int count, long[] durationTicks, long[] notBefore, int links, int[] from,
      int[] to, byte[] type, int[] lagHours) {
    this(count, durationTicks, notBefore, links, from, to, type, null, lagHours);
  }

  private NetworkSchedule(int count, long[] durationTicks, long[] notBefore, int links,
      int[] from, int[] to, byte[] type, long[] lagTicks, int[] lagHours) {
    this.count = count;
    this.duration = durationTicks;
    earlyStart = new long[count];
    lateFinish = new long[count];
    dated = new boolean[count];
    predecessors = new int[count];

    // The links by predecessor (compressed rows: a start per activity, link numbers in order).
    int[] first = new int[count + 1];
    this.first = first;
    this.linkTo = to;
    this.linkType = type;
    this.linkLag = lagTicks;
    this.linkLagHours = lagHours;
    for (int k = 0; k < links; k++) predecessors[to[k]]++;
    int[] byFrom = linksByPredecessor(count, links, from, first);
    this.byFrom = byFrom;

    // Forward pass in topological order (Kahn): an activity is taken once all its predecessors
    // are. What is never taken lies in a loop or after one.
    int[] waiting = Arrays.copyOf(predecessors, count);
    int[] order = new int[count];
    int taken = 0;
    for (int i = 0; i < count; i++) {
      earlyStart[i] = notBefore == null || notBefore[i] == NONE ? 0 : Math.max(0, notBefore[i]);
      if (waiting[i] == 0) order[taken++] = i;
    }
    long latest = 0;
    boolean latestOnStart = false;
    java.util.BitSet sides = new java.util.BitSet();
    for (int head = 0; head < taken; head++) {
      int i = order[head];
      dated[i] = true;
      long ef = add(earlyStart[i], duration[i]);
      boolean point = ef <= earlyStart[i];
      boolean onStart = point && !sides.get(i);
      if (ef > latest) {
        latest = ef;
        latestOnStart = onStart;
      } else if (ef == latest) {
        latestOnStart |= onStart;
      }
      for (int e = first[i]; e < first[i + 1]; e++) {
        int k = byFrom == null ? e : byFrom[e];
        int s = to[k];
        long bound = switch (type[k]) {
          case SS -> add(earlyStart[i], lag(k));
          case FF -> add(add(ef, lag(k)), -duration[s]);
          default -> add(ef, lag(k));
        };
        if (bound >= earlyStart[s]) {
          if (duration[s] <= 0) {
            side(sides, s, bound > earlyStart[s], point ? onStart : type[k] == SS);
          }
          earlyStart[s] = bound;
        }
        if (--waiting[s] == 0) order[taken++] = s;
      }
    }
    finish = latest;
    finishSide = sides;
    finishOnStartSide = latestOnStart;
    this.topological = order;
    this.taken = taken;
    java.util.BitSet heldBy = null;
    for (int i = 0; notBefore != null && i < count; i++) {
      if (notBefore[i] != NONE && notBefore[i] > 0 && earlyStart[i] == notBefore[i]) {
        if (heldBy == null) heldBy = new java.util.BitSet(count);
        heldBy.set(i);
      }
    }
    held = heldBy;

    // Backward pass in reverse order; links into activities without dates bind nothing. A
    // zero-length activity's late time takes the side of what bounds it (see lateStartDay).
    java.util.BitSet lateSides = new java.util.BitSet();
    for (int head = taken - 1; head >= 0; head--) {
      int i = order[head];
      long lf = finish;
      boolean point = duration[i] <= 0;
      boolean onFinish = !finishOnStartSide;
      for (int e = first[i]; e < first[i + 1]; e++) {
        int k = byFrom == null ? e : byFrom[e];
        int s = to[k];
        if (!dated[s]) continue;
        long bound = switch (type[k]) {
          case SS -> add(add(lateStart(s), negate(lag(k))), duration[i]);
          case FF -> add(lateFinish[s], negate(lag(k)));
          default -> add(lateStart(s), negate(lag(k)));
        };
        if (bound < lf) {
          lf = bound;
          if (point) onFinish = duration[s] <= 0 ? lateSides.get(s) : type[k] == FF;
        } else if (bound == lf && point) {
          onFinish |= duration[s] <= 0 ? lateSides.get(s) : type[k] == FF;
        }
      }
      lateFinish[i] = lf;
      // Without float the early and the late time are one time, on the early side.
      if (point && lf <= earlyStart[i]) onFinish = sides.get(i);
      if (point && onFinish) lateSides.set(i);
    }
    lateFinishSide = lateSides;

    loops = taken == count ? List.of() : null;
  }

  /** The number of activities. */
  public int count() {
    return count;
  }

  /** True when activity {@code i} has times: it is in no loop and depends on none. */
  public boolean dated(int i) {
    return dated[i];
  }

  public long earlyStart(int i) {
    return earlyStart[i];
  }

  public long earlyFinish(int i) {
    return dated[i] ? add(earlyStart[i], duration[i]) : 0;
  }

  public long lateStart(int i) {
    return add(lateFinish[i], -duration[i]);
  }

  public long lateFinish(int i) {
    return lateFinish[i];
  }

  public long totalFloat(int i) {
    return add(lateStart(i), -earlyStart[i]);
  }

  /** True for a dated activity without float. */
  public boolean critical(int i) {
    return dated[i] && totalFloat(i) <= 0;
  }

  /** The project finish in ticks: the latest early finish (0 without dated activities). */
  public long finish() {
    return finish;
  }

  /** The number of links into activity {@code i} (self-links and repeated links included). */
  public int predecessorCount(int i) {
    return predecessors[i];
  }

  /** The number of links out of activity {@code i}. */
  public int successorCount(int i) {
    return first[i + 1] - first[i];  // the links by predecessor hold them
  }

  /**
   * The loops: each a set of activities that reach each other through links (an activity linked
   * to itself is one), as its activities in link order from its first in load order; the loops
   * in the load order of their first activities.
   */
  public List<int[]> loops() {
    if (loops == null) {
      if (first == null) throw new IllegalStateException("the links were given back");
      loops = findLoops(first, linkTo);
    }
    return loops;
  }

  /** The working day that holds tick {@code ticks} (0 = the project start day). */
  public static long startDay(long ticks) {
    return Math.floorDiv(ticks, TICKS_PER_DAY);
  }

  /**
   * The working day of activity {@code i}'s early start. An activity without duration takes the
   * day of what drives it, which matters when its time is a day boundary (16:00 of one working
   * day is 08:00 of the next): on the start side, the day of its time, when it lies at the
   * project start, when its start-no-earlier-than time sets it, or when an SS link from the
   * start of an activity with duration drives it, or any link from a milestone on the start
   * side; on the finish side, the day of the last working hour before its time (a milestone
   * after an activity ends on that activity's finish day, not the next morning), when an FS or
   * FF link from an activity with duration drives it, or any link from a milestone on the
   * finish side. When links of both sides drive it, the start side holds: a milestone never
   * lies before the day of a start that drives it.
   */
  public long earlyStartDay(int i) {
    if (earlyFinish(i) <= earlyStart[i]) {
      return zeroLengthDay(earlyStart[i], !finishSide.get(i));
    }
    return startDay(earlyStart[i]);
  }

  /** The working day of activity {@code i}'s last worked hour; for no duration its start day. */
  public long earlyFinishDay(int i) {
    if (earlyFinish(i) <= earlyStart[i]) return earlyStartDay(i);
    return Math.floorDiv(earlyFinish(i) - 1, TICKS_PER_DAY);
  }

  /**
   * The working day of activity {@code i}'s late start. An activity without duration takes the
   * day of what bounds it from after, as {@link #earlyStartDay} takes that of what drives it:
   * on the start side, the day of its time, when it is bound by a start, an FS or SS link to
   * an activity with duration (its late start) or any link to a milestone on the start side, or
   * by the project finish when {@link #finishDay} is the day of the finish time (a milestone on
   * the start side finishes the project); on the finish side, the day of the last working hour
   * before its time, when it is bound by an FF link to an activity with duration (its late
   * finish), any link to a milestone on the finish side, or the project finish on the finish
   * side. When bounds of both sides hold it, the finish side holds: a milestone never lies
   * after the day of a finish that bounds it. A milestone without float (its late time its
   * early time) lies on its early day.
   */
  public long lateStartDay(int i) {
    if (lateFinish[i] <= lateStart(i)) {
      return zeroLengthDay(lateStart(i), !lateFinishSide.get(i));
    }
    return startDay(lateStart(i));
  }

  /**
   * The working day of activity {@code i}'s late finish, its last worked hour; for no duration
   * its late start day.
   */
  public long lateFinishDay(int i) {
    if (lateFinish[i] <= lateStart(i)) return lateStartDay(i);
    return Math.floorDiv(lateFinish[i] - 1, TICKS_PER_DAY);
  }

  /** True when activity {@code i}'s start-no-earlier-than time sets its early start. */
  public boolean isHeld(int i) {
    return held != null && held.get(i);
  }

  /** The day of a zero-length activity at {@code ticks}, on the start side or the finish side. */
  private static long zeroLengthDay(long ticks, boolean onStartSide) {
    if (ticks <= 0 || onStartSide) return startDay(ticks);
    return Math.floorDiv(ticks - 1, TICKS_PER_DAY);
  }

  /**
   * The activities on the driving path to the finish: those that finish it, and back from
   * them every predecessor whose link sets its successor's early dates (the bound of the link
   * equals them). Activities in loops are on none.
   */
  public java.util.BitSet drivingPath() {
    if (keptPath != null) return (java.util.BitSet) keptPath.clone();
    java.util.BitSet driving = new java.util.BitSet(count);
    for (int i = 0; i < count; i++) {
      if (dated[i] && earlyFinish(i) == finish && finish > 0) driving.set(i);
    }
    for (int head = taken - 1; head >= 0; head--) {
      int i = topological[head];
      if (driving.get(i)) continue;
      for (int e = first[i]; e < first[i + 1]; e++) {
        int k = byFrom == null ? e : byFrom[e];
        int s = linkTo[k];
        if (driving.get(s) && drives(i, k, s)) {
          driving.set(i);
          break;
        }
      }
    }
    return driving;
  }

  /**
   * Keeps the times, floats, days, driving path and {@link #drives} (a bit per link) and gives
   * back the memory of the rest (the links by predecessor, their types and lags, the
   * calculation order, the link counts), for a schedule that is only compared with: after it,
   * {@link #predecessorCount}, {@link #successorCount}, {@link #linkStart} and {@link #linkAt}
   * are not available.
   */
  public void keepResultsOnly() {
    if (keptPath != null) return;
    keptPath = drivingPath();
    java.util.BitSet driving = new java.util.BitSet();
    for (int i = 0; i < count; i++) {
      for (int e = first[i]; e < first[i + 1]; e++) {
        int k = byFrom == null ? e : byFrom[e];
        if (drives(i, k, linkTo[k])) driving.set(k);
      }
    }
    keptDrives = driving;
    linkType = null;
    linkLag = null;
    linkLagHours = null;
    first = null;
    byFrom = null;
    linkTo = null;
    topological = null;
    predecessors = null;
  }

  /** True once {@link #keepResultsOnly} gave back the links. */
  public boolean keepsResultsOnly() {
    return keptPath != null;
  }

  /**
   * True when link {@code k} from {@code i} to {@code s} sets {@code s}'s early dates (after
   * {@link #keepResultsOnly}, {@code i} and {@code s} must be the link's own ends).
   */
  public boolean drives(int i, int k, int s) {
    if (keptDrives != null) return keptDrives.get(k);
    if (!dated[i] || !dated[s]) return false;
    return switch (linkType[k]) {
      case SS -> add(earlyStart[i], lag(k)) == earlyStart[s];
      case FF -> add(earlyFinish(i), lag(k)) == earlyFinish(s);
      default -> add(earlyFinish(i), lag(k)) == earlyStart[s];
    };
  }

  /** The links out of activity {@code i}: positions {@code linkStart(i)} to {@code linkStart(i+1)}. */
  public int linkStart(int i) {
    return first[i];
  }

  /** The link number at position {@code e} of the links by predecessor. */
  public int linkAt(int e) {
    return byFrom == null ? e : byFrom[e];
  }

  /**
   * The working day of the project finish (0 for an empty schedule): the day of its last worked
   * hour, but when an activity that finishes the project is a milestone on the start side (see
   * {@link #earlyStartDay}), the day of its time, so that the finish never lies before a
   * milestone.
   */
  public long finishDay() {
    return finishDayOf(finish, finishOnStartSide);
  }

  /**
   * The project finish (the latest early finish, in ticks) of a network given as to the
   * constructor, by the forward pass alone; activities in loops add nothing.
   */
  public static long finishOf(int count, long[] duration, long[] notBefore, int links,
      int[] from, int[] to, byte[] type, long[] lag) {
    return finishOf(count, duration, notBefore, links, from, to, type, lag, null);
  }

  /** The same with the lags in whole working hours ({@link #UNLINKED}: binds nothing). */
  public static long finishOf(int count, long[] duration, long[] notBefore, int links,
      int[] from, int[] to, byte[] type, int[] lagHours) {
    return finishOf(count, duration, notBefore, links, from, to, type, null, lagHours);
  }

  /**
   * The working day of the project finish of such a network, as {@link #finishDay} gives it for
   * its schedule.
   */
  public static long finishDayOf(int count, long[] duration, long[] notBefore, int links,
      int[] from, int[] to, byte[] type, int[] lagHours) {
    java.util.BitSet sides = new java.util.BitSet();
    long finish = finishOf(count, duration, notBefore, links, from, to, type, null, lagHours,
        sides);
    return finishDayOf(finish, sides.get(count));
  }

  /**
   * The links by predecessor as compressed rows: fills {@code first} (zeros, a place per
   * activity and one more) with where each activity's links start, and returns the link
   * numbers in that order, or null when {@code from} already is in it (as a load gives them).
   */
  private static int[] linksByPredecessor(int count, int links, int[] from, int[] first) {
    for (int k = 0; k < links; k++) first[from[k] + 1]++;
    for (int i = 0; i < count; i++) first[i + 1] += first[i];
    boolean grouped = true;
    for (int k = 1; k < links && grouped; k++) grouped = from[k - 1] <= from[k];
    if (grouped) return null;
    int[] byFrom = new int[links];
    int[] fill = Arrays.copyOf(first, count);
    for (int k = 0; k < links; k++) byFrom[fill[from[k]]++] = k;
    return byFrom;
  }

  private static long finishOf(int count, long[] duration, long[] notBefore, int links,
      int[] from, int[] to, byte[] type, long[] lag, int[] lagHours) {
    return finishOf(count, duration, notBefore, links, from, to, type, lag, lagHours, null);
  }

  private static long finishOf(int count, long[] duration, long[] notBefore, int links,
      int[] from, int[] to, byte[] type, long[] lag, int[] lagHours, java.util.BitSet sides) {
    int[] first = new int[count + 1];
    int[] waiting = new int[count];
    for (int k = 0; k < links; k++) waiting[to[k]]++;
    int[] byFrom = linksByPredecessor(count, links, from, first);
    return forwardPass(count, first, byFrom, to, type, lag, lagHours, duration, notBefore,
        new long[count], new int[count], waiting, sides);
  }

  /**
   * The project finish (in ticks) of this schedule's links with other durations,
   * start-no-earlier-than times, types and lags in whole hours ({@link #UNLINKED}: binds
   * nothing), by the forward pass alone, as {@link #finishOf} gives it; {@code es}, {@code
   * order} and {@code waiting} (one place per activity) are work arrays, reused from call to
   * call so that trials on a large network make no garbage.
   */
  public long finishWith(long[] duration, long[] notBefore, byte[] type, int[] lagHours,
      long[] es, int[] order, int[] waiting) {
    return finishWith(duration, notBefore, type, lagHours, es, order, waiting, null);
  }

  /**
   * The working day of the project finish of such a variant, as {@link #finishDay} gives it;
   * {@code sides} is one more work set, reused as the arrays are.
   */
  public long finishDayWith(long[] duration, long[] notBefore, byte[] type, int[] lagHours,
      long[] es, int[] order, int[] waiting, java.util.BitSet sides) {
    long finish = finishWith(duration, notBefore, type, lagHours, es, order, waiting, sides);
    return finishDayOf(finish, sides.get(count));
  }

  private long finishWith(long[] duration, long[] notBefore, byte[] type, int[] lagHours,
      long[] es, int[] order, int[] waiting, java.util.BitSet sides) {
    if (first == null) throw new IllegalStateException("the links were given back");
    System.arraycopy(predecessors, 0, waiting, 0, count);
    return forwardPass(count, first, byFrom, linkTo, type, null, lagHours, duration, notBefore,
        es, order, waiting, sides);
  }

  /**
   * The latest early finish of a forward pass over links indexed by predecessor ({@code first},
   * and {@code byFrom} unless they are in that order already), lags in ticks or, when {@code
   * lagHours} is given, in whole hours; {@code waiting} holds each activity's count of
   * predecessors and is used up, {@code es} and {@code order} are filled. {@code sides}, when
   * given, is filled as {@link #finishSide} is, and its bit {@code count} tells whether the
   * finish lies on the start side.
   */
  private static long forwardPass(int count, int[] first, int[] byFrom, int[] to, byte[] type,
      long[] lag, int[] lagHours, long[] duration, long[] notBefore, long[] es, int[] order,
      int[] waiting, java.util.BitSet sides) {
    int taken = 0;
    for (int i = 0; i < count; i++) {
      es[i] = notBefore == null || notBefore[i] == NONE ? 0 : Math.max(0, notBefore[i]);
      if (waiting[i] == 0) order[taken++] = i;
    }
    if (sides != null) sides.clear();
    long latest = 0;
    boolean latestOnStart = false;
    for (int head = 0; head < taken; head++) {
      int i = order[head];
      long ef = add(es[i], duration[i]);
      boolean point = ef <= es[i];
      boolean onStart = point && sides != null && !sides.get(i);
      if (ef > latest) {
        latest = ef;
        latestOnStart = onStart;
      } else if (ef == latest) {
        latestOnStart |= onStart;
      }
      for (int e = first[i]; e < first[i + 1]; e++) {
        int k = byFrom == null ? e : byFrom[e];
        int s = to[k];
        long l = lagHours == null ? lag[k] : ticksOfHours(lagHours[k]);
        long bound = switch (type[k]) {
          case SS -> add(es[i], l);
          case FF -> add(add(ef, l), -duration[s]);
          default -> add(ef, l);
        };
        if (bound >= es[s]) {
          if (sides != null && duration[s] <= 0) {
            side(sides, s, bound > es[s], point ? onStart : type[k] == SS);
          }
          es[s] = bound;
        }
        if (--waiting[s] == 0) order[taken++] = s;
      }
    }
    if (sides != null) sides.set(count, latestOnStart);
    return latest;
  }

  /**
   * Notes in {@code sides} (bits set: on the finish side) the side of a link's bound that
   * reaches activity {@code s}'s early start: {@code later} when the bound moves it, else it
   * ties with what holds it already; {@code onStart} when the bound is a time on the start
   * side. A tie with the start side puts it there; the start side holds against a tie with the
   * finish side.
   */
  private static void side(java.util.BitSet sides, int s, boolean later, boolean onStart) {
    if (onStart) {
      sides.clear(s);
    } else if (later) {
      sides.set(s);
    }
  }

  /**
   * The working day of the last worked hour of a finish at {@code ticks} (0 for none): the day
   * a finish of work lies on, whatever finishes the project (a measure of how far a finish time
   * moved, where {@link #finishDay} is the day shown).
   */
  public static long finishDayOf(long ticks) {
    return ticks <= 0 ? 0 : Math.floorDiv(ticks - 1, TICKS_PER_DAY);
  }

  /** The working day of a project finish at {@code ticks}, on the start side or not. */
  static long finishDayOf(long ticks, boolean onStartSide) {
    if (ticks <= 0) return 0;
    return onStartSide ? startDay(ticks) : Math.floorDiv(ticks - 1, TICKS_PER_DAY);
  }

  /** The lag of link {@code k} in ticks. */
  private long lag(int k) {
    return linkLagHours == null ? linkLag[k] : ticksOfHours(linkLagHours[k]);
  }

  /** A lag in whole hours in ticks; {@link #UNLINKED} the smallest time, which binds nothing. */
  static long ticksOfHours(int hours) {
    return hours == UNLINKED ? Long.MIN_VALUE : hours * TICKS_PER_HOUR;
  }

  /** {@code -v}, held at the ends of the range. */
  private static long negate(long v) {
    return v == Long.MIN_VALUE ? Long.MAX_VALUE : -v;
  }

  /** {@code a + b}, held at the ends of the range instead of wrapping round. */
  public static long add(long a, long b) {
    long sum = a + b;
    if (((a ^ sum) & (b ^ sum)) < 0) return a < 0 ? Long.MIN_VALUE : Long.MAX_VALUE;
    return sum;
  }

  /**
   * Strongly connected components (Tarjan, with an explicit stack) of the activities without
   * dates; those of two or more activities, or of one linked to itself, are loops. The work
   * arrays hold the undated activities only (numbered by {@code local}), so a few loops in a
   * large network cost little memory.
   */
  private List<int[]> findLoops(int[] first, int[] to) {
    int[] local = new int[count];
    int undated = 0;
    for (int i = 0; i < count; i++) local[i] = dated[i] ? -1 : undated++;
    int[] index = new int[undated];
    int[] low = new int[undated];
    int[] component = new int[undated];
    Arrays.fill(index, -1);
    Arrays.fill(component, -1);
    int[] stack = new int[undated];
    boolean[] onStack = new boolean[undated];
    int[] callNode = new int[undated];
    int[] callEdge = new int[undated];
    int depth = 0;
    int top = 0;
    int next = 0;
    int components = 0;
    List<int[]> found = new ArrayList<>();
    int[] members = new int[undated];
    for (int root = 0; root < count; root++) {
      if (dated[root] || index[local[root]] >= 0) continue;
      callNode[0] = root;
      callEdge[0] = first[root];
      index[local[root]] = low[local[root]] = next++;
      stack[top++] = root;
      onStack[local[root]] = true;
      depth = 1;
      while (depth > 0) {
        int v = callNode[depth - 1];
        int lv = local[v];
        if (callEdge[depth - 1] < first[v + 1]) {
          int w = to[linkAt(callEdge[depth - 1]++)];
          if (dated[w]) continue;
          int lw = local[w];
          if (index[lw] < 0) {
            index[lw] = low[lw] = next++;
            stack[top++] = w;
            onStack[lw] = true;
            callNode[depth] = w;
            callEdge[depth] = first[w];
            depth++;
          } else if (onStack[lw]) {
            low[lv] = Math.min(low[lv], index[lw]);
          }
          continue;
        }
        depth--;
        if (depth > 0) {
          int parent = local[callNode[depth - 1]];
          low[parent] = Math.min(low[parent], low[lv]);
        }
        if (low[lv] != index[lv]) continue;
        int size = 0;
        int w;
        do {
          w = stack[--top];
          onStack[local[w]] = false;
          component[local[w]] = components;
          members[size++] = w;
        } while (w != v);
        boolean selfLinked = false;
        if (size == 1) {
          for (int e = first[v]; e < first[v + 1] && !selfLinked; e++) {
            selfLinked = to[linkAt(e)] == v;
          }
        }
        if (size > 1 || selfLinked) {
          int lowest = members[0];
          for (int m = 1; m < size; m++) lowest = Math.min(lowest, members[m]);
          found.add(new int[] {lowest, components, size});
        }
        components++;
      }
    }
    found.sort((a, b) -> Integer.compare(a[0], b[0]));
    // Each loop in link order: a depth-first walk along its own links from its first activity.
    boolean[] seen = new boolean[undated];
    List<int[]> result = new ArrayList<>(found.size());
    for (int[] loop : found) {
      int[] walk = new int[loop[2]];
      int length = 0;
      int c = loop[1];
      callNode[0] = loop[0];
      callEdge[0] = first[loop[0]];
      seen[local[loop[0]]] = true;
      walk[length++] = loop[0];
      depth = 1;
      while (depth > 0) {
        int v = callNode[depth - 1];
        if (callEdge[depth - 1] >= first[v + 1]) {
          depth--;
          continue;
        }
        int w = to[linkAt(callEdge[depth - 1]++)];
        if (dated[w] || component[local[w]] != c || seen[local[w]]) continue;
        seen[local[w]] = true;
        walk[length++] = w;
        callNode[depth] = w;
        callEdge[depth] = first[w];
        depth++;
      }
      result.add(walk);
    }
    return result;
  }
}
