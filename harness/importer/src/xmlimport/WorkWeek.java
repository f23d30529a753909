package xmlimport;

import java.time.DayOfWeek;
import java.time.LocalDate;

/**
 * The project's working time: {@code daysPerWeek} working days a week from {@code weekStart} on,
 * 8 working hours a day, counted from the first working hour of the project start day (the
 * project date, or the next working day when the date is not one).
 */
public class WorkWeek {
  public static final int HOURS_PER_DAY = 8;

  private final DayOfWeek weekStart;
  private final int daysPerWeek;
  private final LocalDate start;
  /** The day of the week that {@code start} falls on, counted from {@code weekStart} (0-based). */
  private final int startPosition;

  /** A calendar from {@code projectDate}; {@code daysPerWeek} outside 1-7 is taken as 7 or 1. */
  public WorkWeek(LocalDate projectDate, DayOfWeek weekStart, int daysPerWeek) {
    this.weekStart = weekStart;
    this.daysPerWeek = Math.max(1, Math.min(7, daysPerWeek));
    LocalDate day = projectDate;
    while (!isWorkingDay(day)) day = day.plusDays(1);
    this.start = day;
    this.startPosition = position(day);
  }

  /** The first working day: the project date or the working day after it. */
  public LocalDate start() {
    return start;
  }

  public int daysPerWeek() {
    return daysPerWeek;
  }

  public DayOfWeek weekStart() {
    return weekStart;
  }

  /** True when {@code day} is one of the working days of its week. */
  public boolean isWorkingDay(LocalDate day) {
    return position(day) < daysPerWeek;
  }

  /**
   * The working days from the start to the first working day on or after {@code date}; negative
   * for a date before the start.
   */
  public long workingDaysTo(LocalDate date) {
    long days = date.toEpochDay() - start.toEpochDay();
    long weeks = Math.floorDiv(days + startPosition, 7);
    int position = Math.floorMod(days + startPosition, 7);
    return weeks * daysPerWeek + Math.min(position, daysPerWeek) - startPosition;
  }

  /** The working hours from the start to the first working hour on or after {@code date}. */
  public long hoursTo(LocalDate date) {
    return workingDaysTo(date) * HOURS_PER_DAY;
  }

  /** The date of working day {@code day} (0 = the start day; negative days lie before it). */
  public LocalDate dateOfDay(long day) {
    long counted = day + startPosition;
    long weeks = Math.floorDiv(counted, daysPerWeek);
    long rest = Math.floorMod(counted, daysPerWeek);
    return start.plusDays(weeks * 7 + rest - startPosition);
  }

  /**
   * The date and time of a start at {@code ticks} (thousandths of a working hour from the
   * start): working days run from 08:00 to 16:00.
   */
  public java.time.LocalDateTime startTime(long ticks) {
    long ticksPerDay = 1000L * HOURS_PER_DAY;
    long day = Math.floorDiv(ticks, ticksPerDay);
    long within = Math.floorMod(ticks, ticksPerDay);
    return dateOfDay(day).atTime(DAY_START).plusSeconds(within * 3600 / 1000);
  }

  /**
   * The date and time of a finish at {@code ticks}: the end of a working day is 16:00 of that
   * day, not 08:00 of the next.
   */
  public java.time.LocalDateTime finishTime(long ticks) {
    long ticksPerDay = 1000L * HOURS_PER_DAY;
    if (ticks > 0 && Math.floorMod(ticks, ticksPerDay) == 0) {
      return dateOfDay(ticks / ticksPerDay - 1).atTime(DAY_START.plusHours(HOURS_PER_DAY));
    }
    return startTime(ticks);
  }

  /** The first working hour of a day. */
  public static final java.time.LocalTime DAY_START = java.time.LocalTime.of(8, 0);

  private int position(LocalDate day) {
    return Math.floorMod(day.getDayOfWeek().getValue() - weekStart.getValue(), 7);
  }
}
