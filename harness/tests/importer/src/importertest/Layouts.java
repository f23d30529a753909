package importertest;

/**
 * Builds network file lines column by column from their layouts: every value left-aligned and
 * blank-padded in its field, the separators at their columns. A value wider than its field is a
 * mistake in a test, not a cut.
 */
final class Layouts {
  private Layouts() {}

  static String pad(String value, int width) {
    if (value.length() > width) {
      throw new IllegalArgumentException("\"" + value + "\" is wider than " + width);
    }
    return value + " ".repeat(width - value.length());
  }

  private static String sized(String line, int length) {
    if (line.length() != length) {
      throw new IllegalStateException("line of " + line.length() + " characters, not " + length);
    }
    return line;
  }

  /** Misc.Tmp: the 14 fields, each followed by "| ". */
  static String project(String... fields) {
    if (fields.length != 14) throw new IllegalArgumentException("14 fields expected");
    StringBuilder line = new StringBuilder();
    for (String f : fields) line.append(f).append("| ");
    return line.toString();
  }

  /** Retl.Tmp, 73 characters. */
  static String resource(String code, String unit, String description) {
    return sized("|" + pad(code, 8) + "|" + pad(unit, 4) + "|" + pad(description, 40)
        + " ".repeat(18), 73);
  }

  /** Code.Tmp title line, 31 characters. */
  static String title(char digit, String title) {
    return sized("T|" + digit + "|" + pad(title, 27), 31);
  }

  /** Code.Tmp value line of a RUK run, 40 characters. */
  static String rukValue(String code, String description) {
    return sized("C|" + pad(code, 4) + " |" + pad(description, 32), 40);
  }

  /** Code.Tmp value line of a Quorl run, 28 characters. */
  static String quorlValue(int number, String description) {
    return sized("C|" + pad(Integer.toString(number), 5) + "|" + pad(description, 20), 28);
  }

  /** The 108-character main part of an Activity.Tmp line. */
  static String activity(String id, String duration, String description, String start) {
    return sized(pad(id, 12) + "|3 |" + pad(duration, 8) + "|" + pad(duration, 8) + "|999|"
        + pad(description, 49) + "|" + pad(start, 19) + "|", 108);
  }

  /** The RUK code fields of an Activity.Tmp line (columns 108-119). */
  static String rukCodes(String category, String area, String third, String account) {
    return sized(pad(category, 2) + "|" + pad(area, 2) + "|" + pad(third, 2) + "|"
        + pad(account, 3), 12);
  }

  /** The Quorl code fields of an Activity.Tmp line (columns 108-121). */
  static String quorlCodes(String phase, String contractor, String account, String area,
      String tag) {
    return sized(pad(phase, 1) + "|" + pad(contractor, 2) + "|" + pad(account, 1) + "|"
        + pad(area, 2) + "|" + pad(tag, 4), 14);
  }

  /** Relationship.Tmp, 33 characters; {@code lag} is the four right-aligned lag characters. */
  static String link(String id, String linked, String type, String lag) {
    return sized(pad(id, 12) + "|" + pad(linked, 12) + "|" + pad(type, 2) + "|" + lag, 33);
  }

  /** Resource.Tmp, 30 characters. */
  static String assignment(String id, String resource, String quantity) {
    return sized(pad(id, 12) + "|" + pad(resource, 7) + "| " + pad(quantity, 7) + "|", 30);
  }

  /** Cost.Tmp, 34 characters. */
  static String cost(String id, String resource, char type, String amount, char curve) {
    return sized(pad(id, 12) + "|" + pad(resource, 8) + "|" + type + "|" + pad(amount, 8) + "|"
        + curve, 34);
  }
}
