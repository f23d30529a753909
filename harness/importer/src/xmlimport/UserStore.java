package xmlimport;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;

/** The users of the schedule database, who may load projects; passwords as salted hashes only. */
final class UserStore {
  private final Connection c;

  UserStore(Connection c) {
    this.c = c;
  }

  /** Adds user {@code name}, an administrator when {@code admin}; false when the name is taken. */
  boolean add(String name, char[] password, boolean admin) throws SQLException {
    if (find(name) != null) return false;
    byte[] salt = PasswordHasher.newSalt();
    byte[] hash = PasswordHasher.hash(password, salt, PasswordHasher.ITERATIONS);
    try (PreparedStatement s = c.prepareStatement(
        "INSERT INTO users (name, salt, hash, iterations, admin) VALUES (?, ?, ?, ?, ?)")) {
      s.setString(1, name);
      s.setBytes(2, salt);
      s.setBytes(3, hash);
      s.setInt(4, PasswordHasher.ITERATIONS);
      s.setInt(5, admin ? 1 : 0);
      s.executeUpdate();
    }
    return true;
  }

  /** Makes user {@code name} an administrator or not; false when there is no such user. */
  boolean setAdmin(String name, boolean admin) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("UPDATE users SET admin = ? WHERE name = ?")) {
      s.setInt(1, admin ? 1 : 0);
      s.setString(2, name);
      return s.executeUpdate() == 1;
    }
  }

  /** Whether user {@code userId} is an administrator, who may replace any user's project. */
  boolean isAdmin(long userId) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("SELECT admin FROM users WHERE user_id = ?")) {
      s.setLong(1, userId);
      try (ResultSet r = s.executeQuery()) {
        return r.next() && r.getInt(1) == 1;
      }
    }
  }

  /** The administrators' names in alphabetical order. */
  List<String> admins() throws SQLException {
    List<String> names = new ArrayList<>();
    try (PreparedStatement s =
            c.prepareStatement("SELECT name FROM users WHERE admin = 1 ORDER BY name");
        ResultSet r = s.executeQuery()) {
      while (r.next()) names.add(r.getString(1));
    }
    return names;
  }

  /** Gives user {@code name} a new password (and a new salt); false when there is no such user. */
  boolean setPassword(String name, char[] password) throws SQLException {
    byte[] salt = PasswordHasher.newSalt();
    byte[] hash = PasswordHasher.hash(password, salt, PasswordHasher.ITERATIONS);
    try (PreparedStatement s =
        c.prepareStatement("UPDATE users SET salt = ?, hash = ?, iterations = ? WHERE name = ?")) {
      s.setBytes(1, salt);
      s.setBytes(2, hash);
      s.setInt(3, PasswordHasher.ITERATIONS);
      s.setString(4, name);
      return s.executeUpdate() == 1;
    }
  }

  /** What names a user: the projects they own and the kept revisions they loaded. */
  record Holdings(List<String> projects, List<String> revisions) {
    boolean isEmpty() {
      return projects.isEmpty() && revisions.isEmpty();
    }
  }

  /**
   * The projects that user {@code name} owns and the revisions they loaded ("NAME revision N"),
   * in name and revision order; a revision of a project they own is left out, as the project
   * names them already.
   */
  Holdings holdings(String name) throws SQLException {
    List<String> projects = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement("SELECT o.name FROM project_owners o"
        + " JOIN users u ON u.user_id = o.owner_id WHERE u.name = ? ORDER BY o.name")) {
      s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) projects.add(r.getString(1));
      }
    }
    List<String> revisions = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement("SELECT p.name, p.revision FROM projects p"
        + " JOIN users u ON u.user_id = p.loaded_by JOIN project_owners o ON o.name = p.name"
        + " WHERE u.name = ? AND o.owner_id <> u.user_id ORDER BY p.name, p.revision")) {
      s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        while (r.next()) revisions.add(r.getString(1) + " revision " + r.getInt(2));
      }
    }
    return new Holdings(projects, revisions);
  }

  /**
   * Removes user {@code name}; false when there is no such user. The caller first makes sure that
   * nothing names them ({@link #holdings}).
   */
  boolean remove(String name) throws SQLException {
    try (PreparedStatement s = c.prepareStatement("DELETE FROM users WHERE name = ?")) {
      s.setString(1, name);
      return s.executeUpdate() == 1;
    }
  }

  /** The user names in alphabetical order. */
  List<String> names() throws SQLException {
    List<String> names = new ArrayList<>();
    try (PreparedStatement s = c.prepareStatement("SELECT name FROM users ORDER BY name");
        ResultSet r = s.executeQuery()) {
      while (r.next()) names.add(r.getString(1));
    }
    return names;
  }

  /**
   * The id of user {@code name} when {@code password} is theirs, else null. An unknown name costs
   * as much time as a wrong password, so the answer does not tell which of the two it was.
   */
  Long login(String name, char[] password) throws SQLException {
    Stored stored = Credentials.nameProblem(name) == null ? find(name) : null;
    if (stored == null) {
      PasswordHasher.matches(password, PasswordHasher.newSalt(), PasswordHasher.ITERATIONS,
          new byte[32]);
      return null;
    }
    return PasswordHasher.matches(password, stored.salt, stored.iterations, stored.hash)
        ? stored.id
        : null;
  }

  private record Stored(long id, byte[] salt, byte[] hash, int iterations) {}

  private Stored find(String name) throws SQLException {
    try (PreparedStatement s =
        c.prepareStatement("SELECT user_id, salt, hash, iterations FROM users WHERE name = ?")) {
      s.setString(1, name);
      try (ResultSet r = s.executeQuery()) {
        if (!r.next()) return null;
        return new Stored(r.getLong(1), r.getBytes(2), r.getBytes(3), r.getInt(4));
      }
    }
  }
}
