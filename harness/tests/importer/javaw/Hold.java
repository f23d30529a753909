package javawtest;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

/**
 * Stands in for an importer that is ended while it works. In the folder given as its argument it
 * writes "environment" (whether the module's default password variable reached it) and "started"
 * (its process id), then waits for a file "go" and writes "loaded".
 */
public final class Hold {
  private Hold() {}

  public static void main(String[] args) throws Exception {
    Path folder = Path.of(args[0]);
    boolean inherited = System.getenv("ZEBEXPORT_DEFAULT_PASSWORD") != null;
    Files.writeString(folder.resolve("environment"), inherited ? "inherited" : "absent");
    Path part = folder.resolve("started.part");
    Files.writeString(part, Long.toString(ProcessHandle.current().pid()));
    Files.move(part, folder.resolve("started"), StandardCopyOption.ATOMIC_MOVE);
    Path go = folder.resolve("go");
    // Gives up after two minutes, so that a test that fails leaves nothing running for long.
    for (int i = 0; i < 2400 && !Files.exists(go); i++) {
      Thread.sleep(50);
    }
    Files.writeString(folder.resolve(Files.exists(go) ? "loaded" : "gave-up"), "");
  }
}
