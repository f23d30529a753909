package zebapp;

import java.time.DayOfWeek;
import java.time.LocalDate;
import xmlimport.WorkWeek;

/** The application's name for the schedule service's working time of a project. */
final class WorkCalendar extends WorkWeek {
  WorkCalendar(LocalDate projectDate, DayOfWeek weekStart, int daysPerWeek) {
    super(projectDate, weekStart, daysPerWeek);
  }
}
