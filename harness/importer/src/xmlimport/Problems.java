package xmlimport;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * The problems found while importing one network directory. Each problem becomes one line of
 * SPANNET.LOG; a single problem means that nothing is loaded.
 */
final class Problems {
  private final List<String> lines = new ArrayList<>();
  private final Set<String> filesWithProblems = new HashSet<>();

  /** Records a problem with line {@code line} (counted from 1) of network file {@code file}. */
  void add(String file, int line, String what) {
    filesWithProblems.add(file);
    lines.add(file + " line " + line + ": " + oneLine(what));
  }

  /** Records a problem with network file {@code file} as a whole. */
  void addFile(String file, String what) {
    filesWithProblems.add(file);
    lines.add(file + ": " + oneLine(what));
  }

  /** Records a problem that concerns no single network file (settings, database). */
  void addGeneral(String what) {
    lines.add(oneLine(what));
  }

  /** Whether any problem was recorded for {@code file}. */
  boolean hasProblemsIn(String file) {
    return filesWithProblems.contains(file);
  }

  boolean isEmpty() {
    return lines.isEmpty();
  }

  List<String> lines() {
    return List.copyOf(lines);
  }

  /** Writes the problems to {@code log}, one per line ended by CR LF, replacing an older log. */
  void writeLog(Path log) throws IOException {
    writeLines(log, lines);
  }

  /** Writes {@code lines} to {@code file}, each ended by CR LF, in the network files' charset. */
  static void writeLines(Path file, List<String> lines) throws IOException {
    StringBuilder text = new StringBuilder();
    for (String line : lines) text.append(oneLine(line)).append("\r\n");
    Files.write(file, text.toString().getBytes(NetworkFile.CHARSET));
  }

  private static String oneLine(String text) {
    return text == null ? "(no details)" : text.replace('\r', ' ').replace('\n', ' ');
  }
}
