package xmlimport;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * The importer: loads the network files of one directory into the schedule database, or checks
 * them against it.
 *
 * <p>Command line: {@code java -classpath CP -Dprimavera.bootstrap.home=ROOT
 * xmlimport.ImportDemoApp NETDIR}. When anything is wrong, NETDIR/SPANNET.LOG lists every problem
 * found, one a line, and nothing is loaded; after a successful load there is no log, and what
 * the load added or changed goes to standard output. While the load runs the log says that the
 * import did not finish, so an importer that is killed leaves a log that says so.
 *
 * <p>{@code ... xmlimport.ImportDemoApp --check NETDIR} runs every check of a load and compares
 * the files with the project of that name in the database, changing nothing: NETDIR/CHECK.LOG
 * (and standard output) lists the problems ("problem: ...") and what a load would change.
 */
public final class ImportDemoApp {
  /** The error log in the network directory. */
  public static final String LOG = "SPANNET.LOG";
  /** The report of a check in the network directory. */
  public static final String CHECK_LOG = "CHECK.LOG";

  /** Exit status: loaded (a check: a load would succeed). */
  static final int LOADED = 0;
  /** Exit status: not loaded, the problems are in SPANNET.LOG (a check: in CHECK.LOG). */
  static final int REJECTED = 1;
  /** Exit status: no usable network directory, so no log could be written either. */
  static final int USAGE = 2;
  /** Exit status: not loaded, and SPANNET.LOG (a check: CHECK.LOG) could not be written. */
  static final int NO_LOG = 3;

  private ImportDemoApp() {}

  public static void main(String[] args) {
    System.exit(run(args, System.out));
  }

  /** Runs one import or check; returns the exit status. */
  static int run(String[] args, PrintStream out) {
    boolean check = args.length == 2 && args[0].equals("--check");
    if (!check && (args.length != 1 || args[0].equals("--check"))) {
      System.err.println("usage: java -D" + Settings.ROOT_PROPERTY + "=ROOT "
          + ImportDemoApp.class.getName() + " [--check] NETWORK_DIRECTORY");
      return USAGE;
    }
    Path dir = Path.of(args[check ? 1 : 0]);
    if (!Files.isDirectory(dir)) {
      System.err.println("The network directory " + dir + " does not exist.");
      return USAGE;
    }
    Problems problems = new Problems();
    Importer importer = new Importer(dir, problems, check);
    // Until the load is done, the log says that it did not finish: an importer that is killed
    // (its process ended from outside, the machine stopped) leaves it behind, and the caller,
    // for whom a log means failure, does not take the run for a load whatever exit status the
    // system reports for the killed process.
    if (!check) writeUnfinishedLog(dir.resolve(LOG));
    try {
      importer.run();
    } catch (RuntimeException | OutOfMemoryError | StackOverflowError e) {
      // The rows read so far are gone with the stack: there is room again to write the log.
      problems.addGeneral("internal error: " + e);
    }
    if (check) return writeCheck(dir, problems, importer.report(), out);
    if (problems.isEmpty()) {
      try {
        Files.deleteIfExists(dir.resolve(LOG));
      } catch (IOException e) {
        System.err.println("Loaded, but " + dir.resolve(LOG) + " cannot be removed: " + e);
        return NO_LOG;
      }
      for (String line : importer.report()) out.println(line);
      out.flush();
      return LOADED;
    }
    try {
      problems.writeLog(dir.resolve(LOG));
    } catch (IOException e) {
      System.err.println("Loading failed, and " + dir.resolve(LOG) + " cannot be written: " + e);
      for (String line : problems.lines()) System.err.println(line);
      return NO_LOG;
    }
    return REJECTED;
  }

  /** The text of the log while a load runs: what it means when the importer never ends it. */
  public static final String UNFINISHED = "The import did not finish: the importer was ended before it "
      + "completed the load, and the database keeps what it held before the run.";

  private static void writeUnfinishedLog(Path log) {
    try {
      Problems.writeLines(log, List.of(UNFINISHED));
    } catch (IOException e) {
      // The log of a failure cannot be written either; the exit status still tells.
      System.err.println("The log " + log + " cannot be written: " + e);
    }
  }

  private static int writeCheck(Path dir, Problems problems, List<String> report,
      PrintStream out) {
    List<String> lines = new ArrayList<>();
    for (String problem : problems.lines()) lines.add("problem: " + problem);
    lines.addAll(report);
    for (String line : lines) out.println(line);
    out.flush();
    try {
      Problems.writeLines(dir.resolve(CHECK_LOG), lines);
    } catch (IOException e) {
      System.err.println("The check report " + dir.resolve(CHECK_LOG) + " cannot be written: " + e);
      return NO_LOG;
    }
    return problems.isEmpty() ? LOADED : REJECTED;
  }
}
