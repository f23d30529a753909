package xmlimport;

import java.math.BigDecimal;

/**
 * Takes one fixed-column line apart. Columns are counted from 0, as in the layouts of the network
 * files. The first mismatch is recorded as the line's problem; later checks then do nothing and
 * return null, so a faulty line yields exactly one problem. Numbers are read digit by digit: no
 * regular expression or BigDecimal per field.
 */
final class Columns {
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
    String text = line.text();
    int end = column + width;
    int i = column;
    int value = 0;
    while (i < end && isDigit(text.charAt(i))) value = 10 * value + (text.charAt(i++) - '0');
    int digits = i - column;
    while (i < end && text.charAt(i) == ' ') i++;
    if (digits == 0 && i == end) return null;  // all blank
    if (digits == 0 || i != end) {
      String v = raw(column, width);
      if (v.isBlank()) return null;
      fail(where(column, width) + ": the " + what + " \"" + v + "\" is not a left-aligned number");
      return null;
    }
    return value;
  }

  /** A right-aligned integer, possibly negative; null for a blank field or a failed check. */
  Integer rightInteger(int column, int width, String what) {
    if (!ok) return null;
    String text = line.text();
    int end = column + width;
    int i = column;
    while (i < end && text.charAt(i) == ' ') i++;
    if (i == end) return null;
    boolean negative = text.charAt(i) == '-';
    if (negative) i++;
    int start = i;
    int value = 0;
    while (i < end && isDigit(text.charAt(i))) value = 10 * value + (text.charAt(i++) - '0');
    if (i == start || i != end) {
      String v = raw(column, width);
      if (v.isBlank()) return null;
      fail(where(column, width) + ": the " + what + " \"" + v + "\" is not a right-aligned number");
      return null;
    }
    return negative ? -value : value;
  }

  /**
   * A decimal number, blanks around it allowed; NaN for a blank field (blanks around a point
   * included, as a blank amount with an implied point is written) or a failed check.
   */
  double decimal(int column, int width, String what) {
    if (!ok) return Double.NaN;
    String text = line.text();
    int end = column + width;
    int i = column;
    while (i < end && text.charAt(i) == ' ') i++;
    int first = i;
    boolean negative = false;
    if (i < end && (text.charAt(i) == '-' || text.charAt(i) == '+')) negative = text.charAt(i++) == '-';
    long whole = 0;
    int wholeDigits = 0;
    while (i < end && isDigit(text.charAt(i))) {
      whole = 10 * whole + (text.charAt(i++) - '0');
      wholeDigits++;
    }
    int fractionDigits = 0;
    boolean fractionZero = true;
    boolean point = i < end && text.charAt(i) == '.';
    if (point) {
      i++;
      while (i < end && isDigit(text.charAt(i))) {
        fractionZero &= text.charAt(i++) == '0';
        fractionDigits++;
      }
    }
    int last = i;
    while (i < end && text.charAt(i) == ' ') i++;
    if (i == end && wholeDigits + fractionDigits > 0) {
      if (fractionZero) return negative ? -(double) whole : (double) whole;
      return Double.parseDouble(text.substring(first, last));
    }
    String v = raw(column, width);
    if (v.isBlank() || v.strip().equals(".")) return Double.NaN;
    fail(where(column, width) + ": the " + what + " \"" + v + "\" is not a number");
    return Double.NaN;
  }

  /** The field's number as the log shows it ("-8", "-0.50"). */
  String numberText(int column, int width) {
    return new BigDecimal(raw(column, width).strip()).toPlainString();
  }

  private static boolean isDigit(char ch) {
    return ch >= '0' && ch <= '9';
  }

  /** "column 12" or "columns 108-109". */
  static String where(int column, int width) {
    return width == 1 ? "column " + column : "columns " + column + "-" + (column + width - 1);
  }
}
