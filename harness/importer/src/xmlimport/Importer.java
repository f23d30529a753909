package xmlimport;

import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * One run over a network directory: a load (one transaction that adds a revision) or a check
 * (every check of a load, compared with the project in the database, without writing). Problems
 * go to {@link Problems}; {@link #report} holds the lines that describe the result.
 */
final class Importer {
  private final Path dir;
  private final Problems problems;
  private final boolean checkOnly;
  private final List<String> report = new ArrayList<>();
  /** The revision whose commit is under way ("revision N of project NAME"), else null. */
  private String committing;

  Importer(Path dir, Problems problems, boolean checkOnly) {
    this.dir = dir;
    this.problems = problems;
    this.checkOnly = checkOnly;
  }

  /**
   * The description of the result: for a check the project, table and activity lines; after a
   * load what it added and, for a replace, what it changed.
   */
  List<String> report() {
    return report;
  }

  void run() {
    Settings settings;
    try {
      settings = Settings.fromSystemProperty();
    } catch (IllegalStateException | java.io.IOException e) {
      problems.addGeneral("settings: " + e.getMessage());
      return;
    }
    NetworkReader reader = new NetworkReader(dir, problems);
    if (!reader.readProject()) return;
    Dialect dialect = settings.dialect();
    try {
      if (checkOnly) {
        check(settings, dialect, reader);
      } else {
        load(settings, dialect, reader);
      }
    } catch (Loader.Failure e) {
      databaseError(settings, reader.project(), e.sqlException());
    } catch (SQLException e) {
      databaseError(settings, reader.project(), e);
    }
  }

  /**
   * Logs database failure {@code e}. A connection lost on the way says what became of the load:
   * nothing of it was stored, or (lost while committing) that this is not known.
   */
  private void databaseError(Settings settings, Network.Project p, SQLException e) {
    String unfinished;
    if (checkOnly) {
      unfinished = ": the check was not finished; check again once the server can be reached";
    } else if (committing != null) {
      unfinished = " while " + committing + " was committed: whether it was stored is not known;"
          + " see xmlimport.Projects history " + p.name() + " once the server can be reached";
    } else {
      unfinished = ": nothing was loaded; load again once the server can be reached";
    }
    problems.addGeneral("database error: " + settings.describe(e, unfinished));
  }

  /** The login's user id, or null with the problem recorded. */
  private Long login(Connection c, int version, Network.Project p) throws SQLException {
    char[] password = p.password().toCharArray();
    try {
      String refused = Credentials.passwordProblem(password);
      if (refused != null) {
        problems.add(NetworkReader.MISC, p.line(), "field 7 (the password): " + refused);
        return null;
      }
      Long userId = version == 0 ? null : new UserStore(c).login(p.userName(), password);
      if (userId == null) {
        problems.add(NetworkReader.MISC, p.line(),
            "login failed for user \"" + p.userName() + "\" (fields 6 and 7)");
      }
      return userId;
    } finally {
      Arrays.fill(password, '\0');
    }
  }

  /**
   * Whether user {@code userId} may load {@code p} over {@code current}: only the owner or an
   * administrator, and only in the project's run mode. A refusal is recorded.
   */
  private boolean mayReplace(Connection c, int version, Network.Project p,
      Revisions.Current current, long userId) throws SQLException {
    if (current == null) return true;
    if (current.ownerId() != userId && !(version >= 2 && new UserStore(c).isAdmin(userId))) {
      problems.add(NetworkReader.MISC, p.line(),
          "project " + p.name() + " belongs to user " + current.owner());
      return false;
    }
    if (!current.runMode().equals(p.runMode())) {
      problems.add(NetworkReader.MISC, p.line(),
          "project " + p.name() + " was loaded in " + current.runMode() + " mode");
      return false;
    }
    return true;
  }

  private void load(Settings settings, Dialect dialect, NetworkReader reader)
      throws SQLException {
    Network.Project p = reader.project();
    try (Connection c = settings.connect()) {
      Schema.ensure(c, dialect);
      Long userId = login(c, Schema.VERSION, p);
      if (userId == null) {
        reader.readRest(null, null);  // every problem of the files is still reported
        return;
      }
      dialect.tuneForLoad(c);
      c.setAutoCommit(false);  // takes the write lock, waiting for another import
      try {
        dialect.lockForWrite(c, p.name());
        Revisions.Current current = Revisions.current(c, p.name(), Schema.VERSION);
        if (!mayReplace(c, Schema.VERSION, p, current, userId)) {
          reader.readRest(null, null);  // every problem of the files is still reported
          c.rollback();
          return;
        }
        ActivityDiff diff = current == null ? null : Revisions.diffAgainst(c, current.projectId());
        if (current == null) Revisions.claim(c, dialect, p.name(), userId, p.runMode());
        int revision = Revisions.nextRevision(c, p.name());
        long projectId = Revisions.insert(c, p, revision, userId);
        Loader loader = new Loader(c, dialect, projectId, problems);
        try {
          reader.readRest(loader, diff);
          if (problems.isEmpty()) loader.flush();
        } finally {
          loader.close();
        }
        if (!problems.isEmpty()) {
          c.rollback();
          return;
        }
        RowCounts before = current == null ? null : Revisions.recorded(c, current.projectId());
        Revisions.record(c, projectId, before, reader.counts());
        List<ActivityDiff.Change> changes =
            diff == null ? List.of() : diff.changes(reader.activities());
        Revisions.record(c, projectId, changes);
        Revisions.prune(c, p.name(), settings.revisionsKept());
        committing = "revision " + revision + " of project " + p.name();
        c.commit();
        committing = null;
        if (current == null) {
          report.add("loaded: " + p.name() + " revision " + revision);
        } else {
          report.add("replaced: " + p.name() + " revision " + current.revision() + " by revision "
              + revision + mostRemoved(diff, before));
        }
        tableLines(before, reader.counts());
        for (ActivityDiff.Change change : changes) {
          report.add("activity: " + change.kind() + " " + change.identifier());
        }
      } catch (SQLException | RuntimeException | Error e) {
        try {
          c.rollback();
        } catch (SQLException r) {
          e.addSuppressed(r);
        }
        throw e;
      }
    }
  }

  /**
   * For a replace that removes most of the project's activities, what it removes against what
   * it keeps (": 48000 activities removed, 2000 kept"); otherwise nothing.
   */
  static String mostRemoved(ActivityDiff diff, RowCounts before) {
    if (diff == null || before == null) return "";
    long had = before.get(RowCounts.ACTIVITIES);
    long removed = diff.removed();
    if (had == 0 || 2 * removed <= had) return "";
    return ": " + removed + " of its " + had + " activities removed, " + (had - removed)
        + " kept, " + diff.added() + " added";
  }

  /** True when the files that make the schedule were read without a problem. */
  private boolean networkSound() {
    for (String file : new String[] {NetworkReader.CODE, NetworkReader.ACTIVITY,
        NetworkReader.RELATIONSHIP, NetworkReader.RESOURCE, NetworkReader.COST}) {
      if (problems.hasProblemsIn(file)) return false;
    }
    return true;
  }

  private void check(Settings settings, Dialect dialect, NetworkReader reader)
      throws SQLException {
    Network.Project p = reader.project();
    Path file = settings.sqliteFile();
    if (file != null && !Files.exists(file)) {
      // No database yet: nobody can log in, and the project would be new.
      login(null, 0, p);
      RevisionNetwork.Collector files = new RevisionNetwork.Collector(p);
      reader.readRest(files, null);
      projectLines(null, null, reader);
      if (networkSound()) report.addAll(Review.checkLines(null, null, files.network));
      return;
    }
    try (Connection c = settings.connectForReading()) {
      int version = Schema.version(c, dialect);
      Schema.refuseNewer(version);
      Long userId = login(c, version, p);
      Revisions.Current current = Revisions.current(c, p.name(), version);
      if (userId != null) mayReplace(c, version, p, current, userId);
      ActivityDiff diff = current == null ? null : Revisions.diffAgainst(c, current.projectId());
      RowCounts now = current == null ? null : Revisions.count(c, current.projectId());
      RevisionNetwork.Collector files = new RevisionNetwork.Collector(p);
      reader.readRest(files, diff);
      projectLines(current, now, reader);
      if (diff != null) {
        for (ActivityDiff.Change change : diff.changes(reader.activities())) {
          report.add("activity: " + change.kind() + " " + change.identifier());
        }
      }
      if (networkSound()) {
        report.addAll(Review.checkLines(c, current == null ? null : current.projectId(),
            files.network));
      }
    }
  }

  private void projectLines(Revisions.Current current, RowCounts now, NetworkReader reader) {
    if (current == null) {
      report.add("project: new");
    } else {
      report.add("project: " + current.name() + " owner " + current.owner() + " mode "
          + current.runMode() + " revision " + current.revision() + " loaded "
          + Revisions.minute(current.loadedAt()));
    }
    tableLines(now, reader.counts());
  }

  private void tableLines(RowCounts before, RowCounts after) {
    for (int i = 0; i < RowCounts.TABLES.length; i++) {
      report.add("table: " + RowCounts.TABLES[i] + " " + (before == null ? 0 : before.get(i)) + " "
          + after.get(i));
    }
  }
}
