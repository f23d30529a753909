package xmlimport;

import java.math.BigDecimal;
import java.math.RoundingMode;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.time.DayOfWeek;
import java.time.LocalDate;
import java.time.format.DateTimeParseException;
import java.util.Arrays;
import java.util.BitSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.TreeMap;

/**
 * One schedule to review: a revision of the database or the network files of a check, as
 * arrays indexed by the activities' load order (no object per activity or link), with its
 * working time and its calculated schedule. What a review needs beyond the calculation is kept
 * small: per activity a fingerprint of its codes, whether it carries a resource or a cost, its
 * Activity.Tmp line; the costs added up by resource and by account. Descriptions are looked up
 * for the activities a review names only (from the database) or kept packed (from the files).
 */
public final class RevisionNetwork {
  /** No start-no-earlier-than date in {@link #notBeforeDay}. */
  static final int NO_DATE = Integer.MIN_VALUE;

  /** The project name, and the revision number (0: the network files of a check). */
  final String name;
  final int revision;
  final WorkWeek week;
  /** The project date as loaded (null: none, the week then counts from the day of loading). */
  final LocalDate projectDate;

  IdentifierIndex ids = new IdentifierIndex();
  int count;
  long[] duration = new long[1024];
  int[] notBeforeDay = new int[1024];
  long[] codePrint = new long[1024];
  /** Activities with a resource assignment or a cost line. */
  final BitSet resourced = new BitSet();

  int links;
  int[] from = new int[1024];
  int[] to = new int[1024];
  byte[] type = new byte[1024];
  int[] lagHours = new int[1024];

  /** Cost amounts added up by resource code, and by account code ("-" for none). */
  final Map<String, BigDecimal> costByResource = new TreeMap<>();
  final Map<String, BigDecimal> costByAccount = new TreeMap<>();

  private final Descriptions descriptions;
  private NetworkSchedule schedule;
  /**
   * An earlier revision read against a later network ({@link #readEarlier}): per activity the
   * later network's index of the same identifier, or {@code -1 - r} for the r-th activity the
   * later network lacks, whose identifier alone {@link #ids} holds. Null otherwise.
   */
  private RevisionNetwork later;
  private int[] laterIndex;
  /**
   * For an earlier revision read against a later one: the activities whose codes differ from
   * the later's (instead of a fingerprint per activity).
   */
  private BitSet codesDiffer;
  /** For {@link #indexOf} of an earlier revision: per later index, then per removed one. */
  private int[] earlierOf;

  /** Where the descriptions of the activities come from. */
  interface Descriptions {
    String of(RevisionNetwork n, int activity);
  }

  private RevisionNetwork(String name, int revision, LocalDate projectDate, String weekStartDay,
      int daysPerWeek, LocalDate loadDay, Descriptions descriptions) {
    this.name = name;
    this.revision = revision;
    this.projectDate = projectDate;
    this.week = new WorkWeek(projectDate != null ? projectDate : loadDay, dayOfWeek(weekStartDay),
        daysPerWeek);
    this.descriptions = descriptions;
  }

  /** The number of activities. */
  public int count() {
    return count;
  }

  /**
   * The Activity.Tmp line of activity {@code i} (0 for an activity of an earlier revision read
   * against a later one that the later one keeps: only the later lines are held).
   */
  int line(int i) {
    if (laterIndex == null) return ids.line(i);
    return laterIndex[i] >= 0 ? 0 : ids.line(-1 - laterIndex[i]);
  }

  /**
   * For an earlier revision read against {@code n}: per activity the index in {@code n}, or a
   * negative number where {@code n} lacks it (null when read otherwise). Read only.
   */
  int[] laterIndexes(RevisionNetwork n) {
    return later == n ? laterIndex : null;
  }

  /** True when the codes of activity {@code i} differ from those of {@code n}'s {@code k}. */
  boolean codesDiffer(int i, RevisionNetwork n, int k) {
    if (codesDiffer != null && later == n) return codesDiffer.get(i);
    return codePrint[i] != n.codePrint[k];
  }

  /**
   * Gives back the memory of the link ends ({@link #from}, {@link #to}) of an earlier revision
   * read against a later one, once its schedule is made and its links matched: it serves one
   * comparison. The links' count, types and lags stay.
   */
  void forgetLinkEnds() {
    if (later == null || schedule == null) throw new IllegalStateException("still needed");
    from = null;
    to = null;
  }

  /** The number of relationships. */
  public int links() {
    return links;
  }

  /** The working time of the project. */
  public WorkWeek week() {
    return week;
  }

  /** The identifier of activity {@code i}. */
  public String identifier(int i) {
    if (laterIndex == null) return ids.identifier(i);
    int k = laterIndex[i];
    return k >= 0 ? later.identifier(k) : ids.identifier(-1 - k);
  }

  /** The description of activity {@code i}. */
  public String description(int i) {
    String d = descriptions.of(this, i);
    return d == null ? "" : d;
  }

  /** The index of activity {@code identifier}, or -1. */
  public int indexOf(String identifier) {
    if (identifier.length() > IdentifierIndex.MAX_LENGTH) return -1;
    if (laterIndex == null) return ids.find(identifier);
    if (earlierOf == null) {
      int[] of = new int[later.count + ids.size()];
      Arrays.fill(of, -1);
      for (int j = 0; j < count; j++) {
        int k = laterIndex[j];
        of[k >= 0 ? k : later.count + (-1 - k)] = j;
      }
      earlierOf = of;
    }
    int k = later.indexOf(identifier);
    if (k >= 0) return earlierOf[k];
    int r = ids.find(identifier);
    return r < 0 ? -1 : earlierOf[later.count + r];
  }

  /** The calculated schedule (made on first use). */
  public NetworkSchedule schedule() {
    if (schedule == null) {
      schedule = new NetworkSchedule(count, duration, notBeforeTicks(week), links, from, to, type,
          lagHours);
    }
    return schedule;
  }

  /** Drops the calculated schedule, to give its memory back. */
  void forgetSchedule() {
    schedule = null;
  }

  /** The start-no-earlier-than times in ticks counted in {@code w}. */
  long[] notBeforeTicks(WorkWeek w) {
    long[] ticks = new long[count];
    for (int i = 0; i < count; i++) {
      ticks[i] = notBeforeDay[i] == NO_DATE ? NetworkSchedule.NONE
          : w.hoursTo(LocalDate.ofEpochDay(notBeforeDay[i])) * NetworkSchedule.TICKS_PER_HOUR;
    }
    return ticks;
  }

  long[] lagTicks() {
    long[] lag = new long[links];
    for (int k = 0; k < links; k++) lag[k] = lagHours[k] * NetworkSchedule.TICKS_PER_HOUR;
    return lag;
  }

  /** The date of the project finish (the day of its last worked hour). */
  public LocalDate finishDate() {
    return week.dateOfDay(schedule().finishDay());
  }

  /** Working days from the start to the finish, both counted (0 for nothing to do). */
  public long workingDays() {
    NetworkSchedule s = schedule();
    return s.finish() <= 0 ? 0 : s.finishDay() + 1;
  }

  // Building.

  /** Room for {@code activities} and {@code links} at once, so that no array grows. */
  private void reserve(int activities, int linkCount) {
    int a = Math.max(activities, 16);
    if (count == 0 && a > 1024 && later == null) ids = new IdentifierIndex(a);
    if (a > duration.length) {
      duration = Arrays.copyOf(duration, a);
      notBeforeDay = Arrays.copyOf(notBeforeDay, a);
      if (codePrint != null) codePrint = Arrays.copyOf(codePrint, a);
    }
    if (later != null && a > laterIndex.length) laterIndex = Arrays.copyOf(laterIndex, a);
    int l = Math.max(linkCount, 16);
    if (l > from.length) {
      from = Arrays.copyOf(from, l);
      to = Arrays.copyOf(to, l);
      type = Arrays.copyOf(type, l);
      lagHours = Arrays.copyOf(lagHours, l);
    }
  }

  private int addActivity(String identifier, int fileLine, double hours, LocalDate notBefore,
      long print) {
    int index;
    if (later == null) {
      index = ids.add(identifier, fileLine);
      if (index < 0) return -1;
    } else {
      // Kept activities by the later index alone; only those it lacks by identifier.
      int k = later.indexOf(identifier);
      if (k < 0) {
        int r = ids.add(identifier, fileLine);
        if (r < 0) return -1;
        k = -1 - r;
      }
      index = count;
      if (index == laterIndex.length) {
        laterIndex = Arrays.copyOf(laterIndex, index + index / 2 + 16);
      }
      laterIndex[index] = k;
    }
    if (index == duration.length) {
      int size = index + index / 2 + 16;
      duration = Arrays.copyOf(duration, size);
      notBeforeDay = Arrays.copyOf(notBeforeDay, size);
      if (codePrint != null) codePrint = Arrays.copyOf(codePrint, size);
    }
    duration[index] = ticks(hours);
    notBeforeDay[index] = notBefore == null ? NO_DATE : (int) notBefore.toEpochDay();
    if (codePrint != null) codePrint[index] = print;
    count = index + 1;
    return index;
  }

  private void addLink(int a, int b, String typeText, int lag) {
    addLink(a, b, typeOf(typeText), lag);
  }

  private void addLink(int a, int b, byte linkType, int lag) {
    if (links == from.length) {
      int size = links + links / 2 + 16;
      from = Arrays.copyOf(from, size);
      to = Arrays.copyOf(to, size);
      type = Arrays.copyOf(type, size);
      lagHours = Arrays.copyOf(lagHours, size);
    }
    from[links] = a;
    to[links] = b;
    type[links] = linkType;
    lagHours[links] = lag;
    links++;
  }

  static byte typeOf(String text) {
    return switch (text == null ? "" : text.trim()) {
      case "SS" -> NetworkSchedule.SS;
      case "FF" -> NetworkSchedule.FF;
      default -> NetworkSchedule.FS;
    };
  }

  static String typeName(byte type) {
    return switch (type) {
      case NetworkSchedule.SS -> "SS";
      case NetworkSchedule.FF -> "FF";
      default -> "FS";
    };
  }

  /** Hours in ticks, rounded to the tick; negative or not a number: 0. */
  static long ticks(double hours) {
    if (!(hours > 0)) return 0;
    double cap = Long.MAX_VALUE / 4_000_000L;
    return Math.round(Math.min(cap, hours * NetworkSchedule.TICKS_PER_HOUR));
  }

  private static void addCost(Map<String, BigDecimal> sums, String key, BigDecimal amount) {
    sums.merge(key == null || key.isEmpty() ? "-" : key, amount, BigDecimal::add);
  }

  private static DayOfWeek dayOfWeek(String name) {
    try {
      return DayOfWeek.valueOf(name.trim().toUpperCase(Locale.ROOT));
    } catch (RuntimeException e) {
      return DayOfWeek.MONDAY;
    }
  }

  private static LocalDate date(String text) {
    if (text == null || text.isBlank()) return null;
    try {
      return LocalDate.parse(text.trim().substring(0, Math.min(10, text.trim().length())));
    } catch (DateTimeParseException e) {
      return null;
    }
  }

  /** True for a code type that holds the cost accounts. */
  static boolean isAccountType(String title) {
    return title.toUpperCase(Locale.ROOT).contains("ACCOUNT");
  }

  // From the database.

  /**
   * Reads revision {@code projectId} of the database. The project's rows are read along their
   * ids (the load order), so no read needs a sort.
   */
  static RevisionNetwork read(Connection c, long projectId) throws SQLException {
    return read(c, null, projectId, true, true, null);
  }

  /**
   * Reads revision {@code projectId}; without {@code codes} the activities' codes and the cost
   * sums are not read (the health needs neither).
   */
  static RevisionNetwork read(Connection c, long projectId, boolean codes) throws SQLException {
    return read(c, null, projectId, codes, true, null);
  }

  /**
   * Reads revision {@code projectId}, its codes and cost sums when {@code codes}, which
   * activities carry a resource or a cost when {@code resources}.
   */
  static RevisionNetwork read(Connection c, long projectId, boolean codes, boolean resources)
      throws SQLException {
    return read(c, null, projectId, codes, resources, null);
  }

  /**
   * As {@link #read(Connection, long, boolean, boolean)}, the relationships read on
   * {@code side} (a second connection to the same database, or null for none) while {@code c}
   * reads the codes, the resources and the costs.
   */
  static RevisionNetwork read(Connection c, Connection side, long projectId, boolean codes,
      boolean resources) throws SQLException {
    return read(c, side, projectId, codes, resources, null);
  }

  /**
   * Reads revision {@code projectId} as the earlier side of a comparison with {@code later}:
   * its activities are numbered in their own load order, but those that {@code later} keeps
   * are named by {@code later}'s index instead of an identifier index of their own (so two
   * revisions of a million activities fit a small heap), and which activities carry a resource
   * is not read (a comparison does not ask).
   */
  static RevisionNetwork readEarlier(Connection c, long projectId, RevisionNetwork later)
      throws SQLException {
    return read(c, null, projectId, true, false, later);
  }

  /** As {@link #readEarlier(Connection, long, RevisionNetwork)}, relationships on {@code side}. */
  static RevisionNetwork readEarlier(Connection c, Connection side, long projectId,
      RevisionNetwork later) throws SQLException {
    return read(c, side, projectId, true, false, later);
  }

  /** Rows fetched at a time: a server sends a large result in parts instead of all at once. */
  private static final int FETCH = 10_000;

  private static PreparedStatement query(Connection c, String sql, long... values)
      throws SQLException {
    PreparedStatement s = c.prepareStatement(sql);
    try {
      s.setFetchSize(FETCH);
      for (int i = 0; i < values.length; i++) s.setLong(i + 1, values[i]);
      return s;
    } catch (SQLException e) {
      s.close();
      throw e;
    }
  }

  private static RevisionNetwork read(Connection c, Connection side, long projectId,
      boolean codes, boolean resources, RevisionNetwork later) throws SQLException {
    // A PostgreSQL driver fetches in parts only within a transaction; else it holds every row.
    boolean server = c.getMetaData().getURL().startsWith("jdbc:postgresql:");
    // A server's connections would not read one snapshot: there everything is read on c.
    if (server) side = null;
    boolean ownTransaction = server && c.getAutoCommit();
    if (ownTransaction) c.setAutoCommit(false);
    try {
      return readRows(c, side, projectId, codes, resources, later);
    } finally {
      if (ownTransaction) {
        c.rollback();  // read only
        c.setAutoCommit(true);
      }
    }
  }

  private static RevisionNetwork readRows(Connection c, Connection side, long projectId,
      boolean codes, boolean resources, RevisionNetwork later) throws SQLException {
    RevisionNetwork n;
    try (PreparedStatement s = c.prepareStatement("SELECT name, revision, project_date,"
        + " week_start_day, days_per_week, loaded_at FROM projects WHERE project_id = ?")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        if (!r.next()) throw new SQLException("no project row " + projectId);
        String loaded = r.getString(6);
        LocalDate loadDay = date(loaded);
        n = new RevisionNetwork(r.getString(1), r.getInt(2), date(r.getString(3)),
            r.getString(4), r.getInt(5), loadDay == null ? LocalDate.now() : loadDay,
            new DatabaseDescriptions(c, projectId));
      }
    }
    if (later != null) {
      n.later = later;
      n.laterIndex = new int[1024];
      n.codePrint = null;
      n.codesDiffer = new BitSet();
    }
    long firstId = Long.MAX_VALUE;
    long lastId = Long.MIN_VALUE;
    try (PreparedStatement s = c.prepareStatement(
        "SELECT min(activity_id), max(activity_id) FROM activities WHERE project_id = ?")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        if (r.next() && r.getObject(1) != null) {
          firstId = r.getLong(1);
          lastId = r.getLong(2);
        }
      }
    }
    if (firstId == Long.MAX_VALUE) return n;
    RowCounts recorded = Revisions.recorded(c, projectId);
    n.reserve((int) Math.min(Integer.MAX_VALUE - 8, recorded.get(RowCounts.ACTIVITIES)),
        (int) Math.min(Integer.MAX_VALUE - 8, recorded.get(RowCounts.RELATIONSHIPS)));
    ActivityIndex index = new ActivityIndex(firstId);
    long rows = 0;
    try (PreparedStatement s = query(c, "SELECT activity_id, identifier, line,"
        + " original_duration_hours, start_date FROM activities"
        + " WHERE activity_id BETWEEN ? AND ? AND +project_id = ? ORDER BY activity_id",
        firstId, lastId, projectId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        rows++;
        int i = n.addActivity(r.getString(2), r.getInt(3), r.getDouble(4),
            date(r.getString(5)), 0);
        if (i >= 0) index.add(i, r.getLong(1));
      }
    }
    index.done();
    // Every id from the first to the last is one of the project's: its rows need no join.
    boolean whole = index.dense() && rows == lastId - firstId + 1;
    if (n.codesDiffer != null) {
      // No codes read yet: those with later codes differ.
      for (int j = 0; j < n.count; j++) {
        int k = n.laterIndex[j];
        if (k >= 0 && later.codePrint[k] != 0) n.codesDiffer.set(j);
      }
    }
    // With a second connection the relationships are read alongside the rest: each side fills
    // fields of its own (the links here, the codes, resources and costs on c).
    RevisionNetwork network = n;
    long first = firstId;
    long last = lastId;
    SQLException[] linkFailure = new SQLException[1];
    Thread linkReader = side == null ? null : new Thread(() -> {
      try {
        readLinks(side, network, index, projectId, first, last, whole);
      } catch (SQLException e) {
        linkFailure[0] = e;
      }
    }, "relationships");
    if (linkReader == null) {
      readLinks(c, n, index, projectId, firstId, lastId, whole);
    } else {
      linkReader.setDaemon(true);
      linkReader.start();
    }
    try {
      readRest(c, n, index, projectId, firstId, lastId, codes, resources);
    } finally {
      if (linkReader != null) join(linkReader);
    }
    if (linkFailure[0] != null) throw linkFailure[0];
    return n;
  }

  private static void join(Thread t) {
    boolean interrupted = false;
    while (true) {
      try {
        t.join();
        break;
      } catch (InterruptedException e) {
        interrupted = true;
      }
    }
    if (interrupted) Thread.currentThread().interrupt();
  }

  /** The codes, which activities carry a resource or a cost, and the cost sums. */
  private static void readRest(Connection c, RevisionNetwork n, ActivityIndex index,
      long projectId, long firstId, long lastId, boolean codes, boolean resources)
      throws SQLException {
    Accounts accounts = codes ? readCodes(c, n, index, projectId, firstId, lastId) : null;
    // The activities that carry neither a resource nor a cost, found by the indexes of both.
    n.resourced.set(0, n.count);
    if (resources) try (PreparedStatement s = query(c, "SELECT a.activity_id FROM activities a"
        + " WHERE a.activity_id BETWEEN ? AND ? AND +a.project_id = ?"
        + " AND NOT EXISTS (SELECT 1 FROM resource_assignments x"
        + " WHERE x.activity_id = a.activity_id)"
        + " AND NOT EXISTS (SELECT 1 FROM costs y WHERE y.activity_id = a.activity_id)",
        firstId, lastId, projectId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        int a = index.of(r.getLong(1));
        if (a >= 0) n.resourced.clear(a);
      }
    }
    if (codes) readCosts(c, n, index, projectId, firstId, lastId, accounts);
  }

  /**
   * The codes of each activity as pairs (type order, value number), as a load compares them:
   * the rows alone, the types and values of the project looked up here.
   */
  /**
   * The account of each activity (the value of the project's first code type that holds the
   * cost accounts): {@code valueOf[i]} the value's place in {@code codes} plus one, 0 for none.
   */
  private record Accounts(int[] valueOf, String[] codes) {}

  private static Accounts readCodes(Connection c, RevisionNetwork n, ActivityIndex index,
      long projectId, long firstId, long lastId) throws SQLException {
    int accountSeq = Integer.MIN_VALUE;
    try (PreparedStatement s = query(c, "SELECT seq, title FROM code_types"
        + " WHERE project_id = ? ORDER BY seq", projectId);
        ResultSet r = s.executeQuery()) {
      while (r.next() && accountSeq == Integer.MIN_VALUE) {
        if (isAccountType(r.getString(2))) accountSeq = r.getInt(1);
      }
    }
    int values = 0;
    long[] valueIds = new long[64];
    int[] pairOf = new int[128];
    String[] valueCodes = new String[64];
    try (PreparedStatement s = query(c, "SELECT v.code_value_id, t.seq, v.number, v.code"
        + " FROM code_values v CROSS JOIN code_types t"
        + " WHERE t.code_type_id = v.code_type_id AND t.project_id = ? ORDER BY v.code_value_id",
        projectId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        if (values == valueIds.length) {
          valueIds = Arrays.copyOf(valueIds, 2 * values);
          pairOf = Arrays.copyOf(pairOf, 4 * values);
          valueCodes = Arrays.copyOf(valueCodes, 2 * values);
        }
        valueIds[values] = r.getLong(1);
        pairOf[2 * values] = r.getInt(2);
        pairOf[2 * values + 1] = r.getInt(3);
        valueCodes[values] = r.getString(4);
        values++;
      }
    }
    int[] accountOf = accountSeq == Integer.MIN_VALUE ? null : new int[n.count];
    try (PreparedStatement s = query(c, "SELECT x.activity_id, x.code_value_id"
        + " FROM activity_codes x WHERE x.activity_id BETWEEN ? AND ?"
        + " ORDER BY x.activity_id, x.code_type_id", firstId, lastId);
        ResultSet r = s.executeQuery()) {
      int current = -1;
      int pairsCount = 0;
      int[] pairs = new int[16];
      while (r.next()) {
        int a = index.of(r.getLong(1));
        if (a != current) {
          if (current >= 0) n.setCodes(current, codesPrint(pairs, pairsCount));
          current = a;
          pairsCount = 0;
        }
        if (a < 0) continue;
        int v = Arrays.binarySearch(valueIds, 0, values, r.getLong(2));
        if (v < 0) continue;  // a value of another project's type: not this project's code
        if (accountOf != null && pairOf[2 * v] == accountSeq) accountOf[a] = v + 1;
        if (2 * pairsCount + 2 > pairs.length) pairs = Arrays.copyOf(pairs, 2 * pairs.length);
        pairs[2 * pairsCount] = pairOf[2 * v];
        pairs[2 * pairsCount + 1] = pairOf[2 * v + 1];
        pairsCount++;
      }
      if (current >= 0) n.setCodes(current, codesPrint(pairs, pairsCount));
    }
    return accountOf == null ? null : new Accounts(accountOf, Arrays.copyOf(valueCodes, values));
  }

  private void setCodes(int i, long print) {
    if (codesDiffer == null) {
      codePrint[i] = print;
    } else {
      int k = laterIndex[i];
      codesDiffer.set(i, k >= 0 && later.codePrint[k] != print);
    }
  }

  /**
   * The relationships in the order of their ids. When the project's activities hold every id of
   * their range, its relationships are those whose predecessor lies in that range, read along
   * the ids from the first such relationship to the last (no join, no sort); else through the
   * activities.
   */
  private static void readLinks(Connection c, RevisionNetwork n, ActivityIndex index,
      long projectId, long firstId, long lastId, boolean whole) throws SQLException {
    // The type as a number: a text per row costs as much as the rest of the row.
    String columns = "SELECT r.activity_id, r.linked_activity_id,"
        + " CASE r.type WHEN 'SS' THEN 1 WHEN 'FF' THEN 2 ELSE 0 END, r.lag_hours";
    PreparedStatement s = null;
    try {
      if (whole) {
        long first = 0;
        long last = -1;
        try (PreparedStatement range = query(c, "SELECT min(relationship_id),"
            + " max(relationship_id) FROM relationships WHERE activity_id BETWEEN ? AND ?",
            firstId, lastId);
            ResultSet r = range.executeQuery()) {
          if (r.next() && r.getObject(1) != null) {
            first = r.getLong(1);
            last = r.getLong(2);
          }
        }
        s = query(c, columns + " FROM relationships r WHERE r.relationship_id BETWEEN ? AND ?"
            + " AND +r.activity_id BETWEEN ? AND ? ORDER BY r.relationship_id",
            first, last, firstId, lastId);
      } else {
        s = query(c, columns + " FROM relationships r CROSS JOIN activities a"
            + " WHERE a.activity_id = r.activity_id AND a.activity_id BETWEEN ? AND ?"
            + " AND a.project_id = ? ORDER BY r.relationship_id", firstId, lastId, projectId);
      }
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          int a = index.of(r.getLong(1));
          int b = index.of(r.getLong(2));
          if (a >= 0 && b >= 0) n.addLink(a, b, (byte) r.getInt(3), r.getInt(4));
        }
      }
    } finally {
      if (s != null) s.close();
    }
  }

  /**
   * The costs added up by resource and by account (a comparison's only), from one read of the
   * project's cost rows: each amount exactly as stored, the sums rounded to the cent.
   */
  private static void readCosts(Connection c, RevisionNetwork n, ActivityIndex index,
      long projectId, long firstId, long lastId, Accounts accounts) throws SQLException {
    int resources = 0;
    long[] resourceIds = new long[64];
    String[] resourceCodes = new String[64];
    try (PreparedStatement s = query(c, "SELECT resource_id, code FROM resources"
        + " WHERE project_id = ? ORDER BY resource_id", projectId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        if (resources == resourceIds.length) {
          resourceIds = Arrays.copyOf(resourceIds, 2 * resources);
          resourceCodes = Arrays.copyOf(resourceCodes, 2 * resources);
        }
        resourceIds[resources] = r.getLong(1);
        resourceCodes[resources] = r.getString(2);
        resources++;
      }
    }
    Map<String, Sum> byResource = new java.util.HashMap<>();
    Sum[] byAccount = accounts == null ? null : new Sum[accounts.codes().length + 1];
    long rows = 0;
    try (PreparedStatement s = query(c, "SELECT x.activity_id, x.resource_id,"
        + " CASE WHEN x.resource_id IS NULL THEN x.resource_text END, x.amount"
        + " FROM costs x WHERE x.activity_id BETWEEN ? AND ?", firstId, lastId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        int a = index.of(r.getLong(1));
        if (a < 0) continue;
        long resource = r.getLong(2);
        String key;
        if (r.wasNull()) {
          key = r.getString(3);
        } else {
          int at = Arrays.binarySearch(resourceIds, 0, resources, resource);
          key = at >= 0 ? resourceCodes[at] : null;
        }
        double amount = r.getDouble(4);
        rows++;
        byResource.computeIfAbsent(key == null ? "" : key, k -> new Sum()).add(amount);
        if (byAccount != null) {
          int v = accounts.valueOf()[a];
          Sum sum = byAccount[v];
          if (sum == null) byAccount[v] = sum = new Sum();
          sum.add(amount);
        }
      }
    }
    for (Map.Entry<String, Sum> e : byResource.entrySet()) {
      addCost(n.costByResource, e.getKey(), e.getValue().value());
    }
    if (byAccount != null && rows > 0) {
      for (int v = 0; v < byAccount.length; v++) {
        if (byAccount[v] == null) continue;
        String code = v == 0 ? null : accounts.codes()[v - 1];
        addCost(n.costByAccount, code == null ? null : code.trim(), byAccount[v].value());
      }
    }
  }

  /** A sum of amounts, exact: whole amounts as a number of units, others as decimals. */
  private static final class Sum {
    private long whole;
    private BigDecimal rest = BigDecimal.ZERO;

    void add(double amount) {
      if (amount == Math.rint(amount) && Math.abs(amount) < 1e15) {
        long units = (long) amount;
        long sum = whole + units;
        if (((whole ^ sum) & (units ^ sum)) >= 0) {
          whole = sum;
          return;
        }
      }
      if (!Double.isFinite(amount)) return;
      rest = rest.add(BigDecimal.valueOf(amount));
    }

    BigDecimal value() {
      return rest.add(BigDecimal.valueOf(whole)).setScale(2, RoundingMode.HALF_EVEN);
    }
  }

  private static BigDecimal decimal(String text) {
    if (text == null) return BigDecimal.ZERO;
    try {
      return new BigDecimal(text.trim()).setScale(2, RoundingMode.HALF_EVEN);
    } catch (NumberFormatException e) {
      return BigDecimal.ZERO;
    }
  }

  static long codesPrint(int[] pairs, int n) {
    return n == 0 ? 0 : ActivityDiff.fingerprint(0, 0, "", "", pairs, n);
  }

  /** Descriptions read one by one for the activities named. */
  private static final class DatabaseDescriptions implements Descriptions {
    private final Connection c;
    private final long projectId;
    private PreparedStatement query;

    DatabaseDescriptions(Connection c, long projectId) {
      this.c = c;
      this.projectId = projectId;
    }

    @Override
    public String of(RevisionNetwork n, int activity) {
      try {
        if (query == null) {
          query = c.prepareStatement(
              "SELECT description FROM activities WHERE project_id = ? AND identifier = ?");
        }
        query.setLong(1, projectId);
        query.setString(2, n.identifier(activity));
        try (ResultSet r = query.executeQuery()) {
          return r.next() ? r.getString(1) : "";
        }
      } catch (SQLException e) {
        return "";
      }
    }
  }

  /**
   * Activity id to load index. The ids come ascending (read in their order): ids without gaps
   * are looked up by their offset from the first, others searched.
   */
  private static final class ActivityIndex {
    private final long firstId;
    private long[] keys = new long[1024];
    private int size;
    private boolean dense = true;

    ActivityIndex(long firstId) {
      this.firstId = firstId;
    }

    /** Activity {@code i} (the next index) has id {@code id}. */
    void add(int i, long id) {
      if (dense && i == size && id == firstId + i) {
        size++;
        return;
      }
      if (dense) {
        // The first gap: the ids so far are kept from here on.
        keys = new long[Math.max(1024, 2 * size)];
        for (int k = 0; k < size; k++) keys[k] = firstId + k;
        dense = false;
      }
      if (size == keys.length) keys = Arrays.copyOf(keys, 2 * size);
      keys[size++] = id;
    }

    void done() {
      if (dense) keys = null;
    }

    boolean dense() {
      return dense;
    }

    int of(long id) {
      if (dense) return id >= firstId && id - firstId < size ? (int) (id - firstId) : -1;
      int at = Arrays.binarySearch(keys, 0, size, id);
      return at < 0 ? -1 : at;
    }
  }

  // From the network files of a check.

  /** Collects the sound rows of a check's network files. */
  static final class Collector implements Network.Sink {
    final RevisionNetwork network;
    private List<Network.CodeType> codeTypes = List.of();
    private int accountOrder = -1;
    private String[] accountOf = new String[1024];
    private final java.util.List<String> resourceCodes = new java.util.ArrayList<>();
    private final PackedTexts texts;

    Collector(Network.Project p) {
      texts = new PackedTexts();
      network = new RevisionNetwork(p.name(), 0, p.projectDate(), p.weekStartDay(),
          p.daysPerWeek(), LocalDate.now(), (n, i) -> texts.get(i));
    }

    @Override
    public void codeTypes(List<Network.CodeType> types) {
      codeTypes = types;
      for (Network.CodeType t : types) {
        if (accountOrder < 0 && isAccountType(t.title())) {
          accountOrder = t.order();
        }
      }
    }

    @Override
    public void resource(int index, String code, String unit, String description) {
      while (resourceCodes.size() <= index) resourceCodes.add("");
      resourceCodes.set(index, code);
    }

    @Override
    public void activity(int index, int fileLine, String identifier, double originalHours,
        double remainingHours, String description, String startText, LocalDate startDate,
        int[] codes, int codeCount) {
      int i = network.addActivity(identifier, fileLine, originalHours, startDate,
          codesPrint(codes, codeCount));
      if (i < 0) return;
      texts.set(i, description);
      for (int k = 0; k < codeCount && accountOrder >= 0; k++) {
        if (codes[2 * k] != accountOrder) continue;
        Network.CodeValue v = codeTypes.get(accountOrder).value(codes[2 * k + 1]);
        if (v == null) continue;
        if (i >= accountOf.length) accountOf = Arrays.copyOf(accountOf, 2 * i + 2);
        accountOf[i] = v.code().trim();
      }
    }

    @Override
    public void relationship(int activity, int linkedActivity, String type, int lagHours) {
      network.addLink(activity, linkedActivity, type, lagHours);
    }

    @Override
    public void assignment(int activity, int resource, double quantity) {
      network.resourced.set(activity);
    }

    @Override
    public void cost(int activity, int resource, String resourceText, String costType,
        double amount, String curveCode) {
      network.resourced.set(activity);
      BigDecimal value = BigDecimal.valueOf(amount).setScale(2, RoundingMode.HALF_EVEN);
      addCost(network.costByResource, resourceText.trim(), value);
      if (accountOrder >= 0) {
        addCost(network.costByAccount, activity < accountOf.length ? accountOf[activity] : null,
            value);
      }
    }

    @Override
    public void curve(int seq, String definition) {}
  }

  /** Texts of up to 255 characters per code kept as bytes in one array (others cut). */
  private static final class PackedTexts {
    private static final java.nio.charset.Charset CP1252 =
        java.nio.charset.Charset.forName("windows-1252");
    private byte[] bytes = new byte[1 << 16];
    private int used;
    private int[] starts = new int[1025];

    void set(int i, String text) {
      byte[] b = text.getBytes(CP1252);
      int length = Math.min(255, b.length);
      if (i + 2 > starts.length) starts = Arrays.copyOf(starts, 2 * (i + 2));
      while (used + length > bytes.length) bytes = Arrays.copyOf(bytes, 2 * bytes.length);
      System.arraycopy(b, 0, bytes, used, length);
      starts[i] = used;
      used += length;
      starts[i + 1] = used;
    }

    String get(int i) {
      if (i + 1 >= starts.length) return "";
      return new String(bytes, starts[i], starts[i + 1] - starts[i], CP1252);
    }
  }
}
