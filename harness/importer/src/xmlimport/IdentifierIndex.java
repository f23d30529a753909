package xmlimport;

import java.util.Arrays;

/**
 * The activity identifiers of a file, numbered from 0 in the order they were added, in about 30
 * bytes each: an identifier (at most 12 characters) is packed into three longs, found through an
 * open-addressing hash table. A million activities take some 30 MB instead of the 150 MB of a
 * map of strings.
 */
final class IdentifierIndex {
  static final int MAX_LENGTH = 12;

  private long[] keys = new long[3 * 1024];
  private int[] lines = new int[1024];
  private int[] slots = new int[2048];  // index + 1; 0 is empty
  private int size;

  IdentifierIndex() {}

  /** An index with room for {@code expected} identifiers, so that it need not grow. */
  IdentifierIndex(int expected) {
    int room = Math.max(1024, expected);
    keys = new long[3 * room];
    lines = new int[room];
    int slotCount = Math.max(2048, Integer.highestOneBit(2 * room - 1) << 1);
    slots = new int[slotCount];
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
    long a = pack(identifier, 0);
    long b = pack(identifier, 4);
    long c = pack(identifier, 8);
    int mask = slots.length - 1;
    for (int slot = hash(a, b, c) & mask; ; slot = (slot + 1) & mask) {
      int entry = slots[slot] - 1;
      if (entry < 0) {
        if (size == lines.length) grow();
        keys[3 * size] = a;
        keys[3 * size + 1] = b;
        keys[3 * size + 2] = c;
        lines[size] = line;
        slots[slot] = ++size;
        if (2 * size > slots.length) rehash();
        return size - 1;
      }
      if (keys[3 * entry] == a && keys[3 * entry + 1] == b && keys[3 * entry + 2] == c) {
        return -1 - entry;
      }
    }
  }

  /** The index of {@code identifier}, or -1. */
  int find(String identifier) {
    if (identifier.length() > MAX_LENGTH) return -1;
    long a = pack(identifier, 0);
    long b = pack(identifier, 4);
    long c = pack(identifier, 8);
    int mask = slots.length - 1;
    for (int slot = hash(a, b, c) & mask; ; slot = (slot + 1) & mask) {
      int entry = slots[slot] - 1;
      if (entry < 0) return -1;
      if (keys[3 * entry] == a && keys[3 * entry + 1] == b && keys[3 * entry + 2] == c) {
        return entry;
      }
    }
  }

  /** True when entry {@code index} is {@code identifier}. */
  boolean holds(int index, String identifier) {
    return identifier.length() <= MAX_LENGTH && keys[3 * index] == pack(identifier, 0)
        && keys[3 * index + 1] == pack(identifier, 4) && keys[3 * index + 2] == pack(identifier, 8);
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
      long word = keys[3 * index + i / 4];
      char ch = (char) (word >>> (16 * (i % 4)));
      if (ch == 0) break;
      text[length++] = (char) (ch - 1);
    }
    return new String(text, 0, length);
  }

  /** Four characters from {@code from}, each stored plus one so that 0 ends the identifier. */
  private static long pack(String identifier, int from) {
    if (identifier.length() > MAX_LENGTH) {
      throw new IllegalArgumentException("an identifier of more than 12 characters");
    }
    long word = 0;
    for (int i = 0; i < 4 && from + i < identifier.length(); i++) {
      char ch = identifier.charAt(from + i);
      if (ch == 0xFFFF) throw new IllegalArgumentException("the character U+FFFF");
      word |= (long) (ch + 1) << (16 * i);
    }
    return word;
  }

  private static int hash(long a, long b, long c) {
    long h = a * 0x9E3779B97F4A7C15L ^ b * 0xC2B2AE3D27D4EB4FL ^ c * 0x165667B19E3779F9L;
    h ^= h >>> 29;
    h *= 0xBF58476D1CE4E5B9L;
    return (int) (h ^ (h >>> 32));
  }

  private void grow() {
    keys = Arrays.copyOf(keys, 2 * keys.length);
    lines = Arrays.copyOf(lines, 2 * lines.length);
  }

  private void rehash() {
    slots = new int[2 * slots.length];
    int mask = slots.length - 1;
    for (int entry = 0; entry < size; entry++) {
      int slot = hash(keys[3 * entry], keys[3 * entry + 1], keys[3 * entry + 2]) & mask;
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = entry + 1;
    }
  }
}
