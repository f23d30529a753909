package xmlimport;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;

/**
 * The tables of the schedule database. Every reference is a foreign key, so a row can never point
 * at nothing; deleting a project deletes everything loaded with it.
 */
final class Schema {
  private static final String[] TABLES = {
    "CREATE TABLE IF NOT EXISTS users ("
        + " user_id INTEGER PRIMARY KEY,"
        + " name TEXT NOT NULL UNIQUE,"
        + " salt BLOB NOT NULL,"
        + " hash BLOB NOT NULL,"
        + " iterations INTEGER NOT NULL CHECK (iterations > 0))",
    "CREATE TABLE IF NOT EXISTS projects ("
        + " project_id INTEGER PRIMARY KEY AUTOINCREMENT,"
        + " name TEXT NOT NULL UNIQUE,"
        + " title TEXT NOT NULL,"
        + " eps_id TEXT NOT NULL,"
        + " eps_name TEXT NOT NULL,"
        + " obs_name TEXT NOT NULL,"
        + " project_date TEXT,"
        + " week_start_day TEXT NOT NULL,"
        + " days_per_week INTEGER NOT NULL,"
        + " run_mode TEXT NOT NULL CHECK (run_mode IN ('RUK', 'Quorl')),"
        + " loaded_by INTEGER NOT NULL REFERENCES users (user_id),"
        + " loaded_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS activities ("
        + " activity_id INTEGER PRIMARY KEY,"
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " line INTEGER NOT NULL,"
        + " identifier TEXT NOT NULL,"
        + " original_duration_hours NUMERIC NOT NULL,"
        + " remaining_duration_hours NUMERIC NOT NULL,"
        + " description TEXT NOT NULL,"
        + " start_text TEXT NOT NULL,"
        + " start_date TEXT,"
        + " UNIQUE (project_id, identifier))",
    "CREATE TABLE IF NOT EXISTS relationships ("
        + " relationship_id INTEGER PRIMARY KEY,"
        + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " linked_activity_id INTEGER NOT NULL"
        + " REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " type TEXT NOT NULL CHECK (type IN ('FS', 'FF', 'SS')),"
        + " lag_hours INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS resources ("
        + " resource_id INTEGER PRIMARY KEY,"
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " code TEXT NOT NULL,"
        + " unit TEXT NOT NULL,"
        + " description TEXT NOT NULL,"
        + " UNIQUE (project_id, code))",
    "CREATE TABLE IF NOT EXISTS resource_assignments ("
        + " assignment_id INTEGER PRIMARY KEY,"
        + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " resource_id INTEGER NOT NULL REFERENCES resources (resource_id) ON DELETE CASCADE,"
        + " quantity NUMERIC)",
    "CREATE TABLE IF NOT EXISTS code_types ("
        + " code_type_id INTEGER PRIMARY KEY,"
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " seq INTEGER NOT NULL,"
        + " type_digit TEXT NOT NULL,"
        + " title TEXT NOT NULL,"
        + " UNIQUE (project_id, seq))",
    "CREATE TABLE IF NOT EXISTS code_values ("
        + " code_value_id INTEGER PRIMARY KEY,"
        + " code_type_id INTEGER NOT NULL REFERENCES code_types (code_type_id) ON DELETE CASCADE,"
        + " number INTEGER NOT NULL,"
        + " code TEXT NOT NULL,"
        + " description TEXT NOT NULL,"
        + " UNIQUE (code_type_id, number),"
        + " UNIQUE (code_type_id, code_value_id))",
    "CREATE TABLE IF NOT EXISTS activity_codes ("
        + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " code_type_id INTEGER NOT NULL,"
        + " code_value_id INTEGER NOT NULL,"
        + " PRIMARY KEY (activity_id, code_type_id),"
        + " FOREIGN KEY (code_type_id, code_value_id)"
        + " REFERENCES code_values (code_type_id, code_value_id) ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS costs ("
        + " cost_id INTEGER PRIMARY KEY,"
        + " activity_id INTEGER NOT NULL REFERENCES activities (activity_id) ON DELETE CASCADE,"
        + " resource_id INTEGER REFERENCES resources (resource_id) ON DELETE CASCADE,"
        + " resource_text TEXT NOT NULL,"
        + " cost_type TEXT,"
        + " amount NUMERIC NOT NULL,"
        + " curve_code TEXT,"
        + " CHECK (resource_id IS NOT NULL OR resource_text = 'JUNK'))",
    "CREATE TABLE IF NOT EXISTS curves ("
        + " curve_id INTEGER PRIMARY KEY,"
        + " project_id INTEGER NOT NULL REFERENCES projects (project_id) ON DELETE CASCADE,"
        + " seq INTEGER NOT NULL,"
        + " definition TEXT NOT NULL)",
  };

  private Schema() {}

  /** Creates the tables that do not exist yet, in one transaction. */
  static void create(Connection c) throws SQLException {
    boolean autoCommit = c.getAutoCommit();
    c.setAutoCommit(false);
    try (Statement s = c.createStatement()) {
      for (String table : TABLES) s.execute(table);
      c.commit();
    } catch (SQLException | RuntimeException e) {
      c.rollback();
      throw e;
    } finally {
      c.setAutoCommit(autoCommit);
    }
  }
}
