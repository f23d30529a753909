import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.Statement;

/**
 * Holds the write lock of an SQLite schedule database: {@code java -cp sqlite-jdbc.jar
 * HoldDatabase.java DB} begins a write transaction, prints "holding" and waits until it is ended,
 * so that an import started meanwhile waits for the lock (up to its busy timeout) while it runs.
 */
public final class HoldDatabase {
  private HoldDatabase() {}

  public static void main(String[] args) throws Exception {
    try (Connection c = DriverManager.getConnection("jdbc:sqlite:" + args[0]);
        Statement s = c.createStatement()) {
      s.execute("BEGIN IMMEDIATE");
      System.out.println("holding");
      System.out.flush();
      Thread.sleep(300_000);
    }
  }
}
