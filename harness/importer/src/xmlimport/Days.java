package xmlimport;

import java.math.BigDecimal;

/** Working days as a review writes them: whole days plain, parts of a day to the hour's tick. */
final class Days {
  private Days() {}

  /** Ticks in working days: "25", "12.5", "-3". */
  static String of(long ticks) {
    if (ticks % NetworkSchedule.TICKS_PER_DAY == 0) {
      return Long.toString(ticks / NetworkSchedule.TICKS_PER_DAY);
    }
    return BigDecimal.valueOf(ticks).divide(BigDecimal.valueOf(NetworkSchedule.TICKS_PER_DAY))
        .stripTrailingZeros().toPlainString();
  }

  /** "1 day", "12.5 days". */
  static String count(long ticks) {
    return of(ticks) + (ticks == NetworkSchedule.TICKS_PER_DAY ? " day" : " days");
  }

  /** Hours in working days. */
  static String ofHours(long hours) {
    return of(hours * NetworkSchedule.TICKS_PER_HOUR);
  }

  /** A signed number of days: "+75", "-3", "0". */
  static String signed(long days) {
    return days > 0 ? "+" + days : Long.toString(days);
  }

  /** Signed ticks in days: "+12.5", "-1", "0". */
  static String signedOf(long ticks) {
    return ticks > 0 ? "+" + of(ticks) : of(ticks);
  }
}
