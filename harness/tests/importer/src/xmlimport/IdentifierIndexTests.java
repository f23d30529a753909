package xmlimport;

import java.util.ArrayList;
import java.util.List;

/**
 * The identifier index in both of its forms: identifiers of characters below U+00FF a byte a
 * character, and from the first other character on 16 bits each, every entry added before
 * still found, with its line. {@code IdentifierIndexTests} runs every case.
 */
public final class IdentifierIndexTests {
  private IdentifierIndexTests() {}

  /** A case: identifiers added in order (a repeat must be found as the earlier entry). */
  private record Case(String name, List<String> identifiers) {}

  private static final List<Case> CASES = List.of(
      new Case("plain_and_twelve_characters", List.of("A100", "A200", "010000140020",
          "000200400010", "A100", "")),
      new Case("blanks_and_punctuation_inside", List.of("A 1", "A  1", " A1", "A1 ", "A-1/2.3",
          "A 1")),
      new Case("latin_one_below_ff_stays_narrow", List.of("É100", "\u00fe\u00fe", "\u0001X",
          "É100")),
      new Case("ff_and_beyond_widen_mid_way", List.of("A100", "B200", "\u00ff1", "€UR0",
          "\u0152UVRE", "A100", "\u00ff1", "C300")),
      new Case("wide_from_the_first", List.of("€1", "A1", "€1", "A1")));

  public static void main(String[] args) {
    int failed = 0;
    for (Case c : CASES) {
      try {
        check(c);
        System.out.println("ok   " + c.name());
      } catch (AssertionError e) {
        failed++;
        System.out.println("FAIL " + c.name() + ": " + e.getMessage());
      }
    }
    try {
      many();
      System.out.println("ok   many_entries_grow_and_widen");
    } catch (AssertionError e) {
      failed++;
      System.out.println("FAIL many_entries_grow_and_widen: " + e.getMessage());
    }
    System.exit(failed == 0 ? 0 : 1);
  }

  private static void check(Case c) {
    IdentifierIndex index = new IdentifierIndex();
    List<String> distinct = new ArrayList<>();
    for (int n = 0; n < c.identifiers().size(); n++) {
      String id = c.identifiers().get(n);
      int earlier = distinct.indexOf(id);
      int got = index.add(id, 100 + n);
      if (earlier >= 0) {
        expect(got == -1 - earlier, id + " again: " + got + ", not " + (-1 - earlier));
      } else {
        expect(got == distinct.size(), id + ": index " + got + ", not " + distinct.size());
        distinct.add(id);
      }
      // After every add (a widening among them) every entry so far is still there.
      for (int i = 0; i < distinct.size(); i++) {
        String d = distinct.get(i);
        expect(index.find(d) == i, "find " + d + " after adding " + id);
        expect(index.holds(i, d), "holds " + i + " " + d);
        expect(index.identifier(i).equals(d), "identifier " + i + ": " + index.identifier(i));
      }
    }
    expect(index.size() == distinct.size(), "size " + index.size());
    expect(index.find("NOT THERE") == -1 && index.find("\u20acNOT") == -1, "absent ones");
    expect(index.find("1234567890123") == -1, "13 characters are never there");
    try {
      index.add("1234567890123", 0);
      throw new AssertionError("13 characters were added");
    } catch (IllegalArgumentException expected) {
      // as it should
    }
  }

  /** Thousands of entries (the index grows and rehashes), then one wide: lines and all kept. */
  private static void many() {
    IdentifierIndex index = new IdentifierIndex();
    int count = 5000;
    for (int i = 0; i < count; i++) expect(index.add(String.format("%012d", i), i) == i, "add " + i);
    expect(index.add("\u20ac", -1) == count, "the wide one");
    for (int i = 0; i < count; i++) {
      String id = String.format("%012d", i);
      expect(index.find(id) == i && index.line(i) == i && index.identifier(i).equals(id),
          "entry " + i + " after widening");
    }
    index.setLine(7, 77);
    expect(index.line(7) == 77 && index.find("\u20ac") == count, "setLine and the wide one");
  }

  private static void expect(boolean condition, String what) {
    if (!condition) throw new AssertionError(what);
  }
}
