package xmlimport;

import java.sql.SQLException;

/**
 * The rows of one load on their way into the database, table by table. The tables are named in
 * the order of their references (a table after those it points into), and the rows of a table
 * are sent only after every row given before them to the tables named before it, so a row never
 * reaches the database before the rows it points at. The dialect decides how they travel:
 * batches of prepared inserts ({@link StatementBulk}) or a server's COPY ({@link CopyBulk}).
 */
interface Bulk {
  /**
   * The rows of one table. A row's values are set column after column, from 1, each once, then
   * {@link #end} completes it.
   */
  interface Table {
    void setLong(int column, long value) throws SQLException;

    /** A text that is never null. */
    void setString(int column, String text) throws SQLException;

    /** A text, or NULL. */
    void setText(int column, String text) throws SQLException;

    /**
     * A number read from a file: an integral value as an integer, else as a real, as a NUMERIC
     * column would store its text; NaN (a blank field) as NULL.
     */
    void setNumber(int column, double value) throws SQLException;

    void setNull(int column) throws SQLException;

    /** Completes the row; may send waiting rows to the database. */
    void end() throws SQLException;
  }

  /** The rows of {@code table} with {@code columns} ("a, b, c"), named in reference order. */
  Table table(String table, String columns) throws SQLException;

  /** Sends every row given so far and waits until the database holds them all. */
  void flush() throws SQLException;

  /**
   * Stops: rows not flushed are dropped, and once it returns the connection is the caller's
   * alone again (nothing of this load runs on it any more).
   */
  void close();
}
