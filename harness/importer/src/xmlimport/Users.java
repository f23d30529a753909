package xmlimport;

import java.io.BufferedReader;
import java.io.Console;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.Charset;
import java.sql.Connection;
import java.sql.SQLException;
import java.util.Arrays;
import java.util.List;

/**
 * Manages the users of the schedule database.
 *
 * <p>{@code java -classpath CP -Dprimavera.bootstrap.home=ROOT xmlimport.Users add [--admin]
 * NAME | passwd NAME | grant NAME | revoke NAME | remove NAME | list}. An administrator may
 * replace projects of other users; grant and revoke give and take that right. The password never
 * comes from the command line: it is the value of the environment variable ZEB_DB_PASSWORD when
 * that is set, else it is read from the console (twice, without echo) or, without a console, as
 * the first line of standard input.
 */
public final class Users {
  /** The environment variable that may hold the password for add and passwd. */
  public static final String PASSWORD_VARIABLE = "ZEB_DB_PASSWORD";

  private Users() {}

  public static void main(String[] args) {
    System.exit(run(args));
  }

  static int run(String[] args) {
    boolean admin = args.length == 3 && args[0].equals("add") && args[1].equals("--admin");
    if (admin) args = new String[] {"add", args[2]};
    boolean named = args.length == 2 && !args[1].isEmpty();
    String command = args.length > 0 ? args[0] : "";
    boolean valid = switch (command) {
      case "add", "passwd", "remove", "grant", "revoke" -> named;
      case "list" -> args.length == 1;
      default -> false;
    };
    if (!valid) {
      System.err.println("usage: java -D" + Settings.ROOT_PROPERTY + "=ROOT " + Users.class.getName()
          + " add [--admin] NAME | passwd NAME | grant NAME | revoke NAME | remove NAME | list");
      System.err.println("The password is taken from " + PASSWORD_VARIABLE
          + " or read from standard input, never from the command line.");
      return 2;
    }
    if (command.equals("add")) {
      String problem = Credentials.nameProblem(args[1]);
      if (problem != null) {
        System.err.println("User " + args[1] + " cannot be added: " + problem + ".");
        return 1;
      }
    }
    Settings settings;
    try {
      settings = Settings.fromSystemProperty();
    } catch (IOException | IllegalStateException e) {
      System.err.println("users: " + e.getMessage());
      return 1;
    }
    try (Connection c = settings.connect()) {
      Schema.ensure(c, settings.dialect());
      UserStore users = new UserStore(c);
      String name = args.length > 1 ? args[1] : null;
      switch (command) {
        case "add", "passwd" -> {
          char[] password = readPassword(name);
          if (password == null) return 1;
          try {
            boolean done = command.equals("add") ? users.add(name, password, admin)
                                                 : users.setPassword(name, password);
            if (!done) {
              System.err.println(command.equals("add") ? "User " + name + " already exists."
                                                       : "There is no user " + name + ".");
              return 1;
            }
          } finally {
            Arrays.fill(password, '\0');
          }
        }
        case "grant", "revoke" -> {
          if (!users.setAdmin(name, command.equals("grant"))) {
            System.err.println("There is no user " + name + ".");
            return 1;
          }
        }
        case "remove" -> {
          return remove(c, settings, users, name);
        }
        default -> {
          List<String> admins = users.admins();
          for (String user : users.names()) {
            System.out.println(admins.contains(user) ? user + " (administrator)" : user);
          }
        }
      }
      return 0;
    } catch (SQLException e) {
      System.err.println("users: " + settings.describe(e,
          ": nothing was changed; try again once the server can be reached"));
      return 1;
    } catch (IOException | IllegalStateException e) {
      System.err.println("users: " + e.getMessage());
      return 1;
    }
  }

  /**
   * Removes user {@code name} unless a project or a kept revision names them: then says which and
   * what can be done instead, and nothing changes.
   */
  private static int remove(Connection c, Settings settings, UserStore users, String name)
      throws SQLException {
    int[] status = {0};
    Sql.inTransaction(c, () -> {
      UserStore.Holdings holdings = users.holdings(name);
      if (!holdings.isEmpty()) {
        StringBuilder text = new StringBuilder("User " + name + " cannot be removed: the"
            + " schedule database names them as");
        if (!holdings.projects().isEmpty()) {
          text.append(" the owner of ").append(listed("project", holdings.projects()));
        }
        if (!holdings.revisions().isEmpty()) {
          text.append(holdings.projects().isEmpty() ? "" : " and").append(" the loader of ")
              .append(listed("", holdings.revisions()));
        }
        text.append(" (xmlimport.Projects list, history NAME). A project keeps its owner and its"
            + " revisions their loaders; a revision goes when newer loads replace it beyond "
            + Settings.KEEP_KEY + ". To keep " + name + " from loading meanwhile, give them a new"
            + " password (passwd " + name + ") and take their administrator right (revoke "
            + name + ").");
        System.err.println(text);
        status[0] = 1;
      } else if (!users.remove(name)) {
        System.err.println("There is no user " + name + ".");
        status[0] = 1;
      }
    });
    return status[0];
  }

  /**
   * "project A" or "projects A, B, C" (without {@code kind}: "A, B, C"), the first 20 named and
   * how many more there are.
   */
  private static String listed(String kind, List<String> names) {
    int shown = Math.min(names.size(), 20);
    StringBuilder text = new StringBuilder();
    if (!kind.isEmpty()) text.append(names.size() == 1 ? kind : kind + "s").append(' ');
    text.append(String.join(", ", names.subList(0, shown)));
    if (names.size() > shown) text.append(" and ").append(names.size() - shown).append(" more");
    return text.toString();
  }

  /** The new password of {@code name}, or null (reported) when none or an unusable one was given. */
  private static char[] readPassword(String name) throws IOException {
    char[] password = read("Password for " + name + ": ", true);
    if (password == null) return null;
    String problem = Credentials.newPasswordProblem(password);
    if (problem != null) {
      Arrays.fill(password, '\0');
      System.err.println("The password is refused: " + problem + ".");
      return null;
    }
    return password;
  }

  /**
   * The password with which user {@code name} logs in to a tool (as for a new password: the
   * environment variable, else the console, once, else the first line of standard input), or
   * null (reported) when none was given.
   */
  static char[] readLogin(String name) throws IOException {
    return read("Password of " + name + ": ", false);
  }

  private static char[] read(String prompt, boolean twice) throws IOException {
    String fromEnvironment = System.getenv(PASSWORD_VARIABLE);
    char[] password;
    Console console = System.console();
    if (fromEnvironment != null && !fromEnvironment.isEmpty()) {
      password = fromEnvironment.toCharArray();
    } else if (console != null) {
      password = console.readPassword("%s", prompt);
      if (twice) {
        char[] again = console.readPassword("Password again: ");
        if (password != null && !Arrays.equals(password, again)) {
          System.err.println("The passwords differ.");
          return null;
        }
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
