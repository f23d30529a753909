package importertest;

import static importertest.Fixtures.ACTIVITY;
import static importertest.Fixtures.CODE;
import static importertest.Fixtures.COST;
import static importertest.Fixtures.CURVE;
import static importertest.Fixtures.MISC;
import static importertest.Fixtures.RELATIONSHIP;
import static importertest.Fixtures.RESOURCE;
import static importertest.Fixtures.RETL;
import static importertest.Layouts.activity;
import static importertest.Layouts.assignment;
import static importertest.Layouts.cost;
import static importertest.Layouts.link;
import static importertest.Layouts.quorlCodes;
import static importertest.Layouts.resource;
import static importertest.Layouts.rukCodes;
import static importertest.Layouts.rukValue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Consumer;

/**
 * The importer, run with java exactly as the module runs it, on hand-written network
 * directories. {@code ImporterTests NAME...} runs the named cases (all without a name).
 */
public final class ImporterTests {
  interface Case {
    void run(String name) throws Exception;
  }

  private static final Map<String, Case> CASES = new LinkedHashMap<>();

  static {
    CASES.put("ruk_directory_loads_exactly_its_rows", ImporterTests::rukDirectoryLoads);
    CASES.put("quorl_codes_are_told_apart_by_title_order", ImporterTests::quorlDirectoryLoads);
    CASES.put("blanks_as_the_module_writes_them_load", ImporterTests::writtenBlanksLoad);
    CASES.put("second_load_becomes_a_new_revision", ImporterTests::secondLoadReplaces);
    CASES.put("faulty_line_is_logged_and_nothing_loaded", ImporterTests::faultyLines);
    CASES.put("quorl_faulty_line_is_logged_and_nothing_loaded", ImporterTests::quorlFaultyLines);
    CASES.put("every_problem_gets_its_own_log_line", ImporterTests::everyProblemLogged);
    CASES.put("failed_login_loads_nothing", ImporterTests::failedLogin);
    CASES.put("database_error_keeps_the_old_project", ImporterTests::databaseErrorRollsBack);
    CASES.put("file_values_are_data_not_sql", ImporterTests::valuesAreData);
    CASES.put("settings_and_command_line", ImporterTests::settingsAndCommandLine);
    CASES.put("users_tool_takes_no_password_argument", ImporterTests::usersTool);
    CASES.put("unusable_server_login_loads_nothing", ImporterTests::unusableServerLogin);
    CASES.put("application_reports_the_last_project", ImporterTests::applicationReport);
    CASES.put("loads_and_reports_at_once_stay_whole", Concurrency::loadsAtOnce);
    CASES.put("check_mode_reports_without_changing_anything", ImporterTests::checkMode);
    CASES.put("restore_gives_back_a_revision_row_for_row", ImporterTests::restoreRevisions);
    CASES.put("review_reads_two_revisions_of_the_database", ImporterTests::reviewOfRevisions);
    CASES.put("only_the_owner_or_an_administrator_replaces", ImporterTests::ownership);
    CASES.put("user_names_and_passwords_follow_the_rules", ImporterTests::credentials);
    CASES.put("old_database_is_upgraded_and_newer_refused", ImporterTests::upgrade);
    CASES.put("full_database_names_the_cause", ImporterTests::fullDatabase);
    CASES.put("held_or_killed_import_leaves_a_readable_database", ImporterTests::heldAndKilled);
    CASES.put("large_project_loads_in_a_small_heap", ImporterTests::smallHeap);
    CASES.put("newer_server_schema_is_refused", ServerTests::newerSchemaRefused);
    CASES.put("held_or_killed_import_on_a_server", ServerTests::heldAndKilled);
    CASES.put("server_lost_mid_load_loads_nothing", ServerTests::serverLostMidLoad);
    CASES.put("application_lost_mid_read_says_so", ServerTests::applicationLostMidRead);
    CASES.put("references_hold_for_every_writer_on_a_server", ServerTests::referencesHold);
  }

  private ImporterTests() {}

  public static void main(String[] args) {
    List<String> names = args.length == 0 ? new ArrayList<>(CASES.keySet()) : List.of(args);
    int failed = 0;
    for (String name : names) {
      Case c = CASES.get(name);
      try {
        if (c == null) throw new Check.Failure("no test case " + name);
        c.run(name);
        System.out.println("PASS " + name);
      } catch (Throwable t) {
        failed++;
        System.out.println("FAIL " + name);
        t.printStackTrace(System.out);
      }
    }
    System.exit(failed == 0 ? 0 : 1);
  }

  private static void loaded(Site site, int status) throws Exception {
    Check.lines(List.of(), site.logLines() == null ? List.of() : site.logLines(),
        "no SPANNET.LOG after a successful load");
    Check.equal(0, status, "exit status of a successful load; output: " + site.lastOutput());
  }

  // A good RUK directory loads, and every table holds exactly its rows: nothing more, nothing
  // less (the empty resource assignment and the blank code fields leave no rows).
  private static void rukDirectoryLoads(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    Check.lines(Fixtures.RUK_ROWS, Fixtures.contents(site, "DFLT1"), "rows of DFLT1");
    Map<String, Integer> counts = Map.ofEntries(Map.entry("users", 1),
        Map.entry("project_owners", 1), Map.entry("revision_tables", 8),
        Map.entry("revision_activities", 0), Map.entry("projects", 1),
        Map.entry("activities", 3), Map.entry("relationships", 3), Map.entry("resources", 3),
        Map.entry("resource_assignments", 2), Map.entry("code_types", 4),
        Map.entry("code_values", 8), Map.entry("activity_codes", 7), Map.entry("costs", 2),
        Map.entry("curves", 2));
    for (String table : Site.TABLES) {
      Check.equal(counts.get(table), site.count(table), "rows in " + table);
    }
    Check.lines(List.of(), site.danglingRows(), "rows that point at nothing");
  }

  // What the module writes for blank values loads as blank: a quantity of four blanks becomes
  // blanks around the implied point, and a header date may pad its day with a blank.
  private static void writtenBlanksLoad(String name) throws Exception {
    Site site = Site.create(name);
    NetDir d = Fixtures.ruk(site);
    d.set(MISC, 1, Layouts.project("DFLT1", "ESTIMATE", "DFLT", "DFLT", "DFLT", site.user,
        site.password, "1", "105", "08", " 2", "MONDAY", "5", "RUK"));
    d.lines(RESOURCE).add(assignment("A300", "LAB1", "   .   "));
    d.lines(RESOURCE).add(assignment("A300", "", "   .   "));
    loaded(site, site.load(d));
    List<String> rows = new ArrayList<>();
    for (String row : Fixtures.contents(site, "DFLT1")) {
      if (row.startsWith("project: ") || row.startsWith("assignment: ")) rows.add(row);
    }
    Check.lines(List.of("project: DFLT1|ESTIMATE|DFLT|DFLT|DFLT|2005-09-02|MONDAY|5|RUK|tester",
                    "assignment: A100|LAB1|12.5", "assignment: A200|LAB1|3",
                    "assignment: A300|LAB1|null"),
        rows, "project and assignments of DFLT1");
  }

  private static void quorlDirectoryLoads(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.quorl(site)));
    Check.lines(Fixtures.QUORL_ROWS, Fixtures.contents(site, "SITE EXTENSION1"),
        "rows of SITE EXTENSION1");
    Check.equal(0, site.count("costs") + site.count("curves"), "costs and curves without files");
  }

  // Loading a project again makes a new revision, which the project now is; the earlier load
  // stays as it was, as does another project. The importer says what the replace changed.
  private static void secondLoadReplaces(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    NetDir other = Fixtures.quorl(site);
    loaded(site, site.load(other));
    List<String> otherRows = Fixtures.contents(site, "SITE EXTENSION1");

    loaded(site, site.load(revised(site)));
    Check.lines(REVISED_ROWS, Fixtures.contents(site, "DFLT1"), "rows of the replaced DFLT1");
    Check.lines(Fixtures.RUK_ROWS, Fixtures.contents(site, "DFLT1", 1), "rows of revision 1");
    Check.lines(otherRows, Fixtures.contents(site, "SITE EXTENSION1"), "rows of the other project");
    Check.lines(List.of("DFLT1|1", "SITE EXTENSION1|1", "DFLT1|2"),
        site.rows("SELECT name, revision FROM projects ORDER BY project_id"),
        "revisions, oldest first");
    // A100 stays, A200 and A300 go: most of the project is removed, and the result line says so.
    Check.lines(List.of("replaced: DFLT1 revision 1 by revision 2: 2 of its 3 activities removed,"
            + " 1 kept, 1 added",
            "table: activities 3 2", "table: relationships 3 1", "table: resources 3 3",
            "table: resource_assignments 2 0", "table: code_values 8 8",
            "table: activity_codes 7 1", "table: costs 2 0", "table: curves 2 0",
            "activity: changed A100", "activity: added A400", "activity: removed A200",
            "activity: removed A300"),
        site.lastOutput().lines().toList(), "what the importer says about the replace");
    Check.lines(List.of(), site.danglingRows(), "rows that point at nothing");
  }

  /** The RUK fixture loaded again with fewer rows: A100 changed, A400 new, A200 and A300 gone. */
  private static NetDir revised(Site site) {
    NetDir again = Fixtures.ruk(site);
    again.set(MISC, 1, Fixtures.rukProject("DFLT1", "REVISED", site.user, site.password));
    again.lines(ACTIVITY).clear();
    again.lines(ACTIVITY).addAll(List.of(
        activity("A100", "  40", "FOUNDATIONS", "") + rukCodes("1", "", "", ""),
        activity("A400", "  24", "ROOF", "")));
    again.lines(RELATIONSHIP).clear();
    again.lines(RELATIONSHIP).add(link("A100", "A400", "FS", "   8"));
    again.lines(RESOURCE).clear();
    again.remove(COST).remove(CURVE);
    return again;
  }

  private static final List<String> REVISED_ROWS = revisedRows();

  private static List<String> revisedRows() {
    List<String> expected = new ArrayList<>();
    expected.add("project: DFLT1|REVISED|DFLT|DFLT|DFLT|2005-01-15|MONDAY|5|RUK|tester");
    expected.add("activity: A100|40|40|FOUNDATIONS||null");
    expected.add("activity: A400|24|24|ROOF||null");
    for (String row : Fixtures.RUK_ROWS) {
      if (row.startsWith("code ")) expected.add(row);
    }
    expected.add("activity code: A100|CATEGORY|UPRJ");
    expected.add("relationship: A100|A400|FS|8");
    for (String row : Fixtures.RUK_ROWS) {
      if (row.startsWith("resource: ")) expected.add(row);
    }
    return expected;
  }

  private record Fault(String what, Consumer<NetDir> change, String... logLines) {}

  private static String replaceAt(String line, int column, String text) {
    return line.substring(0, column) + text + line.substring(column + text.length());
  }

  // Every kind of faulty line: the log names the file, the line and the fault, the exit status
  // says so, and the database (holding an earlier load of the same project) does not change.
  private static void faultyLines(String name) throws Exception {
    List<Fault> faults = List.of(
        new Fault("separator moved", d -> d.set(ACTIVITY, 2,
                replaceAt(d.lines(ACTIVITY).get(1), 24, " |")),
            "Activity.Tmp line 2: column 24 must hold the separator \"|\", not \" \""),
        new Fault("line one character short", d -> d.set(ACTIVITY, 1,
                d.lines(ACTIVITY).get(0).substring(0, 119)),
            "Activity.Tmp line 1: an Activity.Tmp line of a RUK run must be 108 or 120 characters"
                + " long, not 119"),
        new Fault("Quorl length in a RUK run", d -> d.set(ACTIVITY, 1,
                activity("A100", "8", "X", "") + quorlCodes("1", "1", "1", "1", "1")),
            "Activity.Tmp line 1: an Activity.Tmp line of a RUK run must be 108 or 120 characters"
                + " long, not 122"),
        new Fault("constant field changed", d -> d.set(ACTIVITY, 3,
                replaceAt(d.lines(ACTIVITY).get(2), 34, "998")),
            "Activity.Tmp line 3: columns 34-36 must hold the constant \"999\", not \"998\""),
        new Fault("duration not a number", d -> d.set(ACTIVITY, 3,
                activity("A300", "8 h", "PAINT", "")),
            "Activity.Tmp line 3: columns 16-23: the duration \"8 h     \" is not a number"),
        new Fault("duplicate activity", d -> d.lines(ACTIVITY).add(activity("A100", "8", "X", "")),
            "Activity.Tmp line 4: activity identifier \"A100\" is already on line 1"),
        new Fault("code position beyond its type", d -> d.set(ACTIVITY, 1,
                activity("A100", "8", "X", "") + rukCodes("0", "2", "", "")),
            "Activity.Tmp line 1: columns 111-112: position 2 is not a value of code type 2"
                + " (\"AREA\"), which has 2 values in Code.Tmp"),
        new Fault("code field not left-aligned", d -> d.set(ACTIVITY, 1,
                activity("A100", "8", "X", "") + rukCodes("0", " 1", "", "")),
            "Activity.Tmp line 1: columns 111-112: the position in code type 2 \" 1\" is not a"
                + " left-aligned number"),
        new Fault("value line before any title", d -> d.lines(CODE).add(0, rukValue("XXXX", "X")),
            "Code.Tmp line 1: a value line before the first title line"),
        new Fault("link to an unknown activity", d -> d.set(RELATIONSHIP, 2,
                link("A200", "A999", "FS", "    ")),
            "Relationship.Tmp line 2: columns 13-24: activity \"A999\" is not in Activity.Tmp"),
        new Fault("unknown relationship type", d -> d.set(RELATIONSHIP, 1,
                link("A100", "A200", "SF", "    ")),
            "Relationship.Tmp line 1: columns 26-27: the relationship type must be FS, FF, SS or"
                + " blank, not \"SF\""),
        new Fault("unknown resource", d -> d.set(RESOURCE, 1, assignment("A100", "LAB9", "1.0")),
            "Resource.Tmp line 1: columns 13-19: resource \"LAB9\" is not in Retl.Tmp"),
        new Fault("quantity without resource", d -> d.set(RESOURCE, 2, assignment("A300", "", "1.0")),
            "Resource.Tmp line 2: columns 13-19: the resource code is blank"),
        new Fault("duplicate resource", d -> d.lines(RETL).add(resource("LAB1", "MD", "AGAIN")),
            "Retl.Tmp line 4: resource code \"LAB1\" is already on line 3"),
        new Fault("cost of a resource not in Retl.Tmp", d -> d.set(COST, 1,
                cost("A100", "PRCSTEEL", 'M', "100", 'C')),
            "Cost.Tmp line 1: columns 13-20: resource \"PRCSTEEL\" is not in Retl.Tmp"),
        new Fault("curve line of another kind", d -> d.set(CURVE, 3, "XURV B"),
            "Curve.Tmp line 3: a curve definition must begin with \"CURV\""),
        new Fault("line feed without carriage return", d -> d.raw(RETL,
                resource("PRCEQUIP", " CST", "P") + "\r\n" + resource("LAB1", "MD", "L") + "\n"),
            "Retl.Tmp line 2: the line ends with a line feed without a carriage return"),
        new Fault("last line without line end", d -> d.raw(RESOURCE,
                assignment("A100", "LAB1", "012.5")),
            "Resource.Tmp line 1: the last line has no line end (CR LF)"),
        new Fault("no project line", d -> d.lines(MISC).clear(),
            "Misc.Tmp: no project line (the file is empty)"),
        new Fault("unknown run mode", d -> d.set(MISC, 1, Layouts.project("DFLT1", "T", "", "",
                "", d.lines(MISC).get(0).split("\\| ")[5], "x", "1", "", "", "", "MONDAY", "5",
                "ruk")),
            "Misc.Tmp line 1: field 14 (the run mode) must be \"RUK\" or \"Quorl\", not \"ruk\""),
        new Fault("project line without last separator", d -> d.set(MISC, 1,
                d.lines(MISC).get(0).stripTrailing()),
            "Misc.Tmp line 1: the project line must end with the separator \"| \""),
        new Fault("empty project name", d -> d.set(MISC, 1, d.lines(MISC).get(0).replaceFirst(
                "^DFLT1", "")),
            "Misc.Tmp line 1: field 1 (the project name) is empty"),
        new Fault("project name of 10,000 random characters", d -> d.set(MISC, 1,
                d.lines(MISC).get(0).replaceFirst("^DFLT1", randomName(10_000))),
            "Misc.Tmp line 1: field 1 (the project name) has 10000 characters: a project name has"
                + " at most 255"),
        new Fault("project name one character too long", d -> d.set(MISC, 1,
                d.lines(MISC).get(0).replaceFirst("^DFLT1", "\u20ac".repeat(256))),
            "Misc.Tmp line 1: field 1 (the project name) has 256 characters: a project name has"
                + " at most 255"),
        new Fault("project date that does not exist", d -> d.set(MISC, 1,
                d.lines(MISC).get(0).replace("| 105| 00| 15| ", "| 105| 01| 30| ")),
            "Misc.Tmp line 1: fields 9 to 11 (years since 1900, month from 0, day) \"105\", \"01\","
                + " \"30\" are not a date"),
        new Fault("missing file", d -> d.remove(ACTIVITY),
            "Activity.Tmp: the file does not exist"));

    Site site = Site.create(name);
    checkFaults(site, Fixtures::ruk, faults);
  }

  /** {@code length} characters drawn at random from the letters, digits and blanks. */
  private static String randomName(int length) {
    String alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
    java.util.Random random = new java.util.Random();
    StringBuilder name = new StringBuilder("N");
    while (name.length() < length) name.append(alphabet.charAt(random.nextInt(alphabet.length())));
    return name.toString();
  }

  // The Quorl layouts: five code types told apart by their order, 122-character activity lines.
  private static void quorlFaultyLines(String name) throws Exception {
    List<Fault> faults = List.of(
        new Fault("code types out of order", d -> {
              List<String> code = d.lines(CODE);
              code.set(6, Layouts.title('2', "Project Account"));
              code.set(9, Layouts.title('2', "Project Contractor"));
            },
            "Code.Tmp line 7: title line 2 must be type 2 \"Project Contractor\", not type 2"
                + " \"Project Account\"",
            "Code.Tmp line 10: title line 3 must be type 2 \"Project Account\", not type 2"
                + " \"Project Contractor\""),
        new Fault("the last code type missing", d -> {
              List<String> code = d.lines(CODE);
              code.subList(14, code.size()).clear();  // User tag and its values
            },
            "Code.Tmp: a Quorl run has five code types (Activity phase, Project Contractor, Project"
                + " Account, Scheduling Area, User tag), not 4"),
        new Fault("value number given twice", d -> d.lines(CODE).set(8,
                Layouts.quorlValue(1, "AGAIN")),
            "Code.Tmp line 9: value number 1 is already a value of \"Project Contractor\""),
        new Fault("contractor that is not a value", d -> d.set(ACTIVITY, 1,
                activity("0001000100", "1.00", "X", "") + quorlCodes("3", "3", "4", "", "")),
            "Activity.Tmp line 1: columns 110-111: 3 is not a value of code type \"Project"
                + " Contractor\" in Code.Tmp"),
        new Fault("area number other than the not-listed 0", d -> d.set(ACTIVITY, 1,
                activity("0001000100", "1.00", "X", "") + quorlCodes("3", "", "", "1", "")),
            "Activity.Tmp line 1: columns 115-116: 1 is not a value of code type \"Scheduling"
                + " Area\" in Code.Tmp"),
        new Fault("account that is not a digit", d -> d.set(ACTIVITY, 1,
                activity("0001000100", "1.00", "X", "") + quorlCodes("3", "", "X", "", "")),
            "Activity.Tmp line 1: column 113: the Project Account value \"X\" is not a"
                + " left-aligned number"),
        new Fault("RUK length in a Quorl run", d -> d.set(ACTIVITY, 1,
                activity("0001000100", "1.00", "X", "") + rukCodes("1", "1", "1", "1")),
            "Activity.Tmp line 1: an Activity.Tmp line of a Quorl run must be 108 or 122 characters"
                + " long, not 120"));
    Site site = Site.create(name);
    checkFaults(site, Fixtures::quorl, faults);
  }

  /** Loads the fixture, then each faulty variant of it, which must change nothing. */
  private static void checkFaults(Site site, java.util.function.Function<Site, NetDir> fixture,
      List<Fault> faults) throws Exception {
    loaded(site, site.load(fixture.apply(site)));
    List<String> before = site.snapshot();
    for (Fault f : faults) {
      NetDir d = fixture.apply(site);
      String projectLine = d.lines(MISC).get(0);
      d.set(MISC, 1, projectLine.replaceFirst("\\| [^|]*\\| ", "| CHANGED| "));
      f.change().accept(d);
      int status = site.load(d);
      Check.lines(List.of(f.logLines()), site.logLines(), f.what() + ": SPANNET.LOG");
      Check.equal(1, status, f.what() + ": exit status");
      Check.lines(before, site.snapshot(), f.what() + ": database unchanged");
      Files.delete(site.log());
    }
  }

  // Problems in several files are all listed, one line each, in the order of the files.
  private static void everyProblemLogged(String name) throws Exception {
    Site site = Site.create(name);
    NetDir d = Fixtures.ruk(site);
    d.set(RETL, 2, resource("PRCPIPE", "CST", "P").substring(0, 72));
    d.set(ACTIVITY, 3, activity("A300", "-8", "PAINT", ""));
    d.set(RESOURCE, 3, assignment("A200", "LAB1", "3.0").replace('|', '!'));
    Check.equal(1, site.load(d), "exit status");
    Check.lines(List.of(
        "Retl.Tmp line 2: a Retl.Tmp line must be 73 characters long, not 72",
        "Activity.Tmp line 3: columns 16-23: the duration -8 is negative",
        "Resource.Tmp line 3: column 12 must hold the separator \"|\", not \"!\""),
        site.logLines(), "SPANNET.LOG");
    Check.equal(0, site.count("projects"), "projects");
  }

  // A wrong password or an unknown user: one log line naming Misc.Tmp, without the password.
  private static void failedLogin(String name) throws Exception {
    Site site = Site.create(name);
    String wrong = Site.newPassword();
    String[][] logins = {{site.user, wrong}, {"nobody", site.password}, {"", ""}};
    for (String[] login : logins) {
      NetDir d = Fixtures.ruk(site);
      d.set(MISC, 1, Fixtures.rukProject("DFLT1", "ESTIMATE", login[0], login[1]));
      Check.equal(1, site.load(d), "exit status for user \"" + login[0] + "\"");
      List<String> log = site.logLines();
      Check.lines(List.of("Misc.Tmp line 1: login failed for user \"" + login[0]
          + "\" (fields 6 and 7)"), log, "SPANNET.LOG");
      Check.equal(0, site.count("projects"), "projects after a failed login");
      Files.delete(site.log());
    }
    // The password is held only as a salted hash.
    String stored = site.rows("SELECT hex(salt) || ' ' || hex(hash) FROM users").get(0);
    Check.that(!stored.contains(hexOf(site.password)), "no clear password in the users table");
  }

  private static String hexOf(String text) {
    StringBuilder hex = new StringBuilder();
    for (byte b : text.getBytes(NetDir.CHARSET)) hex.append(String.format("%02X", b));
    return hex.toString();
  }

  // A database error in the middle of a replacement rolls it back completely, also when many
  // rows have been stored before it (a server gets them in parts, ahead of the reading): the
  // earlier load of the project is still there, and the error is logged. So does a faulty line
  // at the very end of the files.
  private static void databaseErrorRollsBack(String name) throws Exception {
    record Refusal(String what, int activities, String identifier) {}
    List<Refusal> refusals = List.of(new Refusal("the last of three activities", 0, "A300"),
        new Refusal("an activity near the end of 60,000", 60_000, "L59990"));
    for (int i = 0; i < refusals.size(); i++) {
      Refusal r = refusals.get(i);
      Site site = Site.create(name + "_" + i);
      loaded(site, site.load(Fixtures.ruk(site)));
      site.refuseInsert("activities", "identifier", r.identifier(), "refused for the test");
      List<String> before = site.snapshot();
      NetDir d = r.activities() == 0 ? Fixtures.ruk(site)
                                     : Fixtures.large(site, "DFLT1", r.activities());
      d.set(MISC, 1, Fixtures.rukProject("DFLT1", "CHANGED", site.user, site.password));
      Check.equal(1, site.load(d), r.what() + ": exit status");
      List<String> log = site.logLines();
      Check.that(log != null && log.size() == 1 && log.get(0).startsWith("database error: ")
          && log.get(0).contains("refused for the test"), r.what() + ": one database error"
          + " line: " + log);
      Check.lines(before, site.snapshot(), r.what() + ": database unchanged");
    }

    Site site = Site.create(name + "_late");
    loaded(site, site.load(Fixtures.ruk(site)));
    List<String> before = site.snapshot();
    NetDir d = Fixtures.large(site, "DFLT1", 60_000);
    d.set(COST, 60_000, d.lines(COST).get(59_999).substring(0, 33));
    Check.equal(1, site.load(d), "a faulty last line: exit status");
    Check.lines(List.of("Cost.Tmp line 60000: a Cost.Tmp line must be 34 characters long, not 33"),
        site.logLines(), "a faulty last line: SPANNET.LOG");
    Check.lines(before, site.snapshot(), "a faulty last line: database unchanged");
  }

  // Quotes and SQL in the files are stored as they are.
  private static void valuesAreData(String name) throws Exception {
    Site site = Site.create(name);
    String project = "X'); DROP TABLE x;1";
    String description = "O'Brien \"quoted\"; DELETE FROM activities; --";
    NetDir d = Fixtures.ruk(site);
    d.set(MISC, 1, Fixtures.rukProject(project, "T' OR '1'='1", site.user, site.password));
    d.set(ACTIVITY, 3, activity("A'300", "8", description, ""));
    // What COPY's text format escapes (a backslash, "\N" that stands for NULL there) and
    // characters beyond ASCII arrive as they are.
    String escapes = "C:\\N\\t\\\\ caf\u00e9 \u20ac5";
    d.set(ACTIVITY, 2, activity("A200", "16", escapes, ""));
    d.set(RELATIONSHIP, 2, link("A200", "A'300", "FS", "    "));
    d.set(RELATIONSHIP, 3, link("A100", "A'300", "FF", "  -8"));
    d.set(RESOURCE, 2, assignment("A'300", "", ""));
    loaded(site, site.load(d));
    Check.lines(List.of(project + "|T' OR '1'='1"), site.rows("SELECT name, title FROM projects"),
        "project");
    Check.lines(List.of("A'300|" + description),
        site.rows("SELECT identifier, description FROM activities WHERE line = 3"), "activity");
    Check.lines(List.of("A200|" + escapes),
        site.rows("SELECT identifier, description FROM activities WHERE line = 2"),
        "an activity with escapes");
    Check.equal(2, site.count("relationships WHERE linked_activity_id = (SELECT activity_id"
        + " FROM activities WHERE identifier = 'A''300')"), "links to A'300");

    // The longest project name, of characters that take three bytes each on a server (UTF-8).
    String longest = "\u20ac".repeat(254) + "\u00e9";
    d.set(MISC, 1, Fixtures.rukProject(longest, "LONGEST", site.user, site.password));
    loaded(site, site.load(d));
    Check.lines(List.of(longest + "|LONGEST"),
        site.rows("SELECT name, title FROM projects WHERE title = 'LONGEST'"), "the longest name");
  }

  // The database named in importer.properties is used; without the root property, or without a
  // network directory, nothing is loaded.
  private static void settingsAndCommandLine(String name) throws Exception {
    Site site = Site.create(name);
    Path other = site.base.resolve("other.db");
    Files.writeString(site.root.resolve("importer.properties"), "jdbc.url=jdbc:sqlite:"
        + other.toString().replace("\\", "\\\\") + "\n");
    NetDir d = Fixtures.ruk(site);
    // The user exists only in the default database: the other one has none.
    Check.equal(1, site.load(d), "exit status against a database without users");
    Check.lines(List.of("Misc.Tmp line 1: login failed for user \"tester\" (fields 6 and 7)"),
        site.logLines(), "SPANNET.LOG");
    Files.delete(site.log());
    Check.that(Files.exists(other), "the database of importer.properties was opened");
    site.addUser(site.user, site.password);
    loaded(site, site.load(d));
    Files.delete(site.root.resolve("importer.properties"));
    Check.equal(0, site.count("projects"), "projects in the default database");

    int status = site.run(List.of(Site.JAVA, "-classpath", Site.importerClassPath(),
        "xmlimport.ImportDemoApp", site.net.toString()), Map.of(), null);
    Check.equal(1, status, "exit status without the root property");
    Check.lines(List.of("settings: the system property primavera.bootstrap.home (the Integration"
        + " API root) is not set"), site.logLines(), "SPANNET.LOG without the root property");
    Files.delete(site.log());

    Check.equal(2, site.importer(), "exit status without a network directory");
    Check.equal(2, site.importer(site.net.toString(), "extra"), "exit status with two arguments");
    Check.equal(2, site.importer(site.base.resolve("missing").toString()),
        "exit status with a missing network directory");
    Check.that(site.logLines() == null, "no SPANNET.LOG after a usage error");
  }

  // The user tool refuses a password on its command line; it takes it from the environment or
  // from standard input, and stores a salted hash.
  private static void usersTool(String name) throws Exception {
    Site site = Site.bare(name);
    String cp = Site.IMPORTER_JAR + java.io.File.pathSeparator + Site.libClassPath();
    String root = "-Dprimavera.bootstrap.home=" + site.root;
    String password = Site.newPassword();
    Check.equal(2, site.run(List.of(Site.JAVA, "-cp", cp, root, "xmlimport.Users", "add", "ann",
        password), Map.of(), null), "exit status with a password argument");
    Check.equal(0, site.run(List.of(Site.JAVA, "-cp", cp, root, "xmlimport.Users", "add", "ann"),
        Map.of("ZEB_DB_PASSWORD", password), null), "add ann from the environment");
    Check.equal(0, site.run(List.of(Site.JAVA, "-cp", cp, root, "xmlimport.Users", "add", "bob"),
        Map.of(), password + "\n"), "add bob from standard input");
    Check.equal(1, site.run(List.of(Site.JAVA, "-cp", cp, root, "xmlimport.Users", "add", "bob"),
        Map.of("ZEB_DB_PASSWORD", password), null), "adding bob twice");
    Check.lines(List.of("ann", "bob"), site.rows("SELECT name FROM users ORDER BY name"), "users");
    List<String> salts = site.rows("SELECT hex(salt) FROM users");
    Check.that(!salts.get(0).equals(salts.get(1)), "each user has a salt of their own");
    Check.that(Integer.parseInt(site.rows("SELECT min(iterations) FROM users").get(0)) >= 100000,
        "many iterations");
    Check.that(!String.join(" ", site.rows("SELECT hex(hash) FROM users")).contains(hexOf(password)),
        "no clear password stored");

    // Both can load; after passwd the old password no longer works.
    NetDir d = Fixtures.ruk(site);
    d.set(MISC, 1, Fixtures.rukProject("DFLT1", "ESTIMATE", "bob", password));
    loaded(site, site.load(d));
    String newPassword = Site.newPassword();
    Check.equal(0, site.run(List.of(Site.JAVA, "-cp", cp, root, "xmlimport.Users", "passwd", "bob"),
        Map.of("ZEB_DB_PASSWORD", newPassword), null), "passwd bob");
    Check.equal(1, site.load(d), "exit status with the old password");
    Files.delete(site.log());
    d.set(MISC, 1, Fixtures.rukProject("DFLT1", "ESTIMATE", "bob", newPassword));
    loaded(site, site.load(d));
  }

  private record Login(String what, String url, String passwordFile, String passwordLine,
      String permissions, boolean driver, Map<String, String> environment, String logLine) {}

  // A server login that cannot work is one line of SPANNET.LOG that says why, and nothing is
  // loaded; the password never reaches the log or the output. All but the wrong password fail
  // before a login is tried, or at a port where no server listens. The password file of the
  // settings (FILE below), the driver's own (PGPASSFILE, ~/.pgpass) and the URL are all checked.
  // A URL that names a connection service is refused, whichever service file (~/.pg_service.conf,
  // PGSERVICEFILE, PGSYSCONFDIR) would give the driver the password: each here is open to others
  // and holds the server's own password, so only the refusal keeps the driver from logging in;
  // without the parameter (PGSERVICE alone) the driver reads none. A URL that names its server
  // again in its parameters, where the driver would take them, is refused as well, and so is a
  // password among the driver's default settings on the class path.
  private static void unusableServerLogin(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    List<String> before = site.snapshot();
    Path properties = site.root.resolve("importer.properties");
    String settings = Files.readString(properties);
    String serverUrl = settings.lines().filter(l -> l.startsWith("jdbc.url=")).findFirst()
        .orElseThrow().substring("jdbc.url=".length());
    String server = serverUrl.substring(serverUrl.indexOf("//") + 2, serverUrl.indexOf('?'));
    String secret = Site.newPassword();
    String closed = "jdbc:postgresql://127.0.0.1:1/scheduling?user=zeb";
    // The importer's home, whose .pgpass the driver would read without a password file.
    Path home = site.base.resolve("home");
    Files.createDirectories(home);
    Path file = home.resolve(".pgpass");
    String named = file.toString();
    Map<String, String> none = Map.of();
    Map<String, String> pgpassFile = Map.of("PGPASSFILE", named);
    String othersMayRead = "settings: the password file " + file + " may be read by others: it"
        + " must be its owner's only (chmod 600)";
    String anyLine = "127.0.0.1:*:*:zeb:" + secret;
    Path serverPgpass = Path.of(settings.lines().filter(l -> l.startsWith("jdbc.password.file="))
        .findFirst().orElseThrow().substring("jdbc.password.file=".length()));
    String serverSecret = Files.readString(serverPgpass).strip();
    serverSecret = serverSecret.substring(serverSecret.lastIndexOf(':') + 1);
    String service = "[zeb]\nuser=zeb\npassword=" + serverSecret + "\n";
    Path serviceFile = site.base.resolve("services.conf");
    Path sysconf = site.base.resolve("sysconf");
    Files.createDirectories(sysconf);
    // ~/.pg_service.conf is there for its own row only: the driver would take it before the one
    // in PGSYSCONFDIR.
    Path homeService = home.resolve(".pg_service.conf");
    List<Path> serviceFiles = List.of(homeService, serviceFile, sysconf.resolve("pg_service.conf"));
    for (Path f : serviceFiles) {
      Files.writeString(f, service);
      Files.setPosixFilePermissions(f,
          java.nio.file.attribute.PosixFilePermissions.fromString("rw-r--r--"));
    }
    String noService = "settings: jdbc.url must not name a connection service (service=), whose"
        + " file the driver would read whoever may read it: give the server as"
        + " jdbc:postgresql://HOST:PORT/DATABASE?user=ROLE and the password in a pgpass file"
        + " (jdbc.password.file)";
    String serverOnce = "settings: jdbc.url must name its server once, before the parameters:"
        + " jdbc:postgresql://HOST:PORT/DATABASE, without ";
    List<Login> logins = List.of(
        new Login("service with ~/.pg_service.conf others may read", serverUrl + "&service=zeb",
            "", "", "rw-------", true, none, noService),
        new Login("service with PGSERVICEFILE others may read", serverUrl + "&service=zeb", "",
            "", "rw-------", true, Map.of("PGSERVICEFILE", serviceFile.toString()), noService),
        new Login("service with PGSYSCONFDIR others may read", serverUrl + "&service=zeb", "",
            "", "rw-------", true, Map.of("PGSYSCONFDIR", sysconf.toString()), noService),
        new Login("service in a URL of the wrong form", "jdbc:postgresql:///?SERVICE=zeb", "",
            "", "rw-------", true, none, noService),
        new Login("PGSERVICE without the parameter", serverUrl, "", "", "rw-------", true,
            Map.of("PGSERVICE", "zeb", "PGSERVICEFILE", serviceFile.toString()),
            "database error: cannot connect to the PostgreSQL database "),
        new Login("host again in the parameters", closed + "&host=127.0.0.1", named, anyLine,
            "rw-------", true, none, serverOnce + "host="),
        new Login("port and database again in the parameters", closed + "&PGPORT=" + server
                .substring(server.indexOf(':') + 1, server.indexOf('/')) + "&dbname=scheduling",
            named, anyLine, "rw-------", true, none, serverOnce + "PGPORT="),
        new Login("password in the URL", closed + "&password=" + secret, "", "", "rw-------",
            true, none, "settings: jdbc.url must not hold a password: give it in a pgpass file"
                + " (jdbc.password.file)"),
        new Login("password in the URL in other case", closed + "&PassWord=" + secret, "", "",
            "rw-------", true, none, "settings: jdbc.url must not hold a password"),
        new Login("password in a URL of the wrong form", "jdbc:postgresql:scheduling?password="
                + secret, "", "", "rw-------", true, none,
            "settings: jdbc.url must not hold a password"),
        new Login("user and password before the host", "jdbc:postgresql://zeb:" + secret
                + "@127.0.0.1:1/scheduling", "", "", "rw-------", true, none,
            "settings: jdbc.url must not name a user or password before the host"
                + " (USER:PASSWORD@HOST): give the user as ?user=ROLE and the password in a pgpass"
                + " file (jdbc.password.file)"),
        new Login("password file others may read", closed, named,
            "127.0.0.1:1:scheduling:zeb:" + secret, "rw-r--r--", true, none, othersMayRead),
        new Login("PGPASSFILE others may read", closed, "", anyLine, "rw-r-----", true,
            pgpassFile, othersMayRead),
        new Login("~/.pgpass others may read", closed, "", anyLine, "rw----r--", true, none,
            othersMayRead),
        new Login("PGPASSFILE naming a web address", closed, "", anyLine, "rw-------", true,
            Map.of("PGPASSFILE", "http://127.0.0.1:1/pgpass"), "settings: the password file"
                + " http://127.0.0.1:1/"),
        new Login("password file for another server", closed, named,
            "127.0.0.1:5432:scheduling:zeb:" + secret, "rw-------", true, none,
            "settings: the password file " + file + " has no line for user zeb on"
                + " 127.0.0.1:1/scheduling"),
        new Login("missing password file", closed, "none", "", "rw-------", true, none,
            "settings: the password file " + site.root.resolve("none") + " does not exist"),
        new Login("no driver in the lib folder", serverUrl, named, anyLine, "rw-------", false,
            none, "database error: the PostgreSQL JDBC driver (postgresql.jar) is not on the"
                + " class path: it belongs in the lib folder of the Integration API root "
                + site.root),
        new Login("no server at the port", closed, named, anyLine, "rw-------", true, none,
            "database error: cannot connect to the PostgreSQL database scheduling at 127.0.0.1:1"
                + " as zeb: Connection to 127.0.0.1:1 refused."),
        new Login("wrong password", serverUrl, named, anyLine, "rw-------", true, none,
            "database error: cannot connect to the PostgreSQL database "
                + server.substring(server.indexOf('/') + 1) + " at "
                + server.substring(0, server.indexOf('/')) + " as zeb: FATAL: password"
                + " authentication failed for user \"zeb\""),
        new Login("wrong password in ~/.pgpass", serverUrl, "", anyLine, "rw-------", true, none,
            "database error: cannot connect to the PostgreSQL database "));
    for (Login login : logins) {
      Files.deleteIfExists(file);
      if (!login.what().startsWith("service with ~/.pg_service.conf")) {
        Files.deleteIfExists(homeService);
      }
      if (!login.passwordLine().isEmpty()) {
        Files.writeString(file, "# the test's server\n" + login.passwordLine() + "\n");
        Files.setPosixFilePermissions(file,
            java.nio.file.attribute.PosixFilePermissions.fromString(login.permissions()));
      }
      Files.writeString(properties, "jdbc.url=" + login.url() + "\n"
          + (login.passwordFile().isEmpty() ? "" : "jdbc.password.file=" + login.passwordFile()
              + "\n"));
      String classPath = login.driver() ? Site.importerClassPath()
                                        : Site.importerClassPath(Site.SQLITE_JAR);
      Check.equal(1, site.run(List.of(Site.JAVA, "-Duser.home=" + home, "-classpath", classPath,
          "-Dprimavera.bootstrap.home=" + site.root, "xmlimport.ImportDemoApp",
          site.net.toString()), login.environment(), null), "exit status: " + login.what());
      List<String> log = site.logLines();
      Check.that(log != null && log.size() == 1 && log.get(0).startsWith(login.logLine()),
          login.what() + ": one log line beginning \"" + login.logLine() + "\", not " + log);
      for (String password : List.of(secret, serverSecret)) {
        Check.that(!log.get(0).contains(password) && !site.lastOutput().contains(password),
            login.what() + ": no password in the log or the output");
      }
      Files.delete(site.log());
    }
    Check.lines(before, site.snapshot(), "the database after the refused logins");

    // The user tool and the application refuse such a URL as well, in the same words.
    Files.writeString(properties, "jdbc.url=" + serverUrl + "&service=zeb\n");
    Map<String, String> serviceEnvironment = Map.of("PGSERVICEFILE", serviceFile.toString());
    Check.equal(1, site.run(List.of(Site.JAVA, "-Duser.home=" + home, "-cp",
        Site.importerClassPath(), "-Dprimavera.bootstrap.home=" + site.root, "xmlimport.Users",
        "list"), serviceEnvironment, null), "users: exit status with a service");
    Check.equal(noService.replace("settings: ", "users: "), site.lastOutput().strip(),
        "users: the message");
    Path report = site.base.resolve("refused-report");
    Check.equal(1, site.run(List.of(Site.JAVA, "-Duser.home=" + home, "-cp",
        String.join(java.io.File.pathSeparator, Site.APP_JAR, Site.IMPORTER_JAR,
            Site.libClassPath()), "zebapp.ScheduleReport", "--root", site.root.toString(), "--out",
        report.toString()), serviceEnvironment, null), "application: exit status with a service");
    String page = Files.readString(report.resolve("schedule-report-error.html"));
    String refusal = noService.substring("settings: ".length());
    Check.that(site.lastOutput().startsWith("The schedule database cannot be read: " + refusal)
        && page.contains(refusal), "application: the message and the error page: "
        + site.lastOutput());
    Check.that(!site.lastOutput().contains(serverSecret) && !page.contains(serverSecret),
        "application: no password in the output or the page");
    for (Path f : serviceFiles) Files.deleteIfExists(f);

    // The driver's default settings on the class path, where it would find the password too.
    Path defaults = site.base.resolve("classes").resolve("org").resolve("postgresql");
    Files.createDirectories(defaults);
    Files.writeString(defaults.resolve("driverconfig.properties"), "password=" + serverSecret
        + "\n");
    Files.writeString(properties, "jdbc.url=" + serverUrl + "\n");
    Files.deleteIfExists(file);
    Check.equal(1, site.run(List.of(Site.JAVA, "-Duser.home=" + home, "-classpath",
        Site.importerClassPath() + java.io.File.pathSeparator + site.base.resolve("classes"),
        "-Dprimavera.bootstrap.home=" + site.root, "xmlimport.ImportDemoApp",
        site.net.toString()), none, null), "exit status with the driver's defaults");
    Check.lines(List.of("settings: the PostgreSQL driver's settings file "
        + defaults.resolve("driverconfig.properties").toUri().toURL() + " must not hold a"
        + " password: give it in a pgpass file (jdbc.password.file)"), site.logLines(),
        "SPANNET.LOG with the driver's defaults");
    Check.that(!site.lastOutput().contains(serverSecret), "no password in the output");
    Files.delete(site.log());
    Check.lines(before, site.snapshot(), "the database after the driver's defaults");

    // The driver's own files of the owner only: the importer reads them and logs in.
    for (Map<String, String> environment : List.of(pgpassFile, none)) {
      Files.deleteIfExists(file);
      Files.writeString(file, Files.readString(serverPgpass));
      Files.setPosixFilePermissions(file,
          java.nio.file.attribute.PosixFilePermissions.fromString("rw-------"));
      Files.writeString(properties, "jdbc.url=" + serverUrl + "\n");
      NetDir d = Fixtures.ruk(site);
      d.write(site.net);
      loaded(site, site.run(List.of(Site.JAVA, "-Duser.home=" + home, "-classpath",
          Site.importerClassPath(), "-Dprimavera.bootstrap.home=" + site.root,
          "xmlimport.ImportDemoApp", site.net.toString()), environment, null));
    }
    Files.writeString(properties, settings);
  }

  // The application reports the project loaded last, as text and as an HTML page in which every
  // value is escaped, into the project's folder under an index of the projects' pages, and says
  // where the page is.
  private static void applicationReport(String name) throws Exception {
    Site site = Site.bare(name);
    Path out = site.base.resolve("report");
    String cp = String.join(java.io.File.pathSeparator, Site.APP_JAR, Site.IMPORTER_JAR,
        Site.libClassPath());
    List<String> command = List.of(Site.JAVA, "-cp", cp, "zebapp.ScheduleReport", "--root",
        site.root.toString(), "--out", out.toString(), "/F", "ignored.xer");
    // Before the first load there is no database, and the application does not create one.
    Check.equal(0, site.run(command, Map.of(), null), "exit status without a database");
    Check.that(site.lastOutput().startsWith("No project has been loaded"),
        "no database yet: " + site.lastOutput());
    Check.that(!site.hasTables(), "no database created by the application");

    site.addUser(site.user, site.password);
    Check.equal(0, site.run(command, Map.of(), null), "exit status without a project");
    Check.that(site.lastOutput().startsWith("No project has been loaded."),
        "no project yet: " + site.lastOutput());

    loaded(site, site.load(Fixtures.quorl(site)));
    NetDir d = Fixtures.ruk(site);
    String description = "<script>alert('x')</script> & co";
    d.set(ACTIVITY, 3, activity("A300", "   8", description, ""));
    loaded(site, site.load(d));
    int status = site.run(command, Map.of(), null);
    Check.equal(0, status, "exit status of the application");
    // Standard output: a summary and the paths, the page's last; the report is in the files.
    String output = site.lastOutput();
    Path page = out.resolve("DFLT1").resolve("schedule-report.html").toAbsolutePath();
    Check.that(output.startsWith("Project DFLT1: ") && output.endsWith("Report page: " + page
        + System.lineSeparator()), "the summary and the page: " + output);
    Check.that(!output.contains("A300"), "no activities on standard output: " + output);
    String text = Files.readString(out.resolve("DFLT1").resolve("schedule-report.txt"));
    Check.that(text.contains("Project DFLT1") && !text.contains("SITE EXTENSION1"),
        "the last project only: " + text);
    for (String expected : List.of("A300", description, "A100", "FOUNDATIONS - AREA 100", "SS",
        "PROCURE PIPING", "LAB1", "12.5", "12345", "JUNK (no resource)", "CURV B  BACK LOADED",
        "CATEGORY", "APRC PROCUREMENT")) {
      Check.that(text.contains(expected), "the text holds " + expected + ": " + text);
    }
    // The page's data is JSON in a script element: the description with <, > and & escaped.
    String html = Files.readString(page);
    Check.that(html.contains("\\u003cscript\\u003ealert('x')\\u003c/script\\u003e \\u0026 co"),
        "the description escaped");
    Check.that(!html.contains("<script>alert") && !html.contains("</script> &"),
        "no markup from the data");
    String index = Files.readString(out.resolve("schedule-report.html"));
    Check.that(index.contains("<a href=\"DFLT1/schedule-report.html\">Project DFLT1</a>")
        && !index.contains("SITE"), "the index of the projects' pages: " + index);
  }

  /** The lines of NETDIR/CHECK.LOG (CR LF each), which standard output must repeat. */
  private static List<String> checkLog(Site site) throws Exception {
    Path log = site.net.resolve("CHECK.LOG");
    String text = Files.readString(log, NetDir.CHARSET);
    Check.that(text.endsWith("\r\n"), "CHECK.LOG ends with CR LF");
    List<String> lines = List.of(text.substring(0, text.length() - 2).split("\r\n", -1));
    Check.lines(lines, site.lastOutput().lines().toList(), "standard output repeats CHECK.LOG");
    Files.delete(log);
    // The schedule review (health, compare, why) follows the other lines; it is kept apart.
    List<String> others = new ArrayList<>();
    lastReview = new ArrayList<>();
    for (String line : lines) {
      boolean review = line.startsWith("health: ") || line.startsWith("compare: ")
          || line.startsWith("why: ");
      Check.that(review || lastReview.isEmpty(), "the review lines come last: " + lines);
      (review ? lastReview : others).add(line);
    }
    return others;
  }

  /** The review lines of the last CHECK.LOG read. */
  private static List<String> lastReview = List.of();

  private static List<String> tableLines(long... nowAndAfter) {
    String[] tables = {"activities", "relationships", "resources", "resource_assignments",
        "code_values", "activity_codes", "costs", "curves"};
    List<String> lines = new ArrayList<>();
    for (int i = 0; i < tables.length; i++) {
      lines.add("table: " + tables[i] + " " + nowAndAfter[2 * i] + " " + nowAndAfter[2 * i + 1]);
    }
    return lines;
  }

  // --check runs every check of a load and compares with the project in the database: it writes
  // CHECK.LOG and no SPANNET.LOG, and the database (or its absence) stays as it was.
  private static void checkMode(String name) throws Exception {
    Site site = Site.bare(name);
    NetDir ruk = Fixtures.ruk(site);
    ruk.write(site.net);
    Check.equal(1, site.importer("--check", site.net.toString()), "exit status without database");
    List<String> expected = new ArrayList<>(List.of(
        "problem: Misc.Tmp line 1: login failed for user \"tester\" (fields 6 and 7)",
        "project: new"));
    expected.addAll(tableLines(0, 3, 0, 3, 0, 3, 0, 2, 0, 8, 0, 7, 0, 2, 0, 2));
    Check.lines(expected, checkLog(site), "check without a database");
    Check.that(!site.hasTables(), "no database created by a check");
    Check.that(!lastReview.isEmpty() && lastReview.get(0).startsWith(
        "health: DFLT1 (the files): 3 activities, 3 relationships,"), "health of the files: "
        + lastReview);

    site.addUser(site.user, site.password);
    List<String> before = site.snapshot();
    Check.equal(0, site.importer("--check", site.net.toString()), "exit status of a new project");
    Check.lines(expected.subList(1, expected.size()), checkLog(site), "check of a new project");
    Check.lines(before, site.snapshot(), "database unchanged by the check");

    loaded(site, site.load(ruk));
    before = site.snapshot();
    revised(site).write(site.net);
    Check.equal(0, site.importer("--check", site.net.toString()), "exit status of a replace");
    List<String> lines = checkLog(site);
    Check.that(lines.get(0).matches("project: DFLT1 owner tester mode RUK revision 1 loaded"
        + " [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}"), "project line: " + lines.get(0));
    expected = new ArrayList<>(tableLines(3, 2, 3, 1, 3, 3, 2, 0, 8, 8, 7, 1, 2, 0, 2, 0));
    expected.addAll(List.of("activity: changed A100", "activity: added A400",
        "activity: removed A200", "activity: removed A300"));
    Check.lines(expected, lines.subList(1, lines.size()), "check of a replace");
    Check.that(lastReview.contains("compare: DFLT1 revision 1 -> the files"),
        "the comparison with revision 1: " + lastReview);
    Check.that(site.logLines() == null, "no SPANNET.LOG after a check");

    // Problems, a refusal among them, each as the load's log line would be.
    String bob = Site.newPassword();
    site.addUser("bob", bob);
    NetDir d = Fixtures.ruk(site);
    d.set(MISC, 1, Fixtures.rukProject("DFLT1", "ESTIMATE", "bob", bob));
    d.set(ACTIVITY, 3, activity("A300", "-8", "PAINT", ""));
    d.write(site.net);
    before = site.snapshot();
    Check.equal(1, site.importer("--check", site.net.toString()), "exit status with problems");
    lines = checkLog(site);
    Check.lines(List.of("problem: Misc.Tmp line 1: project DFLT1 belongs to user tester",
            "problem: Activity.Tmp line 3: columns 16-23: the duration -8 is negative"),
        lines.subList(0, 2), "problem lines");
    Check.lines(before, site.snapshot(), "database unchanged by a failing check");
    Check.equal(2, site.importer("--check"), "exit status of --check without a directory");
  }

  private static final String PROJECTS = "xmlimport.Projects";
  private static final String USERS = "xmlimport.Users";

  // The review of two revisions as the database holds them: every kind of row a comparison and
  // a health read (durations, start dates, codes, links, costs with and without a resource,
  // assignments). Worked by hand, the week Monday to Friday from Monday 2005-01-17 (day 0):
  // revision 1: A100 days 0-12; A200 2 days SS+2 from A100 (not before 2005-01-15): 2-3;
  //   A300 1 day FS from A200 and FF-1 from A100: day 11; finish day 12, Wednesday 2005-02-02.
  //   Floats: A200 8 (A300 late start 12), A300 1.
  // revision 2: A200 5 days, no start date, category code 0 instead of 1, SS+3: 3-7, a cost of
  //   1000 on PRCPIPE; A300 gone; A400 (3 days, no resource, no cost) FS from A200: 8-10; the
  //   equipment cost 12345 -> 20000. Finish still day 12; A200 and A400 2 days of float.
  //   Costs by resource PRCEQUIP +7655, PRCPIPE +1000, JUNK unchanged; by account 250 (A100)
  //   512345 -> 520000, 052 (A200) 0 -> 1000.
  private static void reviewOfRevisions(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    NetDir again = Fixtures.ruk(site);
    again.lines(ACTIVITY).clear();
    again.lines(ACTIVITY).addAll(List.of(
        activity("A100", " 104", "FOUNDATIONS - AREA 100", "") + rukCodes("0", "1", "0", "1"),
        activity("A200", "  40", "STEEL", "") + rukCodes("0", "0", "", "0"),
        activity("A400", "  24", "ROOF", "")));
    again.lines(RELATIONSHIP).clear();
    again.lines(RELATIONSHIP).addAll(List.of(
        link("A100", "A200", "SS", "  24"),
        link("A200", "A400", "  ", "    ")));
    again.lines(RESOURCE).clear();
    again.lines(RESOURCE).addAll(List.of(
        assignment("A100", "LAB1", "012.5"),
        assignment("A200", "LAB1", "003.")));
    again.lines(COST).clear();
    again.lines(COST).addAll(List.of(
        cost("A100", "PRCEQUIP", 'M', "00020000", 'C'),
        cost("A100", "JUNK", 'L', "  500000", ' '),
        cost("A200", "PRCPIPE", 'M', "    1000", 'C')));
    loaded(site, site.load(again));

    Check.equal(0, site.tool(PROJECTS, Map.of(), null, "compare", "DFLT1"), "exit status of compare");
    List<String> compare = site.lastOutput().lines().toList();
    Check.lines(List.of(
            "compare: DFLT1 revision 1 -> revision 2",
            "compare: finish 2005-02-02 -> 2005-02-02, 0 working days",
            "compare: activities 3 -> 3: 1 added, 1 removed, 1 changed, 0 moved",
            "compare: relationships 3 -> 2: 1 added, 2 removed, 1 changed",
            "compare: critical activities 1 -> 1",
            "compare: costs 512345.00 -> 521000.00 (+8655.00)"),
        compare.subList(0, Math.min(6, compare.size())), "the comparison's summary");
    for (String line : List.of(
        "compare: activity A200 changed: duration 2 -> 5 days (+3); start no earlier than"
            + " 2005-01-15 -> none; codes changed; early start +1, early finish +4, total float"
            + " -6 working days",
        "compare: activity A400 added: 3 days, early start 2005-01-27, early finish 2005-01-31",
        "compare: activity A300 removed: 1 days",
        "compare: relationship A100 -> A200 changed: lag 2 -> 3 days",
        "compare: relationship A200 -> A400 FS lag 0 days added",
        "compare: relationship A200 -> A300 FS removed",
        "compare: relationship A100 -> A300 FF removed",
        "compare: cost resource PRCEQUIP 12345.00 -> 20000.00 (+7655.00)",
        "compare: cost resource PRCPIPE 0.00 -> 1000.00 (+1000.00)",
        "compare: cost account 052 0.00 -> 1000.00 (+1000.00)",
        "compare: cost account 250 512345.00 -> 520000.00 (+7655.00)")) {
      Check.that(compare.contains(line), "no line \"" + line + "\" in " + compare);
    }
    Check.that(compare.stream().noneMatch(l -> l.contains("A100 changed")
        || l.contains("A100 moved") || l.contains("JUNK")), "A100 and JUNK unchanged: " + compare);

    Check.equal(0, site.tool(PROJECTS, Map.of(), null, "health", "DFLT1"), "exit status of health");
    List<String> health = site.lastOutput().lines().toList();
    Check.that(!health.isEmpty() && health.get(0).startsWith("health: DFLT1 revision 2:"
        + " 3 activities, 2 relationships, start 2005-01-17, finish 2005-02-02 (13 working days),"
        + " 1 critical;"), "the health's first line: " + health);
    Check.that(health.contains("health: 10 Resources: 1 of 3 activities with a duration but"
        + " neither a resource nor a cost (33.3%), threshold 0: fail; milestones excepted"),
        "the resources metric: " + health);
    Check.that(health.stream().anyMatch(l -> l.startsWith("health:   ") && l.contains("A400 ROOF")),
        "A400 offends: " + health);

    // Ids with a gap (no load leaves one; rows written by other means might): the revision is
    // read by id through the project's activities instead, with the same result.
    if (Backend.CURRENT instanceof Backend.Sqlite) {
      try (Connection c = site.connect(); Statement s = c.createStatement()) {
        s.execute("PRAGMA foreign_keys = OFF");
        String a400 = "(SELECT activity_id FROM activities WHERE identifier = 'A400'"
            + " AND project_id = (SELECT max(project_id) FROM projects))";
        s.execute("UPDATE relationships SET linked_activity_id = linked_activity_id + 1000"
            + " WHERE linked_activity_id = " + a400);
        s.execute("UPDATE activities SET activity_id = activity_id + 1000 WHERE activity_id = "
            + a400);
      }
      Check.equal(0, site.tool(PROJECTS, Map.of(), null, "compare", "DFLT1"),
          "exit status of compare with a gap");
      Check.lines(compare, site.lastOutput().lines().toList(), "the comparison with a gap");
    }
  }

  // A revision restored is its original row for row; a restore is itself a revision, so it can be
  // undone; beyond revisions.keep the oldest revision goes with all its rows. The application
  // says what the revision it shows replaced.
  private static void restoreRevisions(String name) throws Exception {
    Site site = Site.create(name);
    site.properties("revisions.keep=3");
    loaded(site, site.load(Fixtures.ruk(site)));
    loaded(site, site.load(revised(site)));
    Path out = site.base.resolve("report");
    Check.equal(0, site.application(out), "exit status of the application");
    String report = Files.readString(out.resolve("DFLT1").resolve("schedule-report.txt"));
    Check.that(report.contains("replaced revision 1: activities 3 \u2192 2, \u22121;"
        + " relationships 3 \u2192 1, \u22122; resource_assignments 2 \u2192 0, \u22122;"
        + " activity_codes 7 \u2192 1, \u22126; costs 2 \u2192 0, \u22122;"
        + " curves 2 \u2192 0, \u22122\n"), "the replace summary: " + report);

    Check.equal(0, restore(site, site.user, site.password, "DFLT1", "1"), "restore 1");
    Check.lines(List.of("restored: DFLT1 revision 1 as revision 3",
            "table: activities 2 3", "table: relationships 1 3", "table: resources 3 3",
            "table: resource_assignments 0 2", "table: code_values 8 8",
            "table: activity_codes 1 7", "table: costs 0 2", "table: curves 0 2",
            "activity: changed A100", "activity: added A200", "activity: added A300",
            "activity: removed A400"),
        site.lastOutput().lines().toList(), "what the restore says");
    Check.lines(Fixtures.RUK_ROWS, Fixtures.contents(site, "DFLT1"), "revision 3 is revision 1");
    Check.equal(0, restore(site, site.user, site.password, "DFLT1", "2"), "undo: restore 2");
    Check.lines(REVISED_ROWS, Fixtures.contents(site, "DFLT1"), "revision 4 is revision 2");
    Check.lines(List.of("2", "3", "4"),
        site.rows("SELECT revision FROM projects WHERE name = 'DFLT1' ORDER BY revision"),
        "the three newest revisions are kept");
    Check.lines(Fixtures.RUK_ROWS, Fixtures.contents(site, "DFLT1", 3), "revision 3 still whole");
    Check.equal(2 + 3 + 2, site.count("activities"), "no activity of revision 1 left");
    Check.equal(3 * 3, site.count("resources"), "no resource of revision 1 left");
    Check.lines(List.of(), site.danglingRows(), "rows that point at nothing");

    Check.equal(0, site.tool(PROJECTS, Map.of(), null, "history", "DFLT1"), "history");
    List<String> history = site.lastOutput().lines().toList();
    Check.that(history.get(0).matches("revision 4 loaded [0-9-]{10} [0-9:]{5} by tester,"
        + " restored from revision 2"), "newest first: " + history);
    Check.that(history.contains("  table: activities 3 2") && history.contains(
        "  activity: removed A200"),
        "rows and changes of each revision: " + history);
    Check.equal(0, site.tool(PROJECTS, Map.of(), null, "list"), "list");
    Check.that(site.lastOutput().matches("DFLT1 owner tester mode RUK revision 4 loaded"
        + " [0-9-]{10} [0-9:]{5}: activities 2, relationships 1, resources 3,"
        + " resource_assignments 0, code_values 8, activity_codes 1, costs 0, curves 0\\R"),
        "list: " + site.lastOutput());

    String[][] refused = {{"DFLT1", "1"}, {"DFLT1", "4"}, {"NONE", "1"}};
    for (String[] args : refused) {
      Check.equal(1, restore(site, site.user, site.password, args[0], args[1]),
          "restore " + String.join(" ", args));
    }
    Check.equal(1, site.tool(PROJECTS, Map.of(), null, "history", "NONE"), "history NONE");
    Check.equal(2, restore(site, site.user, site.password, "DFLT1", "x"), "usage");

    // Restoring is replacing: only the owner or an administrator, logged in as for a load; the
    // history names who restored.
    String bob = Site.newPassword();
    String ann = Site.newPassword();
    site.addUser("bob", bob);
    Check.equal(0, site.tool(USERS, Map.of("ZEB_DB_PASSWORD", ann), null, "add", "--admin", "ann"),
        "add --admin ann");
    List<String> before = site.snapshot();
    record Refusal(String what, int status, Map<String, String> environment, String input,
        String message, String... args) {}
    for (Refusal r : List.of(
        new Refusal("no login", 2, Map.of("ZEB_DB_PASSWORD", site.password), null,
            "A restore replaces the project as a load does: it needs the login of the project's"
                + " owner or an administrator", "restore", "DFLT1", "3"),
        new Refusal("wrong password", 1, Map.of("ZEB_DB_PASSWORD", bob), null,
            "Login failed for user \"tester\": nothing was restored.",
            "restore", "--user", "tester", "DFLT1", "3"),
        new Refusal("unknown user", 1, Map.of("ZEB_DB_PASSWORD", bob), null,
            "Login failed for user \"nobody\": nothing was restored.",
            "restore", "--user", "nobody", "DFLT1", "3"),
        new Refusal("no password given", 1, Map.of(), "", "No password given.",
            "restore", "--user", "tester", "DFLT1", "3"),
        new Refusal("another user's project", 1, Map.of(), bob + "\n",
            "Project DFLT1 belongs to user tester: only they or an administrator may restore it;"
                + " nothing was restored.", "restore", "--user", "bob", "DFLT1", "3"))) {
      Check.equal(r.status(), site.tool(PROJECTS, r.environment(), r.input(), r.args()),
          r.what() + ": exit status");
      Check.that(site.lastOutput().contains(r.message()),
          r.what() + ": says \"" + r.message() + "\": " + site.lastOutput());
      Check.lines(before, site.snapshot(), r.what() + ": database unchanged");
    }
    Check.equal(0, restore(site, "ann", ann, "DFLT1", "3"), "an administrator restores");
    List<String> byAnn = new ArrayList<>(Fixtures.RUK_ROWS);
    byAnn.set(0, byAnn.get(0).replace("|RUK|tester", "|RUK|ann"));
    Check.lines(byAnn, Fixtures.contents(site, "DFLT1"), "revision 5: revision 3 loaded by ann");
    Check.equal(0, site.tool(PROJECTS, Map.of(), null, "history", "DFLT1"), "history");
    history = site.lastOutput().lines().toList();
    Check.that(history.get(0).matches("revision 5 loaded [0-9-]{10} [0-9:]{5} by ann,"
        + " restored from revision 3"), "the history names who restored: " + history);
  }

  /** Runs Projects restore NAME REVISION as {@code user}, the password in the environment. */
  private static int restore(Site site, String user, String password, String name,
      String revision) throws Exception {
    return site.tool(PROJECTS, Map.of("ZEB_DB_PASSWORD", password), null, "restore", "--user",
        user, name, revision);
  }

  // A project belongs to the user who loaded it first: another user's load and a load in the
  // other run mode are refused and change nothing; an administrator may replace it.
  private static void ownership(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    String bob = Site.newPassword();
    String ann = Site.newPassword();
    site.addUser("bob", bob);
    Check.equal(0, site.tool(USERS, Map.of("ZEB_DB_PASSWORD", ann), null, "add", "--admin", "ann"),
        "add --admin ann");
    List<String> before = site.snapshot();

    NetDir byBob = Fixtures.ruk(site);
    byBob.set(MISC, 1, Fixtures.rukProject("DFLT1", "BOB'S", "bob", bob));
    NetDir quorl = Fixtures.quorl(site);
    quorl.set(MISC, 1, Fixtures.quorlProject("DFLT1", site.user, site.password));
    record Refusal(NetDir dir, String line) {}
    for (Refusal r : List.of(
        new Refusal(byBob, "Misc.Tmp line 1: project DFLT1 belongs to user tester"),
        new Refusal(quorl, "Misc.Tmp line 1: project DFLT1 was loaded in RUK mode"))) {
      Check.equal(1, site.load(r.dir()), "exit status: " + r.line());
      Check.lines(List.of(r.line()), site.logLines(), "SPANNET.LOG");
      Check.lines(before, site.snapshot(), "database unchanged: " + r.line());
      Files.delete(site.log());
    }

    NetDir byAnn = Fixtures.ruk(site);
    byAnn.set(MISC, 1, Fixtures.rukProject("DFLT1", "ANN'S", "ann", ann));
    loaded(site, site.load(byAnn));
    Check.lines(List.of("2|ANN'S|ann|tester"), site.rows("SELECT p.revision, p.title, u.name,"
        + " (SELECT name FROM users WHERE user_id = o.owner_id) FROM projects p"
        + " JOIN users u ON u.user_id = p.loaded_by JOIN project_owners o ON o.name = p.name"
        + " ORDER BY p.revision DESC LIMIT 1"), "loaded by ann, still owned by tester");

    Check.equal(0, site.tool(USERS, Map.of(), null, "grant", "bob"), "grant bob");
    loaded(site, site.load(byBob));
    Check.equal(0, site.tool(USERS, Map.of(), null, "revoke", "bob"), "revoke bob");
    Check.equal(1, site.load(byBob), "bob after revoke");
    Files.delete(site.log());
    Check.equal(0, site.tool(USERS, Map.of(), null, "list"), "list");
    Check.lines(List.of("ann (administrator)", "bob", "tester"), site.lastOutput().lines().toList(),
        "users, administrators marked");
    Check.equal(1, site.tool(USERS, Map.of(), null, "grant", "nobody"), "grant to nobody");

    // A user whom a project or a kept revision names stays, and the tool says which name them
    // and what can be done instead; a user whom nothing names is removed.
    site.addUser("carl", Site.newPassword());
    before = site.snapshot();
    String instead = " (xmlimport.Projects list, history NAME). A project keeps its owner and its"
        + " revisions their loaders; a revision goes when newer loads replace it beyond"
        + " revisions.keep. To keep %s from loading meanwhile, give them a new password (passwd"
        + " %<s) and take their administrator right (revoke %<s).";
    record Removal(String user, String message) {}
    for (Removal r : List.of(
        new Removal("tester", "User tester cannot be removed: the schedule database names them as"
            + " the owner of project DFLT1" + String.format(instead, "tester")),
        new Removal("ann", "User ann cannot be removed: the schedule database names them as the"
            + " loader of DFLT1 revision 2" + String.format(instead, "ann")),
        new Removal("nobody", "There is no user nobody."))) {
      Check.equal(1, site.tool(USERS, Map.of(), null, "remove", r.user()), "remove " + r.user());
      Check.equal(r.message(), site.lastOutput().strip(), "remove " + r.user() + ": the reason");
      Check.lines(before, site.snapshot(), "remove " + r.user() + ": database unchanged");
    }
    Check.equal(0, site.tool(USERS, Map.of(), null, "remove", "carl"), "remove carl");
    Check.lines(List.of("ann", "bob", "tester"), site.rows("SELECT name FROM users ORDER BY 1"),
        "carl removed");
  }

  // Names that could never log in and passwords that the hash cannot tell apart are refused.
  private static void credentials(String name) throws Exception {
    Site site = Site.create(name);
    String password = Site.newPassword();
    for (String bad : List.of(" ", " ann", "ann ", "a| b", "a\nb", "tab\tbed", "x".repeat(65))) {
      Check.equal(1, site.tool(USERS, Map.of("ZEB_DB_PASSWORD", password), null, "add", bad),
          "add \"" + bad + "\"");
    }
    Check.equal(0, site.tool(USERS, Map.of("ZEB_DB_PASSWORD", password), null, "add",
        "x".repeat(64)), "a name of 64 characters");
    // Passwords that a hash or Misc.Tmp cannot carry, refused where they are set, with the reason.
    record BadPassword(String what, Map<String, String> environment, String input, String reason,
        String... args) {}
    List<String> users = site.rows("SELECT name, hex(hash) FROM users ORDER BY 1");
    for (BadPassword bad : List.of(
        new BadPassword("a NUL, on standard input", Map.of(), password + "\0x\n",
            "a password cannot hold a NUL character", "add", "nul"),
        new BadPassword("the field separator, in the environment",
            Map.of("ZEB_DB_PASSWORD", "Bar| tail-" + password), null,
            "a password cannot hold \"|\", the field separator of Misc.Tmp, which carries it to"
                + " the importer", "add", "pipe"),
        new BadPassword("the field separator, for passwd", Map.of(), "a|b" + password + "\n",
            "a password cannot hold \"|\"", "passwd", site.user))) {
      Check.equal(1, site.tool(USERS, bad.environment(), bad.input(), bad.args()),
          bad.what() + ": exit status");
      Check.that(site.lastOutput().contains("The password is refused: " + bad.reason()),
          bad.what() + ": the reason: " + site.lastOutput());
    }
    Check.lines(users, site.rows("SELECT name, hex(hash) FROM users ORDER BY 1"),
        "no user added or changed by a refused password");
    Check.lines(List.of("tester", "x".repeat(64)), site.rows("SELECT name FROM users ORDER BY 1"),
        "only the sound names are users");

    NetDir d = Fixtures.ruk(site);
    d.set(MISC, 1, Fixtures.rukProject("DFLT1", "ESTIMATE", site.user, site.password + "\0"));
    Check.equal(1, site.load(d), "exit status of a password with a NUL after it");
    Check.lines(List.of("Misc.Tmp line 1: field 7 (the password): a password cannot hold a NUL"
        + " character"), site.logLines(), "SPANNET.LOG");
    Check.equal(0, site.count("projects"), "nothing loaded");
  }

  // A database of the tables made before schema versions is upgraded on first use, its project
  // kept as revision 1; a database of a newer version is refused.
  private static void upgrade(String name) throws Exception {
    Site seed = Site.create(name + "_seed");
    Site site = Site.bare(name);
    String user = seed.rows("SELECT hex(salt), hex(hash), iterations FROM users").get(0);
    String[] u = user.split("\\|");
    try (Connection c = site.connect(); Statement s = c.createStatement()) {
      for (String sql : Fixtures.VERSION_1_SCHEMA) s.execute(sql);
      s.execute("INSERT INTO users VALUES (7, 'tester', x'" + u[0] + "', x'" + u[1] + "', " + u[2]
          + ")");
      s.execute("INSERT INTO projects VALUES (3, 'DFLT1', 'OLD', 'DFLT', 'DFLT', 'DFLT', NULL,"
          + " 'MONDAY', 5, 'RUK', 7, '2024-05-06T07:08:09Z')");
      s.execute("INSERT INTO activities VALUES (10, 3, 1, 'A100', 8, 8, 'OLD ONE', '', NULL),"
          + " (11, 3, 2, 'A900', 16, 4, 'OLD TWO', '', NULL)");
      s.execute("INSERT INTO relationships VALUES (1, 10, 11, 'FS', 0)");
    }
    NetDir d = Fixtures.ruk(site);
    d.set(MISC, 1, Fixtures.rukProject("DFLT1", "ESTIMATE", "tester", seed.password));
    loaded(site, site.load(d));
    Check.lines(List.of("2"), site.rows("PRAGMA user_version"), "schema version");
    Check.lines(List.of("DFLT1|1|OLD", "DFLT1|2|ESTIMATE"),
        site.rows("SELECT name, revision, title FROM projects ORDER BY revision"), "revisions");
    Check.lines(List.of("project: DFLT1|OLD|DFLT|DFLT|DFLT|null|MONDAY|5|RUK|tester",
            "activity: A100|8|8|OLD ONE||null", "activity: A900|16|4|OLD TWO||null",
            "relationship: A100|A900|FS|0"),
        Fixtures.contents(site, "DFLT1", 1), "the old project is revision 1");
    List<String> lines = site.lastOutput().lines().toList();
    Check.lines(List.of("replaced: DFLT1 revision 1 by revision 2", "table: activities 2 3",
        "table: relationships 1 3"), lines.subList(0, 3), "the replace of the old project");
    Check.lines(List.of("DFLT1|tester"), site.rows("SELECT o.name, u.name FROM project_owners o"
        + " JOIN users u ON u.user_id = o.owner_id"), "owner of the old project");
    Check.lines(List.of("relationships_activity", "relationships_linked_activity"),
        site.rows("SELECT name FROM sqlite_master WHERE type = 'index'"
            + " AND tbl_name = 'relationships' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
        "indexes of the child columns");
    Check.lines(List.of(), site.rows("PRAGMA foreign_key_check"), "rows that point at nothing");

    try (Connection c = site.connect(); Statement s = c.createStatement()) {
      s.execute("PRAGMA user_version = 3");
    }
    List<String> before = site.snapshot();
    Check.equal(1, site.load(d), "exit status against a newer database");
    Check.lines(List.of("database error: the schedule database has schema version 3, newer than"
        + " this importer's 2; use the importer that made it"), site.logLines(), "SPANNET.LOG");
    Check.lines(before, site.snapshot(), "the newer database unchanged");
  }

  // A database that runs full in the middle of a load: the log names the cause, the load is
  // rolled back, the earlier project stays.
  private static void fullDatabase(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    List<String> before = site.snapshot();
    int pages = Integer.parseInt(site.rows("PRAGMA page_count").get(0));
    site.properties("jdbc.url=jdbc:sqlite:" + site.database().toString().replace("\\", "/")
        + "?max_page_count=" + (pages + 4));
    Check.equal(1, site.load(Fixtures.large(site, "DFLT1", 2000)), "exit status");
    List<String> log = site.logLines();
    Check.that(log != null && log.size() == 1 && log.get(0).startsWith("database error: ")
        && log.get(0).contains("full"), "one line naming the full database: " + log);
    Check.lines(before, site.snapshot(), "database unchanged");
  }

  // While another writer holds the database an import waits (here 1 s) and then says so; once
  // that writer is killed, its journal is rolled back by the next reader, the application.
  private static void heldAndKilled(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    Path out = site.base.resolve("report");
    Check.equal(0, site.application(out), "the first report");
    Path project = out.resolve("DFLT1");
    String good = Files.readString(project.resolve("schedule-report.html"));
    site.properties("busy.timeout.seconds=1");

    ProcessBuilder holder = new ProcessBuilder(Site.JAVA, "-cp", System.getProperty(
        "java.class.path"), "importertest.Hold", site.database().toString());
    holder.redirectErrorStream(true);
    Process hold = holder.start();
    try {
      var in = new java.io.BufferedReader(new java.io.InputStreamReader(hold.getInputStream(),
          java.nio.charset.StandardCharsets.UTF_8));
      Check.equal("holding", in.readLine(), "the holder holds the database");
      Check.equal(1, site.load(revised(site)), "exit status while the database is held");
      Check.lines(List.of("database error: the schedule database is in use by another import"),
          site.logLines(), "SPANNET.LOG");
      Files.delete(site.log());
    } finally {
      hold.destroyForcibly();
      hold.waitFor();
    }
    Path journal = Path.of(site.database() + "-journal");
    Check.that(Files.size(journal) > 0, "the killed writer left its journal");

    Check.equal(0, site.application(out), "exit status of the application after the kill");
    String shown = Files.readString(project.resolve("schedule-report.txt"));
    Check.that(shown.contains("Project DFLT1") && shown.contains("PAINT"),
        "the earlier load is shown: " + shown);
    Check.that(!Files.exists(journal) || Files.size(journal) == 0, "the journal is rolled back");
    Check.lines(Fixtures.RUK_ROWS, Fixtures.contents(site, "DFLT1"), "the project as it was");

    // An import killed while it loads leaves its log saying that it did not finish, whatever
    // exit status the system reports for the killed process, and the project as it was.
    Fixtures.large(site, "DFLT1", 20_000).write(site.net);
    Process load = new ProcessBuilder(Site.JAVA, "-classpath", Site.importerClassPath(),
        "-Dprimavera.bootstrap.home=" + site.root, "xmlimport.ImportDemoApp", site.net.toString())
        .redirectErrorStream(true).redirectOutput(site.base.resolve("killed.out").toFile()).start();
    try {
      // The log's line is written whole before the load begins.
      for (int i = 0; i < 600 && load.isAlive() && !(Files.exists(site.log())
          && Files.readString(site.log(), StandardCharsets.ISO_8859_1).endsWith("\r\n")); i++) {
        Thread.sleep(20);
      }
      Check.that(load.isAlive(), "the import was still running when its log appeared");
    } finally {
      load.destroyForcibly();
      load.waitFor();
    }
    Check.lines(List.of(Fixtures.UNFINISHED_LOG), site.logLines(),
        "SPANNET.LOG of the killed import");
    Check.lines(Fixtures.RUK_ROWS, Fixtures.contents(site, "DFLT1"), "the project after the kill");
    Files.delete(site.log());

    // A database that cannot be read: the error goes beside the last good report.
    good = Files.readString(project.resolve("schedule-report.html"));
    Path broken = site.base.resolve("broken.db");
    Files.writeString(broken, "this is not a database, just text of some length".repeat(100));
    site.properties("jdbc.url=jdbc:sqlite:" + broken.toString().replace("\\", "/"));
    Check.equal(1, site.application(out), "exit status with a broken database");
    Check.equal(good, Files.readString(project.resolve("schedule-report.html")),
        "last report kept");
    Check.that(Files.readString(out.resolve("schedule-report-error.txt")).contains(
        "cannot be read"), "the error beside it");
    Check.that(site.lastOutput().contains("Error page: "), "the error page is named");
    Files.delete(site.root.resolve("importer.properties"));
    Check.equal(0, site.application(out), "a good report again");
    Check.that(!Files.exists(out.resolve("schedule-report-error.txt")), "the error is gone");
  }

  // 20,000 activities with links, assignments and costs load under a heap of a few megabytes:
  // the files are not held in memory (holding them takes some 100 MB).
  private static void smallHeap(String name) throws Exception {
    Site site = Site.create(name);
    NetDir d = Fixtures.large(site, "LARGE1", 20_000);
    d.write(site.net);
    int status = site.importerWith(List.of("-Xms4m", "-Xmx12m"), site.net.toString());
    loaded(site, status);
    Check.equal(20_000, site.count("activities"), "activities");
    Check.equal(19_999, site.count("relationships"), "relationships");
    Check.equal(20_000, site.count("costs"), "costs");
    Check.equal(60_000, site.count("activity_codes"), "activity codes");
  }
}
