package xmlimport;

import java.math.BigDecimal;
import java.math.RoundingMode;
import java.nio.charset.StandardCharsets;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.time.LocalDate;
import java.time.format.DateTimeParseException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import xmlimport.ReadParts.Part;

/**
 * Reads revisions of the database into {@link RevisionNetwork}s for a review.
 *
 * <p>A revision is read in parts, a query or a few each: the activities, the relationships, the
 * codes, the costs, the activities without a resource or a cost. With an opener, the parts of a
 * revision whose activities hold every id of their range (as a load writes them) run at once,
 * each on a connection of its own. On an SQLite file each part runs in a read transaction that
 * first finds the revision still there: a kept revision's rows never change, so every part
 * reads the same revision. On a server the first connection's transaction exports its
 * snapshot and every other connection reads in it. The relationships come packed into one
 * number a row, and on an SQLite file the identifiers a few thousand to a row, since each value
 * a row hands over costs as much as the database's own work for it. Otherwise (no opener, or
 * ids shared with other projects) the parts run one after another on the first connection, on
 * a server in one transaction.
 */
final class RevisionReader implements AutoCloseable {
  /** Rows fetched at a time: a server sends a large result in parts instead of all at once. */
  private static final int FETCH = 10_000;
  /** Identifiers per row of the packed read. */
  private static final int IDENTIFIER_CHUNK = 8192;
  /** The text of a cost line that names no resource of the project, as a load writes it. */
  private static final String JUNK = "JUNK";
  /** Ids from a revision's first activity to its last that a packed relationship can carry. */
  private static final long PACKED_SPAN = 1L << 29;

  private final Connection c;
  private final boolean server;
  private final ReadParts parts;

  /**
   * A reader on {@code c}; with an {@code opener}, parts of a revision are read at once on
   * connections of its own, closed by {@link #close}.
   */
  RevisionReader(Connection c, ConnectionOpener opener) throws SQLException {
    this.c = c;
    this.parts = new ReadParts(c, opener);
    this.server = parts.server();
  }

  /**
   * Revision {@code projectId}; with {@code codes} the activities' codes and the cost sums, with
   * {@code resources} which activities carry a resource or a cost.
   */
  RevisionNetwork read(long projectId, boolean codes, boolean resources) throws SQLException {
    return parts.inTransaction(() -> {
      Revision r = plan(projectId, null, null, codes, resources);
      parts.run(r.parts);
      return r.finish();
    });
  }

  /**
   * Revision {@code projectId} as the earlier side of a comparison with {@code later}: its
   * activities are numbered in their own load order, but those that {@code later} keeps are
   * named by {@code later}'s index instead of an identifier of their own (so two revisions of a
   * million activities fit a small heap); which activities carry a resource is not read.
   */
  RevisionNetwork readEarlier(long projectId, RevisionNetwork later) throws SQLException {
    return parts.inTransaction(() -> {
      Revision r = plan(projectId, later, null, true, false);
      parts.run(r.parts);
      return r.finish();
    });
  }

  /**
   * Revision {@code laterId} (with its codes and cost sums, which activities carry a resource
   * when {@code resources}) and {@code earlierId} read against it as {@link #readEarlier} does,
   * both at once where they can be: {earlier, later}.
   */
  RevisionNetwork[] readPair(long earlierId, long laterId, boolean resources)
      throws SQLException {
    return parts.inTransaction(() -> {
      Revision after = plan(laterId, null, null, true, resources);
      Revision before = plan(earlierId, after.network, after, true, false);
      List<Part> both = new ArrayList<>(after.parts);
      both.addAll(before.parts);
      parts.run(both);
      RevisionNetwork later = after.finish();
      RevisionNetwork earlier = before.finish();
      later.forgetCodePrints();  // the earlier one holds which codes differ
      return new RevisionNetwork[] {earlier, later};
    });
  }

  @Override
  public void close() throws SQLException {
    parts.close();
  }

  // One revision.

  /** The read of one revision: its network, the facts it is read by, its parts. */
  private final class Revision {
    final long projectId;
    final RevisionNetwork network;
    final RevisionNetwork later;
    final int number;
    final String name;
    long firstId;
    long lastId;
    int count;
    /** Every id from the first to the last is one of the project's. */
    boolean contiguous;
    /** Contiguous, and read in parts by id alone (the identifiers a chunk to a row). */
    boolean dense;
    /** Its parts run at once on connections of their own. */
    boolean together;
    ActivityIndex index;
    /** The Activity.Tmp line of each activity, until {@link #finish}. */
    int[] lines;
    Accounts accounts;
    /** Where each identifier of a joined chunk ends. */
    int[] ends;
    final List<Part> parts = new ArrayList<>();

    Revision(long projectId, RevisionNetwork network, RevisionNetwork later) {
      this.projectId = projectId;
      this.network = network;
      this.later = later;
      this.number = network.revision;
      this.name = network.name;
    }

    /** A part of this revision's read, after the parts {@code after} (null ones left out). */
    Part part(ReadParts.Body body, Part... after) {
      return new Part(together, this::checkStillThere, body, after);
    }

    void checkStillThere(Connection k) throws SQLException {
      try (PreparedStatement s = k.prepareStatement(
          "SELECT 1 FROM projects WHERE project_id = ? AND revision = ? AND name = ?")) {
        s.setLong(1, projectId);
        s.setInt(2, number);
        s.setString(3, name);
        try (ResultSet r = s.executeQuery()) {
          if (!r.next()) {
            throw new SQLException("revision " + number + " of project " + name
                + " was removed while it was read");
          }
        }
      }
    }

    /** The network, once every part has run. */
    RevisionNetwork finish() {
      RevisionNetwork n = network;
      if (lines != null) {
        for (int i = 0; i < n.count; i++) {
          if (later == null) {
            n.ids.setLine(i, lines[i]);
          } else if (n.laterIndex(i) < 0) {
            n.ids.setLine(-1 - n.laterIndex(i), lines[i]);
          }
        }
        lines = null;
      }
      n.matchCodes();
      return n;
    }
  }

  /**
   * Plans the read of revision {@code projectId} (against {@code later} when not null, whose
   * own read is {@code laterRead} when it is being read as well): reads its project row and the
   * range of its ids, makes room, and lists its parts.
   */
  private Revision plan(long projectId, RevisionNetwork later, Revision laterRead,
      boolean codes, boolean resources) throws SQLException {
    RevisionNetwork n;
    try (PreparedStatement s = c.prepareStatement("SELECT name, revision, project_date,"
        + " week_start_day, days_per_week, loaded_at FROM projects WHERE project_id = ?")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        if (!r.next()) throw new SQLException("no project row " + projectId);
        LocalDate loadDay = date(r.getString(6));
        n = RevisionNetwork.ofDatabase(r.getString(1), r.getInt(2), date(r.getString(3)),
            r.getString(4), r.getInt(5), loadDay == null ? LocalDate.now() : loadDay,
            new DatabaseDescriptions(c, projectId), later);
      }
    }
    Revision v = new Revision(projectId, n, later);
    v.firstId = Long.MAX_VALUE;
    try (PreparedStatement s = c.prepareStatement("SELECT min(activity_id), max(activity_id),"
        + " count(*) FROM activities WHERE project_id = ?")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        if (r.next() && r.getObject(1) != null) {
          v.firstId = r.getLong(1);
          v.lastId = r.getLong(2);
          v.count = (int) Math.min(Integer.MAX_VALUE - 8, r.getLong(3));
        }
      }
    }
    if (v.firstId == Long.MAX_VALUE) return v;  // no activities: nothing more to read
    v.contiguous = v.lastId - v.firstId + 1 == v.count;
    v.dense = v.contiguous && v.count < PACKED_SPAN;
    v.together = v.dense && parts.canRunApart();
    RowCounts recorded = Revisions.recorded(c, projectId);
    n.reserve(v.count,
        (int) Math.min(Integer.MAX_VALUE - 8, recorded.get(RowCounts.RELATIONSHIPS)));

    // The parts that name the activities by index come after the activities (by id alone when
    // the ids are dense); an earlier revision's identifiers after the later one's.
    Part laterIds = laterRead == null ? null : laterRead.parts.get(0);
    Part activities;
    if (v.dense) {
      v.index = ActivityIndex.dense(v.firstId, v.count);
      n.count = v.count;
      v.lines = new int[v.count];
      if (server) {
        // A server's rows come in batches: the whole activity in one row.
        activities = v.part(k -> readDenseActivities(k, v), laterIds);
        v.parts.add(activities);
      } else {
        activities = v.part(k -> readIdentifiers(k, v), laterIds);
        v.parts.add(activities);
        v.parts.add(v.part(k -> readDurations(k, v)));
      }
    } else {
      activities = v.part(k -> readActivities(k, v), laterIds);
      v.parts.add(activities);
    }
    Part after = v.dense ? null : activities;
    v.parts.add(v.part(k -> readLinks(k, v), after));
    if (codes) {
      Part codesPart = v.part(k -> readCodes(k, v), after);
      v.parts.add(codesPart);
      v.parts.add(v.part(k -> readCosts(k, v), codesPart));
    }
    if (resources) v.parts.add(v.part(k -> readUnresourced(k, v), after));
    return v;
  }

  private static PreparedStatement query(Connection k, String sql, long... values)
      throws SQLException {
    PreparedStatement s = k.prepareStatement(sql);
    try {
      s.setFetchSize(FETCH);
      for (int i = 0; i < values.length; i++) s.setLong(i + 1, values[i]);
      return s;
    } catch (SQLException e) {
      s.close();
      throw e;
    }
  }

  private static SQLException changed(Revision v) {
    return new SQLException("the activities of revision " + v.number + " of project " + v.name
        + " changed while they were read");
  }

  // The activities.

  /**
   * The identifiers of dense ids, in id order: a few thousand to a row, joined by line feeds
   * (a chunk whose identifiers hold one is read a row each instead).
   */
  private void readIdentifiers(Connection k, Revision v) throws SQLException {
    v.ends = new int[IDENTIFIER_CHUNK];
    try (PreparedStatement chunk = k.prepareStatement("SELECT CAST(group_concat(identifier,"
        + " char(10)) AS BLOB), count(*) FROM (SELECT identifier FROM activities"
        + " WHERE activity_id BETWEEN ? AND ? ORDER BY activity_id)")) {
      for (int from = 0; from < v.count; from += IDENTIFIER_CHUNK) {
        int to = Math.min(v.count, from + IDENTIFIER_CHUNK);
        chunk.setLong(1, v.firstId + from);
        chunk.setLong(2, v.firstId + to - 1);
        String text;
        try (ResultSet r = chunk.executeQuery()) {
          if (!r.next() || r.getLong(2) != to - from) throw changed(v);
          byte[] bytes = r.getBytes(1);
          text = new String(bytes, StandardCharsets.UTF_8);
        }
        if (!addJoined(v, from, to, text)) addRows(k, v, from, to);
      }
    }
  }

  /** Adds activities {@code from} to {@code to} from their identifiers joined; false if not so. */
  private boolean addJoined(Revision v, int from, int to, String text) throws SQLException {
    int[] ends = v.ends;
    int n = 0;
    for (int at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
      if (n == to - from - 1) return false;  // an identifier with a line feed
      ends[n++] = at;
    }
    if (n != to - from - 1) return false;
    ends[n] = text.length();
    int start = 0;
    for (int i = from; i < to; i++) {
      int end = ends[i - from];
      addIdentifier(v, i, text.substring(start, end));
      start = end + 1;
    }
    return true;
  }

  private void addRows(Connection k, Revision v, int from, int to) throws SQLException {
    try (PreparedStatement s = query(k, "SELECT identifier FROM activities"
        + " WHERE activity_id BETWEEN ? AND ? ORDER BY activity_id", v.firstId + from,
        v.firstId + to - 1);
        ResultSet r = s.executeQuery()) {
      int i = from;
      while (r.next()) {
        if (i == to) throw changed(v);
        addIdentifier(v, i++, r.getString(1));
      }
      if (i != to) throw changed(v);
    }
  }

  private void addIdentifier(Revision v, int i, String identifier) throws SQLException {
    if (!v.network.setIdentifier(i, identifier)) {
      throw new SQLException("activity " + identifier + " is twice in revision " + v.number
          + " of project " + v.name);
    }
  }

  /** The durations, lines and start-no-earlier-than dates of dense ids, in id order. */
  private void readDurations(Connection k, Revision v) throws SQLException {
    RevisionNetwork n = v.network;
    int i = 0;
    try (PreparedStatement s = query(k, "SELECT line, original_duration_hours FROM activities"
        + " WHERE activity_id BETWEEN ? AND ? ORDER BY activity_id", v.firstId, v.lastId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        if (i == v.count) throw changed(v);
        v.lines[i] = r.getInt(1);
        n.duration[i] = RevisionNetwork.ticks(r.getDouble(2));
        i++;
      }
    }
    if (i != v.count) throw changed(v);
    Arrays.fill(n.notBeforeDay, 0, v.count, RevisionNetwork.NO_DATE);
    try (PreparedStatement s = query(k, "SELECT activity_id, start_date FROM activities"
        + " WHERE activity_id BETWEEN ? AND ? AND start_date IS NOT NULL", v.firstId, v.lastId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        int a = v.index.of(r.getLong(1));
        LocalDate d = date(r.getString(2));
        if (a >= 0 && d != null) n.notBeforeDay[a] = (int) d.toEpochDay();
      }
    }
  }

  /** The activities of dense ids, a row each, in id order (on a server). */
  private void readDenseActivities(Connection k, Revision v) throws SQLException {
    RevisionNetwork n = v.network;
    int i = 0;
    try (PreparedStatement s = query(k, "SELECT identifier, line, original_duration_hours,"
        + " start_date FROM activities WHERE activity_id BETWEEN ? AND ? ORDER BY activity_id",
        v.firstId, v.lastId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        if (i == v.count) throw changed(v);
        addIdentifier(v, i, r.getString(1));
        v.lines[i] = r.getInt(2);
        n.duration[i] = RevisionNetwork.ticks(r.getDouble(3));
        LocalDate d = date(r.getString(4));
        n.notBeforeDay[i] = d == null ? RevisionNetwork.NO_DATE : (int) d.toEpochDay();
        i++;
      }
    }
    if (i != v.count) throw changed(v);
  }

  /** The activities of ids shared with other projects: read a row each, by id. */
  private void readActivities(Connection k, Revision v) throws SQLException {
    RevisionNetwork n = v.network;
    ActivityIndex index = new ActivityIndex(v.firstId);
    try (PreparedStatement s = query(k, "SELECT activity_id, identifier, line,"
        + " original_duration_hours, start_date FROM activities"
        + " WHERE activity_id BETWEEN ? AND ? AND +project_id = ? ORDER BY activity_id",
        v.firstId, v.lastId, v.projectId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        int i = n.addActivity(r.getString(2), r.getInt(3), r.getDouble(4),
            date(r.getString(5)), 0);
        if (i >= 0) index.add(i, r.getLong(1));
      }
    }
    index.done();
    v.index = index;
  }

  // The relationships.

  /**
   * The relationships in the order of their ids: those whose predecessor lies in the range of
   * the revision's ids, read along the ids from the first such relationship to the last (no
   * join, no sort) when the ids are contiguous, else through the activities.
   */
  private void readLinks(Connection k, Revision v) throws SQLException {
    RevisionNetwork n = v.network;
    long f = v.firstId;
    long l = v.lastId;
    // One number a row: both ends as offsets from the first id, the type and the lag, each in
    // bits of its own (a value per row costs as much as the rest of the row). A lag too large
    // for its bits comes beside the rest, which is then negative.
    boolean packed = l - f < PACKED_SPAN;
    int endBits = Math.max(1, 64 - Long.numberOfLeadingZeros(l - f));
    int lagBits = 61 - 2 * endBits;
    long lagBias = 1L << (lagBits - 1);
    String ends = "(((r.activity_id - ?) * " + (1L << endBits) + " + (r.linked_activity_id - ?))"
        + " * 4 + CASE r.type WHEN 'SS' THEN 1 WHEN 'FF' THEN 2 ELSE 0 END)";
    String columns = packed
        ? "SELECT CASE WHEN r.lag_hours BETWEEN ? AND ? THEN " + ends + " * " + (1L << lagBits)
            + " + (r.lag_hours + ?) ELSE -1 - " + ends + " END, r.lag_hours"
        : "SELECT r.activity_id, r.linked_activity_id,"
            + " CASE r.type WHEN 'SS' THEN 1 WHEN 'FF' THEN 2 ELSE 0 END, r.lag_hours";
    long[] packing = {-lagBias, lagBias - 1, f, f, lagBias, f, f};
    List<Long> values = new ArrayList<>();
    if (packed) for (long p : packing) values.add(p);
    String where;
    if (v.contiguous) {
      long first = 0;
      long last = -1;
      try (PreparedStatement range = query(k, "SELECT min(relationship_id),"
          + " max(relationship_id) FROM relationships WHERE activity_id BETWEEN ? AND ?", f, l);
          ResultSet r = range.executeQuery()) {
        if (r.next() && r.getObject(1) != null) {
          first = r.getLong(1);
          last = r.getLong(2);
        }
      }
      where = " FROM relationships r WHERE r.relationship_id BETWEEN ? AND ?"
          + " AND +r.activity_id BETWEEN ? AND ? AND r.linked_activity_id BETWEEN ? AND ?"
          + " ORDER BY r.relationship_id";
      values.addAll(List.of(first, last, f, l, f, l));
    } else {
      where = " FROM relationships r CROSS JOIN activities a"
          + " WHERE a.activity_id = r.activity_id AND a.activity_id BETWEEN ? AND ?"
          + " AND a.project_id = ? AND r.linked_activity_id BETWEEN ? AND ?"
          + " ORDER BY r.relationship_id";
      values.addAll(List.of(f, l, v.projectId, f, l));
    }
    long[] bound = values.stream().mapToLong(Long::longValue).toArray();
    long endMask = (1L << endBits) - 1;
    long lagMask = (1L << lagBits) - 1;
    try (PreparedStatement s = query(k, columns + where, bound);
        ResultSet r = s.executeQuery()) {
      if (packed) {
        while (r.next()) {
          long key = r.getLong(1);
          long rest = key >= 0 ? key >>> lagBits : -1 - key;
          int lag = key >= 0 ? (int) ((key & lagMask) - lagBias) : r.getInt(2);
          long both = rest >>> 2;
          int a = v.index.of(f + (both >>> endBits));
          int b = v.index.of(f + (both & endMask));
          if (a >= 0 && b >= 0) n.addLink(a, b, (byte) (rest & 3), lag);
        }
      } else {
        while (r.next()) {
          int a = v.index.of(r.getLong(1));
          int b = v.index.of(r.getLong(2));
          if (a >= 0 && b >= 0) n.addLink(a, b, (byte) r.getInt(3), r.getInt(4));
        }
      }
    }
  }

  // The codes and the costs.

  /**
   * The account of each activity (the value of the project's first code type that holds the
   * cost accounts): {@code valueOf[i]} the value's place in {@code codes} plus one, 0 for none.
   */
  private record Accounts(int[] valueOf, String[] codes) {}

  /**
   * The codes of each activity as pairs (type order, value number), as a load compares them:
   * the rows alone, the types and values of the project looked up here.
   */
  private void readCodes(Connection k, Revision v) throws SQLException {
    RevisionNetwork n = v.network;
    int accountSeq = Integer.MIN_VALUE;
    try (PreparedStatement s = query(k, "SELECT seq, title FROM code_types"
        + " WHERE project_id = ? ORDER BY seq", v.projectId);
        ResultSet r = s.executeQuery()) {
      while (r.next() && accountSeq == Integer.MIN_VALUE) {
        if (RevisionNetwork.isAccountType(r.getString(2))) accountSeq = r.getInt(1);
      }
    }
    int values = 0;
    long[] valueIds = new long[64];
    int[] pairOf = new int[128];
    String[] valueCodes = new String[64];
    try (PreparedStatement s = query(k, "SELECT v.code_value_id, t.seq, v.number, v.code"
        + " FROM code_values v CROSS JOIN code_types t"
        + " WHERE t.code_type_id = v.code_type_id AND t.project_id = ? ORDER BY v.code_value_id",
        v.projectId);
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
    try (PreparedStatement s = query(k, "SELECT x.activity_id, x.code_value_id"
        + " FROM activity_codes x WHERE x.activity_id BETWEEN ? AND ?"
        + " ORDER BY x.activity_id, x.code_type_id", v.firstId, v.lastId);
        ResultSet r = s.executeQuery()) {
      int current = -1;
      int pairsCount = 0;
      int[] pairs = new int[16];
      while (r.next()) {
        int a = v.index.of(r.getLong(1));
        if (a != current) {
          if (current >= 0) n.setCodes(current, RevisionNetwork.codesPrint(pairs, pairsCount));
          current = a;
          pairsCount = 0;
        }
        if (a < 0) continue;
        int at = Arrays.binarySearch(valueIds, 0, values, r.getLong(2));
        if (at < 0) continue;  // a value of another project's type: not this project's code
        if (accountOf != null && pairOf[2 * at] == accountSeq) accountOf[a] = at + 1;
        if (2 * pairsCount + 2 > pairs.length) pairs = Arrays.copyOf(pairs, 2 * pairs.length);
        pairs[2 * pairsCount] = pairOf[2 * at];
        pairs[2 * pairsCount + 1] = pairOf[2 * at + 1];
        pairsCount++;
      }
      if (current >= 0) n.setCodes(current, RevisionNetwork.codesPrint(pairs, pairsCount));
    }
    v.accounts = accountOf == null ? null
        : new Accounts(accountOf, Arrays.copyOf(valueCodes, values));
  }

  /**
   * The costs added up by resource and by account (a comparison's only), from one read of the
   * project's cost rows: each amount exactly as stored, the sums rounded to the cent.
   */
  private void readCosts(Connection k, Revision v) throws SQLException {
    RevisionNetwork n = v.network;
    int resources = 0;
    long[] resourceIds = new long[64];
    String[] resourceCodes = new String[64];
    try (PreparedStatement s = query(k, "SELECT resource_id, code FROM resources"
        + " WHERE project_id = ? ORDER BY resource_id", v.projectId);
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
    // Per resource (by place; the last for a line without one of the project's resources) and
    // per account (by value place plus one; 0 for none).
    Sum[] byResource = new Sum[resources + 1];
    Map<String, Sum> byText = new java.util.HashMap<>();
    Accounts accounts = v.accounts;
    Sum[] byAccount = accounts == null ? null : new Sum[accounts.codes().length + 1];
    long rows = 0;
    // Three values a row: a line without a resource is one of the usual text ("JUNK"), or
    // one whose text is read afterwards.
    boolean otherTexts = false;
    try (PreparedStatement s = query(k, "SELECT x.activity_id, coalesce(x.resource_id,"
        + " CASE WHEN x.resource_text = '" + JUNK + "' THEN -1 ELSE -2 END), x.amount"
        + " FROM costs x WHERE x.activity_id BETWEEN ? AND ?", v.firstId, v.lastId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        int a = v.index.of(r.getLong(1));
        if (a < 0) continue;
        long resource = r.getLong(2);
        if (resource == -2) {
          otherTexts = true;
          continue;
        }
        double amount = r.getDouble(3);
        rows++;
        if (resource == -1) {
          byText.computeIfAbsent(JUNK, t -> new Sum()).add(amount);
        } else {
          int at = Arrays.binarySearch(resourceIds, 0, resources, resource);
          int place = at >= 0 ? at : resources;
          Sum sum = byResource[place];
          if (sum == null) byResource[place] = sum = new Sum();
          sum.add(amount);
        }
        if (byAccount != null) addTo(byAccount, accounts.valueOf()[a], amount);
      }
    }
    if (otherTexts) try (PreparedStatement s = query(k, "SELECT x.activity_id, x.resource_text,"
        + " x.amount FROM costs x WHERE x.activity_id BETWEEN ? AND ?"
        + " AND x.resource_id IS NULL AND x.resource_text <> '" + JUNK + "'", v.firstId,
        v.lastId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        int a = v.index.of(r.getLong(1));
        if (a < 0) continue;
        String text = r.getString(2);
        double amount = r.getDouble(3);
        rows++;
        byText.computeIfAbsent(text == null ? "" : text, t -> new Sum()).add(amount);
        if (byAccount != null) addTo(byAccount, accounts.valueOf()[a], amount);
      }
    }
    for (int place = 0; place <= resources; place++) {
      if (byResource[place] == null) continue;
      String code = place < resources ? resourceCodes[place] : null;
      RevisionNetwork.addCost(n.costByResource, code, byResource[place].value());
    }
    for (Map.Entry<String, Sum> e : byText.entrySet()) {
      RevisionNetwork.addCost(n.costByResource, e.getKey(), e.getValue().value());
    }
    if (byAccount != null && rows > 0) {
      for (int place = 0; place < byAccount.length; place++) {
        if (byAccount[place] == null) continue;
        String code = place == 0 ? null : accounts.codes()[place - 1];
        RevisionNetwork.addCost(n.costByAccount, code == null ? null : code.trim(),
            byAccount[place].value());
      }
    }
  }

  private static void addTo(Sum[] sums, int place, double amount) {
    Sum sum = sums[place];
    if (sum == null) sums[place] = sum = new Sum();
    sum.add(amount);
  }

  /** The activities that carry neither a resource nor a cost, found by the indexes of both. */
  private void readUnresourced(Connection k, Revision v) throws SQLException {
    RevisionNetwork n = v.network;
    n.resourced.set(0, n.count);
    try (PreparedStatement s = query(k, "SELECT a.activity_id FROM activities a"
        + " WHERE a.activity_id BETWEEN ? AND ? AND +a.project_id = ?"
        + " AND NOT EXISTS (SELECT 1 FROM resource_assignments x"
        + " WHERE x.activity_id = a.activity_id)"
        + " AND NOT EXISTS (SELECT 1 FROM costs y WHERE y.activity_id = a.activity_id)",
        v.firstId, v.lastId, v.projectId);
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        int a = v.index.of(r.getLong(1));
        if (a >= 0) n.resourced.clear(a);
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

  private static LocalDate date(String text) {
    if (text == null || text.isBlank()) return null;
    try {
      return LocalDate.parse(text.trim().substring(0, Math.min(10, text.trim().length())));
    } catch (DateTimeParseException e) {
      return null;
    }
  }

  /** Descriptions read one by one for the activities named. */
  private static final class DatabaseDescriptions implements RevisionNetwork.Descriptions {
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

    /** The ids {@code firstId} to {@code firstId + count - 1}, in order. */
    static ActivityIndex dense(long firstId, int count) {
      ActivityIndex index = new ActivityIndex(firstId);
      index.size = count;
      index.keys = null;
      return index;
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

    int of(long id) {
      if (dense) return id >= firstId && id - firstId < size ? (int) (id - firstId) : -1;
      int at = Arrays.binarySearch(keys, 0, size, id);
      return at < 0 ? -1 : at;
    }
  }
}
