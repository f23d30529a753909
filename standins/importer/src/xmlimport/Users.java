package xmlimport;

import java.io.BufferedReader;
import java.io.Console;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.Charset;
import java.sql.Connection;
import java.sql.SQLException;
import java.util.Arrays;

/**
 * Manages the users of the schedule database.
 *
 * <p>{@code java -classpath CP -Dprimavera.bootstrap.home=ROOT xmlimport.Users add NAME | passwd
 * NAME | remove NAME | list}. The password never comes from the command line: it is the value of
 * the environment variable ZEB_DB_PASSWORD when that is set, else it is read from the console
 * (twice, without echo) or, without a console, as the first line of standard input.
 */
public final class Users {
  /** The environment variable that may hold the password for add and passwd. */
  public static final String PASSWORD_VARIABLE = "ZEB_DB_PASSWORD";

  private Users() {}

  public static void main(String[] args) {
    System.exit(run(args));
  }

  static int run(String[] args) {
    boolean named = args.length == 2 && !args[1].isEmpty();
    String command = args.length > 0 ? args[0] : "";
    boolean valid = switch (command) {
      case "add", "passwd", "remove" -> named;
      case "list" -> args.length == 1;
      default -> false;
    };
    if (!valid) {
      System.err.println("usage: java -D" + Settings.ROOT_PROPERTY + "=ROOT " + Users.class.getName()
          + " add NAME | passwd NAME | remove NAME | list");
      System.err.println("The password is taken from " + PASSWORD_VARIABLE
          + " or read from standard input, never from the command line.");
      return 2;
    }
    try (Connection c = Settings.fromSystemProperty().connect()) {
      Schema.create(c);
      UserStore users = new UserStore(c);
      switch (command) {
        case "add", "passwd" -> {
          char[] password = readPassword(args[1]);
          if (password == null) return 1;
          try {
            boolean done = command.equals("add") ? users.add(args[1], password)
                                                 : users.setPassword(args[1], password);
            if (!done) {
              System.err.println(command.equals("add") ? "User " + args[1] + " already exists."
                                                       : "There is no user " + args[1] + ".");
              return 1;
            }
          } finally {
            Arrays.fill(password, '\0');
          }
        }
        case "remove" -> {
          if (!users.remove(args[1])) {
            System.err.println("There is no user " + args[1] + ".");
            return 1;
          }
        }
        default -> {
          for (String name : users.names()) System.out.println(name);
        }
      }
      return 0;
    } catch (SQLException | IOException | IllegalStateException e) {
      System.err.println("users: " + e.getMessage());
      return 1;
    }
  }

  /** The new password of {@code name}, or null (reported) when none was given. */
  private static char[] readPassword(String name) throws IOException {
    String fromEnvironment = System.getenv(PASSWORD_VARIABLE);
    char[] password;
    Console console = System.console();
    if (fromEnvironment != null && !fromEnvironment.isEmpty()) {
      password = fromEnvironment.toCharArray();
    } else if (console != null) {
      password = console.readPassword("Password for %s: ", name);
      char[] again = console.readPassword("Password again: ");
      if (password != null && !Arrays.equals(password, again)) {
        System.err.println("The passwords differ.");
        return null;
      }
    } else {
      BufferedReader in =
          new BufferedReader(new InputStreamReader(System.in, Charset.defaultCharset()));
      String line = in.readLine();
      password = line == null ? null : line.toCharArray();
    }
    if (password == null || password.length == 0) {
      System.err.println("No password given.");
      return null;
    }
    return password;
  }
}
