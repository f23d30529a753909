package xmlimport;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Properties;

/**
 * Where the schedule database is and how it is used, from importer.properties under the
 * Integration API root: {@code jdbc.url} (default: the SQLite file scheduling.db in the root),
 * {@code revisions.keep} (loads kept per project, default 5) and {@code busy.timeout.seconds}
 * (how long to wait for another import, default 60). A PostgreSQL server's password never stands
 * in that file: the driver reads the user's own pgpass file, or the key jdbc.password.file names
 * a file in the pgpass format (owner-only, a relative path taken from the root).
 */
public final class Settings {
  /** The system property that names the Integration API root. */
  public static final String ROOT_PROPERTY = "primavera.bootstrap.home";

  public static final String FILE_NAME = "importer.properties";
  public static final String URL_KEY = "jdbc.url";
  public static final String PASSWORD_FILE_KEY = "jdbc.password.file";
  public static final String KEEP_KEY = "revisions.keep";
  public static final String BUSY_KEY = "busy.timeout.seconds";
  public static final String DEFAULT_DATABASE = "scheduling.db";
  public static final int DEFAULT_KEEP = 5;
  public static final int DEFAULT_BUSY_SECONDS = 60;

  private final Path root;
  private final String jdbcUrl;
  /** The server's password from the password file; null to leave it to the driver. */
  private final String password;
  private final int keep;
  private final int busySeconds;
  private final Dialect dialect = new SqliteDialect();

  private Settings(Path root, String jdbcUrl, String password, int keep, int busySeconds) {
    this.root = root;
    this.jdbcUrl = jdbcUrl;
    this.password = password;
    this.keep = keep;
    this.busySeconds = busySeconds;
  }

  /** The settings of the root named by the system property; IllegalStateException when unset. */
  public static Settings fromSystemProperty() throws IOException {
    String root = System.getProperty(ROOT_PROPERTY);
    if (root == null || root.isEmpty()) {
      throw new IllegalStateException("the system property " + ROOT_PROPERTY
          + " (the Integration API root) is not set");
    }
    return load(Path.of(root));
  }

  /**
   * Reads the settings of Integration API root {@code root}; a missing file means the defaults.
   * IOException with a message for the log when a setting cannot be used.
   */
  public static Settings load(Path root) throws IOException {
    Properties properties = new Properties();
    try (InputStream in = Files.newInputStream(root.resolve(FILE_NAME))) {
      properties.load(in);
    } catch (NoSuchFileException e) {
      // No settings file: the default database.
    }
    String url = properties.getProperty(URL_KEY, "").strip();
    if (url.isEmpty()) {
      url = "jdbc:sqlite:" + root.resolve(DEFAULT_DATABASE).toAbsolutePath();
    }
    String passwordFile = properties.getProperty(PASSWORD_FILE_KEY, "").strip();
    String password = null;
    if (PostgresUrl.names(url)) {
      PostgresUrl server;
      try {
        server = PostgresUrl.parse(url);
      } catch (IllegalArgumentException e) {
        throw new IOException(e.getMessage());
      }
      if (server.hasPassword()) {
        throw new IOException(URL_KEY + " must not hold a password: give it in a pgpass file ("
            + PASSWORD_FILE_KEY + ")");
      }
      if (!passwordFile.isEmpty()) {
        password = PasswordFile.lookup(root.resolve(passwordFile), server.host(), server.port(),
            server.database(), server.user());
      }
    }
    return new Settings(root, url, password, positive(properties, KEEP_KEY, DEFAULT_KEEP, root),
        positive(properties, BUSY_KEY, DEFAULT_BUSY_SECONDS, root));
  }

  private static int positive(Properties properties, String key, int fallback, Path root)
      throws IOException {
    String text = properties.getProperty(key, "").strip();
    if (text.isEmpty()) return fallback;
    try {
      int value = Integer.parseInt(text);
      if (value >= 1 && value <= 1_000_000) return value;
    } catch (NumberFormatException e) {
      // reported below
    }
    throw new IOException(key + " in " + root.resolve(FILE_NAME)
        + " must be a whole number from 1, not \"" + text + "\"");
  }

  public Path root() {
    return root;
  }

  public String jdbcUrl() {
    return jdbcUrl;
  }

  /** How many loads of a project are kept, the newest included. */
  public int revisionsKept() {
    return keep;
  }

  /** How long a connection waits for another import that holds the database. */
  public int busyTimeoutSeconds() {
    return busySeconds;
  }

  Dialect dialect() {
    return dialect;
  }

  /**
   * Opens the database for loading (an SQLite file is created when it does not exist). Its
   * transactions take the write lock when they begin, waiting up to the busy timeout for another
   * import; foreign keys are switched on (SQLite leaves them off by default).
   */
  public Connection connect() throws SQLException {
    if (isPostgres()) return open(new Properties());
    return dialect.open(jdbcUrl, true, busySeconds);
  }

  /**
   * Opens an existing database for reading; it is not created. A journal left by a killed import
   * is rolled back first (which needs write access to the file), and a reader waits up to the
   * busy timeout while an import commits.
   */
  public Connection connectForReading() throws SQLException {
    if (isPostgres()) return connectReadOnly();
    return dialect.open(jdbcUrl, false, busySeconds);
  }

  /** Whether {@code e} says that another import holds the database. */
  public boolean isBusy(SQLException e) {
    return dialect.isBusy(e);
  }

  /**
   * Opens the database for reading only; an SQLite file that does not exist is not created, and
   * a server's session refuses every write.
   */
  public Connection connectReadOnly() throws SQLException {
    if (isPostgres()) {
      Connection c = open(new Properties());
      try {
        c.setReadOnly(true);
      } catch (SQLException e) {
        c.close();
        throw e;
      }
      return c;
    }
    Properties properties = new Properties();
    properties.setProperty("open_mode", "1");  // SQLITE_OPEN_READONLY
    return open(properties);
  }

  /** The database file when the URL names an SQLite file, else null. */
  public Path sqliteFile() {
    if (!jdbcUrl.startsWith("jdbc:sqlite:")) return null;
    String file = jdbcUrl.substring("jdbc:sqlite:".length());
    int query = file.indexOf('?');
    if (query >= 0) file = file.substring(0, query);
    if (file.startsWith("file:")) file = file.substring("file:".length());
    return file.isEmpty() || file.equals(":memory:") ? null : Path.of(file);
  }

  /** Whether the database is a PostgreSQL server. */
  public boolean isPostgres() {
    return PostgresUrl.names(jdbcUrl);
  }

  private Connection open(Properties properties) throws SQLException {
    Connection c;
    if (isPostgres()) {
      c = openServer(properties);
    } else {
      c = DriverManager.getConnection(jdbcUrl, properties);
    }
    try {
      if (jdbcUrl.startsWith("jdbc:sqlite:")) {
        try (Statement s = c.createStatement()) {
          s.execute("PRAGMA foreign_keys = ON");
          s.execute("PRAGMA busy_timeout = 10000");
          try (ResultSet r = s.executeQuery("PRAGMA foreign_keys")) {
            if (!r.next() || r.getInt(1) != 1) {
              throw new SQLException("the database does not enforce foreign keys");
            }
          }
        }
      }
      return c;
    } catch (SQLException e) {
      c.close();
      throw e;
    }
  }

  /**
   * Connects to the PostgreSQL server; a failure is one message that says what could not be done
   * (no driver, no server, a refused login) besides the driver's reason.
   */
  private Connection openServer(Properties properties) throws SQLException {
    try {
      Class.forName("org.postgresql.Driver");
    } catch (ClassNotFoundException e) {
      throw new SQLException("the PostgreSQL JDBC driver (postgresql.jar) is not on the class"
          + " path: it belongs in the lib folder of the Integration API root " + root, e);
    }
    PostgresUrl server = PostgresUrl.parse(jdbcUrl);
    if (password != null) properties.setProperty("password", password);
    try {
      return DriverManager.getConnection(jdbcUrl, properties);
    } catch (SQLException e) {
      throw new SQLException("cannot connect to the PostgreSQL database " + server.database()
          + " at " + server.host() + ":" + server.port() + " as " + server.user() + ": "
          + e.getMessage(), e.getSQLState(), e);
    }
  }
}
