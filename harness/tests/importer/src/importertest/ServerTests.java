package importertest;

import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.Statement;
import java.util.List;

/** What only a PostgreSQL server does: its schema version table, its locks, a lost client. */
final class ServerTests {
  private ServerTests() {}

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
        holding = !site.rows("SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted")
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
}
