package xmlimport;

import java.nio.file.Path;
import java.time.DateTimeException;
import java.time.LocalDate;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;

/**
 * Reads and checks the network files of one directory, file by file and line by line. Every line
 * is checked against its layout and every reference (activity, resource, code value) against the
 * file that defines it; each problem is recorded. The rows of sound lines go to a
 * {@link Network.Sink} as they are read; only what references need is kept (identifier numbers,
 * resource codes, the code lists), so memory does not grow with the files' rows.
 */
final class NetworkReader {
  static final String MISC = "Misc.Tmp";
  static final String ACTIVITY = "Activity.Tmp";
  static final String RELATIONSHIP = "Relationship.Tmp";
  static final String RESOURCE = "Resource.Tmp";
  static final String RETL = "Retl.Tmp";
  static final String CODE = "Code.Tmp";
  static final String COST = "Cost.Tmp";
  static final String CURVE = "Curve.Tmp";

  /**
   * Misc.Tmp's project line: MISC_FIELD_COUNT fields, each followed by MISC_SEPARATOR; the
   * fields' numbers count from 1. The module writes them as its contract/network_files.h says,
   * and a test holds these against it.
   */
  static final String MISC_SEPARATOR = "| ";
  static final int MISC_FIELD_COUNT = 14;
  static final int PROJECT_NAME_FIELD = 1;
  static final int SCHEDULE_TITLE_FIELD = 2;
  static final int EPS_ID_FIELD = 3;
  static final int EPS_NAME_FIELD = 4;
  static final int OBS_NAME_FIELD = 5;
  static final int USER_NAME_FIELD = 6;
  static final int PASSWORD_FIELD = 7;
  static final int FORMAT_FIELD = 8;
  static final int YEAR_FIELD = 9;
  static final int MONTH_FIELD = 10;
  static final int DAY_FIELD = 11;
  static final int WEEK_START_DAY_FIELD = 12;
  static final int DAYS_PER_WEEK_FIELD = 13;
  static final int RUN_MODE_FIELD = 14;

  static final String RUK = "RUK";
  static final String QUORL = "Quorl";

  /** The five code types of a Quorl run, in the order of their title lines. */
  private static final String[] QUORL_TITLES = {
    "Activity phase", "Project Contractor", "Project Account", "Scheduling Area", "User tag"
  };

  private static final char[] QUORL_DIGITS = {'2', '2', '2', '2', '4'};

  /**
   * The Quorl code fields (column, width) in the order of the code types, and the value that an
   * activity gets when its name is missing from the type's list; that value stands for "no code"
   * when the type has no value of that number.
   */
  private static final int[][] QUORL_FIELDS = {{108, 1}, {110, 2}, {113, 1}, {115, 2}, {118, 4}};

  private static final int[] QUORL_NOT_LISTED = {-1, 1, -1, 0, 0};

  /** The RUK code fields (column, width) of code types 1 to 4. */
  private static final int[][] RUK_FIELDS = {{108, 2}, {111, 2}, {114, 2}, {117, 3}};

  private static final int MAIN_PART = 108;
  private static final int MAX_CURVE_LINE = 111;
  /**
   * The longest project name, in characters. The name is a key of the schedule database (of the
   * project owners and of the revisions), and a server's index holds a key of at most some 2,700
   * bytes; 255 characters of Windows-1252 are at most 765 bytes in UTF-8, so a name that one
   * database takes the other takes too.
   */
  static final int MAX_PROJECT_NAME = 255;

  private final Path dir;
  private final Problems problems;
  private final IdentifierIndex activities = new IdentifierIndex();
  private final Map<String, Integer> resourceLines = new HashMap<>();
  private final Map<String, Integer> resourceIndexes = new HashMap<>();
  private final List<Network.CodeType> codeTypes = new ArrayList<>();
  private final RowCounts counts = new RowCounts();
  private Network.Sink sink;
  private ActivityDiff diff;
  private Network.Project project;
  private boolean ruk;
  private int curveSeq;
  private final int[] codes = new int[2 * QUORL_FIELDS.length];

  NetworkReader(Path dir, Problems problems) {
    this.dir = dir;
    this.problems = problems;
  }

  /** The project line; null until {@link #readProject} succeeded. */
  Network.Project project() {
    return project;
  }

  /** The rows that the sound lines give, per table. */
  RowCounts counts() {
    return counts;
  }

  /** The identifiers of the sound activity lines, in file order. */
  IdentifierIndex activities() {
    return activities;
  }

  /**
   * Reads Misc.Tmp. Without a usable project line the run mode, and so the layouts of
   * Activity.Tmp and Code.Tmp, are unknown: the other files must not be read then (false).
   */
  boolean readProject() {
    return readMisc();
  }

  /**
   * Reads the other files in their order, handing sound rows to {@code sink} (null: check only)
   * and every activity to {@code diff} (null: no earlier load to compare with).
   */
  void readRest(Network.Sink sink, ActivityDiff diff) {
    this.sink = sink;
    this.diff = diff;
    readRetl();
    readCode();
    readActivities();
    readRelationships();
    readAssignments();
    readCosts();
    readCurves();
  }

  // Misc.Tmp: one project line of 14 fields, each followed by "| ".
  private boolean readMisc() {
    List<NetworkFile.Line> lines = new ArrayList<>();
    boolean exists = NetworkFile.read(dir, MISC, false, problems, line -> {
      if (lines.size() < 2) lines.add(line);
    });
    if (!exists || problems.hasProblemsIn(MISC)) return false;
    if (lines.isEmpty()) {
      problems.addFile(MISC, "no project line (the file is empty)");
      return false;
    }
    if (lines.size() > 1) {
      problems.add(MISC, lines.get(1).number(), "more than one project line");
      return false;
    }
    NetworkFile.Line line = lines.get(0);
    String text = line.text();
    if (!text.endsWith(MISC_SEPARATOR)) {
      problems.add(MISC, line.number(), "the project line must end with the separator \"| \"");
      return false;
    }
    String[] f = text.substring(0, text.length() - MISC_SEPARATOR.length())
        .split(Pattern.quote(MISC_SEPARATOR), -1);
    if (f.length != MISC_FIELD_COUNT) {
      problems.add(MISC, line.number(),
          "the project line must have 14 fields, each followed by \"| \", not " + f.length);
      return false;
    }
    String format = f[FORMAT_FIELD - 1];
    String runMode = f[RUN_MODE_FIELD - 1];
    String days = f[DAYS_PER_WEEK_FIELD - 1];
    String year = f[YEAR_FIELD - 1];
    String month = f[MONTH_FIELD - 1];
    String day = f[DAY_FIELD - 1];
    String what = null;
    LocalDate date = null;
    int daysPerWeek = 0;
    if (f[PROJECT_NAME_FIELD - 1].isEmpty()) {
      what = "field 1 (the project name) is empty";
    } else if (f[PROJECT_NAME_FIELD - 1].length() > MAX_PROJECT_NAME) {
      what = "field 1 (the project name) has " + f[PROJECT_NAME_FIELD - 1].length()
          + " characters: a project name has at most " + MAX_PROJECT_NAME;
    } else if (!format.equals("1")) {
      what = "field 8 must be \"1\", not \"" + format + "\"";
    } else if (!runMode.equals(RUK) && !runMode.equals(QUORL)) {
      what = "field 14 (the run mode) must be \"RUK\" or \"Quorl\", not \"" + runMode + "\"";
    } else if ((daysPerWeek = daysPerWeek(days)) == 0) {
      what = "field 13 (days per week) must be a number from 1 to 7, not \"" + days + "\"";
    } else if (!(year.isBlank() && month.isBlank() && day.isBlank())) {
      date = projectDate(year, month, day);
      if (date == null) {
        what = "fields 9 to 11 (years since 1900, month from 0, day) \"" + year + "\", \"" + month
            + "\", \"" + day + "\" are not a date";
      }
    }
    if (what != null) {
      problems.add(MISC, line.number(), what);
      return false;
    }
    ruk = runMode.equals(RUK);
    project = new Network.Project(line.number(), f[PROJECT_NAME_FIELD - 1],
        f[SCHEDULE_TITLE_FIELD - 1], f[EPS_ID_FIELD - 1], f[EPS_NAME_FIELD - 1],
        f[OBS_NAME_FIELD - 1], f[USER_NAME_FIELD - 1], f[PASSWORD_FIELD - 1], date,
        f[WEEK_START_DAY_FIELD - 1], daysPerWeek, runMode);
    return true;
  }

  private static int daysPerWeek(String text) {
    return text.matches("[1-7]") ? Integer.parseInt(text) : 0;
  }

  private static LocalDate projectDate(String year, String month, String day) {
    // A header date may pad its day with a blank (" 2SEP24"): the parts are read without blanks.
    year = year.strip();
    month = month.strip();
    day = day.strip();
    if (!year.matches("[0-9]{1,3}") || !month.matches("[0-9]{1,2}") || !day.matches("[0-9]{1,2}")) {
      return null;
    }
    return date(Integer.parseInt(year), Integer.parseInt(month), Integer.parseInt(day));
  }

  private static LocalDate date(int yearsSince1900, int month, int day) {
    try {
      return LocalDate.of(1900 + yearsSince1900, month + 1, day);
    } catch (DateTimeException e) {
      return null;
    }
  }

  // Retl.Tmp: the resource dictionary, 73 characters a line.
  private void readRetl() {
    NetworkFile.read(dir, RETL, false, problems, line -> {
      Columns c = new Columns(RETL, line, problems);
      c.length("a Retl.Tmp line", 73);
      c.bar(0);
      c.bar(9);
      c.bar(14);
      c.blank(55, 18);
      String code = c.required(1, 8, "resource code");
      if (!c.ok()) return;
      Integer first = resourceLines.putIfAbsent(code, line.number());
      if (first != null) {
        c.fail("resource code \"" + code + "\" is already on line " + first);
        return;
      }
      int index = resourceIndexes.size();
      resourceIndexes.put(code, index);
      counts.add(RowCounts.RESOURCES, 1);
      if (sink != null) sink.resource(index, code, c.value(10, 4).strip(), c.value(15, 40));
    });
  }

  // Code.Tmp: title lines opening code types, each followed by its value lines.
  private void readCode() {
    Map<Character, Integer> titleLines = new HashMap<>();
    Network.CodeType[] current = {null};
    int[] titles = {0};
    NetworkFile.read(dir, CODE, false, problems, line -> {
      Columns c = new Columns(CODE, line, problems);
      String text = line.text();
      if (text.startsWith("T")) {
        current[0] = titleLine(c, titles[0]++, titleLines);
      } else if (text.startsWith("C")) {
        if (titles[0] == 0) {
          c.fail("a value line before the first title line");
        } else if (current[0] != null) {
          valueLine(c, current[0]);
        }
        // else: the values of a faulty title line; that line's problem is reported.
      } else {
        c.fail("a line must begin with \"T\" (title line) or \"C\" (value line)");
      }
    });
    if (!ruk && !problems.hasProblemsIn(CODE) && codeTypes.size() != 5) {
      problems.addFile(CODE, "a Quorl run has five code types (" + String.join(", ", QUORL_TITLES)
          + "), not " + codeTypes.size());
    }
    for (Network.CodeType t : codeTypes) counts.add(RowCounts.CODE_VALUES, t.values().size());
    if (sink != null) sink.codeTypes(codeTypes);
  }

  /**
   * Checks title line number {@code order} (from 0) and opens its code type; null when the line
   * is faulty.
   */
  private Network.CodeType titleLine(Columns c, int order, Map<Character, Integer> titleLines) {
    c.length("a title line", 31);
    c.bar(1);
    c.bar(3);
    if (!c.ok()) return null;
    char digit = c.text().charAt(2);
    String title = c.value(4, 27);
    if (ruk) {
      if (digit < '1' || digit > '4') {
        c.fail("column 2: the type digit must be 1 to 4, not \"" + digit + "\"");
        return null;
      }
      Integer first = titleLines.putIfAbsent(digit, c.number());
      if (first != null) {
        c.fail("code type " + digit + " already has its title line on line " + first);
        return null;
      }
    } else {
      if (order >= QUORL_TITLES.length) {
        c.fail("a Quorl run has five code types; this is a sixth title line");
        return null;
      }
      if (digit != QUORL_DIGITS[order] || !title.equals(QUORL_TITLES[order])) {
        c.fail("title line " + (order + 1) + " must be type " + QUORL_DIGITS[order] + " \""
            + QUORL_TITLES[order] + "\", not type " + digit + " \"" + title + "\"");
        return null;
      }
    }
    Network.CodeType type = new Network.CodeType(order, digit, title);
    codeTypes.add(type);
    return type;
  }

  private void valueLine(Columns c, Network.CodeType type) {
    if (ruk) {
      c.length("a value line", 40);
      c.bar(1);
      c.blank(6, 1);
      c.bar(7);
      if (!c.ok()) return;
      int position = type.values().size();
      type.add(new Network.CodeValue(position, c.value(2, 4), c.value(8, 32)));
    } else {
      c.length("a value line", 28);
      c.bar(1);
      c.bar(7);
      Integer number = c.leftNumber(2, 5, "value number");
      if (!c.ok()) return;
      if (number == null) {
        c.fail("columns 2-6: the value number is blank");
      } else if (type.value(number) != null) {
        c.fail("value number " + number + " is already a value of \"" + type.title() + "\"");
      } else {
        type.add(new Network.CodeValue(number, number.toString(), c.value(8, 20)));
      }
    }
  }

  // Activity.Tmp: the 108-character main part, then the code fields of the run mode.
  private void readActivities() {
    boolean codesKnown = !problems.hasProblemsIn(CODE);
    NetworkFile.read(dir, ACTIVITY, false, problems, line -> {
      Columns c = new Columns(ACTIVITY, line, problems);
      c.length("an Activity.Tmp line of a " + (ruk ? RUK : QUORL) + " run", MAIN_PART,
          ruk ? 120 : 122);
      for (int bar : new int[] {12, 15, 24, 33, 37, 87, 107}) c.bar(bar);
      c.literal(13, "3 ", "constant");
      c.literal(34, "999", "constant");
      String identifier = c.required(0, 12, "activity identifier");
      double original = duration(c, 16);
      double remaining = duration(c, 25);
      int codeCount = 0;
      if (line.text().length() > MAIN_PART) {
        codeCount = ruk ? rukCodes(c, codesKnown) : quorlCodes(c, codesKnown);
      }
      if (!c.ok()) return;
      int index = activities.add(identifier, line.number());
      if (index < 0) {
        c.fail("activity identifier \"" + identifier + "\" is already on line "
            + activities.line(-1 - index));
        return;
      }
      String start = c.value(88, 19);
      String description = c.value(38, 49);
      counts.add(RowCounts.ACTIVITIES, 1);
      counts.add(RowCounts.ACTIVITY_CODES, codeCount);
      if (diff != null) {
        diff.newActivity(index, identifier,
            ActivityDiff.fingerprint(original, remaining, description, start, codes, codeCount));
      }
      if (sink != null) {
        sink.activity(index, line.number(), identifier, original, remaining, description, start,
            startDate(start), codes, codeCount);
      }
    });
  }

  private static double duration(Columns c, int column) {
    double hours = c.decimal(column, 8, "duration");
    if (!c.ok()) return Double.NaN;
    if (Double.isNaN(hours)) {
      c.fail(Columns.where(column, 8) + ": the duration is blank");
    } else if (hours < 0) {
      c.fail(Columns.where(column, 8) + ": the duration " + c.numberText(column, 8)
          + " is negative");
    }
    return hours;
  }

  /** RUK code fields: 0-based positions of values within code types 1 to 4. */
  private int rukCodes(Columns c, boolean codesKnown) {
    int count = 0;
    c.bar(110);
    c.bar(113);
    c.bar(116);
    for (int i = 0; i < RUK_FIELDS.length; i++) {
      int column = RUK_FIELDS[i][0];
      int width = RUK_FIELDS[i][1];
      char digit = (char) ('1' + i);
      Integer position = c.leftNumber(column, width, "position in code type " + digit);
      if (position == null || !codesKnown) continue;
      Network.CodeType type = typeWithDigit(digit);
      if (type == null) {
        c.fail(Columns.where(column, width) + ": code type " + digit + " is not in Code.Tmp");
      } else if (position >= type.values().size()) {
        c.fail(Columns.where(column, width) + ": position " + position + " is not a value of code"
            + " type " + digit + " (\"" + type.title() + "\"), which has " + type.values().size()
            + " values in Code.Tmp");
      } else {
        codes[2 * count] = type.order();
        codes[2 * count + 1] = position;
        count++;
      }
    }
    return count;
  }

  /** Quorl code fields: value numbers of the five code types, in the order of their titles. */
  private int quorlCodes(Columns c, boolean codesKnown) {
    int count = 0;
    for (int bar : new int[] {109, 112, 114, 117}) c.bar(bar);
    for (int i = 0; i < QUORL_FIELDS.length; i++) {
      int column = QUORL_FIELDS[i][0];
      int width = QUORL_FIELDS[i][1];
      Integer number = c.leftNumber(column, width, QUORL_TITLES[i] + " value");
      if (number == null || !codesKnown) continue;
      Network.CodeType type = codeTypes.get(i);
      if (type.value(number) != null) {
        codes[2 * count] = i;
        codes[2 * count + 1] = number;
        count++;
      } else if (number != QUORL_NOT_LISTED[i]) {
        c.fail(Columns.where(column, width) + ": " + number + " is not a value of code type \""
            + QUORL_TITLES[i] + "\" in Code.Tmp");
      }
    }
    return count;
  }

  private Network.CodeType typeWithDigit(char digit) {
    for (Network.CodeType t : codeTypes) {
      if (t.typeDigit() == digit) return t;
    }
    return null;
  }

  /** A start date text "day-month-year" (month from 0, years since 1900) as a date, or null. */
  static LocalDate startDate(String text) {
    int[] parts = new int[3];
    int part = 0;
    int digits = 0;
    for (int i = 0; i < text.length(); i++) {
      char ch = text.charAt(i);
      if (ch >= '0' && ch <= '9') {
        parts[part] = 10 * parts[part] + (ch - '0');
        if (++digits > (part == 2 ? 3 : 2)) return null;
      } else if (ch == '-' && digits > 0 && part < 2) {
        part++;
        digits = 0;
      } else {
        return null;
      }
    }
    if (part != 2 || digits == 0) return null;
    return date(parts[2], parts[1], parts[0]);
  }

  // Relationship.Tmp: one link a line.
  private void readRelationships() {
    NetworkFile.read(dir, RELATIONSHIP, false, problems, line -> {
      Columns c = new Columns(RELATIONSHIP, line, problems);
      c.length("a Relationship.Tmp line", 33);
      c.bar(12);
      c.bar(25);
      c.bar(28);
      String activity = c.required(0, 12, "activity identifier");
      String linked = c.required(13, 12, "linked activity identifier");
      String type = c.ok() ? c.raw(26, 2) : null;
      if (c.ok() && type.equals("  ")) {
        type = "FS";  // a blank type letter (or none) in the interface file means FS
      } else if (c.ok() && !type.equals("FS") && !type.equals("FF") && !type.equals("SS")) {
        c.fail("columns 26-27: the relationship type must be FS, FF, SS or blank, not \"" + type
            + "\"");
      }
      Integer lag = c.rightInteger(29, 4, "lag");
      int from = activityKnown(c, 0, activity);
      int to = activityKnown(c, 13, linked);
      if (c.ok()) {
        counts.add(RowCounts.RELATIONSHIPS, 1);
        if (sink != null) sink.relationship(from, to, type, lag == null ? 0 : lag);
      }
    });
  }

  // Resource.Tmp: one resource assignment a line.
  private void readAssignments() {
    NetworkFile.read(dir, RESOURCE, false, problems, line -> {
      Columns c = new Columns(RESOURCE, line, problems);
      c.length("a Resource.Tmp line", 30);
      c.bar(12);
      c.bar(20);
      c.bar(29);
      c.blank(21, 1);
      String activity = c.required(0, 12, "activity identifier");
      String resource = c.ok() ? c.value(13, 7) : null;
      double quantity = c.decimal(22, 7, "quantity");
      if (!c.ok()) return;
      if (resource.isEmpty()) {
        // A resource assignment record without any assignment gives a line without resource and
        // quantity: there is nothing to load.
        if (!Double.isNaN(quantity)) c.fail("columns 13-19: the resource code is blank");
        activityKnown(c, 0, activity);
        return;
      }
      int a = activityKnown(c, 0, activity);
      int r = resourceKnown(c, 13, 7, resource);
      if (c.ok()) {
        counts.add(RowCounts.ASSIGNMENTS, 1);
        if (sink != null) sink.assignment(a, r, quantity);
      }
    });
  }

  // Cost.Tmp (only when costs are exported): one cost entry a line.
  private void readCosts() {
    NetworkFile.read(dir, COST, true, problems, line -> {
      Columns c = new Columns(COST, line, problems);
      c.length("a Cost.Tmp line", 34);
      c.bar(12);
      c.bar(21);
      c.bar(23);
      c.bar(32);
      String activity = c.required(0, 12, "activity identifier");
      String resourceText = c.required(13, 8, "resource");
      double amount = c.decimal(24, 8, "amount");
      if (c.ok() && Double.isNaN(amount)) c.fail("columns 24-31: the amount is blank");
      int a = activityKnown(c, 0, activity);
      // JUNK: no procurement resource applies to the activity; the cost is loaded without one.
      String resource = "JUNK".equals(resourceText) ? null : resourceText;
      int r = resource == null ? -1 : resourceKnown(c, 13, 8, resource);
      if (!c.ok()) return;
      counts.add(RowCounts.COSTS, 1);
      if (sink != null) {
        sink.cost(a, r, resourceText, nullIfBlank(c.raw(22, 1)), amount,
            nullIfBlank(c.raw(33, 1)));
      }
    });
  }

  // Curve.Tmp (only when costs are exported): curve definitions, each followed by an empty line.
  private void readCurves() {
    NetworkFile.read(dir, CURVE, true, problems, line -> {
      String text = line.text();
      if (text.isEmpty()) return;
      if (!text.startsWith("CURV")) {
        problems.add(CURVE, line.number(), "a curve definition must begin with \"CURV\"");
      } else if (text.length() > MAX_CURVE_LINE) {
        problems.add(CURVE, line.number(), "a curve definition must be at most " + MAX_CURVE_LINE
            + " characters long, not " + text.length());
      } else {
        counts.add(RowCounts.CURVES, 1);
        if (sink != null) sink.curve(curveSeq, text);
        curveSeq++;
      }
    });
  }

  /**
   * Checks that {@code identifier} is an activity of Activity.Tmp (when that file was sound);
   * returns its number, -1 when unknown.
   */
  private int activityKnown(Columns c, int column, String identifier) {
    if (!c.ok()) return -1;
    int index = activities.find(identifier);
    if (index < 0 && !problems.hasProblemsIn(ACTIVITY)) {
      c.fail(Columns.where(column, 12) + ": activity \"" + identifier + "\" is not in Activity.Tmp");
    }
    return index;
  }

  /**
   * Checks that {@code code} is a resource of Retl.Tmp (when that file was sound); returns its
   * number, -1 when unknown.
   */
  private int resourceKnown(Columns c, int column, int width, String code) {
    if (!c.ok()) return -1;
    Integer index = resourceIndexes.get(code);
    if (index == null && !problems.hasProblemsIn(RETL)) {
      c.fail(Columns.where(column, width) + ": resource \"" + code + "\" is not in Retl.Tmp");
    }
    return index == null ? -1 : index;
  }

  private static String nullIfBlank(String text) {
    return text.isBlank() ? null : text;
  }
}
