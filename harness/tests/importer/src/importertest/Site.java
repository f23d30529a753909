package importertest;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.SecureRandom;
import java.sql.Connection;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.Base64;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;

/**
 * One test's world: an Integration API root with its schedule database and a user, a network
 * directory, and the programs run as the module runs them (java with a class path, the root as
 * system property and the network directory as the one argument).
 */
final class Site {
  static final String IMPORTER_JAR = System.getProperty("zeb.importer.jar");
  static final String APP_JAR = System.getProperty("zeb.app.jar");
  static final String SQLITE_JAR = System.getProperty("zeb.sqlite.jar");
  /** The PostgreSQL driver, empty when the build has none. */
  static final String POSTGRESQL_JAR = System.getProperty("zeb.postgresql.jar", "");
  static final Path WORK = Path.of(System.getProperty("zeb.work.dir"));
  static final String JAVA = Path.of(System.getProperty("java.home"), "bin", "java").toString();

  final Path base;
  final Path root;
  final Path net;
  final String user = "tester";
  /** A fresh password for every test; none is stored with the tests. */
  final String password = newPassword();
  private int runs;

  private Site(Path base) {
    this.base = base;
    this.root = base.resolve("intg");
    this.net = base.resolve("net");
  }

  /** A new, empty site for test {@code name}, with the user tester in its database. */
  static Site create(String name) throws Exception {
    Site site = bare(name);
    site.addUser(site.user, site.password);
    return site;
  }

  /** A new site without any user. */
  static Site bare(String name) throws IOException {
    Path base = WORK.resolve(name);
    if (Files.exists(base)) {
      try (Stream<Path> paths = Files.walk(base)) {
        for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) Files.delete(p);
      }
    }
    Site site = new Site(base);
    Files.createDirectories(site.root);
    Files.createDirectories(site.net);
    try {
      Backend.CURRENT.prepare(site);
    } catch (IOException e) {
      throw e;
    } catch (Exception e) {
      throw new IOException("the database of " + name + " cannot be made: " + e, e);
    }
    return site;
  }

  static String newPassword() {
    byte[] bytes = new byte[12];
    new SecureRandom().nextBytes(bytes);
    return Base64.getUrlEncoder().withoutPadding().encodeToString(bytes);
  }

  Path log() {
    return net.resolve("SPANNET.LOG");
  }

  /** The lines of SPANNET.LOG (which must end in CR LF), or null when there is none. */
  List<String> logLines() throws IOException {
    if (!Files.exists(log())) return null;
    String text = Files.readString(log(), NetDir.CHARSET);
    Check.that(text.endsWith("\r\n"), "SPANNET.LOG ends with CR LF: " + text);
    return List.of(text.substring(0, text.length() - 2).split("\r\n", -1));
  }

  /** Adds a user through the user tool, the password in its environment. */
  void addUser(String name, String password) throws Exception {
    int status = run(List.of(JAVA, "-cp", IMPORTER_JAR + File.pathSeparator + libClassPath(),
        "-Dprimavera.bootstrap.home=" + root, "xmlimport.Users", "add", name),
        Map.of("ZEB_DB_PASSWORD", password), null);
    Check.equal(0, status, "exit status of Users add " + name);
  }

  /** Writes {@code dir} into the network directory and runs the importer on it. */
  int load(NetDir dir) throws Exception {
    dir.write(net);
    return importer(net.toString());
  }

  /** Runs the importer with {@code args} after the class name. */
  int importer(String... args) throws Exception {
    return importerWith(importerClassPath(), args);
  }

  /** Runs the importer with class path {@code classPath} and {@code args} after the class name. */
  int importerWith(String classPath, String... args) throws Exception {
    List<String> command = new ArrayList<>(List.of(JAVA, "-classpath", classPath,
        "-Dprimavera.bootstrap.home=" + root, "xmlimport.ImportDemoApp"));
    command.addAll(List.of(args));
    return run(command, Map.of(), null);
  }

  /** Runs the importer with the Java options {@code options} before the class name. */
  int importerWith(List<String> options, String... args) throws Exception {
    List<String> command = new ArrayList<>(List.of(JAVA));
    command.addAll(options);
    command.addAll(List.of("-classpath", importerClassPath(), "-Dprimavera.bootstrap.home=" + root,
        "xmlimport.ImportDemoApp"));
    command.addAll(List.of(args));
    return run(command, Map.of(), null);
  }

  /** Runs the tool {@code mainClass} (xmlimport.Users, xmlimport.Projects) with {@code args}. */
  int tool(String mainClass, Map<String, String> environment, String input, String... args)
      throws Exception {
    List<String> command = new ArrayList<>(List.of(JAVA, "-cp",
        IMPORTER_JAR + File.pathSeparator + libClassPath(), "-Dprimavera.bootstrap.home=" + root,
        mainClass));
    command.addAll(List.of(args));
    return run(command, environment, input);
  }

  /** Runs the application on this site's root, reporting into {@code out}. */
  int application(Path out) throws Exception {
    String cp = String.join(File.pathSeparator, APP_JAR, IMPORTER_JAR, libClassPath());
    return run(List.of(JAVA, "-cp", cp, "zebapp.ScheduleReport", "--root", root.toString(),
        "--out", out.toString()), Map.of(), null);
  }

  /** The settings that name the database of the backend (none for the default SQLite file). */
  List<String> databaseSettings = List.of();

  /** Writes importer.properties with the database's settings and {@code lines}. */
  void properties(String... lines) throws IOException {
    List<String> all = new ArrayList<>(databaseSettings);
    all.addAll(List.of(lines));
    Files.writeString(root.resolve("importer.properties"),
        all.isEmpty() ? "" : String.join("\n", all) + "\n");
  }

  /** The class path the module builds: install dir, install dir/PMDataImport.jar, lib jars. */
  static String importerClassPath() {
    return importerClassPath(libClassPath());
  }

  /** The JDBC drivers of the build, as class path entries. */
  static String libClassPath() {
    return POSTGRESQL_JAR.isEmpty() ? SQLITE_JAR
                                    : SQLITE_JAR + File.pathSeparator + POSTGRESQL_JAR;
  }

  /** The module's class path with {@code libJars} as the jars of the lib folder. */
  static String importerClassPath(String... libJars) {
    Path jar = Path.of(IMPORTER_JAR);
    List<String> entries = new ArrayList<>(List.of(jar.getParent() + File.separator, jar.toString()));
    entries.addAll(List.of(libJars));
    return String.join(File.pathSeparator, entries);
  }

  /** Runs {@code command}; its output goes to a file of the site. Returns the exit status. */
  int run(List<String> command, Map<String, String> environment, String input) throws Exception {
    ProcessBuilder builder = new ProcessBuilder(command);
    builder.environment().remove("ZEB_DB_PASSWORD");
    // The tests name their servers' password files themselves, never the machine's.
    for (String variable : List.of("PGPASSFILE", "PGSERVICEFILE", "PGSYSCONFDIR", "PGSERVICE")) {
      builder.environment().remove(variable);
    }
    builder.environment().putAll(environment);
    Path output = base.resolve("run-" + (++runs) + ".out");
    builder.redirectErrorStream(true).redirectOutput(output.toFile());
    Process p = builder.start();
    try (var in = p.getOutputStream()) {
      if (input != null) in.write(input.getBytes(NetDir.CHARSET));
    }
    return p.waitFor();
  }

  /** The output of the last program run. */
  String lastOutput() throws IOException {
    return Files.readString(base.resolve("run-" + runs + ".out"));
  }

  /** The SQLite file of the root (used when the settings name no other database). */
  Path database() {
    return root.resolve("scheduling.db");
  }

  Connection connect() throws SQLException {
    return Backend.CURRENT.connect(this);
  }

  /** Whether the database exists and holds any table. */
  boolean hasTables() throws SQLException {
    return Backend.CURRENT.hasTables(this);
  }

  /** Makes every insert into {@code table} whose {@code column} is {@code value} fail. */
  void refuseInsert(String table, String column, String value, String message)
      throws SQLException {
    Backend.CURRENT.refuseInsert(this, table, column, value, message);
  }

  /** The rows that point at nothing. */
  List<String> danglingRows() throws SQLException {
    return Backend.CURRENT.danglingRows(this);
  }

  /** The rows of {@code sql}, each as its columns joined by "|". */
  List<String> rows(String sql) throws SQLException {
    List<String> rows = new ArrayList<>();
    try (Connection c = connect();
        Statement s = c.createStatement();
        ResultSet r = s.executeQuery(sql)) {
      int n = r.getMetaData().getColumnCount();
      while (r.next()) {
        StringBuilder row = new StringBuilder();
        for (int i = 1; i <= n; i++) {
          if (i > 1) row.append('|');
          row.append(r.getString(i));
        }
        rows.add(row.toString());
      }
    }
    return rows;
  }

  static final String[] TABLES = {
    "users", "project_owners", "projects", "activities", "relationships", "resources",
    "resource_assignments", "code_types", "code_values", "activity_codes", "costs", "curves",
    "revision_tables", "revision_activities"
  };

  /** Every row of every table, for comparing the database before and after a run. */
  List<String> snapshot() throws SQLException {
    List<String> all = new ArrayList<>();
    for (String table : TABLES) {
      for (String row : rows("SELECT * FROM " + table + " ORDER BY 1, 2")) {
        all.add(table + ": " + row);
      }
    }
    return all;
  }

  /** The number of rows of {@code table}. */
  int count(String table) throws SQLException {
    return Integer.parseInt(rows("SELECT count(*) FROM " + table).get(0));
  }
}
