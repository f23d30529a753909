package importertest;

import static importertest.Fixtures.ACTIVITY;
import static importertest.Fixtures.COST;
import static importertest.Fixtures.CURVE;
import static importertest.Fixtures.MISC;
import static importertest.Fixtures.RELATIONSHIP;
import static importertest.Fixtures.RESOURCE;
import static importertest.Layouts.activity;
import static importertest.Layouts.link;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Importers and the application at the same time on one database: four loads of different
 * projects, two loads of one project, and the application reporting all the while.
 */
final class Concurrency {
  private Concurrency() {}

  /** A project of {@code activities} activities in a chain of links, named {@code name}. */
  private static NetDir chain(Site site, String name, int activities) {
    NetDir d = Fixtures.ruk(site);
    d.set(MISC, 1, Fixtures.rukProject(name, "CHAIN OF " + activities, site.user, site.password));
    List<String> lines = d.lines(ACTIVITY);
    lines.clear();
    List<String> links = d.lines(RELATIONSHIP);
    links.clear();
    for (int i = 0; i < activities; i++) {
      lines.add(activity(id(i), Integer.toString(8 + i % 40), "STEP " + i, ""));
      if (i > 0) links.add(link(id(i - 1), id(i), "FS", "    "));
    }
    d.lines(RESOURCE).clear();
    d.remove(COST).remove(CURVE);
    return d;
  }

  private static String id(int i) {
    return String.format("C%07d", i);
  }

  private record Load(String name, int activities, Path net) {}

  /** The application's summary line of the project it shows. */
  private static final Pattern SHOWN =
      Pattern.compile("(?m)^Project (.+): (\\d+) activities, (\\d+) relationships;");

  // Every load succeeds; each project equals what a load of its files alone gives; the two loads
  // of one project wait for each other and become two whole revisions; every report shows one
  // whole revision.
  static void loadsAtOnce(String name) throws Exception {
    Site site = Site.create(name);
    List<Load> loads = new ArrayList<>();
    for (int i = 1; i <= 4; i++) {
      loads.add(new Load("PROJECT" + i, 900 + 150 * i, site.base.resolve("net-" + i)));
    }
    loads.add(new Load("SHARED", 1000, site.base.resolve("net-shared-a")));
    loads.add(new Load("SHARED", 1300, site.base.resolve("net-shared-b")));
    for (Load load : loads) chain(site, load.name(), load.activities()).write(load.net());
    // SHARED is there already: the two loads at once both replace it.
    Check.equal(0, site.load(chain(site, "SHARED", 700)), "exit status of the first SHARED");

    AtomicBoolean loading = new AtomicBoolean(true);
    List<String> reports = new ArrayList<>();
    List<Integer> readerStatus = new ArrayList<>();
    Path out = site.base.resolve("report");
    Thread reader = new Thread(() -> {
      try {
        do {
          Process app = new ProcessBuilder(Site.JAVA, "-cp", Site.APP_JAR
              + java.io.File.pathSeparator + Site.IMPORTER_JAR + java.io.File.pathSeparator
              + Site.libClassPath(), "zebapp.ScheduleReport", "--root", site.root.toString(),
              "--out", out.toString()).redirectErrorStream(true).start();
          String text = new String(app.getInputStream().readAllBytes(), NetDir.CHARSET);
          readerStatus.add(app.waitFor());
          reports.add(text);
        } while (loading.get());
      } catch (Exception e) {
        reports.add("reader failed: " + e);
        readerStatus.add(-1);
      }
    });
    reader.start();
    List<Process> importers = new ArrayList<>();
    for (Load load : loads) {
      importers.add(new ProcessBuilder(Site.JAVA, "-classpath", Site.importerClassPath(),
          "-Dprimavera.bootstrap.home=" + site.root, "xmlimport.ImportDemoApp",
          load.net().toString()).redirectErrorStream(true)
          .redirectOutput(load.net().resolve("importer.out").toFile()).start());
    }
    for (int i = 0; i < loads.size(); i++) {
      Load load = loads.get(i);
      int status = importers.get(i).waitFor();
      Path log = load.net().resolve("SPANNET.LOG");
      Check.that(status == 0 && !Files.exists(log), "the load of " + load.net().getFileName()
          + " succeeds: status " + status + ", "
          + (Files.exists(log) ? Files.readString(log, NetDir.CHARSET) : "no log"));
    }
    loading.set(false);
    reader.join();

    // Each project as a load of its files alone makes it, in a quiet site of its own.
    Site alone = Site.bare(name + "_alone");
    alone.addUser(site.user, site.password);
    for (Load load : loads) {
      if (load.name().equals("SHARED") && load.activities() != 1300) continue;
      int status = alone.run(List.of(Site.JAVA, "-classpath", Site.importerClassPath(),
          "-Dprimavera.bootstrap.home=" + alone.root, "xmlimport.ImportDemoApp",
          load.net().toString()), Map.of(), null);
      Check.equal(0, status, "exit status of the lone load of " + load.net().getFileName());
    }
    for (int i = 1; i <= 4; i++) {
      Check.lines(Fixtures.contents(alone, "PROJECT" + i), Fixtures.contents(site, "PROJECT" + i),
          "PROJECT" + i + " loaded beside the others");
    }

    // The shared project: the first load and two whole revisions, one per load, in either order.
    Map<Integer, Integer> revisions = new LinkedHashMap<>();
    for (String row : site.rows("SELECT revision, project_id FROM projects WHERE name = 'SHARED'"
        + " ORDER BY revision")) {
      String[] f = row.split("\\|");
      int revision = Integer.parseInt(f[0]);
      long project = Long.parseLong(f[1]);
      int activities = site.count("activities WHERE project_id = " + project);
      int links = site.count("relationships r JOIN activities a ON a.activity_id = r.activity_id"
          + " WHERE a.project_id = " + project);
      Check.that(links == activities - 1, "revision " + revision + " is whole: " + activities
          + " activities, " + links + " links");
      Check.lines(List.of("activities|" + activities, "relationships|" + links),
          site.rows("SELECT table_name, rows_after FROM revision_tables WHERE project_id = "
              + project + " AND table_name IN ('activities', 'relationships') ORDER BY 1"),
          "recorded rows of revision " + revision);
      revisions.put(revision, activities);
    }
    Check.equal(List.of(1, 2, 3), new ArrayList<>(revisions.keySet()), "revisions of SHARED");
    Check.that(revisions.get(1) == 700 && revisions.containsValue(1000)
        && revisions.containsValue(1300), "one revision per load of SHARED: " + revisions);

    // Every report: no error, and the activities and links of one revision of what it shows.
    Map<String, List<Integer>> sizes = new LinkedHashMap<>();
    sizes.put("SHARED", new ArrayList<>(List.of(700)));
    for (Load load : loads) {
      sizes.computeIfAbsent(load.name(), k -> new ArrayList<>()).add(load.activities());
    }
    Check.that(!reports.isEmpty(), "the application reported");
    for (int i = 0; i < reports.size(); i++) {
      String text = reports.get(i);
      Check.equal(0, readerStatus.get(i), "exit status of report " + (i + 1) + ": " + text);
      if (text.startsWith("No project has been loaded")) continue;
      Matcher shown = SHOWN.matcher(text);
      Check.that(shown.find(), "a report: " + text);
      int activities = Integer.parseInt(shown.group(2));
      Check.that(sizes.getOrDefault(shown.group(1), List.of()).contains(activities)
              && Integer.parseInt(shown.group(3)) == activities - 1,
          "report " + (i + 1) + " shows one whole revision: " + shown.group());
    }
  }
}
