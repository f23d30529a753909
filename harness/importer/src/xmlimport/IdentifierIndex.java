package xmlimport;

import java.util.Arrays;

/**
 * The activity identifiers of a file, numbered from 0 in the order they were added, found
 * through an open-addressing hash table. An identifier (at most 12 characters) is packed into
 * numbers: while every character is below U+00FF (the characters of an estimate's files), a
 * byte each in a long and an int, 12 bytes an identifier; from the first other character on,
 * 16 bits each in three longs, 24 bytes. A million activities take some 20 MB (36 MB in the
 * wide form) instead of the 150 MB of a map of strings.
 */
final class IdentifierIndex {
  static final int MAX_LENGTH = 12;

  /** Narrow: characters 0-7 of each entry, a byte each (the character plus one; 0 ends). */
  private long[] heads;
  /** Narrow: characters 8-11 of each entry. */
  private int[] tails;
  /** Wide (null while narrow): three longs an entry, 16 bits a character plus one. */
  private long[] keys;
  private int[] lines;
  private int[] slots;  // index + 1; 0 is empty
  private int size;

  IdentifierIndex() {
    this(1024);
  }

  /** An index with room for {@code expected} identifiers, so that it need not grow. */
  IdentifierIndex(int expected) {
    int room = Math.max(1024, expected);
    heads = new long[room];
    tails = new int[room];
    lines = new int[room];
    slots = new int[Math.max(2048, Integer.highestOneBit(2 * room - 1) << 1)];
  }

  /** The number of identifiers added. */
  int size() {
    return size;
  }

  /**
   * Adds {@code identifier} (at most 12 characters) with its line number; returns its index, or
   * {@code -1 - index} of the earlier entry when it is there already.
   */
  int add(String identifier, int line) {
    if (identifier.length() > MAX_LENGTH) {
      throw new IllegalArgumentException("an identifier of more than 12 characters");
    }
    if (keys == null && !isNarrow(identifier)) widen();
    int mask = slots.length - 1;
    for (int slot = hashOf(identifier) & mask; ; slot = (slot + 1) & mask) {
      int entry = slots[slot] - 1;
      if (entry < 0) {
        if (size == lines.length) grow();
        store(size, identifier);
        lines[size] = line;
        slots[slot] = ++size;
        if (2 * size > slots.length) rehash();
        return size - 1;
      }
      if (holds(entry, identifier)) return -1 - entry;
    }
  }

  /** The index of {@code identifier}, or -1. */
  int find(String identifier) {
    if (identifier.length() > MAX_LENGTH) return -1;
    if (keys == null && !isNarrow(identifier)) return -1;  // no narrow entry is that
    int mask = slots.length - 1;
    for (int slot = hashOf(identifier) & mask; ; slot = (slot + 1) & mask) {
      int entry = slots[slot] - 1;
      if (entry < 0) return -1;
      if (holds(entry, identifier)) return entry;
    }
  }

  /** True when entry {@code index} is {@code identifier}. */
  boolean holds(int index, String identifier) {
    if (identifier.length() > MAX_LENGTH) return false;
    if (keys != null) {
      return keys[3 * index] == wide(identifier, 0) && keys[3 * index + 1] == wide(identifier, 4)
          && keys[3 * index + 2] == wide(identifier, 8);
    }
    return isNarrow(identifier) && heads[index] == head(identifier)
        && tails[index] == tail(identifier);
  }

  /** Gives entry {@code index} line number {@code line} instead of the one it was added with. */
  void setLine(int index, int line) {
    lines[index] = line;
  }

  /** The line number given with entry {@code index}. */
  int line(int index) {
    return lines[index];
  }

  /** The identifier of entry {@code index}. */
  String identifier(int index) {
    char[] text = new char[MAX_LENGTH];
    int length = 0;
    for (int i = 0; i < MAX_LENGTH; i++) {
      int ch = charAt(index, i);
      if (ch == 0) break;
      text[length++] = (char) (ch - 1);
    }
    return new String(text, 0, length);
  }

  /** Character {@code i} of entry {@code index}, plus one (0: the identifier ended). */
  private int charAt(int index, int i) {
    if (keys != null) return (char) (keys[3 * index + i / 4] >>> (16 * (i % 4)));
    if (i < 8) return (int) (heads[index] >>> (8 * i)) & 0xFF;
    return (tails[index] >>> (8 * (i - 8))) & 0xFF;
  }

  private static boolean isNarrow(String identifier) {
    for (int i = 0; i < identifier.length(); i++) {
      if (identifier.charAt(i) >= 0xFF) return false;
    }
    return true;
  }

  private static long head(String identifier) {
    long word = 0;
    for (int i = 0; i < 8 && i < identifier.length(); i++) {
      word |= (long) (identifier.charAt(i) + 1) << (8 * i);
    }
    return word;
  }

  private static int tail(String identifier) {
    int word = 0;
    for (int i = 8; i < identifier.length(); i++) {
      word |= (identifier.charAt(i) + 1) << (8 * (i - 8));
    }
    return word;
  }

  /** Four characters from {@code from}, each stored plus one so that 0 ends the identifier. */
  private static long wide(String identifier, int from) {
    long word = 0;
    for (int i = 0; i < 4 && from + i < identifier.length(); i++) {
      char ch = identifier.charAt(from + i);
      if (ch == 0xFFFF) throw new IllegalArgumentException("the character U+FFFF");
      word |= (long) (ch + 1) << (16 * i);
    }
    return word;
  }

  private void store(int index, String identifier) {
    if (keys != null) {
      keys[3 * index] = wide(identifier, 0);
      keys[3 * index + 1] = wide(identifier, 4);
      keys[3 * index + 2] = wide(identifier, 8);
    } else {
      heads[index] = head(identifier);
      tails[index] = tail(identifier);
    }
  }

  private int hashOf(String identifier) {
    return keys != null ? hash(wide(identifier, 0), wide(identifier, 4), wide(identifier, 8))
        : hash(head(identifier), tail(identifier), 0);
  }

  private int hashAt(int index) {
    return keys != null ? hash(keys[3 * index], keys[3 * index + 1], keys[3 * index + 2])
        : hash(heads[index], tails[index], 0);
  }

  private static int hash(long a, long b, long c) {
    long h = a * 0x9E3779B97F4A7C15L ^ b * 0xC2B2AE3D27D4EB4FL ^ c * 0x165667B19E3779F9L;
    h ^= h >>> 29;
    h *= 0xBF58476D1CE4E5B9L;
    return (int) (h ^ (h >>> 32));
  }

  /** From the narrow form to the wide one, for an identifier with a character beyond it. */
  private void widen() {
    long[] wideKeys = new long[3 * lines.length];
    for (int index = 0; index < size; index++) {
      for (int i = 0; i < MAX_LENGTH; i++) {
        long ch = charAt(index, i);
        if (ch == 0) break;
        wideKeys[3 * index + i / 4] |= ch << (16 * (i % 4));
      }
    }
    keys = wideKeys;
    heads = null;
    tails = null;
    rehashInto(slots.length);
  }

  private void grow() {
    int room = 2 * lines.length;
    if (keys != null) {
      keys = Arrays.copyOf(keys, 3 * room);
    } else {
      heads = Arrays.copyOf(heads, room);
      tails = Arrays.copyOf(tails, room);
    }
    lines = Arrays.copyOf(lines, room);
  }

  private void rehash() {
    rehashInto(2 * slots.length);
  }

  private void rehashInto(int slotCount) {
    slots = new int[slotCount];
    int mask = slotCount - 1;
    for (int entry = 0; entry < size; entry++) {
      int slot = hashAt(entry) & mask;
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = entry + 1;
    }
  }
}
