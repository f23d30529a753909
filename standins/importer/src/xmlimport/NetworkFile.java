package xmlimport;

import java.io.IOException;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Reads one network file into its lines. Network files are 8-bit Windows text, one character a
 * byte, so the columns of a line are the positions of its characters; every line ends with CR LF.
 */
final class NetworkFile {
  /** The character set of the network files and of SPANNET.LOG. */
  static final Charset CHARSET = Charset.forName("windows-1252");

  /** One line of a network file: its number (counted from 1) and its text without the line end. */
  record Line(int number, String text) {}

  private NetworkFile() {}

  /**
   * The lines of {@code name} in {@code dir}; lines with a faulty line end are reported and left
   * out. Returns null when the file does not exist (reported unless {@code optional}) or cannot
   * be read (always reported).
   */
  static List<Line> read(Path dir, String name, boolean optional, Problems problems) {
    String text;
    try {
      text = new String(Files.readAllBytes(dir.resolve(name)), CHARSET);
    } catch (NoSuchFileException e) {
      if (!optional) problems.addFile(name, "the file does not exist");
      return null;
    } catch (IOException e) {
      problems.addFile(name, "the file cannot be read: " + e.getMessage());
      return null;
    }
    return split(name, text, problems);
  }

  /** Splits {@code text} at CR LF; a lone LF or CR, or a last line without line end, is a problem. */
  static List<Line> split(String name, String text, Problems problems) {
    List<Line> lines = new ArrayList<>();
    int start = 0;
    int number = 1;
    while (start < text.length()) {
      int lf = text.indexOf('\n', start);
      if (lf < 0) {
        problems.add(name, number, "the last line has no line end (CR LF)");
        break;
      }
      if (lf == start || text.charAt(lf - 1) != '\r') {
        problems.add(name, number, "the line ends with a line feed without a carriage return");
      } else {
        String line = text.substring(start, lf - 1);
        if (line.indexOf('\r') >= 0) {
          problems.add(name, number, "a carriage return stands inside the line");
        } else {
          lines.add(new Line(number, line));
        }
      }
      start = lf + 1;
      number++;
    }
    return lines;
  }
}
