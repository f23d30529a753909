package xmlimport;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * Runs the parts of a read (a query or a few each), each after the parts it needs: one after
 * another on the first connection, or, for the parts that may, at once on connections of their
 * own, one per thread, at most {@link #MOST_AT_ONCE}. On an SQLite file each such part runs in
 * a read transaction of its own, after its check; on a server every connection reads in the
 * snapshot that the first connection's transaction exports, so all parts see one state of the
 * database. Connections and threads are given back by {@link #close}.
 */
final class ReadParts implements AutoCloseable {
  /** Parts read at once at most (each a thread and a connection). */
  static final int MOST_AT_ONCE = 8;

  /** What a part does on the connection it is given. */
  interface Body {
    void run(Connection k) throws SQLException;
  }

  /** A read on the first connection, in its transaction. */
  interface Work<T> {
    T run() throws SQLException;
  }

  /** A part: its body, the check that comes first on a connection of its own, what it needs. */
  static final class Part {
    final boolean apart;
    final Body check;
    final Body body;
    final Part[] after;
    private CompletableFuture<Void> done;

    /**
     * A part that runs on a connection of its own when {@code apart} (there after
     * {@code check}), else on the first; after the parts {@code after} (null ones left out).
     */
    Part(boolean apart, Body check, Body body, Part... after) {
      this.apart = apart;
      this.check = check;
      this.body = body;
      this.after = java.util.Arrays.stream(after).filter(p -> p != null).toArray(Part[]::new);
    }
  }

  private final Connection c;
  private final ConnectionOpener opener;
  private final boolean server;
  /** On a server, within {@link #inTransaction}: the snapshot of the first connection's. */
  private String snapshot;
  private ExecutorService pool;
  private final List<Connection> opened = new ArrayList<>();
  private final ThreadLocal<Connection> own = new ThreadLocal<>();

  /** Parts on {@code c}; with an {@code opener}, at once on connections it opens. */
  ReadParts(Connection c, ConnectionOpener opener) throws SQLException {
    this.c = c;
    this.server = c.getMetaData().getURL().startsWith("jdbc:postgresql:");
    this.opener = opener;
  }

  /** Whether the first connection is a server's (else an SQLite file's). */
  boolean server() {
    return server;
  }

  /** Whether parts may run apart now: with an opener, on a server within its transaction. */
  boolean canRunApart() {
    return opener != null && (!server || snapshot != null);
  }

  /**
   * On a server, runs {@code work} in a transaction of the first connection (a PostgreSQL
   * driver fetches in parts only within one; else it holds every row) whose snapshot the other
   * connections share; else runs it as it is.
   */
  <T> T inTransaction(Work<T> work) throws SQLException {
    boolean ownTransaction = server && c.getAutoCommit();
    if (!ownTransaction) return work.run();
    int isolation = c.getTransactionIsolation();
    if (opener != null) c.setTransactionIsolation(Connection.TRANSACTION_REPEATABLE_READ);
    c.setAutoCommit(false);
    try {
      if (opener != null) snapshot = exportSnapshot(c);
      return work.run();
    } finally {
      snapshot = null;
      c.rollback();  // read only
      c.setAutoCommit(true);
      if (opener != null) c.setTransactionIsolation(isolation);
    }
  }

  /** The snapshot of {@code k}'s transaction, as the server names it. */
  private static String exportSnapshot(Connection k) throws SQLException {
    try (PreparedStatement s = k.prepareStatement("SELECT pg_export_snapshot()");
        ResultSet r = s.executeQuery()) {
      String name = r.next() ? r.getString(1) : null;
      // The name goes into a statement of its own, which takes no parameters: only its form.
      if (name == null || !name.matches("[0-9A-Fa-f-]{1,64}")) {
        throw new SQLException("the server named its snapshot " + name);
      }
      return name;
    }
  }

  /**
   * Runs {@code parts}, each after those it needs (which come before it in the list), and
   * throws the first failure once every part has ended.
   */
  void run(List<Part> parts) throws SQLException {
    boolean apart = false;
    for (Part p : parts) apart |= p.apart;
    if (!apart) {
      for (Part p : parts) p.body.run(c);
      return;
    }
    if (pool == null) {
      int threads = Math.max(2, Math.min(MOST_AT_ONCE,
          Runtime.getRuntime().availableProcessors()));
      pool = Executors.newFixedThreadPool(threads, task -> {
        Thread t = new Thread(task, "revision reader");
        t.setDaemon(true);
        return t;
      });
    }
    List<CompletableFuture<Void>> all = new ArrayList<>();
    for (Part p : parts) {
      CompletableFuture<?>[] needs = new CompletableFuture<?>[p.after.length];
      for (int i = 0; i < needs.length; i++) needs[i] = p.after[i].done;
      p.done = CompletableFuture.allOf(needs).thenRunAsync(() -> {
        try {
          if (p.apart) {
            runOnOwnConnection(p);
          } else {
            synchronized (c) {
              p.body.run(c);
            }
          }
        } catch (SQLException e) {
          throw new CompletionException(e);
        }
      }, pool);
      all.add(p.done);
    }
    // Every part has ended (none still fills an array) before the first failure is thrown.
    try {
      CompletableFuture.allOf(all.toArray(new CompletableFuture<?>[0])).join();
    } catch (CompletionException e) {
      // The failures are looked at below, part by part.
    }
    for (CompletableFuture<Void> f : all) {
      try {
        f.join();
      } catch (CompletionException e) {
        Throwable cause = e.getCause();
        // A part that did not run for an earlier part's failure: that one is thrown.
        if (cause instanceof CompletionException inner && inner.getCause() != null) {
          cause = inner.getCause();
        }
        if (cause instanceof SQLException s) throw s;
        if (cause instanceof RuntimeException r) throw r;
        if (cause instanceof Error r) throw r;
        throw new IllegalStateException(cause);
      }
    }
  }

  /**
   * Runs {@code p} on this thread's connection, in a read transaction of its own (on a server
   * in the first connection's snapshot).
   */
  private void runOnOwnConnection(Part p) throws SQLException {
    Connection k = own.get();
    if (k == null) {
      k = opener.open();
      synchronized (opened) {
        opened.add(k);
      }
      if (server) k.setTransactionIsolation(Connection.TRANSACTION_REPEATABLE_READ);
      k.setAutoCommit(false);
      own.set(k);
    }
    try {
      if (server) {
        try (Statement s = k.createStatement()) {
          s.execute("SET TRANSACTION SNAPSHOT '" + snapshot + "'");
        }
      }
      if (p.check != null) p.check.run(k);
      p.body.run(k);
    } finally {
      k.rollback();  // read only: ends the read transaction
    }
  }

  @Override
  public void close() throws SQLException {
    if (pool != null) pool.shutdown();
    SQLException failure = null;
    synchronized (opened) {
      for (Connection k : opened) {
        try {
          k.close();
        } catch (SQLException e) {
          if (failure == null) failure = e;
        }
      }
      opened.clear();
    }
    if (failure != null) throw failure;
  }
}
