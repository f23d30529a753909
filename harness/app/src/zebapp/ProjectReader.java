package zebapp;

import java.math.BigDecimal;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.time.LocalDate;
import java.time.format.DateTimeParseException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.FutureTask;

/**
 * Everything the application reads from the schedule database, and nothing else does: a project
 * by name (or the one loaded last) into a {@link ProjectData}, and on demand the codes and the
 * further tables. Every value goes through a statement parameter. A child table is joined to its
 * activities as "CROSS JOIN" with the condition in WHERE, which SQLite takes as the order of the
 * loops: the child rows are read once in id order, each looking up its activity, instead of
 * each activity searching its children and the result being sorted.
 */
final class ProjectReader {
  /** The first rows of a table and how many it has in all. */
  record Rows(List<String[]> rows, long total) {}

  /** The cost lines of one cost type (null: none): how many, and their amounts added up. */
  record CostType(String type, long lines, BigDecimal sum) {}

  /** The cost lines per cost type, and over all of them. */
  record CostTotals(List<CostType> byType, BigDecimal all, long lines) {}

  /**
   * Rows per round trip of the long results (activities, relationships, codes): a server's
   * driver holds that many at a time instead of the whole result (the reader's connections read
   * in a transaction, where it can); SQLite steps through the rows anyway.
   */
  static final int FETCH_SIZE = 10_000;

  /** How many parts the relationships are read in at once, each on a connection of its own. */
  private static final int LINK_PARTS = 3;

  private final Connection c;
  private final xmlimport.ConnectionOpener opener;

  /** A reader on {@code c}; with an {@code opener}, large reads run on several connections. */
  ProjectReader(Connection c, xmlimport.ConnectionOpener opener) {
    this.c = c;
    this.opener = opener;
  }

  /** The names of the loaded projects, in order. */
  List<String> projectNames() throws SQLException {
    List<String> names = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement(
            "SELECT DISTINCT name FROM projects ORDER BY name");
        ResultSet r = s.executeQuery()) {
      while (r.next()) names.add(r.getString(1));
    }
    return names;
  }

  /** The further tables of a project: their first rows, their counts, the cost totals. */
  record Extras(CostTotals costs, Rows resources, Rows assignments, Rows costLines, Rows curves) {}

  /**
   * The project row of {@code name} (its newest), or of the one loaded last when {@code name} is
   * null; null when there is none.
   */
  ProjectData.Header header(String name) throws SQLException {
    String sql = "SELECT p.project_id, p.name, p.title, p.eps_id, p.eps_name, p.obs_name,"
        + " p.project_date, p.week_start_day, p.days_per_week, p.run_mode, u.name, p.loaded_at"
        + " FROM projects p JOIN users u ON u.user_id = p.loaded_by"
        + (name == null ? "" : " WHERE p.name = ?") + " ORDER BY p.project_id DESC LIMIT 1";
    try (PreparedStatement s = c.prepareStatement(sql)) {
      if (name != null) s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        if (!r.next()) return null;
        return new ProjectData.Header(r.getLong(1), r.getString(2), r.getString(3),
            r.getString(4), r.getString(5), r.getString(6), date(r.getString(7)), r.getString(8),
            r.getInt(9), r.getString(10), r.getString(11), r.getString(12));
      }
    }
  }

  /**
   * The project of {@code header}: its activities, links and code types. The relationships are
   * read meanwhile, in parts by relationship id, on connections of their own when there is an
   * opener.
   */
  ProjectData project(ProjectData.Header header) throws SQLException {
    long project = header.id();
    List<ProjectData.CodeType> types = codeTypes(project);

    int count = (int) countOf("SELECT count(*) FROM activities WHERE project_id = ?", project);
    long[] range = new long[2];
    try (PreparedStatement s = c.prepareStatement(
            "SELECT min(relationship_id), max(relationship_id) FROM relationships");
        ResultSet r = s.executeQuery()) {
      if (r.next()) {
        range[0] = r.getLong(1);
        range[1] = r.getLong(2);
      }
    }
    int parts = opener == null || range[1] - range[0] < LINK_PARTS ? 1 : LINK_PARTS;
    List<FutureTask<Links>> pending = new ArrayList<>();
    long step = (range[1] - range[0]) / parts + 1;
    // Room at first for three relationships per activity, shared out among the parts.
    long expected = Math.min(step, 3L * count / parts + 1024);
    for (int i = 0; i < parts; i++) {
      long from = range[0] + i * step;
      long to = Math.min(range[1], from + step - 1);
      FutureTask<Links> task = new FutureTask<>(() -> {
        if (opener == null) return links(c, project, from, to, expected);
        try (Connection own = opener.open()) {
          return links(own, project, from, to, expected);
        }
      });
      pending.add(task);
      if (opener != null) {
        Thread t = new Thread(task, "relationships " + i);
        t.setDaemon(true);
        t.start();
      }
    }

    // The activities in id order, which is their load order (the importer adds them in file
    // order); the scan needs no sort. Descriptions and remaining durations are read for the
    // activities shown only (details).
    long[] ids = new long[count];
    long[] lines = new long[count];
    String[] identifiers = new String[count];
    long[] original = new long[count];
    int[] start = new int[count];
    int n = 0;
    try (PreparedStatement s = c.prepareStatement("SELECT activity_id, line, identifier,"
        + " original_duration_hours, start_date FROM activities WHERE +project_id = ?"
        + " ORDER BY activity_id")) {
      s.setFetchSize(FETCH_SIZE);
      s.setLong(1, project);
      try (ResultSet r = s.executeQuery()) {
        while (r.next() && n < count) {
          ids[n] = r.getLong(1);
          lines[n] = r.getLong(2);
          identifiers[n] = r.getString(3);
          original[n] = ticks(r.getDouble(4));
          String d = r.getString(5);
          start[n] = d == null ? ProjectData.NO_DATE : epochDay(d);
          n++;
        }
      }
    }
    if (!ascending(lines, n)) {
      int[] order = sortedBy(lines, n);
      ids = permute(ids, order);
      identifiers = permute(identifiers, order);
      original = permute(original, order);
      start = permute(start, order);
    }
    IdIndex index = new IdIndex(ids, n);

    int links = 0;
    List<Links> read = new ArrayList<>();
    for (FutureTask<Links> task : pending) {
      if (opener == null) task.run();
      Links part = join(task);
      read.add(part);
      links += part.count;
    }
    int[] from = new int[links];
    int[] to = new int[links];
    byte[] type = new byte[links];
    int[] lag = new int[links];
    links = 0;
    for (Links part : read) {
      for (int k = 0; k < part.count; k++) {
        int a = index.of(part.from[k]);
        int b = index.of(part.to[k]);
        if (a < 0 || b < 0) continue;
        from[links] = a;
        to[links] = b;
        type[links] = part.type[k];
        lag[links] = part.lag[k];
        links++;
      }
    }
    ProjectData data = new ProjectData(header, types, n, ids, identifiers, new String[n], original,
        new long[n], start, links, from, to, type, lag);
    data.replaceSummary = replaceSummary(header);
    return data;
  }

  /**
   * What the load of this project replaced, the line under the report's title; null when it
   * replaced nothing.
   */
  private String replaceSummary(ProjectData.Header header) throws SQLException {
    return ReplaceSummary.of(c, header.id());
  }

  /** Relationships as read: activity ids, types, lags. */
  private static final class Links {
    int count;
    long[] from;
    long[] to;
    byte[] type;
    int[] lag;

    /** Room for {@code expected} relationships at first. */
    Links(long expected) {
      int size = (int) Math.max(16, Math.min(expected, 1 << 24));
      from = new long[size];
      to = new long[size];
      type = new byte[size];
      lag = new int[size];
    }

    void add(long a, long b, byte t, int l) {
      if (count == from.length) {
        int size = count + count / 2;
        from = Arrays.copyOf(from, size);
        to = Arrays.copyOf(to, size);
        type = Arrays.copyOf(type, size);
        lag = Arrays.copyOf(lag, size);
      }
      from[count] = a;
      to[count] = b;
      type[count] = t;
      lag[count] = l;
      count++;
    }
  }

  /**
   * The relationships of {@code project} with ids from {@code first} to {@code last}, with room
   * for {@code expected} of them at first.
   */
  private static Links links(Connection c, long project, long first, long last, long expected)
      throws SQLException {
    Links links = new Links(expected);
    try (PreparedStatement s = c.prepareStatement("SELECT r.activity_id, r.linked_activity_id,"
        + " CASE r.type WHEN 'SS' THEN 1 WHEN 'FF' THEN 2 ELSE 0 END, r.lag_hours"
        + " FROM relationships r CROSS JOIN activities a WHERE a.activity_id = r.activity_id"
        + " AND a.project_id = ? AND r.relationship_id BETWEEN ? AND ?"
        + " ORDER BY r.relationship_id")) {
      s.setFetchSize(FETCH_SIZE);
      s.setLong(1, project);
      s.setLong(2, first);
      s.setLong(3, last);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) links.add(r.getLong(1), r.getLong(2), (byte) r.getInt(3), r.getInt(4));
      }
    }
    return links;
  }

  /** What {@code task} returned, or the database error it ended with. */
  static <T> T join(FutureTask<T> task) throws SQLException {
    try {
      return task.get();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new SQLException("interrupted", e);
    } catch (ExecutionException e) {
      if (e.getCause() instanceof SQLException sql) throw sql;
      throw new SQLException(e.getCause());
    }
  }

  /**
   * For every activity the index of its value of code type {@code t}, -1 for none. The table is
   * scanned ("+" keeps SQLite from the index by type and value, which would look up every row
   * apart).
   */
  int[] codesOfType(ProjectData p, ProjectData.CodeType t) throws SQLException {
    int[] codes = new int[p.count];
    Arrays.fill(codes, -1);
    Map<Long, Integer> values = valueIndexes(t);
    IdIndex index = new IdIndex(p.activityIds, p.count);
    try (PreparedStatement s = c.prepareStatement(
        "SELECT activity_id, code_value_id FROM activity_codes WHERE +code_type_id = ?")) {
      s.setFetchSize(FETCH_SIZE);
      s.setLong(1, t.id());
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          int a = index.of(r.getLong(1));
          Integer v = values.get(r.getLong(2));
          if (a >= 0 && v != null) codes[a] = v;
        }
      }
    }
    return codes;
  }

  /**
   * Reads the descriptions and remaining durations of every activity into {@code p}, in one scan
   * of the project's activities.
   */
  void describe(ProjectData p) throws SQLException {
    IdIndex index = new IdIndex(p.activityIds, p.count);
    try (PreparedStatement s = c.prepareStatement("SELECT activity_id, description,"
        + " remaining_duration_hours FROM activities WHERE +project_id = ?")) {
      s.setLong(1, p.header.id());
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          int a = index.of(r.getLong(1));
          if (a < 0) continue;
          p.descriptions[a] = r.getString(2);
          p.remainingTicks[a] = ticks(r.getDouble(3));
        }
      }
    }
  }

  /**
   * Reads the descriptions and remaining durations of the activities {@code shown} into {@code
   * p}, and returns their codes: for each of them, per code type in order, the index of its value
   * or -1.
   */
  int[][] details(ProjectData p, int[] shown) throws SQLException {
    Map<Long, Integer> typeIndex = new HashMap<>();
    List<Map<Long, Integer>> values = new ArrayList<>();
    for (ProjectData.CodeType t : p.codeTypes) {
      typeIndex.put(t.id(), values.size());
      values.add(valueIndexes(t));
    }
    int[][] codes = new int[shown.length][p.codeTypes.size()];
    try (PreparedStatement a = c.prepareStatement("SELECT description, remaining_duration_hours"
            + " FROM activities WHERE activity_id = ?");
        PreparedStatement s = c.prepareStatement(
            "SELECT code_type_id, code_value_id FROM activity_codes WHERE activity_id = ?")) {
      for (int i = 0; i < shown.length; i++) {
        a.setLong(1, p.activityIds[shown[i]]);
        try (ResultSet r = a.executeQuery()) {
          if (r.next()) {
            p.descriptions[shown[i]] = r.getString(1);
            p.remainingTicks[shown[i]] = ticks(r.getDouble(2));
          }
        }
        Arrays.fill(codes[i], -1);
        s.setLong(1, p.activityIds[shown[i]]);
        try (ResultSet r = s.executeQuery()) {
          while (r.next()) {
            Integer t = typeIndex.get(r.getLong(1));
            if (t == null) continue;
            Integer v = values.get(t).get(r.getLong(2));
            if (v != null) codes[i][t] = v;
          }
        }
      }
    }
    return codes;
  }

  /** The first {@code limit} rows of each further table of the project, and the cost totals. */
  Extras extras(ProjectData.Header header, int limit) throws SQLException {
    return extras(header, limit, "");
  }

  /**
   * The further tables, the resource assignments and the cost lines of the activities whose
   * identifiers begin with {@code prefix} only.
   */
  Extras extras(ProjectData.Header header, int limit, String prefix) throws SQLException {
    long project = header.id();
    return new Extras(costTotals(project), resources(project, limit),
        assignments(project, limit, prefix), costs(project, limit, prefix),
        curves(project, limit));
  }

  /** The condition on the activity a of a row: its identifier begins with the prefix. */
  private static final String PREFIX = " AND substr(a.identifier, 1, ?) = ?";

  /** The first {@code limit} resources (code, unit, description). */
  private Rows resources(long project, int limit) throws SQLException {
    return rows("SELECT code, unit, description FROM resources WHERE project_id = ?"
        + " ORDER BY resource_id LIMIT ?",
        "SELECT count(*) FROM resources WHERE project_id = ?", project, limit);
  }

  /** The first {@code limit} resource assignments (activity, resource, quantity). */
  private Rows assignments(long project, int limit, String prefix) throws SQLException {
    return rows("SELECT a.identifier, r.code, x.quantity FROM resource_assignments x"
        + " CROSS JOIN activities a JOIN resources r ON r.resource_id = x.resource_id"
        + " WHERE a.activity_id = x.activity_id AND a.project_id = ?" + PREFIX
        + " ORDER BY x.assignment_id LIMIT ?",
        "SELECT count(*) FROM resource_assignments x CROSS JOIN activities a"
        + " WHERE a.activity_id = x.activity_id AND a.project_id = ?" + PREFIX, project, limit,
        prefix);
  }

  /** The first {@code limit} cost lines (activity, resource, cost type, amount, curve). */
  private Rows costs(long project, int limit, String prefix) throws SQLException {
    return rows("SELECT a.identifier, COALESCE(r.code, x.resource_text || ' (no resource)'),"
        + " x.cost_type, x.amount, x.curve_code FROM costs x CROSS JOIN activities a"
        + " LEFT JOIN resources r ON r.resource_id = x.resource_id"
        + " WHERE a.activity_id = x.activity_id AND a.project_id = ?" + PREFIX
        + " ORDER BY x.cost_id LIMIT ?",
        "SELECT count(*) FROM costs x CROSS JOIN activities a"
        + " WHERE a.activity_id = x.activity_id AND a.project_id = ?" + PREFIX, project, limit,
        prefix);
  }

  /** The first {@code limit} spending curve definitions. */
  private Rows curves(long project, int limit) throws SQLException {
    return rows("SELECT definition FROM curves WHERE project_id = ? ORDER BY seq LIMIT ?",
        "SELECT count(*) FROM curves WHERE project_id = ?", project, limit);
  }

  /** The amounts of the cost lines added up per cost type, and over all lines. */
  private CostTotals costTotals(long project) throws SQLException {
    List<CostType> byType = new ArrayList<>();
    BigDecimal all = BigDecimal.ZERO;
    long lines = 0;
    try (PreparedStatement s = c.prepareStatement("SELECT x.cost_type, count(*), sum(x.amount)"
        + " FROM costs x CROSS JOIN activities a WHERE a.activity_id = x.activity_id"
        + " AND a.project_id = ? GROUP BY x.cost_type ORDER BY x.cost_type")) {
      s.setLong(1, project);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          BigDecimal sum = decimal(r.getString(3));
          byType.add(new CostType(r.getString(1), r.getLong(2), sum));
          lines += r.getLong(2);
          all = all.add(sum);
        }
      }
    }
    return new CostTotals(byType, all, lines);
  }

  private List<ProjectData.CodeType> codeTypes(long project) throws SQLException {
    Map<Long, ProjectData.CodeType> types = new LinkedHashMap<>();
    try (PreparedStatement s = c.prepareStatement("SELECT code_type_id, title FROM code_types"
        + " WHERE project_id = ? ORDER BY seq")) {
      s.setLong(1, project);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          types.put(r.getLong(1), new ProjectData.CodeType(r.getLong(1), r.getString(2),
              new ArrayList<>(), new ArrayList<>()));
        }
      }
    }
    try (PreparedStatement s = c.prepareStatement("SELECT v.code_type_id, v.code, v.description"
        + " FROM code_values v JOIN code_types t ON t.code_type_id = v.code_type_id"
        + " WHERE t.project_id = ? ORDER BY v.code_type_id, v.number")) {
      s.setLong(1, project);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          ProjectData.CodeType t = types.get(r.getLong(1));
          t.codes().add(r.getString(2));
          t.descriptions().add(r.getString(3));
        }
      }
    }
    return List.copyOf(types.values());
  }

  /** Code value id to its index in the type's lists (the lists run in value number order). */
  private Map<Long, Integer> valueIndexes(ProjectData.CodeType t) throws SQLException {
    Map<Long, Integer> values = new HashMap<>();
    try (PreparedStatement s = c.prepareStatement("SELECT code_value_id FROM code_values"
        + " WHERE code_type_id = ? ORDER BY number")) {
      s.setLong(1, t.id());
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) values.put(r.getLong(1), values.size());
      }
    }
    return values;
  }

  private Rows rows(String sql, String countSql, long project, int limit) throws SQLException {
    List<String[]> rows = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement(sql)) {
      s.setLong(1, project);
      s.setInt(2, limit);
      try (ResultSet r = s.executeQuery()) {
        int columns = r.getMetaData().getColumnCount();
        while (r.next()) {
          String[] row = new String[columns];
          for (int i = 0; i < columns; i++) row[i] = orDash(r.getString(i + 1));
          rows.add(row);
        }
      }
    }
    return new Rows(rows, countOf(countSql, project));
  }

  /** {@link #rows(String, String, long, int)} with the prefix bound after the project. */
  private Rows rows(String sql, String countSql, long project, int limit, String prefix)
      throws SQLException {
    List<String[]> rows = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement(sql)) {
      s.setLong(1, project);
      s.setInt(2, prefix.length());
      s.setString(3, prefix);
      s.setInt(4, limit);
      try (ResultSet r = s.executeQuery()) {
        int columns = r.getMetaData().getColumnCount();
        while (r.next()) {
          String[] row = new String[columns];
          for (int i = 0; i < columns; i++) row[i] = orDash(r.getString(i + 1));
          rows.add(row);
        }
      }
    }
    long total;
    try (PreparedStatement s = c.prepareStatement(countSql)) {
      s.setLong(1, project);
      s.setInt(2, prefix.length());
      s.setString(3, prefix);
      try (ResultSet r = s.executeQuery()) {
        total = r.next() ? r.getLong(1) : 0;
      }
    }
    return new Rows(rows, total);
  }

  private long countOf(String sql, long project) throws SQLException {
    try (PreparedStatement s = c.prepareStatement(sql)) {
      s.setLong(1, project);
      try (ResultSet r = s.executeQuery()) {
        return r.next() ? r.getLong(1) : 0;
      }
    }
  }

  /** Hours in ticks, rounded to the tick; negative or not a number: 0. */
  static long ticks(double hours) {
    if (!(hours > 0)) return 0;
    // Far beyond any schedule; keeps every sum of a million of them inside a long.
    double cap = Long.MAX_VALUE / 4_000_000L;
    return Math.round(Math.min(cap, hours * Schedule.TICKS_PER_HOUR));
  }

  /** A date yyyy-mm-dd as its epoch day; not such a date: none. */
  private static int epochDay(String text) {
    LocalDate d = date(text);
    return d == null ? ProjectData.NO_DATE : (int) d.toEpochDay();
  }

  private static boolean ascending(long[] values, int n) {
    for (int i = 1; i < n; i++) {
      if (values[i - 1] > values[i]) return false;
    }
    return true;
  }

  /** The indexes 0..n-1 ordered by {@code keys} (stable). */
  private static int[] sortedBy(long[] keys, int n) {
    Integer[] order = new Integer[n];
    for (int i = 0; i < n; i++) order[i] = i;
    Arrays.sort(order, (a, b) -> Long.compare(keys[a], keys[b]));
    int[] result = new int[n];
    for (int i = 0; i < n; i++) result[i] = order[i];
    return result;
  }

  private static long[] permute(long[] values, int[] order) {
    long[] out = new long[order.length];
    for (int i = 0; i < order.length; i++) out[i] = values[order[i]];
    return out;
  }

  private static int[] permute(int[] values, int[] order) {
    int[] out = new int[order.length];
    for (int i = 0; i < order.length; i++) out[i] = values[order[i]];
    return out;
  }

  private static String[] permute(String[] values, int[] order) {
    String[] out = new String[order.length];
    for (int i = 0; i < order.length; i++) out[i] = values[order[i]];
    return out;
  }

  private static BigDecimal decimal(String text) {
    if (text == null) return BigDecimal.ZERO;
    try {
      return new BigDecimal(text.trim());
    } catch (NumberFormatException e) {
      return BigDecimal.ZERO;
    }
  }

  private static LocalDate date(String text) {
    if (text == null || text.isBlank()) return null;
    try {
      return LocalDate.parse(text.trim());
    } catch (DateTimeParseException e) {
      return null;
    }
  }

  private static String orDash(String value) {
    return value == null || value.isEmpty() ? "-" : value;
  }

  /** Activity id to load index: the ids sorted once, then looked up by binary search. */
  private static final class IdIndex {
    private final long[] keys;
    private final int[] positions;
    private boolean dense;

    IdIndex(long[] ids, int count) {
      boolean ascending = true;
      dense = count > 0;
      for (int i = 1; i < count && ascending; i++) ascending = ids[i - 1] < ids[i];
      keys = Arrays.copyOf(ids, count);
      positions = new int[count];
      if (ascending) {
        for (int i = 0; i < count; i++) positions[i] = i;
        dense = dense && keys[count - 1] - keys[0] == count - 1;
        return;
      }
      Integer[] order = new Integer[count];
      for (int i = 0; i < count; i++) order[i] = i;
      Arrays.sort(order, (a, b) -> Long.compare(ids[a], ids[b]));
      for (int i = 0; i < count; i++) {
        keys[i] = ids[order[i]];
        positions[i] = order[i];
      }
      dense = dense && keys[count - 1] - keys[0] == count - 1;
    }

    int of(long id) {
      int n = keys.length;
      // Ids without gaps (the usual case: a load adds its activities one after the other).
      if (dense) return id >= keys[0] && id - keys[0] < n ? positions[(int) (id - keys[0])] : -1;
      int at = Arrays.binarySearch(keys, id);
      return at < 0 ? -1 : positions[at];
    }
  }
}
