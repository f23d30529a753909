package importertest;

import java.io.IOException;
import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;
import java.util.Map;
import java.util.TreeMap;

/**
 * The importer's network file reader against the module's contract: the table that the build
 * writes from contract/network_files.h (lines "file NAME VALUE", "field NAME NUMBER",
 * "separator VALUE", "fields COUNT", tab-separated) holds the eight file names, Misc.Tmp's
 * separator, its number of fields and each field's number. Every one must be the reader's, and
 * the reader must name no file and no field that the table leaves out.
 *
 * <p>java importertest.NetworkContract TABLE (with the importer's jar on the class path).
 */
public final class NetworkContract {
  private NetworkContract() {}

  public static void main(String[] args) throws Exception {
    if (args.length != 1) {
      System.err.println("usage: NetworkContract TABLE");
      System.exit(2);
    }
    try {
      check(Path.of(args[0]));
    } catch (Check.Failure e) {
      System.err.println("FAILED network_files_contract: " + e.getMessage());
      System.exit(1);
    }
    System.out.println("passed network_files_contract");
  }

  static void check(Path table) throws IOException, ReflectiveOperationException {
    Map<String, Object> expected = new TreeMap<>();
    for (String line : Files.readAllLines(table, StandardCharsets.UTF_8)) {
      if (line.isEmpty()) continue;
      String[] cells = line.split("\t", -1);
      switch (cells[0]) {
        case "file" -> expected.put(constant(cells[1]), cells[2]);
        case "field" -> expected.put(constant(cells[1]) + "_FIELD", Integer.parseInt(cells[2]));
        case "separator" -> expected.put("MISC_SEPARATOR", cells[1]);
        case "fields" -> expected.put("MISC_FIELD_COUNT", Integer.parseInt(cells[1]));
        default -> throw new Check.Failure("unknown line in " + table + ": " + line);
      }
    }
    Check.that(expected.values().stream().filter(v -> v instanceof String s && s.endsWith(".Tmp"))
                   .count() == 8,
        "the eight network files in " + table + ", not " + expected);

    Map<String, Object> actual = new TreeMap<>();
    for (Field field : Class.forName("xmlimport.NetworkReader").getDeclaredFields()) {
      if (!Modifier.isStatic(field.getModifiers()) || !Modifier.isFinal(field.getModifiers())) {
        continue;
      }
      field.setAccessible(true);
      Object value = field.get(null);
      String name = field.getName();
      if ((value instanceof String s && s.endsWith(".Tmp")) || name.endsWith("_FIELD")
          || name.startsWith("MISC_")) {
        actual.put(name, value);
      }
    }
    Check.equal(expected, actual, "the reader's network file names and Misc.Tmp fields");
  }

  /** The reader's constant of a contract name: "DaysPerWeek" is DAYS_PER_WEEK. */
  static String constant(String name) {
    return name.replaceAll("([a-z])([A-Z])", "$1_$2").toUpperCase(Locale.ROOT);
  }
}
