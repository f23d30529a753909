package xmlimport;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.SQLException;
import java.util.Properties;

/**
 * Where the schedule database is and how it is used, from importer.properties under the
 * Integration API root: {@code jdbc.url} (default: the SQLite file scheduling.db in the root; a
 * {@code jdbc:postgresql:} URL names a server), {@code revisions.keep} (loads kept per project,
 * default 5) and {@code busy.timeout.seconds} (how long to wait for another import, default 60).
 * A server's password never stands in that file: the key jdbc.password.file names a file in the
 * pgpass format (owner-only, a relative path taken from the root), else the user's own pgpass
 * file is read, the one the PostgreSQL driver would read (owner-only as well). A URL that would
 * have the driver take a login from elsewhere (a password, a connection service file) is refused
 * ({@link PostgresUrl#parse}), and so are the driver's default settings when they hold a password.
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
  private final int keep;
  private final int busySeconds;
  private final Dialect dialect;

  private Settings(Path root, String jdbcUrl, int keep, int busySeconds, Dialect dialect) {
    this.root = root;
    this.jdbcUrl = jdbcUrl;
    this.keep = keep;
    this.busySeconds = busySeconds;
    this.dialect = dialect;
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
    Dialect dialect;
    if (PostgresUrl.names(url)) {
      dialect = server(root, url, properties.getProperty(PASSWORD_FILE_KEY, "").strip());
    } else if (url.startsWith("jdbc:sqlite:")) {
      dialect = new SqliteDialect();
    } else {
      throw new IOException(URL_KEY + " in " + root.resolve(FILE_NAME) + " names neither an"
          + " SQLite file (jdbc:sqlite:) nor a PostgreSQL server (jdbc:postgresql:)");
    }
    return new Settings(root, url, positive(properties, KEEP_KEY, DEFAULT_KEEP, root),
        positive(properties, BUSY_KEY, DEFAULT_BUSY_SECONDS, root), dialect);
  }

  /**
   * The server's dialect, with the password of {@code passwordFile} when one is named, else of
   * the pgpass file that the PostgreSQL driver would read by itself. Either file is refused when
   * its group or others may read it: the driver itself would read and use such a file.
   */
  private static Dialect server(Path root, String url, String passwordFile) throws IOException {
    PostgresUrl server;
    try {
      server = PostgresUrl.parse(url);
    } catch (IllegalArgumentException e) {
      throw new IOException(e.getMessage());
    }
    refuseDriverDefaults();
    String password;
    if (!passwordFile.isEmpty()) {
      password = PasswordFile.lookup(root.resolve(passwordFile), server.host(), server.port(),
          server.database(), server.user());
    } else {
      Path driverFile = PasswordFile.driverDefault();
      password = driverFile == null ? null
          : PasswordFile.lookupIfPresent(driverFile, server.host(), server.port(),
              server.database(), server.user());
    }
    return new PostgresDialect(server, password, root);
  }

  /** The defaults that the PostgreSQL driver reads from every such file of its class path. */
  static final String DRIVER_DEFAULTS = "org/postgresql/driverconfig.properties";

  /**
   * Refuses the driver's default settings when they hold a password (a key with "password" in
   * any spelling): the driver reads them from every {@link #DRIVER_DEFAULTS} of the class path
   * (the installation folder is its first entry), whoever may read the file, and logs in with
   * such a password when no pgpass file gives one.
   */
  private static void refuseDriverDefaults() throws IOException {
    ClassLoader loader = Settings.class.getClassLoader();
    if (loader == null) loader = ClassLoader.getSystemClassLoader();
    for (java.net.URL file : java.util.Collections.list(loader.getResources(DRIVER_DEFAULTS))) {
      Properties defaults = new Properties();
      try (InputStream in = file.openStream()) {
        defaults.load(in);
      } catch (IOException | IllegalArgumentException e) {
        // The driver could not read it either; the connection says what it makes of that.
        continue;
      }
      for (String key : defaults.stringPropertyNames()) {
        if (key.toLowerCase(java.util.Locale.ROOT).contains("password")) {
          throw new IOException("the PostgreSQL driver's settings file " + file
              + " must not hold a password: give it in a pgpass file (" + PASSWORD_FILE_KEY
              + ")");
        }
      }
    }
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
    return dialect.open(jdbcUrl, true, busySeconds);
  }

  /**
   * Opens an existing database for reading; it is not created. A journal left by a killed import
   * is rolled back first (which needs write access to the file), and a reader waits up to the
   * busy timeout while an import commits. On a server, the connection reads one snapshot.
   */
  public Connection connectForReading() throws SQLException {
    return dialect.open(jdbcUrl, false, busySeconds);
  }

  /** Whether the database of {@code c} holds the schedule's tables (a load has made them). */
  public boolean hasSchema(Connection c) throws SQLException {
    return dialect.hasSchema(c);
  }

  /** Whether {@code e} says that another import holds the database. */
  public boolean isBusy(SQLException e) {
    return dialect.isBusy(e);
  }

  /**
   * The text of database failure {@code e} for a log or a message: that another import holds the
   * database; that the connection to the server ended, then {@code unfinished} (what was not done
   * and what to do, such as ": nothing was loaded; ..."); else the failure's own message.
   */
  public String describe(SQLException e, String unfinished) {
    if (dialect.isBusy(e)) return "the schedule database is in use by another import";
    String lost = dialect.connectionLost(e);
    return lost != null ? lost + unfinished : Sql.describe(e);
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
}
