package zebapp;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The index of the projects' pages in the report folder: one link per project folder that holds
 * a page, with the page's title, so that the place where the page used to be finds every
 * project's.
 */
final class ReportIndex {
  private static final Pattern TITLE = Pattern.compile("<title>([^<]*)</title>");

  private ReportIndex() {}

  static String html(Path dir) throws IOException {
    List<String[]> pages = new ArrayList<>();
    try (DirectoryStream<Path> folders = Files.newDirectoryStream(dir, Files::isDirectory)) {
      for (Path folder : folders) {
        Path page = folder.resolve(ScheduleReport.PAGE);
        if (!Files.isRegularFile(page)) continue;
        String title = folder.getFileName().toString();
        byte[] head = new byte[4096];
        int n;
        try (var in = Files.newInputStream(page)) {
          n = in.readNBytes(head, 0, head.length);
        }
        // The title as the page holds it, already escaped.
        Matcher m = TITLE.matcher(new String(head, 0, n, StandardCharsets.UTF_8));
        pages.add(new String[] {folder.getFileName().toString(),
            m.find() ? m.group(1) : Report.escape(title),
            Files.getLastModifiedTime(page).toString()});
      }
    }
    pages.sort((a, b) -> a[0].compareTo(b[0]));
    StringBuilder out = new StringBuilder("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
        + "<title>Schedule reports</title>\n<style>body{font:13px sans-serif;margin:12px}"
        + "td,th{padding:2px 10px 2px 0;text-align:left}</style></head><body>\n"
        + "<h1>Schedule reports</h1>\n<p>Each project's report is in a folder of its own.</p>\n"
        + "<table class=\"projects\">\n<tr><th>Project</th><th>Written</th></tr>\n");
    for (String[] p : pages) {
      out.append("<tr><td><a href=\"").append(Report.escape(uri(p[0]))).append('/')
          .append(ScheduleReport.PAGE).append("\">").append(p[1]).append("</a></td><td>")
          .append(Report.escape(p[2])).append("</td></tr>\n");
    }
    return out.append("</table>\n</body></html>\n").toString();
  }

  /** A folder name as a relative link: every byte but letters, digits and "._-" encoded. */
  private static String uri(String name) {
    StringBuilder out = new StringBuilder();
    for (byte b : name.getBytes(StandardCharsets.UTF_8)) {
      char ch = (char) (b & 0xff);
      if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')
          || ch == '.' || ch == '_' || ch == '-') {
        out.append(ch);
      } else {
        out.append('%').append(String.format("%02X", b & 0xff));
      }
    }
    return out.toString();
  }
}
