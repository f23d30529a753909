package xmlimport;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.time.LocalDate;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Inserts the rows of one network directory, as the reader hands them over, into a new revision
 * inside the caller's transaction. Row ids of activities, resources and codes are given here
 * (the next free ids plus the reader's numbers), so references are resolved in memory instead of
 * by a query per row; every table is inserted in batches. Once a problem is recorded nothing more
 * is inserted: the caller rolls the transaction back.
 */
final class Loader implements Network.Sink {
  /** An SQLException carried out of a sink method; the importer unwraps it. */
  static final class Failure extends RuntimeException {
    private static final long serialVersionUID = 1L;

    Failure(SQLException cause) {
      super(cause);
    }

    SQLException sqlException() {
      return (SQLException) getCause();
    }
  }

  private static final int BATCH = 4096;

  private final Problems problems;
  private final long projectId;
  private final long activityBase;
  private final long resourceBase;
  private final long typeBase;
  private final long valueBase;
  private final List<Batch> batches = new ArrayList<>();
  private final Batch resources;
  private final Batch codeTypes;
  private final Batch codeValues;
  private final Batch activities;
  private final Batch activityCodes;
  private final Batch relationships;
  private final Batch assignments;
  private final Batch costs;
  private final Batch curves;
  /** Per code type (by order): its id, and its values' ids by number. */
  private long[] typeIds = new long[0];
  private final List<Map<Integer, Long>> valueIds = new ArrayList<>();

  /** One prepared insert and how many rows wait in its batch. */
  private static final class Batch {
    final PreparedStatement statement;
    int pending;

    Batch(PreparedStatement statement) {
      this.statement = statement;
    }
  }

  /** A loader of the rows of revision {@code projectId}; its statements stay open until close. */
  Loader(Connection c, Dialect dialect, long projectId, Problems problems) throws SQLException {
    this.problems = problems;
    this.projectId = projectId;
    activityBase = dialect.nextId(c, "activity_id", "activities");
    resourceBase = dialect.nextId(c, "resource_id", "resources");
    // In the order of their references: a batch is run only after those it points into.
    resources = batch(c, "INSERT INTO resources (resource_id, project_id, code, unit, description)"
        + " VALUES (?, ?, ?, ?, ?)");
    codeTypes = batch(c, "INSERT INTO code_types (code_type_id, project_id, seq, type_digit,"
        + " title) VALUES (?, ?, ?, ?, ?)");
    codeValues = batch(c, "INSERT INTO code_values (code_value_id, code_type_id, number, code,"
        + " description) VALUES (?, ?, ?, ?, ?)");
    activities = batch(c, "INSERT INTO activities (activity_id, project_id, line, identifier,"
        + " original_duration_hours, remaining_duration_hours, description, start_text,"
        + " start_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    activityCodes = batch(c, "INSERT INTO activity_codes (activity_id, code_type_id,"
        + " code_value_id) VALUES (?, ?, ?)");
    relationships = batch(c, "INSERT INTO relationships (activity_id, linked_activity_id, type,"
        + " lag_hours) VALUES (?, ?, ?, ?)");
    assignments = batch(c, "INSERT INTO resource_assignments (activity_id, resource_id,"
        + " quantity) VALUES (?, ?, ?)");
    costs = batch(c, "INSERT INTO costs (activity_id, resource_id, resource_text, cost_type,"
        + " amount, curve_code) VALUES (?, ?, ?, ?, ?, ?)");
    curves = batch(c, "INSERT INTO curves (project_id, seq, definition) VALUES (?, ?, ?)");
    typeBase = dialect.nextId(c, "code_type_id", "code_types");
    valueBase = dialect.nextId(c, "code_value_id", "code_values");
  }

  private Batch batch(Connection c, String sql) throws SQLException {
    Batch b = new Batch(c.prepareStatement(sql));
    batches.add(b);
    return b;
  }

  private boolean skipping() {
    return !problems.isEmpty();
  }

  private void add(Batch b) throws SQLException {
    b.statement.addBatch();
    if (++b.pending >= BATCH) flush();
  }

  /** Runs every waiting batch, parents before children. */
  void flush() {
    try {
      for (Batch b : batches) {
        if (b.pending > 0) {
          b.statement.executeBatch();
          b.pending = 0;
        }
      }
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  /** Closes the statements. */
  void close() {
    for (Batch b : batches) {
      try {
        b.statement.close();
      } catch (SQLException e) {
        // Closing after a failure; the failure itself is what is reported.
      }
    }
  }

  @Override
  public void codeTypes(List<Network.CodeType> types) {
    if (skipping()) return;
    try {
      typeIds = new long[types.size()];
      long valueId = valueBase;
      for (Network.CodeType t : types) {
        long typeId = typeBase + t.order();
        typeIds[t.order()] = typeId;
        PreparedStatement s = codeTypes.statement;
        s.setLong(1, typeId);
        s.setLong(2, projectId);
        s.setInt(3, t.order());
        s.setString(4, String.valueOf(t.typeDigit()));
        s.setString(5, t.title());
        add(codeTypes);
        Map<Integer, Long> ids = new HashMap<>();
        valueIds.add(ids);
        for (Network.CodeValue v : t.values()) {
          ids.put(v.number(), valueId);
          PreparedStatement sv = codeValues.statement;
          sv.setLong(1, valueId++);
          sv.setLong(2, typeId);
          sv.setInt(3, v.number());
          sv.setString(4, v.code());
          sv.setString(5, v.description());
          add(codeValues);
        }
      }
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void resource(int index, String code, String unit, String description) {
    if (skipping()) return;
    try {
      PreparedStatement s = resources.statement;
      s.setLong(1, resourceBase + index);
      s.setLong(2, projectId);
      s.setString(3, code);
      s.setString(4, unit);
      s.setString(5, description);
      add(resources);
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void activity(int index, int line, String identifier, double originalHours,
      double remainingHours, String description, String startText, LocalDate startDate,
      int[] codes, int codeCount) {
    if (skipping()) return;
    try {
      long id = activityBase + index;
      PreparedStatement s = activities.statement;
      s.setLong(1, id);
      s.setLong(2, projectId);
      s.setInt(3, line);
      s.setString(4, identifier);
      Sql.setNumber(s, 5, originalHours);
      Sql.setNumber(s, 6, remainingHours);
      s.setString(7, description);
      s.setString(8, startText);
      Sql.setText(s, 9, startDate == null ? null : startDate.toString());
      add(activities);
      for (int i = 0; i < codeCount; i++) {
        int order = codes[2 * i];
        Long value = valueIds.get(order).get(codes[2 * i + 1]);
        if (value == null) {
          throw new SQLException("code type " + order + " of activity " + identifier
              + " has no value " + codes[2 * i + 1]);
        }
        PreparedStatement sc = activityCodes.statement;
        sc.setLong(1, id);
        sc.setLong(2, typeIds[order]);
        sc.setLong(3, value);
        add(activityCodes);
      }
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void relationship(int activity, int linkedActivity, String type, int lagHours) {
    if (skipping()) return;
    try {
      PreparedStatement s = relationships.statement;
      s.setLong(1, activityBase + activity);
      s.setLong(2, activityBase + linkedActivity);
      s.setString(3, type);
      s.setInt(4, lagHours);
      add(relationships);
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void assignment(int activity, int resource, double quantity) {
    if (skipping()) return;
    try {
      PreparedStatement s = assignments.statement;
      s.setLong(1, activityBase + activity);
      s.setLong(2, resourceBase + resource);
      Sql.setNumber(s, 3, quantity);
      add(assignments);
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void cost(int activity, int resource, String resourceText, String costType,
      double amount, String curveCode) {
    if (skipping()) return;
    try {
      PreparedStatement s = costs.statement;
      s.setLong(1, activityBase + activity);
      if (resource < 0) {
        s.setNull(2, java.sql.Types.INTEGER);
      } else {
        s.setLong(2, resourceBase + resource);
      }
      s.setString(3, resourceText);
      Sql.setText(s, 4, costType);
      Sql.setNumber(s, 5, amount);
      Sql.setText(s, 6, curveCode);
      add(costs);
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void curve(int seq, String definition) {
    if (skipping()) return;
    try {
      PreparedStatement s = curves.statement;
      s.setLong(1, projectId);
      s.setInt(2, seq);
      s.setString(3, definition);
      add(curves);
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }
}
