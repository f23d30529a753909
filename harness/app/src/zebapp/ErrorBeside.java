package zebapp;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

/**
 * Where a failed report goes: beside the last good one, which stays as it was, so that an import
 * that holds or damages the database never takes away the schedule last shown. A good report
 * removes the error files again.
 */
final class ErrorBeside {
  static final String PAGE = "schedule-report-error.html";
  static final String TEXT = "schedule-report-error.txt";

  private ErrorBeside() {}

  /** Writes the failed report's text and page beside the report; returns the page's path. */
  static Path write(Path dir, String text, String html) throws IOException {
    Files.createDirectories(dir);
    replace(dir.resolve(TEXT), text);
    Path page = dir.resolve(PAGE).toAbsolutePath();
    replace(page, html);
    return page;
  }

  /** Removes the error files of an earlier failed report. */
  static void clear(Path dir) throws IOException {
    Files.deleteIfExists(dir.resolve(TEXT));
    Files.deleteIfExists(dir.resolve(PAGE));
  }

  /** Writes {@code content} to {@code file} through a temporary file, so no one sees half of it. */
  static void replace(Path file, String content) throws IOException {
    Path temporary = file.resolveSibling(file.getFileName() + ".part");
    Files.writeString(temporary, content, StandardCharsets.UTF_8);
    Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
  }
}
