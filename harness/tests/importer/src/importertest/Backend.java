package importertest;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.List;
import java.util.Properties;

/**
 * The database a test's site uses: the embedded SQLite file of the Integration API root (the
 * default), or a database of its own on the private PostgreSQL server that scripts/postgres
 * started in the folder of the system property zeb.postgres.dir. Everything that the tests say
 * differently for the two is here.
 */
abstract class Backend {
  /** The backend of this test run: the system property zeb.backend, "sqlite" or "postgres". */
  static final Backend CURRENT = System.getProperty("zeb.backend", "sqlite").equals("postgres")
      ? new Postgres(Path.of(System.getProperty("zeb.postgres.dir")))
      : new Sqlite();

  /** "sqlite" or "postgres". */
  abstract String name();

  /** Makes the empty database of {@code site} and the settings of its root that name it. */
  abstract void prepare(Site site) throws Exception;

  /** A connection to the database of {@code site}, for the test's own checks. */
  abstract Connection connect(Site site) throws SQLException;

  /** Whether the database of {@code site} exists and holds any table. */
  abstract boolean hasTables(Site site) throws SQLException;

  /** The rows that point at nothing, each with the reference it breaks. */
  abstract List<String> danglingRows(Site site) throws SQLException;

  /** Makes every insert into {@code table} whose {@code column} is {@code value} fail. */
  abstract void refuseInsert(Site site, String table, String column, String value, String message)
      throws SQLException;

  static final class Sqlite extends Backend {
    @Override
    String name() {
      return "sqlite";
    }

    @Override
    void prepare(Site site) {}

    @Override
    Connection connect(Site site) throws SQLException {
      return DriverManager.getConnection("jdbc:sqlite:" + site.database());
    }

    @Override
    boolean hasTables(Site site) throws SQLException {
      if (!Files.exists(site.database())) return false;
      return !site.rows("SELECT name FROM sqlite_master WHERE type = 'table'").isEmpty();
    }

    @Override
    List<String> danglingRows(Site site) throws SQLException {
      return site.rows("PRAGMA foreign_key_check");
    }

    @Override
    void refuseInsert(Site site, String table, String column, String value, String message)
        throws SQLException {
      try (Connection c = connect(site); Statement s = c.createStatement()) {
        s.execute("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table + " WHEN NEW."
            + column + " = " + literal(value) + " BEGIN SELECT RAISE(ABORT, " + literal(message)
            + "); END");
      }
    }
  }

  static final class Postgres extends Backend {
    private final Path server;

    Postgres(Path server) {
      this.server = server;
    }

    @Override
    String name() {
      return "postgres";
    }

    private String port() throws IOException {
      return Files.readString(server.resolve("port")).strip();
    }

    private String password() throws IOException {
      // The one line that scripts/postgres writes: 127.0.0.1:PORT:*:zeb:PASSWORD
      String line = Files.readString(server.resolve("pgpass")).strip();
      return line.substring(line.lastIndexOf(':') + 1);
    }

    private static String database(Site site) {
      return "t_" + site.base.getFileName().toString().toLowerCase();
    }

    private Connection connectTo(String database) throws SQLException {
      Properties login = new Properties();
      login.setProperty("user", "zeb");
      try {
        login.setProperty("password", password());
        return DriverManager.getConnection(
            "jdbc:postgresql://127.0.0.1:" + port() + "/" + database, login);
      } catch (IOException e) {
        throw new SQLException("the test server in " + server + " is not running: " + e, e);
      }
    }

    @Override
    void prepare(Site site) throws Exception {
      String database = database(site);
      try (Connection c = connectTo("scheduling"); Statement s = c.createStatement()) {
        s.execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
        s.execute("CREATE DATABASE " + database);
      }
      try (Connection c = connectTo(database); Statement s = c.createStatement()) {
        // The tests read the stored salts and hashes as SQLite shows them.
        s.execute("CREATE FUNCTION hex(bytea) RETURNS text LANGUAGE sql IMMUTABLE"
            + " AS 'SELECT upper(encode($1, ''hex''))'");
      }
      site.databaseSettings = List.of(
          "jdbc.url=jdbc:postgresql://127.0.0.1:" + port() + "/" + database + "?user=zeb",
          "jdbc.password.file=" + server.resolve("pgpass").toString().replace("\\", "\\\\"));
      site.properties();
    }

    @Override
    Connection connect(Site site) throws SQLException {
      return connectTo(database(site));
    }

    @Override
    boolean hasTables(Site site) throws SQLException {
      return !site.rows("SELECT tablename FROM pg_tables WHERE schemaname = 'public'").isEmpty();
    }

    /**
     * Every reference among the tables (child, its columns, parent, its keys), checked here with
     * the test's own queries whatever the server uses to keep them.
     */
    private static final String[][] REFERENCES = {
      {"project_owners", "owner_id", "users", "user_id"},
      {"projects", "name", "project_owners", "name"},
      {"projects", "loaded_by", "users", "user_id"},
      {"activities", "project_id", "projects", "project_id"},
      {"relationships", "activity_id", "activities", "activity_id"},
      {"relationships", "linked_activity_id", "activities", "activity_id"},
      {"resources", "project_id", "projects", "project_id"},
      {"resource_assignments", "activity_id", "activities", "activity_id"},
      {"resource_assignments", "resource_id", "resources", "resource_id"},
      {"code_types", "project_id", "projects", "project_id"},
      {"code_values", "code_type_id", "code_types", "code_type_id"},
      {"activity_codes", "activity_id", "activities", "activity_id"},
      {"activity_codes", "code_type_id, code_value_id", "code_values",
          "code_type_id, code_value_id"},
      {"costs", "activity_id", "activities", "activity_id"},
      {"costs", "resource_id", "resources", "resource_id"},
      {"curves", "project_id", "projects", "project_id"},
      {"revision_tables", "project_id", "projects", "project_id"},
      {"revision_activities", "project_id", "projects", "project_id"},
    };

    @Override
    List<String> danglingRows(Site site) throws SQLException {
      List<String> dangling = new java.util.ArrayList<>();
      for (String[] r : REFERENCES) {
        String[] columns = r[1].split(", ");
        String[] keys = r[3].split(", ");
        StringBuilder present = new StringBuilder();
        StringBuilder match = new StringBuilder();
        for (int i = 0; i < columns.length; i++) {
          if (i > 0) {
            present.append(" AND ");
            match.append(" AND ");
          }
          present.append("x.").append(columns[i]).append(" IS NOT NULL");
          match.append("p.").append(keys[i]).append(" = x.").append(columns[i]);
        }
        for (String row : site.rows("SELECT " + r[1] + " FROM " + r[0] + " x WHERE " + present
            + " AND NOT EXISTS (SELECT 1 FROM " + r[2] + " p WHERE " + match + ")")) {
          dangling.add(r[0] + " (" + r[1] + ") " + row + " -> " + r[2]);
        }
      }
      return dangling;
    }

    @Override
    void refuseInsert(Site site, String table, String column, String value, String message)
        throws SQLException {
      try (Connection c = connect(site); Statement s = c.createStatement()) {
        s.execute("CREATE FUNCTION refuse_" + table + "() RETURNS trigger LANGUAGE plpgsql AS"
            + " $$BEGIN IF NEW." + column + " = " + literal(value) + " THEN RAISE EXCEPTION "
            + literal(message.replace("%", "%%")) + "; END IF; RETURN NEW; END$$");
        s.execute("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table
            + " FOR EACH ROW EXECUTE FUNCTION refuse_" + table + "()");
      }
    }
  }

  /** {@code text} as an SQL string literal (the tests' own constants only). */
  static String literal(String text) {
    return "'" + text.replace("'", "''") + "'";
  }
}
