package xmlimport;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.List;

/**
 * What differs between the databases that can hold the schedule: the text of the schema, where
 * its version is kept, how a connection is opened and tuned, how "insert unless present" is
 * written, how writers of one project are kept apart and where new row ids come from, and how a
 * database says that another writer holds it. Everything else is plain SQL
 * shared by all of them.
 */
interface Dialect {
  /** The statements that create the current schema in an empty database. */
  List<String> createSchema();

  /**
   * The statements that upgrade a database of schema version {@code from} to {@code from + 1},
   * run in one transaction by {@link Schema}.
   */
  List<String> upgrade(int from);

  /** Whether the database holds any of the schedule's tables. */
  boolean hasSchema(Connection c) throws SQLException;

  /** The schema version stored in the database (0 when none is stored). */
  int schemaVersion(Connection c) throws SQLException;

  /** Stores {@code version} as the schema version, inside the caller's transaction. */
  void setSchemaVersion(Connection c, int version) throws SQLException;

  /**
   * Opens the database at {@code url}. {@code write}: a connection for loading, whose
   * transactions take the write lock at their start; else a reader, which never creates the
   * database. Either waits up to {@code busyTimeoutSeconds} for another writer.
   */
  Connection open(String url, boolean write, int busyTimeoutSeconds) throws SQLException;

  /** Runs {@code work} with reference checks suspended, for a schema change that rebuilds tables. */
  void withoutReferenceChecks(Connection c, SqlWork work) throws SQLException;

  /** Fails when any row points at nothing (after {@link #withoutReferenceChecks} work). */
  void checkReferences(Connection c) throws SQLException;

  /** The way the rows of a load travel to the tables on {@code c}, inside its transaction. */
  Bulk bulk(Connection c) throws SQLException;

  /** Sizes the connection's page cache for a load of many rows. */
  void tuneForLoad(Connection c) throws SQLException;

  /** Whether {@code e} says that another connection holds the database. */
  boolean isBusy(SQLException e);

  /**
   * What to say when {@code e} tells that the connection to the database ended in the middle of
   * the work (the server was stopped, ended the session or cannot be reached any more), or null.
   * A failure to connect at all has its own message and is not such a loss.
   */
  String connectionLost(SQLException e);

  /** Whether {@code e} says that the disk or the database is full. */
  boolean isFull(SQLException e);

  /** "INSERT ... unless a row with the same key exists" for the project owners table. */
  String insertOwnerUnlessPresent();

  /**
   * Makes every other writer of {@code key} (a project name, or "schema" for schema changes)
   * wait until the transaction of {@code c} ends, up to the busy timeout; called first in a
   * write transaction. Nothing to do where a write transaction holds the whole database.
   */
  void lockForWrite(Connection c, String key) throws SQLException;

  /**
   * The first of the ids that a load or restore in the transaction of {@code c} gives to new
   * rows of {@code table} (the base plus its own numbers from 0): ids that no other writer uses,
   * now or later, even one whose transaction runs at the same time.
   */
  long nextId(Connection c, String column, String table) throws SQLException;

  /** Work on a connection that may throw SQLException. */
  interface SqlWork {
    void run() throws SQLException;
  }
}
