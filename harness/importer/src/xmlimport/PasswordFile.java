package xmlimport;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermission;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;

/**
 * A password file in the pgpass format that PostgreSQL's own clients read: one
 * {@code host:port:database:user:password} line per login, "*" in one of the first four fields
 * matching anything, "\" escaping a ":" or a "\" inside a field, "#" beginning a comment line.
 * The first matching line gives the password. Like PostgreSQL's clients, the file is refused when
 * its group or others may read it (on file systems with POSIX permissions): both the file that
 * the settings name and the user's own file that the PostgreSQL driver would read by itself,
 * which the driver reads whatever its mode.
 */
final class PasswordFile {
  private PasswordFile() {}

  /**
   * The password of {@code user} on {@code database} at {@code host}:{@code port} in {@code file}.
   * IOException with a message for the log when the file cannot be read, is open to others or
   * has no matching line.
   */
  static String lookup(Path file, String host, int port, String database, String user)
      throws IOException {
    if (!Files.isRegularFile(file)) {
      throw new IOException("the password file " + file + " does not exist");
    }
    String password = read(file, host, port, database, user);
    if (password == null) {
      throw new IOException("the password file " + file + " has no line for user " + user
          + " on " + host + ":" + port + "/" + database);
    }
    return password;
  }

  /**
   * As {@link #lookup}, for the file that the PostgreSQL driver reads by itself: null when it
   * does not exist, cannot be read (the driver then goes on without it) or has no line for the
   * login. A file that its group or others may read is refused all the same, since the driver
   * would read it.
   */
  static String lookupIfPresent(Path file, String host, int port, String database, String user)
      throws IOException {
    if (!Files.isRegularFile(file) || !Files.isReadable(file)) return null;
    return read(file, host, port, database, user);
  }

  /**
   * The pgpass file that the PostgreSQL driver reads when no password is given: the system
   * property org.postgresql.pgpassfile, else the environment variable PGPASSFILE, else
   * {@code %APPDATA%\postgresql\pgpass.conf} on Windows and {@code ~/.pgpass} elsewhere. Null when
   * none can be named. IOException when the name is a URL of something other than a file, which
   * the driver would fetch and this program cannot check.
   */
  static Path driverDefault() throws IOException {
    for (String named : new String[] {System.getProperty("org.postgresql.pgpassfile"),
             System.getenv("PGPASSFILE")}) {
      if (named == null || named.strip().isEmpty()) continue;
      named = named.strip();
      if (named.matches("[A-Za-z][A-Za-z0-9+.-]+:.*")) {
        java.net.URI uri;
        try {
          uri = new java.net.URI(named);
        } catch (java.net.URISyntaxException e) {
          return Path.of(named);
        }
        if (!"file".equalsIgnoreCase(uri.getScheme())) {
          throw new IOException("the password file " + named + " that the PostgreSQL driver"
              + " would read is not a file of this computer: name one that only its owner may"
              + " read (PGPASSFILE)");
        }
        try {
          return Path.of(uri);
        } catch (IllegalArgumentException e) {
          return Path.of(named);
        }
      }
      return Path.of(named);
    }
    if (System.getProperty("os.name", "").startsWith("Windows")) {
      String appData = System.getenv("APPDATA");
      return appData == null ? null : Path.of(appData, "postgresql", "pgpass.conf");
    }
    String home = System.getProperty("user.home");
    return home == null || home.isEmpty() ? null : Path.of(home, ".pgpass");
  }

  /** The password of the first matching line of {@code file}, or null; the file's mode first. */
  private static String read(Path file, String host, int port, String database, String user)
      throws IOException {
    PosixFileAttributeView view = Files.getFileAttributeView(file, PosixFileAttributeView.class);
    if (view != null) {
      Set<PosixFilePermission> permissions;
      try {
        permissions = view.readAttributes().permissions();
      } catch (IOException e) {
        throw new IOException("the password file " + file + " cannot be read: " + e);
      }
      for (PosixFilePermission p : permissions) {
        if (p != PosixFilePermission.OWNER_READ && p != PosixFilePermission.OWNER_WRITE
            && p != PosixFilePermission.OWNER_EXECUTE) {
          throw new IOException("the password file " + file
              + " may be read by others: it must be its owner's only (chmod 600)");
        }
      }
    }
    List<String> lines;
    try {
      lines = Files.readAllLines(file, StandardCharsets.UTF_8);
    } catch (IOException e) {
      throw new IOException("the password file " + file + " cannot be read: " + e);
    }
    String[] wanted = {host, Integer.toString(port), database, user};
    for (String line : lines) {
      if (line.isBlank() || line.startsWith("#")) continue;
      List<String> fields = split(line);
      if (fields.size() != 5) continue;
      boolean matches = true;
      for (int i = 0; i < 4 && matches; i++) {
        matches = fields.get(i).equals("*") || fields.get(i).equals(wanted[i]);
      }
      if (matches) return fields.get(4);
    }
    return null;
  }

  /** The fields of {@code line}, separated by unescaped colons; the last takes the rest. */
  private static List<String> split(String line) {
    List<String> fields = new ArrayList<>();
    StringBuilder field = new StringBuilder();
    for (int i = 0; i < line.length(); i++) {
      char ch = line.charAt(i);
      if (ch == '\\' && i + 1 < line.length()) {
        field.append(line.charAt(++i));
      } else if (ch == ':' && fields.size() < 4) {
        fields.add(field.toString());
        field.setLength(0);
      } else {
        field.append(ch);
      }
    }
    fields.add(field.toString());
    return fields;
  }
}
