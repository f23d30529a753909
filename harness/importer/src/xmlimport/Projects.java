package xmlimport;

import java.io.IOException;
import java.io.PrintStream;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.time.Instant;
import java.util.ArrayList;
import java.util.List;

/**
 * The projects of the schedule database and their revisions.
 *
 * <p>{@code java -classpath CP -Dprimavera.bootstrap.home=ROOT xmlimport.Projects list |
 * history NAME | restore --user USER NAME REVISION}. {@code list}: every project with its owner,
 * run mode, newest revision, when that was loaded and its rows per table. {@code history}: the
 * revisions kept, newest first, with who loaded them, their rows per table and what each changed.
 * {@code restore}: makes a copy of that revision's rows the newest revision, in one transaction;
 * the copy is a revision like a load, so a restore can be undone by restoring again. Restoring is
 * replacing: USER logs in (the password as for the user tool) and must own the project or be an
 * administrator; the new revision names them as its loader.
 */
public final class Projects {
  private Projects() {}

  public static void main(String[] args) {
    System.exit(run(args, System.out));
  }

  static int run(String[] args, PrintStream out) {
    String command = args.length > 0 ? args[0] : "";
    boolean valid = switch (command) {
      case "list" -> args.length == 1;
      case "history" -> args.length == 2;
      case "restore" -> args.length == 5 && args[1].equals("--user") && !args[2].isEmpty()
          && args[4].matches("[1-9][0-9]{0,8}");
      case "compare" -> args.length >= 2 && args.length <= 4 && revisionNumbers(args, 2);
      case "health" -> args.length >= 2 && args.length <= 4 && healthArguments(args);
      default -> false;
    };
    if (!valid) {
      System.err.println("usage: java -D" + Settings.ROOT_PROPERTY + "=ROOT "
          + Projects.class.getName() + " list | history NAME | restore --user USER NAME REVISION"
          + " | compare NAME [A [B]] | health NAME [REVISION] [--all]");
      if (command.equals("restore")) {
        System.err.println("A restore replaces the project as a load does: it needs the login of"
            + " the project's owner or an administrator (--user USER, the password from "
            + Users.PASSWORD_VARIABLE + " or standard input).");
      }
      return 2;
    }
    Settings settings;
    try {
      settings = Settings.fromSystemProperty();
    } catch (IOException | IllegalStateException e) {
      System.err.println("projects: " + e.getMessage());
      return 1;
    }
    char[] password = null;
    try {
      if (command.equals("restore") && (password = Users.readLogin(args[2])) == null) return 1;
    } catch (IOException e) {
      System.err.println("projects: the password cannot be read: " + e.getMessage());
      return 1;
    }
    try (Connection c = settings.connect()) {
      Schema.ensure(c, settings.dialect());
      return switch (command) {
        case "list" -> list(c, out);
        case "history" -> history(c, args[1], out);
        case "compare", "health" -> {
          // Parts of a revision are read at once on more connections (on a server in the
          // first one's snapshot).
          ConnectionOpener more = settings::connectForReading;
          yield command.equals("compare")
              ? Review.compare(c, more, args[1], revision(args, 2), revision(args, 3), out)
              : Review.health(c, more, args[1], revision(args, 2), args[args.length - 1]
                  .equals("--all"), out);
        }
        default -> restore(c, settings, args[2], password, args[3], Integer.parseInt(args[4]),
            out);
      };
    } catch (SQLException e) {
      System.err.println("projects: " + settings.describe(e, command.equals("restore")
          ? ": the restore was not finished, or its commit not confirmed; see history " + args[3]
              + " once the server can be reached"
          : ": try again once the server can be reached"));
      return 1;
    } finally {
      if (password != null) java.util.Arrays.fill(password, '\0');
    }
  }

  private static boolean revisionNumbers(String[] args, int from) {
    for (int i = from; i < args.length; i++) {
      if (!args[i].matches("[1-9][0-9]{0,8}")) return false;
    }
    return true;
  }

  private static boolean healthArguments(String[] args) {
    int numbers = args.length - (args[args.length - 1].equals("--all") ? 1 : 0);
    return numbers <= 3 && revisionNumbers(java.util.Arrays.copyOf(args, numbers), 2);
  }

  /** Argument {@code i} as a revision number, or null when absent or not a number. */
  private static Integer revision(String[] args, int i) {
    return i < args.length && args[i].matches("[1-9][0-9]{0,8}") ? Integer.valueOf(args[i])
        : null;
  }

  private static int list(Connection c, PrintStream out) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("SELECT p.project_id, p.name, u.name,"
            + " o.run_mode, p.revision, p.loaded_at FROM projects p"
            + " JOIN project_owners o ON o.name = p.name JOIN users u ON u.user_id = o.owner_id"
            + " WHERE p.revision = (SELECT max(revision) FROM projects q WHERE q.name = p.name)"
            + " ORDER BY p.name");
        ResultSet r = s.executeQuery()) {
      while (r.next()) {
        out.println(r.getString(2) + " owner " + r.getString(3) + " mode " + r.getString(4)
            + " revision " + r.getInt(5) + " loaded " + Revisions.minute(r.getString(6)) + ": "
            + counts(Revisions.recorded(c, r.getLong(1))));
      }
    }
    return 0;
  }

  private static String counts(RowCounts counts) {
    StringBuilder text = new StringBuilder();
    for (int i = 0; i < RowCounts.TABLES.length; i++) {
      if (i > 0) text.append(", ");
      text.append(RowCounts.TABLES[i]).append(' ').append(counts.get(i));
    }
    return text.toString();
  }

  private static int history(Connection c, String name, PrintStream out) throws SQLException {
    // In one transaction: a server's driver then hands over a revision's changes a part at a
    // time (a replace of a million activities records as many), not all at once.
    c.setAutoCommit(false);
    try {
      return historyOf(c, name, out);
    } finally {
      c.rollback();
      c.setAutoCommit(true);
    }
  }

  private static int historyOf(Connection c, String name, PrintStream out) throws SQLException {
    List<long[]> revisions = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement("SELECT p.project_id, p.revision, p.loaded_at,"
        + " u.name, p.restored_from FROM projects p JOIN users u ON u.user_id = p.loaded_by"
        + " WHERE p.name = ? ORDER BY p.revision DESC")) {
      s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) {
          String restored = r.getObject(5) == null ? "" : ", restored from revision " + r.getInt(5);
          out.println("revision " + r.getInt(2) + " loaded " + Revisions.minute(r.getString(3))
              + " by " + r.getString(4) + restored);
          revisions.add(new long[] {r.getLong(1)});
          printChanges(c, r.getLong(1), out);
        }
      }
    }
    if (revisions.isEmpty()) {
      System.err.println("There is no project " + name + ".");
      return 1;
    }
    return 0;
  }

  private static void printChanges(Connection c, long projectId, PrintStream out)
      throws SQLException {
    try (PreparedStatement s = c.prepareStatement("SELECT table_name, rows_before, rows_after"
        + " FROM revision_tables WHERE project_id = ?")) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        List<String[]> rows = new ArrayList<>();
        while (r.next()) {
          rows.add(new String[] {r.getString(1), r.getObject(2) == null ? null : r.getString(2),
              r.getString(3)});
        }
        for (String table : RowCounts.TABLES) {
          for (String[] row : rows) {
            if (!row[0].equals(table)) continue;
            out.println("  table: " + table + " " + (row[1] == null ? "-" : row[1]) + " " + row[2]);
          }
        }
      }
    }
    try (PreparedStatement s = Sql.streamed(c.prepareStatement("SELECT change, identifier"
        + " FROM revision_activities WHERE project_id = ? ORDER BY seq"))) {
      s.setLong(1, projectId);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) out.println("  activity: " + r.getString(1) + " " + r.getString(2));
      }
    }
  }

  /**
   * Restores revision {@code revision} of project {@code name} as user {@code user}, who must log
   * in with {@code password} and be the project's owner or an administrator, as for a load; the
   * new revision names them as its loader.
   */
  private static int restore(Connection c, Settings settings, String user, char[] password,
      String name, int revision, PrintStream out) throws SQLException {
    UserStore users = new UserStore(c);
    String refused = Credentials.passwordProblem(password);
    Long userId = refused == null ? users.login(user, password) : null;
    if (userId == null) {
      System.err.println("Login failed for user \"" + user + "\"" + (refused == null ? ""
          : ": " + refused) + ": nothing was restored.");
      return 1;
    }
    List<String> report = new ArrayList<>();
    int[] status = {0};
    Sql.inTransaction(c, () -> {
      settings.dialect().lockForWrite(c, name);
      Revisions.Current current = Revisions.current(c, name, Schema.VERSION);
      Long from = Revisions.projectId(c, name, revision);
      if (current == null || from == null) {
        System.err.println("There is no revision " + revision + " of project " + name
            + " (see history " + name + ").");
        status[0] = 1;
        return;
      }
      if (current.ownerId() != userId && !users.isAdmin(userId)) {
        System.err.println("Project " + name + " belongs to user " + current.owner() + ": only"
            + " they or an administrator may restore it; nothing was restored.");
        status[0] = 1;
        return;
      }
      if (current.revision() == revision) {
        System.err.println("Revision " + revision + " is already the newest of project " + name
            + ".");
        status[0] = 1;
        return;
      }
      int next = Revisions.nextRevision(c, name);
      try (PreparedStatement s = c.prepareStatement("INSERT INTO projects (name, revision, title,"
          + " eps_id, eps_name, obs_name, project_date, week_start_day, days_per_week, run_mode,"
          + " loaded_by, loaded_at, restored_from) SELECT name, ?, title, eps_id, eps_name,"
          + " obs_name, project_date, week_start_day, days_per_week, run_mode, ?, ?, ?"
          + " FROM projects WHERE project_id = ?")) {
        s.setInt(1, next);
        s.setLong(2, userId);
        s.setString(3, Instant.now().toString());
        s.setInt(4, revision);
        s.setLong(5, from);
        s.executeUpdate();
      }
      long to = Revisions.projectId(c, name, next);
      Revisions.copyRows(c, settings.dialect(), from, to);
      ActivityDiff diff = Revisions.diffAgainst(c, current.projectId());
      IdentifierIndex restored = new IdentifierIndex();
      Revisions.activities(c, to, (identifier, fingerprint) ->
          diff.newActivity(restored.add(identifier, 0), identifier, fingerprint));
      RowCounts before = Revisions.recorded(c, current.projectId());
      RowCounts after = Revisions.count(c, to);
      Revisions.record(c, to, before, after);
      List<ActivityDiff.Change> changes = diff.changes(restored);
      Revisions.record(c, to, changes);
      Revisions.prune(c, name, settings.revisionsKept());
      report.add("restored: " + name + " revision " + revision + " as revision " + next);
      for (int i = 0; i < RowCounts.TABLES.length; i++) {
        report.add("table: " + RowCounts.TABLES[i] + " " + before.get(i) + " " + after.get(i));
      }
      for (ActivityDiff.Change change : changes) {
        report.add("activity: " + change.kind() + " " + change.identifier());
      }
    });
    for (String line : report) out.println(line);
    return status[0];
  }
}
