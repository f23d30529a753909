package xmlimport;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * Reads one network file line by line, without holding more than one line. Network files are
 * 8-bit Windows text, one character a byte, so the columns of a line are the positions of its
 * characters; every line ends with CR LF.
 */
final class NetworkFile {
  /** The character set of the network files and of SPANNET.LOG. */
  static final Charset CHARSET = Charset.forName("windows-1252");

  /** One line of a network file: its number (counted from 1) and its text without the line end. */
  record Line(int number, String text) {}

  /** Receives the lines of a file. */
  interface LineHandler {
    void line(Line line);
  }

  private NetworkFile() {}

  /**
   * Hands every line of {@code name} in {@code dir} to {@code handler}, in order; lines with a
   * faulty line end are reported and left out. Returns false when the file does not exist
   * (reported unless {@code optional}); a read error is reported and ends the file.
   */
  static boolean read(Path dir, String name, boolean optional, Problems problems,
      LineHandler handler) {
    try (InputStream in = Files.newInputStream(dir.resolve(name))) {
      split(name, in, problems, handler);
      return true;
    } catch (NoSuchFileException e) {
      if (!optional) problems.addFile(name, "the file does not exist");
      return false;
    } catch (IOException e) {
      problems.addFile(name, "the file cannot be read: " + e.getMessage());
      return true;
    }
  }

  /** Splits {@code in} at CR LF; a lone LF or CR, or a last line without line end, is a problem. */
  static void split(String name, InputStream in, Problems problems, LineHandler handler)
      throws IOException {
    byte[] chunk = new byte[1 << 16];
    byte[] line = new byte[256];
    int length = 0;  // bytes of the current line so far
    int number = 1;
    int n;
    while ((n = in.read(chunk)) > 0) {
      int start = 0;
      for (int i = 0; i < n; i++) {
        if (chunk[i] != '\n') continue;
        int part = i - start;
        if (length + part > line.length) line = Arrays.copyOf(line, Math.max(2 * line.length, length + part));
        System.arraycopy(chunk, start, line, length, part);
        length += part;
        endLine(name, line, length, number++, problems, handler);
        length = 0;
        start = i + 1;
      }
      int rest = n - start;
      if (length + rest > line.length) line = Arrays.copyOf(line, Math.max(2 * line.length, length + rest));
      System.arraycopy(chunk, start, line, length, rest);
      length += rest;
    }
    if (length > 0) problems.add(name, number, "the last line has no line end (CR LF)");
  }

  private static void endLine(String name, byte[] line, int length, int number,
      Problems problems, LineHandler handler) {
    if (length == 0 || line[length - 1] != '\r') {
      problems.add(name, number, "the line ends with a line feed without a carriage return");
      return;
    }
    for (int i = 0; i < length - 1; i++) {
      if (line[i] == '\r') {
        problems.add(name, number, "a carriage return stands inside the line");
        return;
      }
    }
    handler.line(new Line(number, new String(line, 0, length - 1, CHARSET)));
  }
}
