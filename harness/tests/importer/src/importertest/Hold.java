package importertest;

import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.Statement;

/**
 * A writer that holds the schedule database: {@code Hold DB} begins a write transaction, changes
 * a row, prints "holding" and waits until it is killed, as an import stopped halfway would leave
 * the database (locked while it lives, with a hot journal once it is killed).
 */
public final class Hold {
  private Hold() {}

  public static void main(String[] args) throws Exception {
    Connection c = DriverManager.getConnection("jdbc:sqlite:" + args[0]);
    try (Statement s = c.createStatement()) {
      s.execute("PRAGMA cache_size = 1");
      c.setAutoCommit(false);
      s.execute("UPDATE users SET iterations = iterations + 1");
      // More changes than the page cache holds: pages of the database itself are overwritten.
      s.execute("CREATE TABLE filler (x TEXT)");
      for (int i = 0; i < 200; i++) s.execute("INSERT INTO filler VALUES (hex(randomblob(2000)))");
    }
    System.out.println("holding");
    System.out.flush();
    Thread.sleep(600_000);
  }
}
