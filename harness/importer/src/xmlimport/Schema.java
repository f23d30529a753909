package xmlimport;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;

/**
 * The version of the schedule database's schema. A database without the tables gets the current
 * schema; an older one is upgraded in place, in one transaction, on first use; a newer one (made
 * by a later importer) is refused, since this program does not know what its rows mean.
 */
final class Schema {
  /** The schema this program writes. Version 1 had no version number stored. */
  static final int VERSION = 2;

  /** A database that this program cannot use as it is. */
  static final class UnusableException extends SQLException {
    private static final long serialVersionUID = 1L;

    UnusableException(String message) {
      super(message);
    }
  }

  private Schema() {}

  /**
   * The schema version of the database: 0 when it has no tables yet, 1 for the tables made
   * before versions were stored.
   */
  static int version(Connection c, Dialect dialect) throws SQLException {
    if (!dialect.hasSchema(c)) return 0;
    return Math.max(1, dialect.schemaVersion(c));
  }

  /** Fails with a message for the log when the database is newer than this program. */
  static void refuseNewer(int version) throws UnusableException {
    if (version > VERSION) {
      throw new UnusableException("the schedule database has schema version " + version
          + ", newer than this importer's " + VERSION + "; use the importer that made it");
    }
  }

  /** Creates or upgrades the schema of the write connection {@code c} (autocommit on). */
  static void ensure(Connection c, Dialect dialect) throws SQLException {
    int version = version(c, dialect);
    refuseNewer(version);
    if (version == VERSION) return;
    dialect.withoutReferenceChecks(c, () -> Sql.inTransaction(c, () -> {
      // Another importer may have done it meanwhile: look again under the write lock.
      dialect.lockForWrite(c, "schema");
      int now = version(c, dialect);
      refuseNewer(now);
      if (now == VERSION) return;
      try (Statement s = c.createStatement()) {
        if (now == 0) {
          for (String sql : dialect.createSchema()) s.execute(sql);
        } else {
          for (int v = now; v < VERSION; v++) {
            for (String sql : dialect.upgrade(v)) s.execute(sql);
          }
        }
      }
      dialect.checkReferences(c);
      dialect.setSchemaVersion(c, VERSION);
    }));
  }
}
