package xmlimport;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.SQLException;

/**
 * The importer: loads the network files of one directory into the schedule database.
 *
 * <p>Command line: {@code java -classpath CP -Dprimavera.bootstrap.home=ROOT
 * xmlimport.ImportDemoApp NETDIR}. When anything is wrong, NETDIR/SPANNET.LOG lists every problem
 * found, one a line, and nothing is loaded; after a successful load no log is written.
 */
public final class ImportDemoApp {
  /** The error log in the network directory. */
  public static final String LOG = "SPANNET.LOG";

  /** Exit status: loaded. */
  static final int LOADED = 0;
  /** Exit status: not loaded, the problems are in SPANNET.LOG. */
  static final int REJECTED = 1;
  /** Exit status: no usable network directory, so no log could be written either. */
  static final int USAGE = 2;
  /** Exit status: not loaded, and SPANNET.LOG could not be written. */
  static final int NO_LOG = 3;

  private ImportDemoApp() {}

  public static void main(String[] args) {
    System.exit(run(args));
  }

  /** Runs one import; returns the exit status. */
  static int run(String[] args) {
    if (args.length != 1) {
      System.err.println("usage: java -D" + Settings.ROOT_PROPERTY + "=ROOT "
          + ImportDemoApp.class.getName() + " NETWORK_DIRECTORY");
      return USAGE;
    }
    Path dir = Path.of(args[0]);
    if (!Files.isDirectory(dir)) {
      System.err.println("The network directory " + dir + " does not exist.");
      return USAGE;
    }
    Problems problems = new Problems();
    try {
      importDirectory(dir, problems);
    } catch (RuntimeException | OutOfMemoryError | StackOverflowError e) {
      // The rows read so far are gone with the stack: there is room again to write the log.
      problems.addGeneral("internal error: " + e);
    }
    if (problems.isEmpty()) return LOADED;
    try {
      problems.writeLog(dir.resolve(LOG));
    } catch (IOException e) {
      System.err.println("Loading failed, and " + dir.resolve(LOG) + " cannot be written: " + e);
      for (String line : problems.lines()) System.err.println(line);
      return NO_LOG;
    }
    return REJECTED;
  }

  private static void importDirectory(Path dir, Problems problems) {
    Settings settings;
    try {
      settings = Settings.fromSystemProperty();
    } catch (IllegalStateException | IOException e) {
      problems.addGeneral("settings: " + e.getMessage());
      return;
    }
    Network network = NetworkReader.read(dir, problems);
    if (network == null) return;
    Network.Project project = network.project;
    try (Connection c = settings.connect()) {
      Schema.create(c);
      char[] password = project.password().toCharArray();
      Long userId = new UserStore(c).login(project.userName(), password);
      java.util.Arrays.fill(password, '\0');
      if (userId == null) {
        problems.add(NetworkReader.MISC, project.line(),
            "login failed for user \"" + project.userName() + "\" (fields 6 and 7)");
        return;
      }
      Loader.load(c, network, userId);
    } catch (SQLException e) {
      problems.addGeneral("database error: " + e.getMessage());
    }
  }
}
