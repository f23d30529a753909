package xmlimport;

import java.net.URLDecoder;
import java.nio.charset.StandardCharsets;
import java.util.Locale;
import java.util.Set;

/**
 * The parts of a PostgreSQL JDBC URL that name a login:
 * {@code jdbc:postgresql://HOST[:PORT]/DATABASE[?user=USER&...]}. Without a port it is 5432, without
 * a user the name of the account the program runs as (as the driver does).
 */
record PostgresUrl(String host, int port, String database, String user) {
  static final String PREFIX = "jdbc:postgresql:";

  /** Whether {@code url} names a PostgreSQL database. */
  static boolean names(String url) {
    return url.startsWith(PREFIX);
  }

  /**
   * The parts of {@code url}; IllegalArgumentException with a message for the log when unusable.
   * A URL that carries a secret (a "password" parameter of any spelling, or a user and password
   * before the host, USER:PASSWORD@HOST, which the driver does not read and would take for a host
   * name) or names a connection service (a "service" parameter, whose file may hold a password)
   * is refused before anything else, and no message repeats such a URL. So is a URL that names
   * its server again in its parameters (host=, port=, dbname=, or PGHOST=, PGPORT=, PGDBNAME=),
   * which the driver takes instead of HOST:PORT/DATABASE: the password looked up for the one
   * server would go to the other, and the messages would name the wrong one.
   */
  static PostgresUrl parse(String url) {
    String credentials = credentialsProblem(url);
    if (credentials != null) throw new IllegalArgumentException(credentials);
    if (!url.startsWith(PREFIX + "//")) {
      throw new IllegalArgumentException("the PostgreSQL URL " + url
          + " must have the form jdbc:postgresql://HOST:PORT/DATABASE");
    }
    String rest = url.substring(PREFIX.length() + 2);
    String query = "";
    int question = rest.indexOf('?');
    if (question >= 0) {
      query = rest.substring(question + 1);
      rest = rest.substring(0, question);
    }
    int slash = rest.indexOf('/');
    if (slash <= 0 || slash == rest.length() - 1) {
      throw new IllegalArgumentException("the PostgreSQL URL " + url
          + " names no host or no database (jdbc:postgresql://HOST:PORT/DATABASE)");
    }
    String hostPort = rest.substring(0, slash);
    String database = decode(rest.substring(slash + 1));
    // The first of several hosts is the one a password is looked up for.
    int comma = hostPort.indexOf(',');
    if (comma >= 0) hostPort = hostPort.substring(0, comma);
    String host = hostPort;
    int port = 5432;
    int colon = hostPort.lastIndexOf(':');
    if (colon >= 0 && colon > hostPort.lastIndexOf(']')) {
      host = hostPort.substring(0, colon);
      try {
        port = Integer.parseInt(hostPort.substring(colon + 1));
      } catch (NumberFormatException e) {
        throw new IllegalArgumentException("the PostgreSQL URL " + url + " has no valid port");
      }
    }
    if (host.startsWith("[") && host.endsWith("]")) host = host.substring(1, host.length() - 1);
    String user = null;
    for (String parameter : query.split("&")) {
      int equals = parameter.indexOf('=');
      String key = decode(equals < 0 ? parameter : parameter.substring(0, equals));
      if (SERVER_KEYS.contains(key.toLowerCase(Locale.ROOT))) {
        throw new IllegalArgumentException("jdbc.url must name its server once, before the"
            + " parameters: jdbc:postgresql://HOST:PORT/DATABASE, without " + key + "=");
      }
      if (key.equals("user") && equals >= 0) user = decode(parameter.substring(equals + 1));
    }
    if (user == null || user.isEmpty()) user = System.getProperty("user.name", "");
    return new PostgresUrl(host, port, database, user);
  }

  /**
   * The parameters that the driver takes for the host, port and database in place of those
   * before the "?" (it reads "host", "port" and "dbname" in any case as PGHOST, PGPORT and
   * PGDBNAME), in lower case.
   */
  private static final Set<String> SERVER_KEYS =
      Set.of("host", "port", "dbname", "pghost", "pgport", "pgdbname");

  /**
   * The message that refuses {@code url} for the secret it carries or may bring from a file, or
   * null. The driver reads a connection service file (the system property
   * org.postgresql.pgservicefile, else the file that PGSERVICEFILE names, else
   * ~/.pg_service.conf, else pg_service.conf in the folder that PGSYSCONFDIR names) only for a
   * "service" parameter, and takes a password from it whoever may read the file; it also logs a
   * mistyped line of it, the password with it. Such a file is commonly shared, and the server
   * and the user that it could give, the importer's URL names itself: the parameter is refused.
   */
  static String credentialsProblem(String url) {
    int question = url.indexOf('?');
    String address = question < 0 ? url : url.substring(0, question);
    if (address.indexOf('@') >= 0) {
      return "jdbc.url must not name a user or password before the host (USER:PASSWORD@HOST):"
          + " give the user as ?user=ROLE and the password in a pgpass file"
          + " (jdbc.password.file)";
    }
    if (question >= 0) {
      for (String parameter : url.substring(question + 1).split("&")) {
        int equals = parameter.indexOf('=');
        String key = equals < 0 ? parameter : parameter.substring(0, equals);
        String decoded;
        try {
          decoded = decode(key);
        } catch (IllegalArgumentException e) {
          decoded = key;
        }
        String lower = decoded.strip().toLowerCase(Locale.ROOT);
        if (lower.contains("password")) {
          return "jdbc.url must not hold a password: give it in a pgpass file ("
              + Settings.PASSWORD_FILE_KEY + ")";
        }
        if (lower.equals("service")) {
          return "jdbc.url must not name a connection service (service=), whose file the"
              + " driver would read whoever may read it: give the server as"
              + " jdbc:postgresql://HOST:PORT/DATABASE?user=ROLE and the password in a pgpass"
              + " file (" + Settings.PASSWORD_FILE_KEY + ")";
        }
      }
    }
    return null;
  }

  private static String decode(String text) {
    return URLDecoder.decode(text, StandardCharsets.UTF_8);
  }
}
