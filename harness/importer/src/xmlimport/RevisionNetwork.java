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

  /** The Activity.Tmp line of activity {@code i}. */
  int line(int i) {
    return ids.line(i);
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
    return ids.identifier(i);
  }

  /** The description of activity {@code i}. */
  public String description(int i) {
    String d = descriptions.of(this, i);
    return d == null ? "" : d;
  }

  /** The index of activity {@code identifier}, or -1. */
  public int indexOf(String identifier) {
    return identifier.length() > IdentifierIndex.MAX_LENGTH ? -1 : ids.find(identifier);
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
    if (count == 0 && a > 1024) ids = new IdentifierIndex(a);
    if (a > duration.length) {
      duration = Arrays.copyOf(duration, a);
      notBeforeDay = Arrays.copyOf(notBeforeDay, a);
      codePrint = Arrays.copyOf(codePrint, a);
    }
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
    int index = ids.add(identifier, fileLine);
    if (index < 0) return -1;
    if (index == duration.length) {
      int size = index + index / 2 + 16;
      duration = Arrays.copyOf(duration, size);
      notBeforeDay = Arrays.copyOf(notBeforeDay, size);
      codePrint = Arrays.copyOf(codePrint, size);
    }
    duration[index] = ticks(hours);
    notBeforeDay[index] = notBefore == null ? NO_DATE : (int) notBefore.toEpochDay();
    codePrint[index] = print;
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
    return read(c, projectId, true);
  }

  /**
   * Reads revision {@code projectId}; without {@code codes} the activities' codes and the cost
   * sums are not read (the health needs neither).
   */
  static RevisionNetwork read(Connection c, long projectId, boolean codes) throws SQLException {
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
    long[] activityIds = new long[Math.max(16, n.duration.length)];
    try (PreparedStatement s = c.prepareStatement("SELECT activity_id, identifier, line,"
        + " original_duration_hours, start_date FROM activities"
        + " WHERE activity_id BETWEEN ? AND ? AND +project_id = ? ORDER BY activity_id")) {
      s.setLong(1, firstId);
      s.setLong(2, lastId);
      s.setLong(3, projectId);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          int i = n.addActivity(r.getString(2), r.getInt(3), r.getDouble(4),
              date(r.getString(5)), 0);
          if (i < 0) continue;
          if (i >= activityIds.length) activityIds = Arrays.copyOf(activityIds, i + i / 2 + 16);
          activityIds[i] = r.getLong(1);
        }
      }
    }
    ActivityIndex index = new ActivityIndex(activityIds, n.count);
    // The codes of each activity as pairs (type order, value number), as a load compares them.
    if (codes) try (PreparedStatement s = c.prepareStatement("SELECT x.activity_id, t.seq, v.number"
        + " FROM activity_codes x CROSS JOIN code_types t CROSS JOIN code_values v"
        + " WHERE t.code_type_id = x.code_type_id AND v.code_value_id = x.code_value_id"
        + " AND x.activity_id BETWEEN ? AND ? AND +t.project_id = ? ORDER BY x.activity_id")) {
      s.setLong(1, firstId);
      s.setLong(2, lastId);
      s.setLong(3, projectId);
      try (ResultSet r = s.executeQuery()) {
        int current = -1;
        int pairsCount = 0;
        int[] pairs = new int[16];
        while (r.next()) {
          int a = index.of(r.getLong(1));
          if (a != current) {
            if (current >= 0) n.codePrint[current] = codesPrint(pairs, pairsCount);
            current = a;
            pairsCount = 0;
          }
          if (a < 0) continue;
          if (2 * pairsCount + 2 > pairs.length) pairs = Arrays.copyOf(pairs, 2 * pairs.length);
          pairs[2 * pairsCount] = r.getInt(2);
          pairs[2 * pairsCount + 1] = r.getInt(3);
          pairsCount++;
        }
        if (current >= 0) n.codePrint[current] = codesPrint(pairs, pairsCount);
      }
    }
    // The type as a number: a text per row costs as much as the rest of the row.
    try (PreparedStatement s = c.prepareStatement("SELECT r.activity_id, r.linked_activity_id,"
        + " CASE r.type WHEN 'SS' THEN 1 WHEN 'FF' THEN 2 ELSE 0 END, r.lag_hours"
        + " FROM relationships r CROSS JOIN activities a"
        + " WHERE a.activity_id = r.activity_id AND a.activity_id BETWEEN ? AND ?"
        + " AND a.project_id = ? ORDER BY r.relationship_id")) {
      s.setLong(1, firstId);
      s.setLong(2, lastId);
      s.setLong(3, projectId);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          int a = index.of(r.getLong(1));
          int b = index.of(r.getLong(2));
          if (a >= 0 && b >= 0) n.addLink(a, b, (byte) r.getInt(3), r.getInt(4));
        }
      }
    }
    // The activities that carry neither a resource nor a cost, found by the indexes of both.
    n.resourced.set(0, n.count);
    try (PreparedStatement s = c.prepareStatement("SELECT a.activity_id FROM activities a"
        + " WHERE a.activity_id BETWEEN ? AND ? AND +a.project_id = ?"
        + " AND NOT EXISTS (SELECT 1 FROM resource_assignments x"
        + " WHERE x.activity_id = a.activity_id)"
        + " AND NOT EXISTS (SELECT 1 FROM costs y WHERE y.activity_id = a.activity_id)")) {
      s.setLong(1, firstId);
      s.setLong(2, lastId);
      s.setLong(3, projectId);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          int a = index.of(r.getLong(1));
          if (a >= 0) n.resourced.clear(a);
        }
      }
    }
    // The costs added up by the database (a comparison's only).
    if (codes) try (PreparedStatement s = c.prepareStatement("SELECT COALESCE(r.code, x.resource_text),"
        + " sum(x.amount) FROM costs x CROSS JOIN activities a"
        + " LEFT JOIN resources r ON r.resource_id = x.resource_id"
        + " WHERE a.activity_id = x.activity_id AND a.project_id = ?"
        + " GROUP BY COALESCE(r.code, x.resource_text)")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) addCost(n.costByResource, r.getString(1), decimal(r.getString(2)));
      }
    }
    Long accountType = null;
    try (PreparedStatement s = c.prepareStatement("SELECT code_type_id, title"
        + " FROM code_types WHERE project_id = ? ORDER BY seq")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        while (r.next() && accountType == null) {
          if (isAccountType(r.getString(2))) {
            accountType = r.getLong(1);
          }
        }
      }
    }
    if (codes && accountType != null && !n.costByResource.isEmpty()) {
      try (PreparedStatement s = c.prepareStatement("SELECT v.code, sum(x.amount)"
          + " FROM costs x CROSS JOIN activities a"
          + " LEFT JOIN activity_codes k ON k.activity_id = a.activity_id AND k.code_type_id = ?"
          + " LEFT JOIN code_values v ON v.code_value_id = k.code_value_id"
          + " WHERE a.activity_id = x.activity_id AND a.project_id = ? GROUP BY v.code")) {
        s.setLong(1, accountType);
        s.setLong(2, projectId);
        try (ResultSet r = s.executeQuery()) {
          while (r.next()) {
            String code = r.getString(1);
            addCost(n.costByAccount, code == null ? null : code.trim(), decimal(r.getString(2)));
          }
        }
      }
    }
    return n;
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

  /** Activity id to load index: ids without gaps are looked up directly, others searched. */
  private static final class ActivityIndex {
    private final long[] keys;
    private final int[] positions;
    private final boolean dense;

    ActivityIndex(long[] ids, int count) {
      keys = Arrays.copyOf(ids, count);
      positions = new int[count];
      boolean ascending = true;
      for (int i = 1; i < count && ascending; i++) ascending = ids[i - 1] < ids[i];
      if (ascending) {
        for (int i = 0; i < count; i++) positions[i] = i;
      } else {
        Integer[] order = new Integer[count];
        for (int i = 0; i < count; i++) order[i] = i;
        Arrays.sort(order, (a, b) -> Long.compare(ids[a], ids[b]));
        for (int i = 0; i < count; i++) {
          keys[i] = ids[order[i]];
          positions[i] = order[i];
        }
      }
      dense = count > 0 && keys[count - 1] - keys[0] == count - 1;
    }

    int of(long id) {
      int n = keys.length;
      if (dense) return id >= keys[0] && id - keys[0] < n ? positions[(int) (id - keys[0])] : -1;
      int at = Arrays.binarySearch(keys, id);
      return at < 0 ? -1 : positions[at];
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
