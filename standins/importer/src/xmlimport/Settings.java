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
 * Where the schedule database is: the JDBC URL in importer.properties under the Integration API
 * root (key jdbc.url), or by default the SQLite file scheduling.db in the root.
 */
public final class Settings {
  /** The system property that names the Integration API root. */
  public static final String ROOT_PROPERTY = "primavera.bootstrap.home";

  public static final String FILE_NAME = "importer.properties";
  public static final String URL_KEY = "jdbc.url";
  public static final String DEFAULT_DATABASE = "scheduling.db";

  private final Path root;
  private final String jdbcUrl;

  private Settings(Path root, String jdbcUrl) {
    this.root = root;
    this.jdbcUrl = jdbcUrl;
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

  /** Reads the settings of Integration API root {@code root}; a missing file means the defaults. */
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
    return new Settings(root, url);
  }

  public Path root() {
    return root;
  }

  public String jdbcUrl() {
    return jdbcUrl;
  }

  /**
   * Opens the database. For SQLite, foreign keys are switched on (SQLite leaves them off by
   * default) and a writer waits for a reader instead of failing at once.
   */
  public Connection connect() throws SQLException {
    return open(new Properties());
  }

  /** Opens the database for reading only; an SQLite file that does not exist is not created. */
  public Connection connectReadOnly() throws SQLException {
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

  private Connection open(Properties properties) throws SQLException {
    Connection c = DriverManager.getConnection(jdbcUrl, properties);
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
}
