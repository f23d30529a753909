package xmlimport;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.sql.Types;
import java.util.ArrayList;
import java.util.List;

/**
 * Rows sent as batches of prepared inserts, one statement per table: when a batch is full,
 * every waiting batch runs, parents' before children's. Used where the database is in the
 * importer's own process (SQLite), where a statement per row costs no round trip.
 */
final class StatementBulk implements Bulk {
  private static final int BATCH = 4096;

  private final Connection c;
  private final List<Batch> batches = new ArrayList<>();

  StatementBulk(Connection c) {
    this.c = c;
  }

  /** One prepared insert and how many rows wait in its batch. */
  private final class Batch implements Table {
    final PreparedStatement statement;
    int pending;

    Batch(PreparedStatement statement) {
      this.statement = statement;
    }

    @Override
    public void setLong(int column, long value) throws SQLException {
      statement.setLong(column, value);
    }

    @Override
    public void setString(int column, String text) throws SQLException {
      statement.setString(column, text);
    }

    @Override
    public void setText(int column, String text) throws SQLException {
      Sql.setText(statement, column, text);
    }

    @Override
    public void setNumber(int column, double value) throws SQLException {
      Sql.setNumber(statement, column, value);
    }

    @Override
    public void setNull(int column) throws SQLException {
      statement.setNull(column, Types.INTEGER);
    }

    @Override
    public void end() throws SQLException {
      statement.addBatch();
      if (++pending >= BATCH) flush();
    }
  }

  @Override
  public Table table(String table, String columns) throws SQLException {
    int count = columns.split(",").length;
    String sql = "INSERT INTO " + table + " (" + columns + ") VALUES ("
        + "?, ".repeat(count - 1) + "?)";
    Batch b = new Batch(c.prepareStatement(sql));
    batches.add(b);
    return b;
  }

  @Override
  public void flush() throws SQLException {
    for (Batch b : batches) {
      if (b.pending > 0) {
        b.statement.executeBatch();
        b.pending = 0;
      }
    }
  }

  @Override
  public void close() {
    for (Batch b : batches) {
      try {
        b.statement.close();
      } catch (SQLException e) {
        // Closing after a failure; the failure itself is what is reported.
      }
    }
  }
}
