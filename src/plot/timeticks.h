// The ticks of a time axis: instants at round steps of the calendar or the clock of a time zone,
// labelled for their step.
#pragma once

#include "plot/ticks.h"

#include <QTimeZone>

namespace vela {

// About `most` ticks (at most mostTicks) between a and b, seconds since 1970-01-01 UTC in either
// order, at the smallest round step that keeps them that few: 1, 2 or 5 µs to 500 ms; 1, 2, 5, 10,
// 15 or 30 seconds or minutes; 1, 2, 3, 6 or 12 hours; 1, 2, 7 or 14 days; 1, 2, 3 or 6 months; 1,
// 2 or 5 × 10^k years. Steps of a day and longer start at the local midnight (the first moment of
// the day where a change of the clock skips midnight) of days counted from Monday 1970-01-05, of
// months counted from January, of years counted from year 0; shorter ones fall on round times of
// the local clock. The finest step is 1 µs. Only instants within about 285,000 years of 1970 have
// ticks; none for an empty or non-finite range.
// A label tells the step's unit and the finer ones ("2026", "Mar", "Mar 14", "14:30", "14:30:15",
// "14:30:15.250", "14:30:15.000125"), and the larger ones at the first tick and where they change
// ("Mar 2026", "Mar 14 2026", "Mar 15 00:00"); years are written as ISO 8601 does ("0000" is 1 BC,
// "-0001" 2 BC).
Ticks timeTicks(double a, double b, int most, const QTimeZone &zone);

} // namespace vela
