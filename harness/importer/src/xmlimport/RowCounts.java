package xmlimport;

/** Rows per table of one load, in the order of {@link #TABLES}. */
final class RowCounts {
  /** The tables whose rows are counted per revision. */
  static final String[] TABLES = {
    "activities", "relationships", "resources", "resource_assignments", "code_values",
    "activity_codes", "costs", "curves"
  };

  static final int ACTIVITIES = 0;
  static final int RELATIONSHIPS = 1;
  static final int RESOURCES = 2;
  static final int ASSIGNMENTS = 3;
  static final int CODE_VALUES = 4;
  static final int ACTIVITY_CODES = 5;
  static final int COSTS = 6;
  static final int CURVES = 7;

  private final long[] rows = new long[TABLES.length];

  void add(int table, long n) {
    rows[table] += n;
  }

  long get(int table) {
    return rows[table];
  }

  void set(int table, long n) {
    rows[table] = n;
  }
}
