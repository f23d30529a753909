package xmlimport;

import java.sql.Connection;
import java.sql.SQLException;

/** Opens another connection to the same database, for reads that run beside the first one. */
@FunctionalInterface
public interface ConnectionOpener {
  Connection open() throws SQLException;
}
