package xmlimport;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.sql.Connection;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CountDownLatch;

/**
 * Rows sent to a PostgreSQL server with COPY (the driver's copy API), in COPY's text format. Each
 * table gathers its rows in a buffer of its own; when one is full, every waiting buffer goes, in
 * table order, to a thread of this load that runs one COPY per buffer on the connection, while
 * the calling thread reads on. So the server stores one part while the next is read and checked,
 * and the memory is a few buffers whatever the size of the files. The first failure of a COPY
 * stops the thread and is thrown to the caller at its next row or flush.
 *
 * <p>The driver's classes are reached by reflection: the importer is built, and runs on SQLite,
 * without the PostgreSQL driver.
 */
final class CopyBulk implements Bulk {
  /** A buffer's size: small heaps get smaller ones (a COPY per part costs a round trip only). */
  private static final int CHUNK =
      (int) Math.max(64 << 10, Math.min(1 << 20, Runtime.getRuntime().maxMemory() / 64));

  /** Parts handed over and not yet stored; the reader waits when the thread is this far behind. */
  private static final int QUEUED = 2;

  private final List<CopyTable> tables = new ArrayList<>();
  private final BlockingQueue<Part> queue = new ArrayBlockingQueue<>(QUEUED);
  /** Buffers the thread has stored, for the tables to fill again. */
  private final BlockingQueue<byte[]> free = new ArrayBlockingQueue<>(QUEUED + 1);
  private final Thread writer;
  private final Object copyApi;
  private final Method copyIn;
  private final Method writeToCopy;
  private final Method endCopy;
  private final Method cancelCopy;
  private volatile SQLException failure;
  private volatile boolean closing;

  /** A part for the thread: a table's rows, or (null sql) a mark to be counted down. */
  private record Part(String sql, byte[] data, int length, CountDownLatch reached) {}

  private static final Part STOP = new Part(null, null, 0, null);

  CopyBulk(Connection c) throws SQLException {
    try {
      Class<?> pgConnection = Class.forName("org.postgresql.PGConnection");
      copyApi = pgConnection.getMethod("getCopyAPI").invoke(c.unwrap(pgConnection));
      Class<?> manager = Class.forName("org.postgresql.copy.CopyManager");
      Class<?> operation = Class.forName("org.postgresql.copy.CopyIn");
      copyIn = manager.getMethod("copyIn", String.class);
      writeToCopy = operation.getMethod("writeToCopy", byte[].class, int.class, int.class);
      endCopy = operation.getMethod("endCopy");
      cancelCopy = Class.forName("org.postgresql.copy.CopyOperation").getMethod("cancelCopy");
    } catch (ReflectiveOperationException e) {
      throw new SQLException("the PostgreSQL driver offers no COPY: " + e, e);
    }
    writer = new Thread(this::store, "COPY");
    writer.setDaemon(true);
    writer.start();
  }

  /** The thread: one COPY per part, in order, until the first failure or the stop. */
  private void store() {
    while (true) {
      Part part;
      try {
        part = queue.take();
      } catch (InterruptedException e) {
        return;
      }
      if (part == STOP) return;
      if (part.sql() == null) {
        part.reached().countDown();
        continue;
      }
      if (failure != null || closing) continue;
      try {
        copy(part);
        free.offer(part.data());
      } catch (SQLException e) {
        failure = e;
      } catch (RuntimeException | Error e) {
        // Also an Error: the thread goes on taking parts, so the reader never waits for it in vain.
        failure = new SQLException("COPY failed: " + e, e);
      }
    }
  }

  private void copy(Part part) throws SQLException {
    Object operation = call(copyIn, copyApi, part.sql());
    boolean ended = false;
    try {
      call(writeToCopy, operation, part.data(), 0, part.length());
      call(endCopy, operation);
      ended = true;
    } finally {
      if (!ended) {
        try {
          call(cancelCopy, operation);
        } catch (SQLException | RuntimeException e) {
          // The COPY's own failure is the one reported.
        }
      }
    }
  }

  private static Object call(Method m, Object target, Object... args) throws SQLException {
    try {
      return m.invoke(target, args);
    } catch (InvocationTargetException e) {
      if (e.getCause() instanceof SQLException sql) throw sql;
      if (e.getCause() instanceof RuntimeException r) throw r;
      throw new SQLException(e.getCause());
    } catch (IllegalAccessException e) {
      throw new SQLException(e);
    }
  }

  private void hand(Part part) throws SQLException {
    SQLException failed = failure;
    if (failed != null) throw failed;
    try {
      queue.put(part);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new SQLException("interrupted while loading", e);
    }
  }

  /** Hands every waiting buffer to the thread, parents' before children's. */
  private void sendAll() throws SQLException {
    for (CopyTable t : tables) {
      if (t.length > 0) {
        hand(new Part(t.sql, t.data, t.length, null));
        byte[] recycled = free.poll();
        t.data = recycled != null ? recycled : new byte[t.data.length];
        t.length = 0;
      }
    }
  }

  @Override
  public Table table(String table, String columns) {
    CopyTable t = new CopyTable("COPY " + table + " (" + columns + ") FROM STDIN",
        columns.split(",").length);
    tables.add(t);
    return t;
  }

  @Override
  public void flush() throws SQLException {
    sendAll();
    CountDownLatch reached = new CountDownLatch(1);
    hand(new Part(null, null, 0, reached));
    try {
      reached.await();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new SQLException("interrupted while loading", e);
    }
    SQLException failed = failure;
    if (failed != null) throw failed;
  }

  @Override
  public void close() {
    closing = true;
    queue.clear();
    boolean interrupted = false;
    while (true) {
      try {
        queue.put(STOP);
        writer.join();
        break;
      } catch (InterruptedException e) {
        interrupted = true;
      }
    }
    if (interrupted) Thread.currentThread().interrupt();
  }

  /** One table's rows in COPY's text format: tab between values, \N for NULL, a line per row. */
  private final class CopyTable implements Table {
    final String sql;
    final int columns;
    byte[] data = new byte[1024];
    int length;
    int next = 1;

    CopyTable(String sql, int columns) {
      this.sql = sql;
      this.columns = columns;
    }

    private void room(int bytes) {
      if (length + bytes > data.length) {
        data = Arrays.copyOf(data, Math.max(length + bytes, 2 * data.length));
      }
    }

    /** Starts the value of {@code column}: only the next one may come. */
    private void column(int column) {
      if (column != next) {
        throw new IllegalStateException("column " + column + " of " + sql + " out of order");
      }
      if (column > 1) {
        room(1);
        data[length++] = '\t';
      }
      next++;
    }

    private void ascii(String text) {
      room(text.length());
      for (int i = 0; i < text.length(); i++) data[length++] = (byte) text.charAt(i);
    }

    @Override
    public void setLong(int column, long value) {
      column(column);
      ascii(Long.toString(value));
    }

    @Override
    public void setString(int column, String text) {
      column(column);
      // At most four bytes per character (two for a backslash escape).
      room(4 * text.length());
      for (int i = 0; i < text.length(); i++) {
        char ch = text.charAt(i);
        if (ch >= 0x20 && ch < 0x80 && ch != '\\') {
          data[length++] = (byte) ch;
        } else if (ch < 0x80) {
          char escaped = switch (ch) {
            case '\\' -> '\\';
            case '\t' -> 't';
            case '\n' -> 'n';
            case '\r' -> 'r';
            default -> 0;
          };
          if (escaped != 0) data[length++] = '\\';
          data[length++] = (byte) (escaped != 0 ? escaped : ch);
        } else if (ch < 0x800) {
          data[length++] = (byte) (0xc0 | ch >> 6);
          data[length++] = (byte) (0x80 | ch & 0x3f);
        } else if (Character.isHighSurrogate(ch) && i + 1 < text.length()
            && Character.isLowSurrogate(text.charAt(i + 1))) {
          int cp = Character.toCodePoint(ch, text.charAt(++i));
          data[length++] = (byte) (0xf0 | cp >> 18);
          data[length++] = (byte) (0x80 | cp >> 12 & 0x3f);
          data[length++] = (byte) (0x80 | cp >> 6 & 0x3f);
          data[length++] = (byte) (0x80 | cp & 0x3f);
        } else {
          data[length++] = (byte) (0xe0 | ch >> 12);
          data[length++] = (byte) (0x80 | ch >> 6 & 0x3f);
          data[length++] = (byte) (0x80 | ch & 0x3f);
        }
      }
    }

    @Override
    public void setText(int column, String text) {
      if (text == null) {
        setNull(column);
      } else {
        setString(column, text);
      }
    }

    @Override
    public void setNumber(int column, double value) {
      if (Double.isNaN(value)) {
        setNull(column);
      } else if (value == Math.rint(value) && Math.abs(value) < 1e15) {
        setLong(column, (long) value);
      } else {
        column(column);
        ascii(Double.toString(value));
      }
    }

    @Override
    public void setNull(int column) {
      column(column);
      ascii("\\N");
    }

    @Override
    public void end() throws SQLException {
      if (next != columns + 1) {
        throw new IllegalStateException("a row of " + sql + " with " + (next - 1) + " values");
      }
      next = 1;
      room(1);
      data[length++] = '\n';
      if (length >= CHUNK) sendAll();
    }
  }
}
