package zebapp;

import java.math.BigDecimal;
import java.text.DecimalFormat;
import java.text.DecimalFormatSymbols;
import java.util.Locale;

/** How the report writes numbers. */
final class Text {
  private Text() {}

  /** Ticks as hours, without a point when whole: 8000 is "8", 12500 "12.5", -4000 "-4". */
  static String hours(long ticks) {
    long whole = ticks / Schedule.TICKS_PER_HOUR;
    long part = Math.abs(ticks % Schedule.TICKS_PER_HOUR);
    if (part == 0) return Long.toString(whole);
    String digits = String.format(Locale.ROOT, "%03d", part).replaceAll("0+$", "");
    return (ticks < 0 && whole == 0 ? "-" : "") + whole + "." + digits;
  }

  /** Ticks as working days of 8 hours, to one decimal: 12000 is "1.5". */
  static String days(long ticks) {
    return String.format(Locale.ROOT, "%.1f", ticks / (double) Schedule.TICKS_PER_DAY);
  }

  /** An amount with thousands separators and two decimals, exactly: "1,234,567.50". */
  static String amount(BigDecimal value) {
    DecimalFormat f = new DecimalFormat("#,##0.00", DecimalFormatSymbols.getInstance(Locale.ROOT));
    return f.format(value);
  }

  /** A CSV field: quoted (quotes doubled) when it holds a comma, quote or line end. */
  static String csv(String value) {
    for (int i = 0; i < value.length(); i++) {
      char ch = value.charAt(i);
      if (ch == ',' || ch == '"' || ch == '\n' || ch == '\r') {
        return '"' + value.replace("\"", "\"\"") + '"';
      }
    }
    return value;
  }
}
