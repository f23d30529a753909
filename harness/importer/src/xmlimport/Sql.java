package xmlimport;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.sql.Types;

/** Small helpers for statements and transactions. */
final class Sql {
  /**
   * Rows per round trip of a result that may be long (a revision's activities and changes): a
   * server's driver holds that many at a time instead of the whole result, when the statement
   * runs inside a transaction (autocommit off); SQLite steps through the rows anyway.
   */
  static final int FETCH_SIZE = 10_000;

  private Sql() {}

  /** {@code s} with the fetch size of a long result. */
  static PreparedStatement streamed(PreparedStatement s) throws SQLException {
    s.setFetchSize(FETCH_SIZE);
    return s;
  }

  /**
   * Runs {@code work} as one transaction on {@code c}: committed when it returns, rolled back
   * when it throws. The first failure is the one thrown, a failed rollback is added to it as
   * suppressed (a failed commit, such as a full disk, keeps its own cause).
   */
  static void inTransaction(Connection c, Dialect.SqlWork work) throws SQLException {
    boolean autoCommit = c.getAutoCommit();
    c.setAutoCommit(false);
    try {
      work.run();
      c.commit();
    } catch (SQLException | RuntimeException | Error e) {
      try {
        c.rollback();
      } catch (SQLException | RuntimeException r) {
        e.addSuppressed(r);
      }
      throw e;
    } finally {
      try {
        c.setAutoCommit(autoCommit);
      } catch (SQLException e) {
        // The connection is closed after a failure anyway; the first failure stands.
      }
    }
  }

  /** Binds {@code text}, or NULL. */
  static void setText(PreparedStatement s, int index, String text) throws SQLException {
    if (text == null) {
      s.setNull(index, Types.VARCHAR);
    } else {
      s.setString(index, text);
    }
  }

  /**
   * Binds a number read from a file: an integral value as an integer, else as a real, as a
   * NUMERIC column would store its text; NaN (a blank field) as NULL.
   */
  static void setNumber(PreparedStatement s, int index, double value) throws SQLException {
    if (Double.isNaN(value)) {
      s.setNull(index, Types.NUMERIC);
    } else if (value == Math.rint(value) && Math.abs(value) < 1e15) {
      s.setLong(index, (long) value);
    } else {
      s.setDouble(index, value);
    }
  }

  /**
   * The message of {@code e} and of the failures suppressed in it, for one log line. For a failed
   * batch whose driver names the statement's own failure (PostgreSQL's, after the batch's text
   * with its values), that failure's message.
   */
  static String describe(Throwable e) {
    String message = e.getMessage();
    if (e instanceof java.sql.BatchUpdateException batch && batch.getNextException() != null) {
      message = batch.getNextException().getMessage();
    }
    StringBuilder text = new StringBuilder(String.valueOf(message));
    for (Throwable s : e.getSuppressed()) text.append(" (then: ").append(s.getMessage()).append(')');
    return text.toString();
  }
}
