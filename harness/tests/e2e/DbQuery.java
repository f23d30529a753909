import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.Properties;

/**
 * Shows what a schedule database holds, opened read-only (it creates nothing). Runs from its
 * source with the JDBC driver on the class path:
 *
 * <pre>
 *   java -cp sqlite-jdbc.jar DbQuery.java DB            rows per table: "TABLE COUNT" lines
 *   java -cp sqlite-jdbc.jar DbQuery.java DB SQL...     the rows of each query: "N\tVALUE\t..."
 * </pre>
 *
 * <p>DB is an SQLite file or the JDBC URL of a PostgreSQL database (jdbc:postgresql:...), whose
 * password the driver takes from the pgpass file that the environment variable PGPASSFILE names.
 *
 * <p>In the second form every row begins with the number of its query (from 1), so that one run
 * answers several queries; a NULL value is printed as NULL. Exit status 0, 1 when the database
 * does not exist or a query fails, 2 on a usage error.
 */
public final class DbQuery {
  private DbQuery() {}

  public static void main(String[] args) {
    if (args.length < 1) {
      System.err.println("usage: java -cp sqlite-jdbc.jar DbQuery.java DB [SQL...]");
      System.exit(2);
    }
    boolean server = args[0].startsWith("jdbc:postgresql:");
    String url = args[0];
    Properties properties = new Properties();
    if (!server) {
      Path database = Path.of(args[0]);
      if (!Files.isRegularFile(database)) {
        System.err.println("DbQuery: no database " + database);
        System.exit(1);
      }
      url = "jdbc:sqlite:" + database;
      properties.setProperty("open_mode", "1"); // SQLITE_OPEN_READONLY
    }
    try (Connection c = DriverManager.getConnection(url, properties)) {
      c.setReadOnly(true);
      if (args.length == 1) {
        printCounts(c, server);
      } else {
        for (int i = 1; i < args.length; i++) printRows(c, i, args[i]);
      }
    } catch (SQLException e) {
      System.err.println("DbQuery: " + e.getMessage());
      System.exit(1);
    }
  }

  /** One line per table, in the order the tables were created. */
  private static void printCounts(Connection c, boolean server) throws SQLException {
    List<String> tables = new ArrayList<>();
    try (Statement s = c.createStatement();
        ResultSet r = s.executeQuery(server
            ? "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                + " WHERE n.nspname = current_schema() AND c.relkind = 'r' ORDER BY c.oid"
            : "SELECT name FROM sqlite_master WHERE type = 'table'"
                + " AND name NOT LIKE 'sqlite_%' ORDER BY rowid")) {
      while (r.next()) tables.add(r.getString(1));
    }
    int width = 0;
    for (String table : tables) width = Math.max(width, table.length());
    for (String table : tables) {
      try (Statement s = c.createStatement();
          ResultSet r = s.executeQuery(
              "SELECT count(*) FROM \"" + table.replace("\"", "\"\"") + "\"")) {
        r.next();
        System.out.printf("%-" + width + "s %d%n", table, r.getLong(1));
      }
    }
  }

  private static void printRows(Connection c, int number, String sql) throws SQLException {
    try (Statement s = c.createStatement(); ResultSet r = s.executeQuery(sql)) {
      ResultSetMetaData meta = r.getMetaData();
      StringBuilder line = new StringBuilder();
      while (r.next()) {
        line.setLength(0);
        line.append(number);
        for (int column = 1; column <= meta.getColumnCount(); column++) {
          String value = r.getString(column);
          line.append('\t').append(value == null ? "NULL" : value);
        }
        System.out.println(line);
      }
    }
  }
}
