package xmlimport;

import java.math.BigDecimal;
import java.time.LocalDate;
import java.util.ArrayList;
import java.util.List;

/** The schedule of one network directory, checked and ready to be loaded. */
final class Network {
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
  record CodeType(int order, char typeDigit, String title, List<CodeValue> values) {
    /** The value numbered {@code number}, or null. */
    CodeValue value(int number) {
      for (CodeValue v : values) {
        if (v.number() == number) return v;
      }
      return null;
    }
  }

  /**
   * A code value: {@code number} is its position in its type (from 0) in RUK mode and its value
   * number in Quorl mode; {@code code} is the RUK code or the Quorl value number as text.
   */
  record CodeValue(int number, String code, String description) {}

  /** One activity's value of one code type: the type's order and the value's number. */
  record CodeAssignment(int typeOrder, int valueNumber) {}

  record Activity(
      int line,
      String identifier,
      BigDecimal originalDurationHours,
      BigDecimal remainingDurationHours,
      String description,
      String startText,
      LocalDate startDate,
      List<CodeAssignment> codes) {}

  record Resource(String code, String unit, String description) {}

  record Relationship(String activity, String linkedActivity, String type, int lagHours) {}

  /** A resource assignment; a null quantity means the file left the quantity blank. */
  record Assignment(String activity, String resource, BigDecimal quantity) {}

  /** A cost line; {@code resource} is null when the line names no procurement resource (JUNK). */
  record Cost(
      String activity,
      String resource,
      String resourceText,
      String costType,
      BigDecimal amount,
      String curveCode) {}

  Project project;
  final List<CodeType> codeTypes = new ArrayList<>();
  final List<Activity> activities = new ArrayList<>();
  final List<Resource> resources = new ArrayList<>();
  final List<Relationship> relationships = new ArrayList<>();
  final List<Assignment> assignments = new ArrayList<>();
  final List<Cost> costs = new ArrayList<>();
  final List<String> curves = new ArrayList<>();
}
