package zebapp;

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
final class Schedule {
  static final long TICKS_PER_HOUR = 1000;
  static final long TICKS_PER_DAY = TICKS_PER_HOUR * WorkCalendar.HOURS_PER_DAY;
  static final byte FS = 0;
  static final byte SS = 1;
  static final byte FF = 2;
  /** {@link #notBefore} of an activity without a start-no-earlier-than time. */
  static final long NONE = Long.MIN_VALUE;

  private final int count;
  private final long[] duration;
  private final long[] earlyStart;
  private final long[] earlyFinish;
  private final long[] lateStart;
  private final long[] lateFinish;
  private final boolean[] dated;
  private final int[] predecessors;
  private final int[] successors;
  private final List<int[]> loops;
  private final long finish;

  /**
   * Calculates the schedule of {@code count} activities with durations and start-no-earlier-than
   * times ({@link #NONE} for none) in ticks, and links {@code from[k]} to {@code to[k]} (activity
   * indexes) of type {@code type[k]} ({@link #FS}, {@link #SS}, {@link #FF}) with lag {@code
   * lagTicks[k]}. The arrays are read, never kept or changed.
   */
  Schedule(int count, long[] durationTicks, long[] notBefore, int links, int[] from, int[] to,
      byte[] type, long[] lagTicks) {
    this.count = count;
    this.duration = durationTicks;
    earlyStart = new long[count];
    earlyFinish = new long[count];
    lateStart = new long[count];
    lateFinish = new long[count];
    dated = new boolean[count];
    predecessors = new int[count];
    successors = new int[count];

    // The links by predecessor (compressed rows: a start per activity, link numbers in order).
    int[] first = new int[count + 1];
    for (int k = 0; k < links; k++) {
      first[from[k] + 1]++;
      predecessors[to[k]]++;
      successors[from[k]]++;
    }
    for (int i = 0; i < count; i++) first[i + 1] += first[i];
    int[] byFrom = new int[links];
    int[] fill = Arrays.copyOf(first, count);
    for (int k = 0; k < links; k++) byFrom[fill[from[k]]++] = k;
    fill = null;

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
    for (int head = 0; head < taken; head++) {
      int i = order[head];
      dated[i] = true;
      earlyFinish[i] = add(earlyStart[i], duration[i]);
      latest = Math.max(latest, earlyFinish[i]);
      for (int e = first[i]; e < first[i + 1]; e++) {
        int k = byFrom[e];
        int s = to[k];
        long bound = switch (type[k]) {
          case SS -> add(earlyStart[i], lagTicks[k]);
          case FF -> add(add(earlyFinish[i], lagTicks[k]), -duration[s]);
          default -> add(earlyFinish[i], lagTicks[k]);
        };
        if (bound > earlyStart[s]) earlyStart[s] = bound;
        if (--waiting[s] == 0) order[taken++] = s;
      }
    }
    finish = latest;

    // Backward pass in reverse order; links into activities without dates bind nothing.
    for (int head = taken - 1; head >= 0; head--) {
      int i = order[head];
      long lf = finish;
      for (int e = first[i]; e < first[i + 1]; e++) {
        int k = byFrom[e];
        int s = to[k];
        if (!dated[s]) continue;
        long bound = switch (type[k]) {
          case SS -> add(add(lateStart[s], -lagTicks[k]), duration[i]);
          case FF -> add(lateFinish[s], -lagTicks[k]);
          default -> add(lateStart[s], -lagTicks[k]);
        };
        if (bound < lf) lf = bound;
      }
      lateFinish[i] = lf;
      lateStart[i] = add(lf, -duration[i]);
    }

    loops = taken == count ? List.of() : findLoops(first, byFrom, to);
  }

  /** The number of activities. */
  int count() {
    return count;
  }

  /** True when activity {@code i} has times: it is in no loop and depends on none. */
  boolean dated(int i) {
    return dated[i];
  }

  long earlyStart(int i) {
    return earlyStart[i];
  }

  long earlyFinish(int i) {
    return earlyFinish[i];
  }

  long lateStart(int i) {
    return lateStart[i];
  }

  long lateFinish(int i) {
    return lateFinish[i];
  }

  long totalFloat(int i) {
    return add(lateStart[i], -earlyStart[i]);
  }

  /** True for a dated activity without float. */
  boolean critical(int i) {
    return dated[i] && totalFloat(i) <= 0;
  }

  /** The project finish in ticks: the latest early finish (0 without dated activities). */
  long finish() {
    return finish;
  }

  /** The number of links into activity {@code i} (self-links and repeated links included). */
  int predecessorCount(int i) {
    return predecessors[i];
  }

  /** The number of links out of activity {@code i}. */
  int successorCount(int i) {
    return successors[i];
  }

  /**
   * The loops: each a set of activities that reach each other through links (an activity linked
   * to itself is one), as its activities in link order from its first in load order; the loops
   * in the load order of their first activities.
   */
  List<int[]> loops() {
    return loops;
  }

  /** The working day that holds tick {@code ticks} (0 = the project start day). */
  static long startDay(long ticks) {
    return Math.floorDiv(ticks, TICKS_PER_DAY);
  }

  /** The working day of activity {@code i}'s early start. */
  long earlyStartDay(int i) {
    return startDay(earlyStart[i]);
  }

  /** The working day of activity {@code i}'s last worked hour, its start day for no duration. */
  long earlyFinishDay(int i) {
    if (earlyFinish[i] <= earlyStart[i]) return earlyStartDay(i);
    return Math.floorDiv(earlyFinish[i] - 1, TICKS_PER_DAY);
  }

  /** The working day of the project finish's last worked hour (0 for an empty schedule). */
  long finishDay() {
    return finish <= 0 ? 0 : Math.floorDiv(finish - 1, TICKS_PER_DAY);
  }

  /** {@code a + b}, held at the ends of the range instead of wrapping round. */
  static long add(long a, long b) {
    long sum = a + b;
    if (((a ^ sum) & (b ^ sum)) < 0) return a < 0 ? Long.MIN_VALUE : Long.MAX_VALUE;
    return sum;
  }

  /**
   * Strongly connected components (Tarjan, with an explicit stack) of the activities without
   * dates; those of two or more activities, or of one linked to itself, are loops.
   */
  private List<int[]> findLoops(int[] first, int[] byFrom, int[] to) {
    int[] index = new int[count];
    int[] low = new int[count];
    int[] component = new int[count];
    Arrays.fill(index, -1);
    Arrays.fill(component, -1);
    int[] stack = new int[count];
    boolean[] onStack = new boolean[count];
    int[] callNode = new int[count];
    int[] callEdge = new int[count];
    int depth = 0;
    int top = 0;
    int next = 0;
    int components = 0;
    List<int[]> found = new ArrayList<>();
    int[] members = new int[count];
    for (int root = 0; root < count; root++) {
      if (dated[root] || index[root] >= 0) continue;
      callNode[0] = root;
      callEdge[0] = first[root];
      index[root] = low[root] = next++;
      stack[top++] = root;
      onStack[root] = true;
      depth = 1;
      while (depth > 0) {
        int v = callNode[depth - 1];
        if (callEdge[depth - 1] < first[v + 1]) {
          int w = to[byFrom[callEdge[depth - 1]++]];
          if (dated[w]) continue;
          if (index[w] < 0) {
            index[w] = low[w] = next++;
            stack[top++] = w;
            onStack[w] = true;
            callNode[depth] = w;
            callEdge[depth] = first[w];
            depth++;
          } else if (onStack[w]) {
            low[v] = Math.min(low[v], index[w]);
          }
          continue;
        }
        depth--;
        if (depth > 0) {
          int parent = callNode[depth - 1];
          low[parent] = Math.min(low[parent], low[v]);
        }
        if (low[v] != index[v]) continue;
        int size = 0;
        int w;
        do {
          w = stack[--top];
          onStack[w] = false;
          component[w] = components;
          members[size++] = w;
        } while (w != v);
        boolean selfLinked = false;
        if (size == 1) {
          for (int e = first[v]; e < first[v + 1] && !selfLinked; e++) {
            selfLinked = to[byFrom[e]] == v;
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
    boolean[] seen = new boolean[count];
    List<int[]> result = new ArrayList<>(found.size());
    for (int[] loop : found) {
      int[] walk = new int[loop[2]];
      int length = 0;
      int c = loop[1];
      callNode[0] = loop[0];
      callEdge[0] = first[loop[0]];
      seen[loop[0]] = true;
      walk[length++] = loop[0];
      depth = 1;
      while (depth > 0) {
        int v = callNode[depth - 1];
        if (callEdge[depth - 1] >= first[v + 1]) {
          depth--;
          continue;
        }
        int w = to[byFrom[callEdge[depth - 1]++]];
        if (component[w] != c || seen[w]) continue;
        seen[w] = true;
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
