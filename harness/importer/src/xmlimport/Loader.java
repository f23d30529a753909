package xmlimport;

import java.sql.Connection;
import java.sql.SQLException;
import java.time.LocalDate;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Inserts the rows of one network directory, as the reader hands them over, into a new revision
 * inside the caller's transaction. Row ids of activities, resources and codes are given here
 * (the next free ids plus the reader's numbers), so references are resolved in memory instead of
 * by a query per row; the rows go to the database in bulk, as the dialect sends them
 * ({@link Bulk}). Once a problem is recorded nothing more is inserted: the caller rolls the
 * transaction back.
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

  private final Problems problems;
  private final long projectId;
  private final long activityBase;
  private final long resourceBase;
  private final long typeBase;
  private final long valueBase;
  private final long relationshipBase;
  private final long assignmentBase;
  private final long costBase;
  private final long curveBase;
  private long relationshipCount;
  private long assignmentCount;
  private long costCount;
  private final Bulk bulk;
  private final Bulk.Table resources;
  private final Bulk.Table codeTypes;
  private final Bulk.Table codeValues;
  private final Bulk.Table activities;
  private final Bulk.Table activityCodes;
  private final Bulk.Table relationships;
  private final Bulk.Table assignments;
  private final Bulk.Table costs;
  private final Bulk.Table curves;
  /** Per code type (by order): its id, and its values' ids by number. */
  private long[] typeIds = new long[0];
  private final List<Map<Integer, Long>> valueIds = new ArrayList<>();

  /** A loader of the rows of revision {@code projectId}; it holds the connection until close. */
  Loader(Connection c, Dialect dialect, long projectId, Problems problems) throws SQLException {
    this.problems = problems;
    this.projectId = projectId;
    activityBase = dialect.nextId(c, "activity_id", "activities");
    resourceBase = dialect.nextId(c, "resource_id", "resources");
    typeBase = dialect.nextId(c, "code_type_id", "code_types");
    valueBase = dialect.nextId(c, "code_value_id", "code_values");
    relationshipBase = dialect.nextId(c, "relationship_id", "relationships");
    assignmentBase = dialect.nextId(c, "assignment_id", "resource_assignments");
    costBase = dialect.nextId(c, "cost_id", "costs");
    curveBase = dialect.nextId(c, "curve_id", "curves");
    bulk = dialect.bulk(c);
    // In the order of their references: a table's rows go only after those they point into.
    resources = bulk.table("resources", "resource_id, project_id, code, unit, description");
    codeTypes = bulk.table("code_types", "code_type_id, project_id, seq, type_digit, title");
    codeValues = bulk.table("code_values",
        "code_value_id, code_type_id, number, code, description");
    activities = bulk.table("activities", "activity_id, project_id, line, identifier,"
        + " original_duration_hours, remaining_duration_hours, description, start_text,"
        + " start_date");
    activityCodes = bulk.table("activity_codes", "activity_id, code_type_id, code_value_id");
    relationships = bulk.table("relationships",
        "relationship_id, activity_id, linked_activity_id, type, lag_hours");
    assignments = bulk.table("resource_assignments",
        "assignment_id, activity_id, resource_id, quantity");
    costs = bulk.table("costs",
        "cost_id, activity_id, resource_id, resource_text, cost_type, amount, curve_code");
    curves = bulk.table("curves", "curve_id, project_id, seq, definition");
  }

  private boolean skipping() {
    return !problems.isEmpty();
  }

  /** Sends every waiting row, parents before children, and waits until the database has them. */
  void flush() {
    try {
      bulk.flush();
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  /** Stops the load's writing; the connection is the caller's again. */
  void close() {
    bulk.close();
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
        Bulk.Table s = codeTypes;
        s.setLong(1, typeId);
        s.setLong(2, projectId);
        s.setLong(3, t.order());
        s.setString(4, String.valueOf(t.typeDigit()));
        s.setString(5, t.title());
        s.end();
        Map<Integer, Long> ids = new HashMap<>();
        valueIds.add(ids);
        for (Network.CodeValue v : t.values()) {
          ids.put(v.number(), valueId);
          Bulk.Table sv = codeValues;
          sv.setLong(1, valueId++);
          sv.setLong(2, typeId);
          sv.setLong(3, v.number());
          sv.setString(4, v.code());
          sv.setString(5, v.description());
          sv.end();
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
      Bulk.Table s = resources;
      s.setLong(1, resourceBase + index);
      s.setLong(2, projectId);
      s.setString(3, code);
      s.setString(4, unit);
      s.setString(5, description);
      s.end();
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
      Bulk.Table s = activities;
      s.setLong(1, id);
      s.setLong(2, projectId);
      s.setLong(3, line);
      s.setString(4, identifier);
      s.setNumber(5, originalHours);
      s.setNumber(6, remainingHours);
      s.setString(7, description);
      s.setString(8, startText);
      s.setText(9, startDate == null ? null : startDate.toString());
      s.end();
      for (int i = 0; i < codeCount; i++) {
        int order = codes[2 * i];
        Long value = valueIds.get(order).get(codes[2 * i + 1]);
        if (value == null) {
          throw new SQLException("code type " + order + " of activity " + identifier
              + " has no value " + codes[2 * i + 1]);
        }
        Bulk.Table sc = activityCodes;
        sc.setLong(1, id);
        sc.setLong(2, typeIds[order]);
        sc.setLong(3, value);
        sc.end();
      }
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void relationship(int activity, int linkedActivity, String type, int lagHours) {
    if (skipping()) return;
    try {
      Bulk.Table s = relationships;
      s.setLong(1, relationshipBase + relationshipCount++);
      s.setLong(2, activityBase + activity);
      s.setLong(3, activityBase + linkedActivity);
      s.setString(4, type);
      s.setLong(5, lagHours);
      s.end();
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void assignment(int activity, int resource, double quantity) {
    if (skipping()) return;
    try {
      Bulk.Table s = assignments;
      s.setLong(1, assignmentBase + assignmentCount++);
      s.setLong(2, activityBase + activity);
      s.setLong(3, resourceBase + resource);
      s.setNumber(4, quantity);
      s.end();
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void cost(int activity, int resource, String resourceText, String costType,
      double amount, String curveCode) {
    if (skipping()) return;
    try {
      Bulk.Table s = costs;
      s.setLong(1, costBase + costCount++);
      s.setLong(2, activityBase + activity);
      if (resource < 0) {
        s.setNull(3);
      } else {
        s.setLong(3, resourceBase + resource);
      }
      s.setString(4, resourceText);
      s.setText(5, costType);
      s.setNumber(6, amount);
      s.setText(7, curveCode);
      s.end();
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }

  @Override
  public void curve(int seq, String definition) {
    if (skipping()) return;
    try {
      Bulk.Table s = curves;
      s.setLong(1, curveBase + seq);
      s.setLong(2, projectId);
      s.setLong(3, seq);
      s.setString(4, definition);
      s.end();
    } catch (SQLException e) {
      throw new Failure(e);
    }
  }
}
