package zebapp;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;
import xmlimport.Settings;

/**
 * The stand-in scheduling application: reports the project loaded last into the schedule
 * database, as text on standard output and as an HTML page.
 *
 * <p>{@code java -cp CP zebapp.ScheduleReport [--root ROOT] [--out DIR] [anything else]}: ROOT
 * is the Integration API root whose settings name the database (default: the system property
 * primavera.bootstrap.home); the page is DIR/schedule-report.html, beside it the text as
 * schedule-report.txt (default DIR: the current directory). Other arguments, such as the file
 * that the application was opened with, are ignored.
 */
public final class ScheduleReport {
  public static final String PAGE = "schedule-report.html";
  public static final String TEXT = "schedule-report.txt";

  private ScheduleReport() {}

  public static void main(String[] args) {
    System.exit(run(args, System.out));
  }

  static int run(String[] args, PrintStream out) {
    String root = System.getProperty(Settings.ROOT_PROPERTY);
    Path dir = Path.of(".");
    for (int i = 0; i < args.length; i++) {
      if (args[i].equals("--root") && i + 1 < args.length) {
        root = args[++i];
      } else if (args[i].equals("--out") && i + 1 < args.length) {
        dir = Path.of(args[++i]);
      }
    }
    Report report = new Report();
    int status = 0;
    if (root == null || root.isEmpty()) {
      report.problem("No Integration API root is given (--root or -D" + Settings.ROOT_PROPERTY
          + ").");
      status = 1;
    } else {
      try {
        Settings settings = Settings.load(Path.of(root));
        Path file = settings.sqliteFile();
        if (file != null && !Files.exists(file)) {
          report.problem("No project has been loaded: there is no schedule database " + file
              + " yet.");
        } else {
          try (Connection c = settings.connectReadOnly()) {
            readLastProject(c, report);
          }
        }
      } catch (SQLException | IOException e) {
        report.problem("The schedule database cannot be read: " + e.getMessage());
        status = 1;
      }
    }
    String text = report.text();
    out.print(text);
    try {
      Files.createDirectories(dir);
      Path page = dir.resolve(PAGE).toAbsolutePath();
      replace(dir.resolve(TEXT), text);
      replace(page, report.html());
      out.println("Report page: " + page);
    } catch (IOException e) {
      System.err.println("The report cannot be written to " + dir + ": " + e.getMessage());
      return 1;
    }
    out.flush();
    return status;
  }

  /** Writes {@code content} to {@code file} through a temporary file, so no one sees half of it. */
  private static void replace(Path file, String content) throws IOException {
    Path temporary = file.resolveSibling(file.getFileName() + ".part");
    Files.writeString(temporary, content, StandardCharsets.UTF_8);
    Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
  }

  private static void readLastProject(Connection c, Report report) throws SQLException {
    long project;
    try (PreparedStatement s = c.prepareStatement("SELECT p.project_id, p.name, p.title, p.eps_id,"
            + " p.eps_name, p.obs_name, p.project_date, p.week_start_day, p.days_per_week,"
            + " p.run_mode, u.name, p.loaded_at FROM projects p JOIN users u"
            + " ON u.user_id = p.loaded_by ORDER BY p.project_id DESC LIMIT 1");
        ResultSet r = s.executeQuery()) {
      if (!r.next()) {
        report.problem("No project has been loaded.");
        return;
      }
      project = r.getLong(1);
      report.title("Project " + r.getString(2));
      report.facts(List.of(
          new String[] {"Project", r.getString(2)},
          new String[] {"Title", r.getString(3)},
          new String[] {"EPS", r.getString(4) + " (" + r.getString(5) + ")"},
          new String[] {"OBS", r.getString(6)},
          new String[] {"Project date", orDash(r.getString(7))},
          new String[] {"Week", "starts " + r.getString(8) + ", " + r.getInt(9) + " working days"},
          new String[] {"Run mode", r.getString(10)},
          new String[] {"Loaded", r.getString(12) + " by " + r.getString(11)}));
    }
    report.table("Activities",
        new String[] {"Activity", "Description", "Original (h)", "Remaining (h)", "Start", "Codes"},
        rows(c, "SELECT a.identifier, a.description, a.original_duration_hours,"
            + " a.remaining_duration_hours, a.start_text, (SELECT group_concat(t.title || ' = '"
            + " || v.code || ' ' || v.description, '; ') FROM (SELECT * FROM activity_codes x"
            + " JOIN code_types y ON y.code_type_id = x.code_type_id"
            + " WHERE x.activity_id = a.activity_id ORDER BY y.seq) t"
            + " JOIN code_values v ON v.code_value_id = t.code_value_id)"
            + " FROM activities a WHERE a.project_id = ? ORDER BY a.line", project));
    report.table("Relationships",
        new String[] {"Activity", "Linked activity", "Type", "Lag (h)"},
        rows(c, "SELECT a.identifier, b.identifier, r.type, r.lag_hours FROM relationships r"
            + " JOIN activities a ON a.activity_id = r.activity_id"
            + " JOIN activities b ON b.activity_id = r.linked_activity_id"
            + " WHERE a.project_id = ? ORDER BY r.relationship_id", project));
    report.table("Resources", new String[] {"Resource", "Unit", "Description"},
        rows(c, "SELECT code, unit, description FROM resources WHERE project_id = ?"
            + " ORDER BY resource_id", project));
    report.table("Resource assignments", new String[] {"Activity", "Resource", "Quantity"},
        rows(c, "SELECT a.identifier, r.code, x.quantity FROM resource_assignments x"
            + " JOIN activities a ON a.activity_id = x.activity_id"
            + " JOIN resources r ON r.resource_id = x.resource_id"
            + " WHERE a.project_id = ? ORDER BY x.assignment_id", project));
    report.table("Costs",
        new String[] {"Activity", "Resource", "Cost type", "Amount", "Curve"},
        rows(c, "SELECT a.identifier, COALESCE(r.code, x.resource_text || ' (no resource)'),"
            + " x.cost_type, x.amount, x.curve_code FROM costs x"
            + " JOIN activities a ON a.activity_id = x.activity_id"
            + " LEFT JOIN resources r ON r.resource_id = x.resource_id"
            + " WHERE a.project_id = ? ORDER BY x.cost_id", project));
    report.table("Spending curves", new String[] {"Definition"},
        rows(c, "SELECT definition FROM curves WHERE project_id = ? ORDER BY seq", project));
  }

  private static List<String[]> rows(Connection c, String sql, long project) throws SQLException {
    List<String[]> rows = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement(sql)) {
      s.setLong(1, project);
      try (ResultSet r = s.executeQuery()) {
        int columns = r.getMetaData().getColumnCount();
        while (r.next()) {
          String[] row = new String[columns];
          for (int i = 0; i < columns; i++) row[i] = orDash(r.getString(i + 1));
          rows.add(row);
        }
      }
    }
    return rows;
  }

  private static String orDash(String value) {
    return value == null || value.isEmpty() ? "-" : value;
  }
}
