package importertest;

import java.io.IOException;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** The contents of a network directory, written as 8-bit text with CR LF line ends. */
final class NetDir {
  static final Charset CHARSET = Charset.forName("windows-1252");
  static final String[] FILES = {
    "Activity.Tmp", "Relationship.Tmp", "Resource.Tmp", "Retl.Tmp", "Code.Tmp", "Misc.Tmp",
    "Cost.Tmp", "Curve.Tmp"
  };

  private final Map<String, List<String>> files = new LinkedHashMap<>();
  private final Map<String, String> rawFiles = new LinkedHashMap<>();

  /** The lines of {@code name}, for changing; the file is created when it was absent. */
  List<String> lines(String name) {
    return files.computeIfAbsent(name, n -> new ArrayList<>());
  }

  /** Replaces line {@code number} (from 1) of {@code name}. */
  NetDir set(String name, int number, String line) {
    lines(name).set(number - 1, line);
    return this;
  }

  /** Leaves {@code name} out of the directory. */
  NetDir remove(String name) {
    files.remove(name);
    rawFiles.remove(name);
    return this;
  }

  /** Gives {@code name} exactly {@code content}, line ends included. */
  NetDir raw(String name, String content) {
    files.remove(name);
    rawFiles.put(name, content);
    return this;
  }

  /** Writes the files into {@code dir}, removing the network files that this directory lacks. */
  void write(Path dir) throws IOException {
    Files.createDirectories(dir);
    for (String name : FILES) Files.deleteIfExists(dir.resolve(name));
    for (Map.Entry<String, List<String>> f : files.entrySet()) {
      StringBuilder text = new StringBuilder();
      for (String line : f.getValue()) text.append(line).append("\r\n");
      Files.write(dir.resolve(f.getKey()), text.toString().getBytes(CHARSET));
    }
    for (Map.Entry<String, String> f : rawFiles.entrySet()) {
      Files.write(dir.resolve(f.getKey()), f.getValue().getBytes(CHARSET));
    }
  }
}
