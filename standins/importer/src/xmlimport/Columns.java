package xmlimport;

import java.math.BigDecimal;
import java.util.regex.Pattern;

/**
 * Takes one fixed-column line apart. Columns are counted from 0, as in the layouts of the network
 * files. The first mismatch is recorded as the line's problem; later checks then do nothing and
 * return null, so a faulty line yields exactly one problem.
 */
final class Columns {
  private static final Pattern LEFT_NUMBER = Pattern.compile("[0-9]+ *");
  private static final Pattern RIGHT_INTEGER = Pattern.compile(" *-?[0-9]+");
  private static final Pattern DECIMAL = Pattern.compile(" *[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+) *");

  private final String file;
  private final NetworkFile.Line line;
  private final Problems problems;
  private boolean ok = true;

  Columns(String file, NetworkFile.Line line, Problems problems) {
    this.file = file;
    this.line = line;
    this.problems = problems;
  }

  /** Whether no check of this line has failed so far. */
  boolean ok() {
    return ok;
  }

  String text() {
    return line.text();
  }

  int number() {
    return line.number();
  }

  /** Records {@code what} as the line's problem unless an earlier check already failed. */
  void fail(String what) {
    if (!ok) return;
    ok = false;
    problems.add(file, line.number(), what);
  }

  /** Checks that the line is one of the {@code allowed} lengths. */
  void length(String what, int... allowed) {
    int length = line.text().length();
    for (int a : allowed) {
      if (a == length) return;
    }
    StringBuilder list = new StringBuilder();
    for (int i = 0; i < allowed.length; i++) {
      if (i > 0) list.append(i == allowed.length - 1 ? " or " : ", ");
      list.append(allowed[i]);
    }
    fail(what + " must be " + list + " characters long, not " + length);
  }

  /** Checks that column {@code column} holds the separator "|". */
  void bar(int column) {
    literal(column, "|", "separator");
  }

  /** Checks that columns {@code column} onward hold exactly {@code expected}. */
  void literal(int column, String expected, String what) {
    if (!ok) return;
    String found = raw(column, expected.length());
    if (!found.equals(expected)) {
      fail(where(column, expected.length()) + " must hold the " + what + " \"" + expected
          + "\", not \"" + found + "\"");
    }
  }

  /** Checks that {@code width} columns from {@code column} are blank. */
  void blank(int column, int width) {
    if (!ok) return;
    String found = raw(column, width);
    if (!found.isBlank()) fail(where(column, width) + " must be blank, not \"" + found + "\"");
  }

  /** The field's characters unchanged. */
  String raw(int column, int width) {
    return line.text().substring(column, column + width);
  }

  /** The field without trailing blanks. */
  String value(int column, int width) {
    return raw(column, width).stripTrailing();
  }

  /** The field without trailing blanks; a blank field is reported as the missing {@code what}. */
  String required(int column, int width, String what) {
    if (!ok) return null;
    String v = value(column, width);
    if (v.isEmpty()) fail(where(column, width) + ": the " + what + " is blank");
    return ok ? v : null;
  }

  /** A left-aligned decimal number without sign; null for a blank field or a failed check. */
  Integer leftNumber(int column, int width, String what) {
    if (!ok) return null;
    String v = raw(column, width);
    if (v.isBlank()) return null;
    if (!LEFT_NUMBER.matcher(v).matches()) {
      fail(where(column, width) + ": the " + what + " \"" + v + "\" is not a left-aligned number");
      return null;
    }
    return Integer.valueOf(v.strip());
  }

  /** A right-aligned integer, possibly negative; null for a blank field or a failed check. */
  Integer rightInteger(int column, int width, String what) {
    if (!ok) return null;
    String v = raw(column, width);
    if (v.isBlank()) return null;
    if (!RIGHT_INTEGER.matcher(v).matches()) {
      fail(where(column, width) + ": the " + what + " \"" + v + "\" is not a right-aligned number");
      return null;
    }
    return Integer.valueOf(v.strip());
  }

  /** A decimal number, blanks around it allowed; null for a blank field or a failed check. */
  BigDecimal decimal(int column, int width, String what) {
    if (!ok) return null;
    String v = raw(column, width);
    // A blank amount with an implied decimal point is written as blanks around the point.
    if (v.isBlank() || v.strip().equals(".")) return null;
    if (!DECIMAL.matcher(v).matches()) {
      fail(where(column, width) + ": the " + what + " \"" + v + "\" is not a number");
      return null;
    }
    return new BigDecimal(v.strip());
  }

  /** "column 12" or "columns 108-109". */
  static String where(int column, int width) {
    return width == 1 ? "column " + column : "columns " + column + "-" + (column + width - 1);
  }
}
