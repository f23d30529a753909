package zebapp;

import java.time.DayOfWeek;
import java.time.LocalDate;

/**
 * The project's working time: {@code daysPerWeek} working days a week from {@code weekStart} on,
 * 8 working hours a day, counted from the first working hour of the project start day (the
 * project date, or the next working day when the date is not one).
 */
final class WorkCalendar {
  static final int HOURS_PER_DAY = 8;

  private final DayOfWeek weekStart;
  private final int daysPerWeek;
  private final LocalDate start;
  /** The day of the week that {@code start} falls on, counted from {@code weekStart} (0-based). */
  private final int startPosition;

  /** A calendar from {@code projectDate}; {@code daysPerWeek} outside 1-7 is taken as 7 or 1. */
  WorkCalendar(LocalDate projectDate, DayOfWeek weekStart, int daysPerWeek) {
    this.weekStart = weekStart;
    this.daysPerWeek = Math.max(1, Math.min(7, daysPerWeek));
    LocalDate day = projectDate;
    while (!isWorkingDay(day)) day = day.plusDays(1);
    this.start = day;
    this.startPosition = position(day);
  }

  /** The first working day: the project date or the working day after it. */
  LocalDate start() {
    return start;
  }

  int daysPerWeek() {
    return daysPerWeek;
  }

  DayOfWeek weekStart() {
    return weekStart;
  }

  /** True when {@code day} is one of the working days of its week. */
  boolean isWorkingDay(LocalDate day) {
    return position(day) < daysPerWeek;
  }

  /**
   * The working days from the start to the first working day on or after {@code date}; negative
   * for a date before the start.
   */
  long workingDaysTo(LocalDate date) {
    long days = date.toEpochDay() - start.toEpochDay();
    long weeks = Math.floorDiv(days + startPosition, 7);
    int position = Math.floorMod(days + startPosition, 7);
    return weeks * daysPerWeek + Math.min(position, daysPerWeek) - startPosition;
  }

  /** The working hours from the start to the first working hour on or after {@code date}. */
  long hoursTo(LocalDate date) {
    return workingDaysTo(date) * HOURS_PER_DAY;
  }

  /** The date of working day {@code day} (0 = the start day; negative days lie before it). */
  LocalDate dateOfDay(long day) {
    long counted = day + startPosition;
    long weeks = Math.floorDiv(counted, daysPerWeek);
    long rest = Math.floorMod(counted, daysPerWeek);
    return start.plusDays(weeks * 7 + rest - startPosition);
  }

  private int position(LocalDate day) {
    return Math.floorMod(day.getDayOfWeek().getValue() - weekStart.getValue(), 7);
  }
}
