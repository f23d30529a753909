package xmlimport;

import java.time.LocalDate;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** The pieces of a network directory that are read whole: the project line and the code lists. */
final class Network {
  private Network() {}

  /** The project line of Misc.Tmp. The password is used for the login only and never stored. */
  record Project(
      int line,
      String name,
      String title,
      String epsId,
      String epsName,
      String obsName,
      String userName,
      String password,
      LocalDate projectDate,
      String weekStartDay,
      int daysPerWeek,
      String runMode) {}

  /** A code type of Code.Tmp: its place among the title lines (from 0), type digit and title. */
  record CodeType(int order, char typeDigit, String title, List<CodeValue> values,
      Map<Integer, CodeValue> byNumber) {
    CodeType(int order, char typeDigit, String title) {
      this(order, typeDigit, title, new ArrayList<>(), new HashMap<>());
    }

    /** The value numbered {@code number}, or null. */
    CodeValue value(int number) {
      return byNumber.get(number);
    }

    void add(CodeValue v) {
      values.add(v);
      byNumber.put(v.number(), v);
    }
  }

  /**
   * A code value: {@code number} is its position in its type (from 0) in RUK mode and its value
   * number in Quorl mode; {@code code} is the RUK code or the Quorl value number as text.
   */
  record CodeValue(int number, String code, String description) {}

  /**
   * Receives the rows of a network directory as they are read and checked. Activities and
   * resources are numbered from 0 in the order they are handed over; the other rows name them
   * by these numbers. Nothing is handed over from a line with a problem.
   */
  interface Sink {
    /** The code types of Code.Tmp, complete, before the first activity. */
    void codeTypes(List<CodeType> types);

    void resource(int index, String code, String unit, String description);

    /**
     * An activity; {@code codes} holds {@code codeCount} pairs (type order, value number). A
     * duration is in hours.
     */
    void activity(int index, int line, String identifier, double originalHours,
        double remainingHours, String description, String startText, LocalDate startDate,
        int[] codes, int codeCount);

    void relationship(int activity, int linkedActivity, String type, int lagHours);

    /** A resource assignment; a NaN quantity means the file left it blank. */
    void assignment(int activity, int resource, double quantity);

    /** A cost; {@code resource} is -1 when the line names no procurement resource (JUNK). */
    void cost(int activity, int resource, String resourceText, String costType, double amount,
        String curveCode);

    void curve(int seq, String definition);
  }
}
