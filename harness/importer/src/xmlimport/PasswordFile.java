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
 * its group or others may read it (on file systems with POSIX permissions).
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
    throw new IOException("the password file " + file + " has no line for user " + user
        + " on " + host + ":" + port + "/" + database);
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
