package importertest;

import static importertest.Layouts.activity;
import static importertest.Layouts.assignment;
import static importertest.Layouts.cost;
import static importertest.Layouts.link;
import static importertest.Layouts.project;
import static importertest.Layouts.quorlCodes;
import static importertest.Layouts.quorlValue;
import static importertest.Layouts.resource;
import static importertest.Layouts.rukCodes;
import static importertest.Layouts.rukValue;
import static importertest.Layouts.title;

import java.util.List;

/** Hand-written network directories of a RUK and a Quorl run. */
final class Fixtures {
  /** The importer's log while a load runs, left behind by an import that is killed. */
  static final String UNFINISHED_LOG = "The import did not finish: the importer was ended before "
      + "it completed the load, and the database keeps what it held before the run.";

  private Fixtures() {}

  static final String MISC = "Misc.Tmp";
  static final String ACTIVITY = "Activity.Tmp";
  static final String RELATIONSHIP = "Relationship.Tmp";
  static final String RESOURCE = "Resource.Tmp";
  static final String RETL = "Retl.Tmp";
  static final String CODE = "Code.Tmp";
  static final String COST = "Cost.Tmp";
  static final String CURVE = "Curve.Tmp";

  static String rukProject(String name, String title, String user, String password) {
    return project(name, title, "DFLT", "DFLT", "DFLT", user, password, "1", "105", "00", "15",
        "MONDAY", "5", "RUK");
  }

  /**
   * A RUK run with costs: three activities (the third without code fields), three links, two
   * assignments and a resource assignment record without any, two cost lines (one without a
   * procurement resource) and two curve definitions.
   */
  static NetDir ruk(Site site) {
    NetDir d = new NetDir();
    d.lines(MISC).add(rukProject("DFLT1", "ESTIMATE", site.user, site.password));
    d.lines(RETL).addAll(List.of(
        resource("PRCEQUIP", " CST", "PROCURE EQUIPMENT"),
        resource("PRCPIPE", " CST", "PROCURE PIPING"),
        resource("LAB1", "MD", "LABOUR GANG 1")));
    d.lines(CODE).addAll(List.of(
        title('1', "CATEGORY"),
        rukValue("APRC", "PROCUREMENT"),
        rukValue("UPRJ", "PROJECT"),
        title('2', "AREA"),
        rukValue("ORDR", "ORDERS"),
        rukValue("AR01", "AREA 01"),
        title('3', "THIRD CODE"),
        rukValue("PROC", "PROCESS"),
        rukValue("SDV ", "SITE DEVELOPMENT"),
        title('4', "ACCOUNT"),
        rukValue(" 052", "EQUIPMENT"),
        rukValue(" 250", "CIVIL")));
    d.lines(ACTIVITY).addAll(List.of(
        activity("A100", " 104", "FOUNDATIONS - AREA 100", "") + rukCodes("0", "1", "0", "1"),
        activity("A200", "  16", "STEEL", "15-00-105") + rukCodes("1", "0", "", "0"),
        activity("A300", "   8", "PAINT", "")));
    d.lines(RELATIONSHIP).addAll(List.of(
        link("A100", "A200", "SS", "  16"),
        link("A200", "A300", "  ", "    "),
        link("A100", "A300", "FF", "  -8")));
    d.lines(RESOURCE).addAll(List.of(
        assignment("A100", "LAB1", "012.5"),
        assignment("A300", "", ""),
        assignment("A200", "LAB1", "003.")));
    d.lines(COST).addAll(List.of(
        cost("A100", "PRCEQUIP", 'M', "00012345", 'C'),
        cost("A100", "JUNK", 'L', "  500000", ' ')));
    d.lines(CURVE).addAll(List.of("CURV C  LINEAR", "", "CURV B  BACK LOADED", ""));
    return d;
  }

  /** The rows that {@link #ruk} leaves in the database, by the queries of {@link #contents}. */
  static final List<String> RUK_ROWS = List.of(
      "project: DFLT1|ESTIMATE|DFLT|DFLT|DFLT|2005-01-15|MONDAY|5|RUK|tester",
      "activity: A100|104|104|FOUNDATIONS - AREA 100||null",
      "activity: A200|16|16|STEEL|15-00-105|2005-01-15",
      "activity: A300|8|8|PAINT||null",
      "code type: 0|1|CATEGORY",
      "code type: 1|2|AREA",
      "code type: 2|3|THIRD CODE",
      "code type: 3|4|ACCOUNT",
      "code value: CATEGORY|0|APRC|PROCUREMENT",
      "code value: CATEGORY|1|UPRJ|PROJECT",
      "code value: AREA|0|ORDR|ORDERS",
      "code value: AREA|1|AR01|AREA 01",
      "code value: THIRD CODE|0|PROC|PROCESS",
      "code value: THIRD CODE|1|SDV|SITE DEVELOPMENT",
      "code value: ACCOUNT|0| 052|EQUIPMENT",
      "code value: ACCOUNT|1| 250|CIVIL",
      "activity code: A100|CATEGORY|APRC",
      "activity code: A100|AREA|AR01",
      "activity code: A100|THIRD CODE|PROC",
      "activity code: A100|ACCOUNT| 250",
      "activity code: A200|CATEGORY|UPRJ",
      "activity code: A200|AREA|ORDR",
      "activity code: A200|ACCOUNT| 052",
      "relationship: A100|A200|SS|16",
      "relationship: A200|A300|FS|0",
      "relationship: A100|A300|FF|-8",
      "resource: PRCEQUIP|CST|PROCURE EQUIPMENT",
      "resource: PRCPIPE|CST|PROCURE PIPING",
      "resource: LAB1|MD|LABOUR GANG 1",
      "assignment: A100|LAB1|12.5",
      "assignment: A200|LAB1|3",
      "cost: A100|PRCEQUIP|PRCEQUIP|M|12345|C",
      "cost: A100|null|JUNK|L|500000|null",
      "curve: 0|CURV C  LINEAR",
      "curve: 1|CURV B  BACK LOADED");

  static String quorlProject(String name, String user, String password) {
    return project(name, "SITE EXTENSION", "EPS1", "EPS ONE", "OBS ONE", user, password, "1",
        "105", "00", "15", "MONDAY", "5", "Quorl");
  }

  /**
   * A Quorl run without costs. Four of the five code types share the type digit 2; the
   * Scheduling Area list is empty, so the value 0 that an activity without area gets is no code.
   */
  static NetDir quorl(Site site) {
    NetDir d = new NetDir();
    d.lines(MISC).add(quorlProject("SITE EXTENSION1", site.user, site.password));
    d.lines(RETL).add(resource("W1", "MD", "WELDERS"));
    d.lines(CODE).addAll(List.of(
        title('2', "Activity phase"),
        quorlValue(1, "Basic Engineering"),
        quorlValue(2, "Detail Engineering"),
        quorlValue(3, "Procurement"),
        quorlValue(4, "Site Development"),
        quorlValue(5, "Construction"),
        title('2', "Project Contractor"),
        quorlValue(1, "ACME BUILDERS       "),
        quorlValue(2, "BOLT & NUT LTD"),
        title('2', "Project Account"),
        quorlValue(0, "General/Project"),
        quorlValue(4, "Civil"),
        quorlValue(7, "Electrical"),
        title('2', "Scheduling Area"),
        title('4', "User tag"),
        quorlValue(0, "BLANK USER TAG"),
        quorlValue(1, "TAG-A")));
    d.lines(ACTIVITY).addAll(List.of(
        activity("0001000100", "100.00", "PIPE RACK", "") + quorlCodes("3", "2", "4", "0", "1"),
        activity("9000100107", "  8.00", "SUBSTATION", "15") + quorlCodes("5", "1", "7", "", ""),
        activity("0001000200", "  0.00", "MILESTONE", "") + quorlCodes("1", "  ", "0", "0", "0")));
    d.lines(RELATIONSHIP).add(link("0001000100", "9000100107", "FS", "   4"));
    d.lines(RESOURCE).add(assignment("0001000100", "W1", "002.0"));
    return d;
  }

  static final List<String> QUORL_ROWS = List.of(
      "project: SITE EXTENSION1|SITE EXTENSION|EPS1|EPS ONE|OBS ONE|2005-01-15|MONDAY|5|Quorl"
          + "|tester",
      "activity: 0001000100|100|100|PIPE RACK||null",
      "activity: 9000100107|8|8|SUBSTATION|15|null",
      "activity: 0001000200|0|0|MILESTONE||null",
      "code type: 0|2|Activity phase",
      "code type: 1|2|Project Contractor",
      "code type: 2|2|Project Account",
      "code type: 3|2|Scheduling Area",
      "code type: 4|4|User tag",
      "code value: Activity phase|1|1|Basic Engineering",
      "code value: Activity phase|2|2|Detail Engineering",
      "code value: Activity phase|3|3|Procurement",
      "code value: Activity phase|4|4|Site Development",
      "code value: Activity phase|5|5|Construction",
      "code value: Project Contractor|1|1|ACME BUILDERS",
      "code value: Project Contractor|2|2|BOLT & NUT LTD",
      "code value: Project Account|0|0|General/Project",
      "code value: Project Account|4|4|Civil",
      "code value: Project Account|7|7|Electrical",
      "code value: User tag|0|0|BLANK USER TAG",
      "code value: User tag|1|1|TAG-A",
      "activity code: 0001000100|Activity phase|3",
      "activity code: 0001000100|Project Contractor|2",
      "activity code: 0001000100|Project Account|4",
      "activity code: 0001000100|User tag|1",
      "activity code: 9000100107|Activity phase|5",
      "activity code: 9000100107|Project Contractor|1",
      "activity code: 9000100107|Project Account|7",
      "activity code: 0001000200|Activity phase|1",
      "activity code: 0001000200|Project Account|0",
      "activity code: 0001000200|User tag|0",
      "relationship: 0001000100|9000100107|FS|4",
      "resource: W1|MD|WELDERS",
      "assignment: 0001000100|W1|2");

  /** Every loaded row of project {@code name} (its newest revision), readable, in file order. */
  static List<String> contents(Site site, String name) throws Exception {
    return contents(site, name, 0);
  }

  /** Every row of revision {@code revision} (0: the newest) of project {@code name}. */
  static List<String> contents(Site site, String name, int revision) throws Exception {
    String project = "(SELECT project_id FROM projects WHERE name = '" + name.replace("'", "''")
        + "'" + (revision == 0 ? "" : " AND revision = " + revision)
        + " ORDER BY revision DESC LIMIT 1)";
    String activities = "(SELECT activity_id FROM activities WHERE project_id = " + project + ")";
    java.util.ArrayList<String> rows = new java.util.ArrayList<>();
    add(rows, "project", site.rows("SELECT p.name, title, eps_id, eps_name, obs_name,"
        + " project_date, week_start_day, days_per_week, run_mode, u.name FROM projects p"
        + " JOIN users u ON u.user_id = p.loaded_by WHERE p.project_id = " + project));
    add(rows, "activity", site.rows("SELECT identifier, original_duration_hours,"
        + " remaining_duration_hours, description, start_text, start_date FROM activities"
        + " WHERE project_id = " + project + " ORDER BY line"));
    add(rows, "code type", site.rows("SELECT seq, type_digit, title FROM code_types"
        + " WHERE project_id = " + project + " ORDER BY seq"));
    add(rows, "code value", site.rows("SELECT t.title, v.number, v.code, v.description"
        + " FROM code_values v JOIN code_types t ON t.code_type_id = v.code_type_id"
        + " WHERE t.project_id = " + project + " ORDER BY t.seq, v.code_value_id"));
    add(rows, "activity code", site.rows("SELECT a.identifier, t.title, v.code"
        + " FROM activity_codes x JOIN activities a ON a.activity_id = x.activity_id"
        + " JOIN code_values v ON v.code_value_id = x.code_value_id"
        + " JOIN code_types t ON t.code_type_id = v.code_type_id"
        + " WHERE a.project_id = " + project + " ORDER BY a.line, t.seq"));
    add(rows, "relationship", site.rows("SELECT a.identifier, b.identifier, r.type, r.lag_hours"
        + " FROM relationships r JOIN activities a ON a.activity_id = r.activity_id"
        + " JOIN activities b ON b.activity_id = r.linked_activity_id"
        + " WHERE r.activity_id IN " + activities + " ORDER BY r.relationship_id"));
    add(rows, "resource", site.rows("SELECT code, unit, description FROM resources"
        + " WHERE project_id = " + project + " ORDER BY resource_id"));
    add(rows, "assignment", site.rows("SELECT a.identifier, r.code, x.quantity"
        + " FROM resource_assignments x JOIN activities a ON a.activity_id = x.activity_id"
        + " JOIN resources r ON r.resource_id = x.resource_id"
        + " WHERE x.activity_id IN " + activities + " ORDER BY x.assignment_id"));
    add(rows, "cost", site.rows("SELECT a.identifier, r.code, x.resource_text, x.cost_type,"
        + " x.amount, x.curve_code FROM costs x JOIN activities a ON a.activity_id = x.activity_id"
        + " LEFT JOIN resources r ON r.resource_id = x.resource_id"
        + " WHERE x.activity_id IN " + activities + " ORDER BY x.cost_id"));
    add(rows, "curve", site.rows("SELECT seq, definition FROM curves WHERE project_id = "
        + project + " ORDER BY seq"));
    return rows;
  }

  private static void add(List<String> rows, String kind, List<String> found) {
    for (String f : found) rows.add(kind + ": " + f);
  }

  /**
   * A RUK run of {@code n} activities named {@code name}: each with codes, a link to the one
   * before, an assignment and a cost line.
   */
  static NetDir large(Site site, String name, int n) {
    NetDir d = ruk(site);
    d.set(MISC, 1, rukProject(name, "LARGE", site.user, site.password));
    List<String> activities = d.lines(ACTIVITY);
    List<String> links = d.lines(RELATIONSHIP);
    List<String> assignments = d.lines(RESOURCE);
    List<String> costs = d.lines(COST);
    activities.clear();
    links.clear();
    assignments.clear();
    costs.clear();
    for (int i = 0; i < n; i++) {
      String id = "L" + i;
      activities.add(activity(id, Integer.toString(8 + i % 50), "ACTIVITY NUMBER " + i
          + " OF A LARGE PROJECT", i % 7 == 0 ? "15-00-105" : "")
          + rukCodes(Integer.toString(i % 2), Integer.toString((i / 2) % 2), "", "1"));
      if (i > 0) links.add(link("L" + (i - 1), id, "FS", "   8"));
      assignments.add(assignment(id, "LAB1", "012.5"));
      costs.add(cost(id, "PRCEQUIP", 'M', Integer.toString(1000 + i), 'C'));
    }
    return d;
  }

  /** The tables as the importer made them before schema versions (version 1). */
  static final List<String> VERSION_1_SCHEMA = List.of(
      "CREATE TABLE users (user_id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
          + " salt BLOB NOT NULL, hash BLOB NOT NULL,"
          + " iterations INTEGER NOT NULL CHECK (iterations > 0))",
      "CREATE TABLE projects (project_id INTEGER PRIMARY KEY AUTOINCREMENT,"
          + " name TEXT NOT NULL UNIQUE, title TEXT NOT NULL, eps_id TEXT NOT NULL,"
          + " eps_name TEXT NOT NULL, obs_name TEXT NOT NULL, project_date TEXT,"
          + " week_start_day TEXT NOT NULL, days_per_week INTEGER NOT NULL,"
          + " run_mode TEXT NOT NULL CHECK (run_mode IN ('RUK', 'Quorl')),"
          + " loaded_by INTEGER NOT NULL REFERENCES users (user_id), loaded_at TEXT NOT NULL)",
      "CREATE TABLE activities (activity_id INTEGER PRIMARY KEY,"
          + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
          + " line INTEGER NOT NULL, identifier TEXT NOT NULL,"
          + " original_duration_hours NUMERIC NOT NULL, remaining_duration_hours NUMERIC NOT NULL,"
          + " description TEXT NOT NULL, start_text TEXT NOT NULL, start_date TEXT,"
          + " UNIQUE (project_id, identifier))",
      "CREATE TABLE relationships (relationship_id INTEGER PRIMARY KEY,"
          + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
          + " linked_activity_id INTEGER NOT NULL"
          + " REFERENCES activities (activity_id) ON DELETE CASCADE,"
          + " type TEXT NOT NULL CHECK (type IN ('FS', 'FF', 'SS')), lag_hours INTEGER NOT NULL)",
      "CREATE TABLE resources (resource_id INTEGER PRIMARY KEY,"
          + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
          + " code TEXT NOT NULL, unit TEXT NOT NULL, description TEXT NOT NULL,"
          + " UNIQUE (project_id, code))",
      "CREATE TABLE resource_assignments (assignment_id INTEGER PRIMARY KEY,"
          + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
          + " resource_id INTEGER NOT NULL REFERENCES resources (resource_id) ON DELETE CASCADE,"
          + " quantity NUMERIC)",
      "CREATE TABLE code_types (code_type_id INTEGER PRIMARY KEY,"
          + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
          + " seq INTEGER NOT NULL, type_digit TEXT NOT NULL, title TEXT NOT NULL,"
          + " UNIQUE (project_id, seq))",
      "CREATE TABLE code_values (code_value_id INTEGER PRIMARY KEY,"
          + " code_type_id INTEGER NOT NULL REFERENCES code_types (code_type_id) ON DELETE CASCADE,"
          + " number INTEGER NOT NULL, code TEXT NOT NULL, description TEXT NOT NULL,"
          + " UNIQUE (code_type_id, number), UNIQUE (code_type_id, code_value_id))",
      "CREATE TABLE activity_codes ("
          + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
          + " code_type_id INTEGER NOT NULL, code_value_id INTEGER NOT NULL,"
          + " PRIMARY KEY (activity_id, code_type_id), FOREIGN KEY (code_type_id, code_value_id)"
          + " REFERENCES code_values (code_type_id, code_value_id) ON DELETE CASCADE)",
      "CREATE TABLE costs (cost_id INTEGER PRIMARY KEY,"
          + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
          + " resource_id INTEGER REFERENCES resources (resource_id) ON DELETE CASCADE,"
          + " resource_text TEXT NOT NULL, cost_type TEXT, amount NUMERIC NOT NULL,"
          + " curve_code TEXT, CHECK (resource_id IS NOT NULL OR resource_text = 'JUNK'))",
      "CREATE TABLE curves (curve_id INTEGER PRIMARY KEY,"
          + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
          + " seq INTEGER NOT NULL, definition TEXT NOT NULL)");
}
