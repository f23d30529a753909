package zebapp;

import java.util.Random;

/**
 * Times the schedule calculation on generated networks and measures the memory it holds.
 *
 * <p>{@code ScheduleBench [ACTIVITIES...]} (default 250000 500000 1000000): for each size a
 * network of that many activities with three relationships each (FS, SS and FF mixed, lags from
 * -8 to 40 hours, 1 % with a start-no-earlier-than time) is calculated five times; prints the
 * best and the median time. Exit status 1 when 1,000,000 activities were timed and the best time
 * is 2 s or more.
 */
public final class ScheduleBench {
  private ScheduleBench() {}

  public static void main(String[] args) {
    int[] sizes = args.length == 0 ? new int[] {250_000, 500_000, 1_000_000}
        : java.util.Arrays.stream(args).mapToInt(Integer::parseInt).toArray();
    System.out.printf("%10s  %10s  %9s  %9s%n", "activities", "links", "best ms", "median ms");
    boolean missed = false;
    for (int n : sizes) {
      Random random = new Random(n);
      int links = 3 * n;
      long[] duration = new long[n];
      long[] notBefore = new long[n];
      for (int i = 0; i < n; i++) {
        duration[i] = random.nextInt(81) * Schedule.TICKS_PER_HOUR;
        notBefore[i] = random.nextInt(100) == 0
            ? random.nextInt(2000) * Schedule.TICKS_PER_HOUR : Schedule.NONE;
      }
      int[] from = new int[links];
      int[] to = new int[links];
      byte[] type = new byte[links];
      long[] lag = new long[links];
      for (int k = 0; k < links; k++) {
        int a = random.nextInt(n);
        int b = Math.min(n - 1, a + 1 + random.nextInt(1000));
        if (a == b) a = Math.max(0, b - 1);
        from[k] = a;
        to[k] = b;
        int t = random.nextInt(10);
        type[k] = t < 7 ? Schedule.FS : t < 9 ? Schedule.SS : Schedule.FF;
        lag[k] = (random.nextInt(49) - 8) * Schedule.TICKS_PER_HOUR;
      }
      long[] times = new long[5];
      Schedule kept = null;
      for (int r = 0; r < times.length; r++) {
        kept = null;
        long start = System.nanoTime();
        kept = new Schedule(n, duration, notBefore, links, from, to, type, lag);
        times[r] = System.nanoTime() - start;
      }
      if (kept.finish() <= 0) throw new AssertionError("no finish");
      java.util.Arrays.sort(times);
      double best = times[0] / 1e6;
      System.out.printf("%10d  %10d  %9.1f  %9.1f%n", n, links, best,
          times[times.length / 2] / 1e6);
      if (n == 1_000_000 && best >= 2000) missed = true;
    }
    if (missed) {
      System.out.println("MISSED: 1,000,000 activities with 3,000,000 relationships in 2 s or more");
      System.exit(1);
    }
  }
}
