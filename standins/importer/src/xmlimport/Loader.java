package xmlimport;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Types;
import java.time.Instant;

/**
 * Loads a checked network into the schedule database as one transaction: a project of the same
 * name is deleted first (with everything loaded with it), and on any error nothing changes.
 */
final class Loader {
  private final Connection c;
  private long projectId;

  private Loader(Connection c) {
    this.c = c;
  }

  /** Loads {@code network} for user {@code userId}; on SQLException the database is unchanged. */
  static void load(Connection c, Network network, long userId) throws SQLException {
    boolean autoCommit = c.getAutoCommit();
    c.setAutoCommit(false);
    try {
      new Loader(c).loadAll(network, userId);
      c.commit();
    } catch (SQLException | RuntimeException e) {
      c.rollback();
      throw e;
    } finally {
      c.setAutoCommit(autoCommit);
    }
  }

  private void loadAll(Network n, long userId) throws SQLException {
    Network.Project p = n.project;
    try (PreparedStatement s = c.prepareStatement("DELETE FROM projects WHERE name = ?")) {
      s.setString(1, p.name());
      s.executeUpdate();
    }
    try (PreparedStatement s = c.prepareStatement("INSERT INTO projects (name, title, eps_id,"
        + " eps_name, obs_name, project_date, week_start_day, days_per_week, run_mode, loaded_by,"
        + " loaded_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
      s.setString(1, p.name());
      s.setString(2, p.title());
      s.setString(3, p.epsId());
      s.setString(4, p.epsName());
      s.setString(5, p.obsName());
      setText(s, 6, p.projectDate() == null ? null : p.projectDate().toString());
      s.setString(7, p.weekStartDay());
      s.setInt(8, p.daysPerWeek());
      s.setString(9, p.runMode());
      s.setLong(10, userId);
      s.setString(11, Instant.now().toString());
      s.executeUpdate();
    }
    try (PreparedStatement s = c.prepareStatement("SELECT project_id FROM projects WHERE name = ?")) {
      s.setString(1, p.name());
      try (ResultSet r = s.executeQuery()) {
        if (!r.next()) throw new SQLException("the new project row cannot be found");
        projectId = r.getLong(1);
      }
    }
    loadResources(n);
    loadCodes(n);
    loadActivities(n);
    loadRelationships(n);
    loadAssignments(n);
    loadCosts(n);
    loadCurves(n);
  }

  private void loadResources(Network n) throws SQLException {
    try (PreparedStatement s = c.prepareStatement(
        "INSERT INTO resources (project_id, code, unit, description) VALUES (?, ?, ?, ?)")) {
      for (Network.Resource r : n.resources) {
        s.setLong(1, projectId);
        s.setString(2, r.code());
        s.setString(3, r.unit());
        s.setString(4, r.description());
        s.addBatch();
      }
      s.executeBatch();
    }
  }

  private void loadCodes(Network n) throws SQLException {
    try (PreparedStatement type = c.prepareStatement(
            "INSERT INTO code_types (project_id, seq, type_digit, title) VALUES (?, ?, ?, ?)");
        PreparedStatement value = c.prepareStatement("INSERT INTO code_values (code_type_id,"
            + " number, code, description) VALUES ((SELECT code_type_id FROM code_types"
            + " WHERE project_id = ? AND seq = ?), ?, ?, ?)")) {
      for (Network.CodeType t : n.codeTypes) {
        type.setLong(1, projectId);
        type.setInt(2, t.order());
        type.setString(3, String.valueOf(t.typeDigit()));
        type.setString(4, t.title());
        type.executeUpdate();
        for (Network.CodeValue v : t.values()) {
          value.setLong(1, projectId);
          value.setInt(2, t.order());
          value.setInt(3, v.number());
          value.setString(4, v.code());
          value.setString(5, v.description());
          value.addBatch();
        }
      }
      value.executeBatch();
    }
  }

  private static final String ACTIVITY =
      "(SELECT activity_id FROM activities WHERE project_id = ? AND identifier = ?)";
  private static final String RESOURCE =
      "(SELECT resource_id FROM resources WHERE project_id = ? AND code = ?)";

  private void loadActivities(Network n) throws SQLException {
    try (PreparedStatement a = c.prepareStatement("INSERT INTO activities (project_id, line,"
            + " identifier, original_duration_hours, remaining_duration_hours, description,"
            + " start_text, start_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        PreparedStatement code = c.prepareStatement("INSERT INTO activity_codes (activity_id,"
            + " code_type_id, code_value_id) SELECT " + ACTIVITY + ", t.code_type_id,"
            + " (SELECT v.code_value_id FROM code_values v WHERE v.code_type_id = t.code_type_id"
            + " AND v.number = ?) FROM code_types t WHERE t.project_id = ? AND t.seq = ?")) {
      for (Network.Activity act : n.activities) {
        a.setLong(1, projectId);
        a.setInt(2, act.line());
        a.setString(3, act.identifier());
        a.setBigDecimal(4, act.originalDurationHours());
        a.setBigDecimal(5, act.remainingDurationHours());
        a.setString(6, act.description());
        a.setString(7, act.startText());
        setText(a, 8, act.startDate() == null ? null : act.startDate().toString());
        a.addBatch();
      }
      a.executeBatch();
      for (Network.Activity act : n.activities) {
        for (Network.CodeAssignment ca : act.codes()) {
          code.setLong(1, projectId);
          code.setString(2, act.identifier());
          code.setInt(3, ca.valueNumber());
          code.setLong(4, projectId);
          code.setInt(5, ca.typeOrder());
          if (code.executeUpdate() != 1) {
            throw new SQLException("code type " + ca.typeOrder() + " of activity "
                + act.identifier() + " is missing");
          }
        }
      }
    }
  }

  private void loadRelationships(Network n) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("INSERT INTO relationships (activity_id,"
        + " linked_activity_id, type, lag_hours) VALUES (" + ACTIVITY + ", " + ACTIVITY
        + ", ?, ?)")) {
      for (Network.Relationship r : n.relationships) {
        s.setLong(1, projectId);
        s.setString(2, r.activity());
        s.setLong(3, projectId);
        s.setString(4, r.linkedActivity());
        s.setString(5, r.type());
        s.setInt(6, r.lagHours());
        s.addBatch();
      }
      s.executeBatch();
    }
  }

  private void loadAssignments(Network n) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("INSERT INTO resource_assignments (activity_id,"
        + " resource_id, quantity) VALUES (" + ACTIVITY + ", " + RESOURCE + ", ?)")) {
      for (Network.Assignment a : n.assignments) {
        s.setLong(1, projectId);
        s.setString(2, a.activity());
        s.setLong(3, projectId);
        s.setString(4, a.resource());
        if (a.quantity() == null) {
          s.setNull(5, Types.NUMERIC);
        } else {
          s.setBigDecimal(5, a.quantity());
        }
        s.addBatch();
      }
      s.executeBatch();
    }
  }

  private void loadCosts(Network n) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("INSERT INTO costs (activity_id, resource_id,"
        + " resource_text, cost_type, amount, curve_code) VALUES (" + ACTIVITY + ", " + RESOURCE
        + ", ?, ?, ?, ?)")) {
      for (Network.Cost cost : n.costs) {
        s.setLong(1, projectId);
        s.setString(2, cost.activity());
        s.setLong(3, projectId);
        setText(s, 4, cost.resource());
        s.setString(5, cost.resourceText());
        setText(s, 6, cost.costType());
        s.setBigDecimal(7, cost.amount());
        setText(s, 8, cost.curveCode());
        s.addBatch();
      }
      s.executeBatch();
    }
  }

  private void loadCurves(Network n) throws SQLException {
    try (PreparedStatement s = c.prepareStatement(
        "INSERT INTO curves (project_id, seq, definition) VALUES (?, ?, ?)")) {
      int seq = 0;
      for (String definition : n.curves) {
        s.setLong(1, projectId);
        s.setInt(2, seq++);
        s.setString(3, definition);
        s.addBatch();
      }
      s.executeBatch();
    }
  }

  private static void setText(PreparedStatement s, int index, String text) throws SQLException {
    if (text == null) {
      s.setNull(index, Types.VARCHAR);
    } else {
      s.setString(index, text);
    }
  }
}
