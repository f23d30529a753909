package zebapp;

import xmlimport.NetworkSchedule;

/** The application's name for the schedule service's critical path calculation. */
final class Schedule extends NetworkSchedule {
  Schedule(int count, long[] durationTicks, long[] notBefore, int links, int[] from, int[] to,
      byte[] type, long[] lagTicks) {
    super(count, durationTicks, notBefore, links, from, to, type, lagTicks);
  }
}
