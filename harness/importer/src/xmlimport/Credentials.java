package xmlimport;

/** The rules for user names and passwords, shared by the user tool and the login. */
final class Credentials {
  static final int MAX_NAME = 64;

  private Credentials() {}

  /**
   * Why {@code name} cannot be a user name, or null when it can: printable characters only, no
   * "|" (the separator of Misc.Tmp, where the importer reads it), no blank at either end, 1 to 64
   * characters.
   */
  static String nameProblem(String name) {
    if (name.isEmpty()) return "a user name cannot be empty";
    if (name.length() > MAX_NAME) {
      return "a user name has at most " + MAX_NAME + " characters, not " + name.length();
    }
    if (name.charAt(0) == ' ' || name.charAt(name.length() - 1) == ' ') {
      return "a user name cannot begin or end with a blank";
    }
    for (int i = 0; i < name.length(); i++) {
      char ch = name.charAt(i);
      if (ch == '|') return "a user name cannot hold \"|\"";
      if (Character.isISOControl(ch) || Character.isWhitespace(ch) && ch != ' '
          || Character.getType(ch) == Character.FORMAT || Character.isSurrogate(ch)
          || Character.getType(ch) == Character.UNASSIGNED) {
        return "a user name holds only printable characters (character " + (i + 1) + " is not)";
      }
    }
    return null;
  }

  /**
   * Why {@code password} cannot be a password, or null: it cannot hold a NUL character (the
   * hash would not tell it from the password without it) or a line break.
   */
  static String passwordProblem(char[] password) {
    for (char ch : password) {
      if (ch == '\0') return "a password cannot hold a NUL character";
      if (ch == '\n' || ch == '\r') return "a password cannot hold a line break";
    }
    return null;
  }

  /**
   * Why {@code password} cannot be given to a user, or null: besides {@link #passwordProblem}, it
   * cannot hold "|", the field separator of Misc.Tmp, which carries the password to the importer
   * and would be split by it (the login then fails, and the rest of the password stays in the
   * file as a field of its own).
   */
  static String newPasswordProblem(char[] password) {
    String problem = passwordProblem(password);
    if (problem != null) return problem;
    for (char ch : password) {
      if (ch == '|') {
        return "a password cannot hold \"|\", the field separator of Misc.Tmp, which carries it"
            + " to the importer";
      }
    }
    return null;
  }
}
