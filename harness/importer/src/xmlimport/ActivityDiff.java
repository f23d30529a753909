package xmlimport;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.BitSet;
import java.util.List;

/**
 * What a load changes in the activities of the project it replaces: activities added, removed
 * and changed, by identifier. An activity is changed when its durations, description, start or
 * codes differ; each is compared through a 64-bit fingerprint, so the earlier load costs some 40
 * bytes per activity in memory, whatever its descriptions.
 */
final class ActivityDiff {
  /** One change: {@code kind} is "added", "removed" or "changed". */
  record Change(String kind, String identifier) {}

  private final IdentifierIndex old = new IdentifierIndex();
  private long[] oldPrints = new long[1024];
  private BitSet oldSeen;
  private int[] newOrder = new int[1024];  // index << 1 | changed, of activities added or changed
  private int newChanges;
  private IdentifierIndex newIndex;
  private int added;
  private int changed;

  /** Adds an activity of the earlier load, in its load order. */
  void oldActivity(String identifier, long fingerprint) {
    int index = old.add(identifier, 0);
    if (index < 0) return;
    if (index == oldPrints.length) oldPrints = Arrays.copyOf(oldPrints, 2 * index);
    oldPrints[index] = fingerprint;
  }

  /** Compares an activity of the new load (numbered {@code index} in its file). */
  void newActivity(int index, String identifier, long fingerprint) {
    if (oldSeen == null) oldSeen = new BitSet(old.size());
    int before = old.find(identifier);
    boolean isChanged;
    if (before < 0) {
      isChanged = false;
      added++;
    } else {
      oldSeen.set(before);
      if (oldPrints[before] == fingerprint) return;
      isChanged = true;
      changed++;
    }
    if (newChanges == newOrder.length) newOrder = Arrays.copyOf(newOrder, 2 * newChanges);
    newOrder[newChanges++] = index << 1 | (isChanged ? 1 : 0);
  }

  int added() {
    return added;
  }

  int changed() {
    return changed;
  }

  int removed() {
    return old.size() - (oldSeen == null ? 0 : oldSeen.cardinality());
  }

  /**
   * The changes: added and changed activities in the order of the new file (whose identifiers
   * {@code loaded} holds), then the removed ones in the order of the earlier load.
   */
  List<Change> changes(IdentifierIndex loaded) {
    List<Change> all = new ArrayList<>();
    for (int i = 0; i < newChanges; i++) {
      int entry = newOrder[i];
      all.add(new Change((entry & 1) != 0 ? "changed" : "added", loaded.identifier(entry >>> 1)));
    }
    for (int i = 0; i < old.size(); i++) {
      if (oldSeen == null || !oldSeen.get(i)) all.add(new Change("removed", old.identifier(i)));
    }
    return all;
  }

  /** The fingerprint of an activity's compared values; {@code codes} holds pairs. */
  static long fingerprint(double originalHours, double remainingHours, String description,
      String startText, int[] codes, int codeCount) {
    long h = 0x243F6A8885A308D3L;
    h = mix(h, Double.doubleToLongBits(originalHours + 0.0));
    h = mix(h, Double.doubleToLongBits(remainingHours + 0.0));
    h = mix(h, text(description));
    h = mix(h, text(startText));
    // The codes in any order: a sum of their mixes.
    long sum = 0;
    for (int i = 0; i < codeCount; i++) sum += mix(codeCount, (long) codes[2 * i] << 32 | codes[2 * i + 1]);
    return mix(mix(h, sum), codeCount);
  }

  private static long text(String s) {
    long h = 0xCBF29CE484222325L;
    for (int i = 0; i < s.length(); i++) h = (h ^ s.charAt(i)) * 0x100000001B3L;
    return mix(h, s.length());
  }

  private static long mix(long h, long v) {
    h ^= v + 0x9E3779B97F4A7C15L + (h << 6) + (h >>> 2);
    h ^= h >>> 31;
    h *= 0xBF58476D1CE4E5B9L;
    return h ^ (h >>> 29);
  }
}
