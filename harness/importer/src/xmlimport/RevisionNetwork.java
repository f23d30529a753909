package xmlimport;

import java.math.BigDecimal;
import java.math.RoundingMode;
import java.time.DayOfWeek;
import java.time.LocalDate;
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
  /** For {@link #setIdentifier}: how far on the later activity of the last one found was. */
  private int laterShift;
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
   * Gives back the memory of the links ({@link #from}, {@link #to}, {@link #type},
   * {@link #lagHours}) of an earlier revision read against a later one, once its schedule keeps
   * its results only and its links are matched: it serves one comparison, which keeps what it
   * asks of them. The links' count stays.
   */
  void forgetLinks() {
    if (later == null || schedule == null) throw new IllegalStateException("still needed");
    from = null;
    to = null;
    type = null;
    lagHours = null;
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

  /**
   * The date of the project finish: the day of its last worked hour, or of its time when a
   * milestone on the start side of a day finishes it.
   */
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
  void reserve(int activities, int linkCount) {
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

  int addActivity(String identifier, int fileLine, double hours, LocalDate notBefore,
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

  void addLink(int a, int b, byte linkType, int lag) {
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

  static void addCost(Map<String, BigDecimal> sums, String key, BigDecimal amount) {
    sums.merge(key == null || key.isEmpty() ? "-" : key, amount, BigDecimal::add);
  }

  private static DayOfWeek dayOfWeek(String name) {
    try {
      return DayOfWeek.valueOf(name.trim().toUpperCase(Locale.ROOT));
    } catch (RuntimeException e) {
      return DayOfWeek.MONDAY;
    }
  }

  /** True for a code type that holds the cost accounts. */
  static boolean isAccountType(String title) {
    return title.toUpperCase(Locale.ROOT).contains("ACCOUNT");
  }

  // From the database (see RevisionReader).

  /**
   * An empty revision of the database to be filled by a reader; read against {@code later}
   * (not null) as the earlier side of a comparison, see {@link RevisionReader#readEarlier}.
   */
  static RevisionNetwork ofDatabase(String name, int revision, LocalDate projectDate,
      String weekStartDay, int daysPerWeek, LocalDate loadDay, Descriptions descriptions,
      RevisionNetwork later) {
    RevisionNetwork n = new RevisionNetwork(name, revision, projectDate, weekStartDay,
        daysPerWeek, loadDay, descriptions);
    if (later != null) {
      n.later = later;
      n.laterIndex = new int[1024];
      n.codesDiffer = new BitSet();
    }
    return n;
  }

  /**
   * Names activity {@code i} (the next one of a reader that fills {@link #count} activities in
   * order) {@code identifier}; false when it is there already.
   */
  boolean setIdentifier(int i, String identifier) {
    if (later == null) return ids.add(identifier, 0) == i;
    // Most activities keep their place, or move by as many as were added or removed before
    // them: the later activity as far on as the last one found is tried before a search.
    int guess = i + laterShift;
    int k = guess >= 0 && guess < later.count && later.ids.holds(guess, identifier) ? guess
        : later.indexOf(identifier);
    if (k >= 0) laterShift = k - i;
    if (k < 0) {
      int r = ids.add(identifier, 0);
      if (r < 0) return false;
      k = -1 - r;
    }
    laterIndex[i] = k;
    return true;
  }

  /** For an earlier revision read against a later one: {@link #laterIndexes} at {@code i}. */
  int laterIndex(int i) {
    return laterIndex[i];
  }

  /** Gives activity {@code i} the codes of fingerprint {@code print} (0: none). */
  void setCodes(int i, long print) {
    codePrint[i] = print;
  }

  /**
   * Gives back the memory of the code fingerprints of a later revision whose earlier one, read
   * against it, holds which codes differ ({@link #matchCodes}): a comparison asks no more.
   */
  void forgetCodePrints() {
    codePrint = null;
  }

  /**
   * Once an earlier revision read against a later one has its codes and its later indexes:
   * keeps which activities' codes differ from the later ones', instead of the fingerprints.
   */
  void matchCodes() {
    if (later == null || codePrint == null) return;
    for (int j = 0; j < count; j++) {
      int k = laterIndex[j];
      codesDiffer.set(j, k >= 0 && later.codePrint[k] != codePrint[j]);
    }
    codePrint = null;
  }

  static long codesPrint(int[] pairs, int n) {
    return n == 0 ? 0 : ActivityDiff.fingerprint(0, 0, "", "", pairs, n);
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
