package importertest;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * What only a PostgreSQL server does: its schema version table, its locks, a lost client, a lost
 * server.
 */
final class ServerTests {
  private ServerTests() {}

  /** Starts the application on {@code site}, reporting into {@code out}, its output to a file. */
  private static Process startApplication(Site site, Path out, Path output) throws Exception {
    return new ProcessBuilder(Site.JAVA, "-cp", String.join(java.io.File.pathSeparator,
        Site.APP_JAR, Site.IMPORTER_JAR, Site.libClassPath()), "zebapp.ScheduleReport",
        "--root", site.root.toString(), "--out", out.toString())
        .redirectErrorStream(true).redirectOutput(output.toFile()).start();
  }

  /**
   * Whether a session of {@code site}'s database comes to wait for a lock while {@code process}
   * runs, within a minute (only this site's database: other tests wait for locks on the same
   * server).
   */
  private static boolean waitsForALock(Site site, Process process) throws Exception {
    for (int i = 0; i < 1200 && process.isAlive(); i++) {
      if (!site.rows("SELECT 1 FROM pg_locks WHERE NOT granted AND database ="
          + " (SELECT oid FROM pg_database WHERE datname = current_database())").isEmpty()) {
        return true;
      }
      Thread.sleep(50);
    }
    return false;
  }

  private static void loaded(Site site, int status) throws Exception {
    Check.that(status == 0 && site.logLines() == null, "a successful load: status " + status
        + ", log " + site.logLines() + ", output " + site.lastOutput());
  }

  // The schema version is the row of schema_version; a newer one is refused and nothing changes.
  static void newerSchemaRefused(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    Check.lines(List.of("2"), site.rows("SELECT version FROM schema_version"), "schema version");
    try (Connection c = site.connect(); Statement s = c.createStatement()) {
      s.execute("UPDATE schema_version SET version = 3");
    }
    List<String> before = site.snapshot();
    Check.equal(1, site.load(Fixtures.ruk(site)), "exit status against a newer database");
    Check.lines(List.of("database error: the schedule database has schema version 3, newer than"
        + " this importer's 2; use the importer that made it"), site.logLines(), "SPANNET.LOG");
    Check.lines(before, site.snapshot(), "the newer database unchanged");
  }

  // A load waits for another writer of its project up to the busy timeout, then says so; an
  // import whose process is killed halfway leaves the earlier load, which the application shows
  // and the next load replaces.
  static void heldAndKilled(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    List<String> before = site.snapshot();
    site.properties("busy.timeout.seconds=1");
    try (Connection c = site.connect()) {
      c.setAutoCommit(false);
      try (PreparedStatement s =
          c.prepareStatement("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))")) {
        s.setString(1, "DFLT1");
        s.executeQuery().close();
      }
      Check.equal(1, site.load(Fixtures.ruk(site)), "exit status while the project is held");
      Check.lines(List.of("database error: the schedule database is in use by another import"),
          site.logLines(), "SPANNET.LOG");
      Files.delete(site.log());
      c.rollback();
    }
    Check.lines(before, site.snapshot(), "the database after the refused load");

    site.properties();
    Fixtures.large(site, "DFLT1", 60_000).write(site.net);
    Process load = new ProcessBuilder(Site.JAVA, "-classpath", Site.importerClassPath(),
        "-Dprimavera.bootstrap.home=" + site.root, "xmlimport.ImportDemoApp", site.net.toString())
        .redirectErrorStream(true).redirectOutput(site.base.resolve("killed.out").toFile()).start();
    try {
      // The import holds its project's lock from the start of its transaction to the end.
      boolean holding = false;
      for (int i = 0; i < 600 && !holding && load.isAlive(); i++) {
        // Only this site's database: other tests hold advisory locks on the same server.
        holding = !site.rows("SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted"
            + " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())")
            .isEmpty();
        if (!holding) Thread.sleep(50);
      }
      Check.that(holding, "the import began its transaction");
    } finally {
      load.destroyForcibly();
      load.waitFor();
    }
    Check.lines(List.of(Fixtures.UNFINISHED_LOG), site.logLines(),
        "SPANNET.LOG of the killed import");
    Files.delete(site.log());
    Check.lines(Fixtures.RUK_ROWS, Fixtures.contents(site, "DFLT1"), "the project as it was");
    Path out = site.base.resolve("report");
    Check.equal(0, site.application(out), "exit status of the application after the kill");
    Check.that(site.lastOutput().contains("Project DFLT1: 3 activities"),
        "the earlier load is shown: " + site.lastOutput());
    loaded(site, site.load(Fixtures.ruk(site)));
    Check.lines(List.of("DFLT1|1", "DFLT1|2"),
        site.rows("SELECT name, revision FROM projects ORDER BY revision"), "revisions");
  }

  /**
   * A stop of the server, as one import sees it, at some point of its load: {@code stopper} makes
   * the server end the load's session there (null: the connection is cut while the load waits).
   */
  private record Stop(String what, String port, String logLine, Stopper stopper) {}

  interface Stopper {
    void arrange(Site site) throws Exception;
  }

  // The server ends the import's session (as a stop of the server does: "terminating connection
  // due to administrator command", which may quote a reference check's SQL), in the middle of
  // the inserts or while the load commits, or the connection is cut while the load waits for
  // its project's lock (the server cannot be reached any more: "An I/O error occurred while
  // sending to the backend."). Each time the log says which server ended the connection and
  // what became of the load, and the database holds the project as it was.
  static void serverLostMidLoad(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    List<String> before = site.snapshot();
    String settings = Files.readString(site.root.resolve("importer.properties"));
    String url = settings.lines().filter(l -> l.startsWith("jdbc.url=")).findFirst().orElseThrow()
        .substring("jdbc.url=".length());
    String serverPort = url.replaceFirst("^jdbc:postgresql://127\\.0\\.0\\.1:([0-9]+)/.*$", "$1");
    String nothingLoaded = " ended the connection or cannot be reached: nothing was loaded; load"
        + " again once the server can be reached";
    try (Proxy proxy = new Proxy(Integer.parseInt(serverPort))) {
      String proxyPort = Integer.toString(proxy.port());
      List<Stop> stops = List.of(
          new Stop("session ended during the inserts", serverPort,
              "database error: the PostgreSQL server at 127.0.0.1:" + serverPort + nothingLoaded,
              s -> endSessionOn(s, "BEFORE INSERT ON activities FOR EACH ROW WHEN"
                  + " (NEW.identifier = 'A300')")),
          new Stop("session ended during the commit", serverPort,
              "database error: the PostgreSQL server at 127.0.0.1:" + serverPort + " ended the"
                  + " connection or cannot be reached while revision 2 of project DFLT1 was"
                  + " committed: whether it was stored is not known; see xmlimport.Projects"
                  + " history DFLT1 once the server can be reached",
              s -> endSessionOn(s, "AFTER INSERT ON projects DEFERRABLE INITIALLY"
                  + " DEFERRED FOR EACH ROW")),
          new Stop("connection cut while the load waits", proxyPort,
              "database error: the PostgreSQL server at 127.0.0.1:" + proxyPort + nothingLoaded,
              null));
      for (Stop stop : stops) {
        connectAt(site, settings, stop.port());
        if (stop.stopper() != null) {
          stop.stopper().arrange(site);
          Check.equal(1, site.load(Fixtures.ruk(site)), stop.what() + ": exit status");
          try (Connection c = site.connect(); Statement st = c.createStatement()) {
            st.execute("DROP FUNCTION end_session CASCADE");
          }
        } else {
          cutWhileWaiting(site, proxy, stop.what(),
              "SELECT pg_advisory_xact_lock(hashtextextended('DFLT1', 0))", site.net.toString());
        }
        List<String> log = site.logLines();
        Check.lines(List.of(stop.logLine()), log, stop.what() + ": SPANNET.LOG");
        Files.delete(site.log());
        Check.lines(before, site.snapshot(), stop.what() + ": the database as it was");
      }
    }
    // A check whose connection is cut while it waits to read says that it was not finished.
    try (Proxy proxy = new Proxy(Integer.parseInt(serverPort))) {
      connectAt(site, settings, Integer.toString(proxy.port()));
      cutWhileWaiting(site, proxy, "check", "LOCK TABLE schema_version IN ACCESS EXCLUSIVE MODE",
          "--check", site.net.toString());
      String report = Files.readString(site.net.resolve("CHECK.LOG"), NetDir.CHARSET);
      Check.equal("problem: database error: the PostgreSQL server at 127.0.0.1:" + proxy.port()
          + " ended the connection or cannot be reached: the check was not finished; check again"
          + " once the server can be reached\r\n", report, "check: CHECK.LOG");
      Files.delete(site.net.resolve("CHECK.LOG"));
    }
    Files.writeString(site.root.resolve("importer.properties"), settings);
    loaded(site, site.load(Fixtures.ruk(site)));

    // The project tool says the same of a restore that the server ends.
    before = site.snapshot();
    endSessionOn(site, "BEFORE INSERT ON activities FOR EACH ROW WHEN (NEW.identifier = 'A300')");
    Check.equal(1, site.tool("xmlimport.Projects", java.util.Map.of("ZEB_DB_PASSWORD",
        site.password), null, "restore", "--user", site.user, "DFLT1", "1"), "restore: exit status");
    Check.equal("projects: the PostgreSQL server at 127.0.0.1:" + serverPort + " ended the"
        + " connection or cannot be reached: the restore was not finished, or its commit not"
        + " confirmed; see history DFLT1 once the server can be reached",
        site.lastOutput().strip(), "restore: the message");
    Check.lines(before, site.snapshot(), "restore: the database as it was");
  }

  // The application loses the server in the middle of reading a project: the server ends its
  // sessions (as a stop of the server does: "terminating connection due to administrator
  // command"), or the connection is cut ("An I/O error occurred while sending to the backend.").
  // Each time the report says which server ended the connection and what to do, as the importer
  // does, without the driver's text or anything of the login, and the last report stays. When
  // the review's session alone ends, the page is made with a note of the same kind instead.
  static void applicationLostMidRead(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    Path out = site.base.resolve("report");
    Check.equal(0, site.application(out), "exit status of the first report");
    Path page = out.resolve("DFLT1").resolve("schedule-report.html");
    String shown = Files.readString(page);
    String settings = Files.readString(site.root.resolve("importer.properties"));
    String password = serverPassword(settings);
    String serverPort = settings.lines().filter(l -> l.startsWith("jdbc.url=")).findFirst()
        .orElseThrow().replaceFirst("^jdbc.url=jdbc:postgresql://127\\.0\\.0\\.1:([0-9]+)/.*$",
            "$1");
    for (String stop : List.of("sessions ended", "connection cut")) {
      try (Proxy proxy = new Proxy(Integer.parseInt(serverPort))) {
        String port = stop.equals("connection cut") ? Integer.toString(proxy.port()) : serverPort;
        connectAt(site, settings, port);
        Path output = site.base.resolve("lost-" + port + ".out");
        try (Connection c = site.connect()) {
          c.setAutoCommit(false);
          try (Statement s = c.createStatement()) {
            s.execute("LOCK TABLE activities IN ACCESS EXCLUSIVE MODE");
          }
          Process app = startApplication(site, out, output);
          try {
            Check.that(waitsForALock(site, app),
                stop + ": the application waits to read the activities");
            if (stop.equals("connection cut")) {
              proxy.cut();
            } else {
              Check.that(!site.rows("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                  + " WHERE application_name = 'zebexport reader'"
                  + " AND datname = current_database()").isEmpty(), stop + ": sessions ended");
            }
            Check.that(app.waitFor(120, TimeUnit.SECONDS), stop + ": the application ends");
            Check.equal(1, app.exitValue(), stop + ": exit status");
          } finally {
            app.destroyForcibly();
            c.rollback();
          }
        }
        String message = "The schedule database cannot be read: the PostgreSQL server at"
            + " 127.0.0.1:" + port + " ended the connection or cannot be reached: no new report"
            + " was made (the last one stays as it was); open the project again once the server"
            + " can be reached.";
        List<String> lines = Files.readAllLines(output);
        Check.equal(message, lines.isEmpty() ? "" : lines.get(0), stop + ": the message");
        Check.that(lines.size() == 2 && lines.get(1).startsWith("Error page: "),
            stop + ": the message and the error page only: " + lines);
        Path error = Path.of(lines.get(1).substring("Error page: ".length()));
        String errorPage = Files.readString(error);
        Check.that(errorPage.contains(message), stop + ": the error page says so: " + errorPage);
        for (String text : List.of(String.join("\n", lines), errorPage)) {
          Check.that(!text.contains(password) && !text.contains("zeb:")
              && !text.contains("I/O error") && !text.contains("administrator command"),
              stop + ": nothing of the login or the driver's text: " + text);
        }
        Check.equal(shown, Files.readString(page), stop + ": the last report as it was");
      }
    }
    Files.writeString(site.root.resolve("importer.properties"), settings);

    // The review's session alone ends (the review reads on a session of its own): the page is
    // made, and says in the review's place that it could not be read, and what to do.
    try (Connection c = site.connect()) {
      c.setAutoCommit(false);
      try (Statement s = c.createStatement()) {
        s.execute("LOCK TABLE activities IN ACCESS EXCLUSIVE MODE");
      }
      Process app = startApplication(site, out, site.base.resolve("review.out"));
      try {
        String review = " FROM pg_stat_activity WHERE application_name = 'zebexport review'"
            + " AND wait_event_type = 'Lock' AND datname = current_database()";
        boolean waiting = false;
        for (int i = 0; i < 1200 && !waiting && app.isAlive(); i++) {
          waiting = !site.rows("SELECT pid" + review).isEmpty();
          if (!waiting) Thread.sleep(50);
        }
        Check.that(waiting, "the review waits to read the activities");
        site.rows("SELECT pg_terminate_backend(pid)" + review);
        c.rollback();
        Check.that(app.waitFor(120, TimeUnit.SECONDS), "review: the application ends");
        Check.equal(0, app.exitValue(), "review: exit status");
      } finally {
        app.destroyForcibly();
      }
    }
    String reviewed = Files.readString(page);
    String note = "The review of this revision cannot be read: the PostgreSQL server at 127.0.0.1:"
        + serverPort + " ended the connection or cannot be reached: the page shows the schedule"
        + " without it; open the project again once the server can be reached.";
    Check.that(reviewed.contains(note) && !reviewed.contains("Review of revision"),
        "review: the note in its place: " + reviewed.replaceFirst("(?s)^.*?(review-note)", "$1"));
    Check.that(!reviewed.contains(password) && !reviewed.contains("administrator command"),
        "review: nothing of the login or the driver's text");

    Check.equal(0, site.application(out), "exit status once the server can be reached");
    Check.that(Files.readString(page).contains("Review of revision 1"), "the review once more");
  }

  /** Makes the server end the session that fires the trigger {@code when}. */
  private static void endSessionOn(Site site, String when) throws Exception {
    try (Connection c = site.connect(); Statement s = c.createStatement()) {
      s.execute("CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS"
          + " $$BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5);"
          + " RETURN NEW; END$$");
      s.execute("CREATE " + (when.contains("DEFERRABLE") ? "CONSTRAINT " : "")
          + "TRIGGER end_session " + when + " EXECUTE FUNCTION end_session()");
    }
  }

  /** Makes the site's importer log in to the server through port {@code port}. */
  private static void connectAt(Site site, String settings, String port) throws IOException {
    String url = settings.lines().filter(l -> l.startsWith("jdbc.url=")).findFirst()
        .orElseThrow().substring("jdbc.url=".length());
    Path pgpass = site.root.resolve("pgpass");
    Files.writeString(pgpass, "127.0.0.1:*:*:zeb:" + serverPassword(settings) + "\n");
    Files.setPosixFilePermissions(pgpass, PosixFilePermissions.fromString("rw-------"));
    Files.writeString(site.root.resolve("importer.properties"), "jdbc.url="
        + url.replaceFirst(":[0-9]+/", ":" + port + "/") + "\njdbc.password.file=pgpass\n");
  }

  /**
   * Takes a lock with {@code hold}, starts the importer with {@code args}, and cuts its
   * connection once it waits for that lock.
   */
  private static void cutWhileWaiting(Site site, Proxy proxy, String what, String hold,
      String... args) throws Exception {
    Fixtures.ruk(site).write(site.net);
    try (Connection c = site.connect()) {
      c.setAutoCommit(false);
      try (Statement s = c.createStatement()) {
        s.execute(hold);  // the test's own constant
      }
      List<String> command = new ArrayList<>(List.of(Site.JAVA, "-classpath",
          Site.importerClassPath(), "-Dprimavera.bootstrap.home=" + site.root,
          "xmlimport.ImportDemoApp"));
      command.addAll(List.of(args));
      Process load = new ProcessBuilder(command).redirectErrorStream(true)
          .redirectOutput(site.base.resolve("cut.out").toFile()).start();
      try {
        Check.that(waitsForALock(site, load), what + ": the importer waits for the lock");
        proxy.cut();
        Check.that(load.waitFor(120, TimeUnit.SECONDS), what + ": the load ends");
        Check.equal(1, load.exitValue(), what + ": exit status");
      } finally {
        load.destroyForcibly();
        c.rollback();
      }
    }
  }

  /** The password of the server's role, from the pgpass file that {@code settings} name. */
  private static String serverPassword(String settings) throws IOException {
    String file = settings.lines().filter(l -> l.startsWith("jdbc.password.file=")).findFirst()
        .orElseThrow().substring("jdbc.password.file=".length());
    String line = Files.readString(Path.of(file)).strip();
    return line.substring(line.lastIndexOf(':') + 1);
  }

  /**
   * A TCP relay on a port of its own to the server's port, as a network between a client and
   * the server; {@link #cut} closes every connection and the port, as a server stopped at once or
   * a network gone would.
   */
  static final class Proxy implements AutoCloseable {
    private final ServerSocket listener;
    private final List<Socket> sockets = new ArrayList<>();

    Proxy(int serverPort) throws IOException {
      listener = new ServerSocket(0, 50, InetAddress.getLoopbackAddress());
      Thread accept = new Thread(() -> {
        try {
          while (true) {
            Socket client = listener.accept();
            Socket upstream = new Socket(InetAddress.getLoopbackAddress(), serverPort);
            synchronized (sockets) {
              sockets.add(client);
              sockets.add(upstream);
            }
            pump(client, upstream);
            pump(upstream, client);
          }
        } catch (IOException e) {
          // The port is closed: no more connections.
        }
      });
      accept.setDaemon(true);
      accept.start();
    }

    int port() {
      return listener.getLocalPort();
    }

    private static void pump(Socket from, Socket to) {
      Thread t = new Thread(() -> {
        byte[] buffer = new byte[65536];
        try (InputStream in = from.getInputStream(); OutputStream out = to.getOutputStream()) {
          for (int n; (n = in.read(buffer)) >= 0;) out.write(buffer, 0, n);
        } catch (IOException e) {
          // One side is gone.
        }
      });
      t.setDaemon(true);
      t.start();
    }

    void cut() throws IOException {
      listener.close();
      synchronized (sockets) {
        for (Socket s : sockets) s.close();
      }
    }

    @Override
    public void close() throws IOException {
      cut();
    }
  }

  /** Runs {@code sql} on its own and returns the SQL state it fails with (null: it succeeded). */
  private static String failure(Site site, String sql) throws SQLException {
    try (Connection c = site.connect(); Statement s = c.createStatement()) {
      s.execute(sql);
      return null;
    } catch (SQLException e) {
      return e.getSQLState();
    }
  }

  private static final String FOREIGN_KEY_VIOLATION = "23503";

  // The references among a revision's rows hold for every writer, not only for the importer: a
  // row that would point at nothing is refused, as is an update or a TRUNCATE that would leave
  // rows pointing at nothing; a row of another transaction that a new row points at cannot be
  // deleted until that transaction ends; deleting a revision deletes all of its rows.
  static void referencesHold(String name) throws Exception {
    Site site = Site.create(name);
    loaded(site, site.load(Fixtures.ruk(site)));
    List<String> before = site.snapshot();
    String activity = "(SELECT min(activity_id) FROM activities)";
    String resource = "(SELECT min(resource_id) FROM resources)";
    String value = "(SELECT min(code_value_id) FROM code_values)";
    String typeOfValue = "(SELECT code_type_id FROM code_values WHERE code_value_id = " + value
        + ")";
    String[] refused = {
      "INSERT INTO activities (project_id, line, identifier, original_duration_hours,"
          + " remaining_duration_hours, description, start_text) VALUES (-1, 9, 'X', 1, 1, '', '')",
      "INSERT INTO relationships (activity_id, linked_activity_id, type, lag_hours) VALUES ("
          + activity + ", -1, 'FS', 0)",
      "INSERT INTO relationships (activity_id, linked_activity_id, type, lag_hours) VALUES (-1, "
          + activity + ", 'FS', 0)",
      "INSERT INTO resources (project_id, code, unit, description) VALUES (-1, 'X', '', '')",
      "INSERT INTO resource_assignments (activity_id, resource_id, quantity) VALUES (-1, "
          + resource + ", 1)",
      "INSERT INTO resource_assignments (activity_id, resource_id, quantity) VALUES (" + activity
          + ", -1, 1)",
      "INSERT INTO code_types (project_id, seq, type_digit, title) VALUES (-1, 9, '1', 'X')",
      "INSERT INTO code_values (code_type_id, number, code, description) VALUES (-1, 1, 'X', '')",
      "INSERT INTO activity_codes (activity_id, code_type_id, code_value_id) VALUES (-1, "
          + typeOfValue + ", " + value + ")",
      // A value together with a type that is not its own.
      "INSERT INTO activity_codes (activity_id, code_type_id, code_value_id) SELECT a.activity_id,"
          + " t.code_type_id, " + value + " FROM activities a CROSS JOIN code_types t"
          + " WHERE t.code_type_id <> " + typeOfValue + " AND NOT EXISTS (SELECT FROM"
          + " activity_codes x WHERE x.activity_id = a.activity_id AND x.code_type_id ="
          + " t.code_type_id) LIMIT 1",
      "INSERT INTO costs (activity_id, resource_id, resource_text, amount) VALUES (" + activity
          + ", -1, 'X', 1)",
      "INSERT INTO costs (activity_id, resource_id, resource_text, amount) VALUES (-1, NULL,"
          + " 'JUNK', 1)",
      "INSERT INTO curves (project_id, seq, definition) VALUES (-1, 9, 'CURV')",
      "INSERT INTO revision_tables (project_id, table_name, rows_after) VALUES (-1, 'x', 0)",
      "INSERT INTO revision_activities (project_id, seq, change, identifier) VALUES (-1, 0,"
          + " 'added', 'X')",
      "UPDATE relationships SET linked_activity_id = -1",
      "UPDATE activities SET activity_id = -activity_id",
      "UPDATE code_values SET code_value_id = -code_value_id",
      "TRUNCATE activities",
      "TRUNCATE projects CASCADE",
      "DELETE FROM users",
    };
    for (String sql : refused) {
      Check.equal(FOREIGN_KEY_VIOLATION, failure(site, sql), "refused: " + sql);
    }
    Check.lines(before, site.snapshot(), "the database after the refused writes");
    // Rows that keep their references are taken, also those pointing at another revision's.
    for (String sql : List.of("UPDATE activities SET description = 'CHANGED'",
        "UPDATE relationships SET linked_activity_id = activity_id")) {
      String state = failure(site, sql);
      Check.that(state == null, "taken: " + sql + " (fails with " + state + ")");
    }

    // A new link holds the activity it points at until its transaction ends.
    try (Connection holder = site.connect(); Statement s = holder.createStatement()) {
      holder.setAutoCommit(false);
      s.execute("INSERT INTO relationships (activity_id, linked_activity_id, type, lag_hours)"
          + " SELECT a.activity_id, b.activity_id, 'SS', 0 FROM activities a, activities b"
          + " WHERE a.identifier = 'A100' AND b.identifier = 'A300'");
      Check.equal("55P03", failure(site, "SET lock_timeout = '1s'; DELETE FROM activities"
          + " WHERE identifier = 'A300'"), "deleting the activity a new link points at");
      holder.commit();
    }
    Check.equal(4, site.count("relationships"), "the new link");

    String deleted = failure(site, "DELETE FROM projects");
    Check.that(deleted == null, "deleting the revision fails with " + deleted);
    for (String table : List.of("activities", "relationships", "resources",
        "resource_assignments", "code_types", "code_values", "activity_codes", "costs", "curves",
        "revision_tables")) {
      Check.equal(0, site.count(table), "rows of " + table + " after the revision is deleted");
    }
    Check.lines(List.of(), site.danglingRows(), "rows that point at nothing");
  }
}
