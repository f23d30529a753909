package importertest;

import java.util.List;

/** Assertions that fail a test case with a message. */
final class Check {
  private Check() {}

  static final class Failure extends AssertionError {
    Failure(String message) {
      super(message);
    }
  }

  static void that(boolean condition, String what) {
    if (!condition) throw new Failure("expected: " + what);
  }

  static void equal(Object expected, Object actual, String what) {
    if (!expected.equals(actual)) {
      throw new Failure(what + "\n  expected: " + expected + "\n  actual:   " + actual);
    }
  }

  static void lines(List<String> expected, List<String> actual, String what) {
    if (expected.equals(actual)) return;
    StringBuilder message = new StringBuilder(what);
    message.append("\n  expected:");
    for (String e : expected) message.append("\n    ").append(e);
    message.append("\n  actual:");
    if (actual == null) {
      message.append(" (none)");
    } else {
      for (String a : actual) message.append("\n    ").append(a);
    }
    throw new Failure(message.toString());
  }
}
