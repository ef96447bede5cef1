"""A time axis ticks round steps of the calendar and of the clock of its time zone, each labelled for
its step, at any date and for any range."""
import datetime as dt
import itertools
import zoneinfo

import pytest

import vela.plot
from support.process import REPORT, output_lines, report, with_address_space_limit

UTC = dt.timezone.utc


def at(text, tz="UTC"):
    """Seconds since 1970 of an ISO date and time read on the clock of the zone named tz."""
    return dt.datetime.fromisoformat(text).replace(tzinfo=zoneinfo.ZoneInfo(tz)).timestamp()


def stepping(first, step, count, tz="UTC"):
    """count instants from first (ISO, on the clock of tz) a step apart on its calendar or clock:
    ("months", n), ("days", n) or a timedelta."""
    start = dt.datetime.fromisoformat(first)
    for k in range(count):
        if isinstance(step, dt.timedelta):
            local = start + k * step
        elif step[0] == "days":
            local = start + dt.timedelta(days=k * step[1])
        else:
            year, month = divmod(start.month - 1 + k * step[1], 12)
            local = start.replace(year=start.year + year, month=month + 1)
        yield local.replace(tzinfo=zoneinfo.ZoneInfo(tz)).timestamp()


def years(n):
    return "months", 12 * n


def days(n):
    return "days", n


def months(n):
    return "months", n


MS, US = dt.timedelta(milliseconds=1), dt.timedelta(microseconds=1)
HOUR, MINUTE, SECOND = dt.timedelta(hours=1), dt.timedelta(minutes=1), dt.timedelta(seconds=1)


@pytest.mark.parametrize("lo, hi, first, step, labels", [
    ("1530-05-01", "2026-05-01", "1600-01-01", years(100), ["1600", "1700", "1800", "1900", "2000"]),
    ("1937-05-01", "2036-05-01", "1940-01-01", years(20), ["1940", "1960", "1980", "2000", "2020"]),
    ("1996-02-10", "2026-02-10", "2000-01-01", years(10), ["2000", "2010", "2020"]),
    ("2019-07-01", "2026-03-01", "2020-01-01", years(2), ["2020", "2022", "2024", "2026"]),
    ("2021-07-01", "2026-03-01", "2022-01-01", years(1), ["2022", "2023", "2024", "2025", "2026"]),
    ("2024-08-20", "2026-02-20", "2025-01-01", months(6), ["Jan 2025", "Jul", "Jan 2026"]),
    ("2025-09-01", "2026-04-01", "2025-09-01", months(2), ["Sep 2025", "Nov", "Jan 2026", "Mar"]),
    ("2025-10-15", "2026-03-15", "2025-11-01", months(1), ["Nov 2025", "Dec", "Jan 2026", "Feb", "Mar"]),
    ("2026-01-10", "2026-03-20", "2026-01-19", days(14), ["Jan 19 2026", "Feb 2", "Feb 16", "Mar 2", "Mar 16"]),
    ("2026-01-20", "2026-02-10", "2026-01-26", days(7), ["Jan 26 2026", "Feb 2", "Feb 9"]),  # Mondays
    ("2025-12-29", "2026-01-06", "2025-12-30", days(2), ["Dec 30 2025", "Jan 1 2026", "Jan 3", "Jan 5"]),
    ("1800-02-26", "1800-03-04", "1800-02-27", days(2), ["Feb 27 1800", "Mar 1", "Mar 3"]),  # no leap day
    ("2026-03-10T12:00", "2026-03-15T12:00", "2026-03-11", days(1), ["Mar 11 2026", "Mar 12", "Mar 13", "Mar 14", "Mar 15"]),
    ("2026-03-13T20:00", "2026-03-15T01:00", "2026-03-14T00:00", 6 * HOUR,
     ["Mar 14 2026 00:00", "06:00", "12:00", "18:00", "Mar 15 00:00"]),
    ("2026-03-14T09:45", "2026-03-14T14:10", "2026-03-14T10:00", HOUR, ["Mar 14 2026 10:00", "11:00", "12:00", "13:00", "14:00"]),
    ("2026-03-14T14:07", "2026-03-14T15:02", "2026-03-14T14:15", 15 * MINUTE, ["Mar 14 2026 14:15", "14:30", "14:45", "15:00"]),
    ("2026-03-14T14:28", "2026-03-14T14:32", "2026-03-14T14:28", MINUTE, ["Mar 14 2026 14:28", "14:29", "14:30", "14:31", "14:32"]),
    ("2026-03-14T14:29:53", "2026-03-14T14:30:25", "2026-03-14T14:30", 10 * SECOND, ["Mar 14 2026 14:30:00", "14:30:10", "14:30:20"]),
    ("1969-12-31T23:59:58.5", "1970-01-01T00:00:01.5", "1969-12-31T23:59:59", SECOND,
     ["Dec 31 1969 23:59:59", "Jan 1 1970 00:00:00", "00:00:01"]),
    ("2026-03-14T14:30:15.3", "2026-03-14T14:30:15.9", "2026-03-14T14:30:15.4", 200 * MS,
     ["Mar 14 2026 14:30:15.400", "14:30:15.600", "14:30:15.800"]),
    ("2026-03-14T14:30:15.118", "2026-03-14T14:30:15.131", "2026-03-14T14:30:15.120", 5 * MS,
     ["Mar 14 2026 14:30:15.120", "14:30:15.125", "14:30:15.130"]),
    ("2026-03-14T14:30:15.123100", "2026-03-14T14:30:15.123900", "2026-03-14T14:30:15.123200", 200 * US,
     ["Mar 14 2026 14:30:15.123200", "14:30:15.123400", "14:30:15.123600", "14:30:15.123800"]),
    ("2026-03-14T14:30:15.123401", "2026-03-14T14:30:15.123448", "2026-03-14T14:30:15.123410", 10 * US,
     ["Mar 14 2026 14:30:15.123410", "14:30:15.123420", "14:30:15.123430", "14:30:15.123440"]),
    ("1900-01-01T00:00:00.000001", "1900-01-01T00:00:00.000009", "1900-01-01T00:00:00.000002", 2 * US,
     ["Jan 1 1900 00:00:00.000002", "00:00:00.000004", "00:00:00.000006", "00:00:00.000008"]),
    ("9999-12-31T23:59:58.5", "9999-12-31T23:59:59.999", "9999-12-31T23:59:58.5", 500 * MS,
     ["Dec 31 9999 23:59:58.500", "23:59:59.000", "23:59:59.500"]),
])
def test_ticks_fall_on_round_steps_labelled_for_them(lo, hi, first, step, labels):
    ticks = vela.plot.time_ticks(at(lo), at(hi), 5)
    assert [label for _, label in ticks] == labels
    assert [value for value, _ in ticks] == list(stepping(first, step, len(labels)))
    assert vela.plot.time_ticks(at(hi), at(lo), 5) == ticks


def test_the_last_second_of_9999_steps_into_year_10000():
    ticks = vela.plot.time_ticks(at("9999-12-31T23:59"), at("9999-12-31T23:59:59.999999"), 6)
    assert [label for _, label in ticks] == ["Dec 31 9999 23:59:00", "23:59:10", "23:59:20", "23:59:30", "23:59:40",
                                             "23:59:50", "Jan 1 10000 00:00:00"]
    assert [value for value, _ in ticks] == [at("9999-12-31T23:59") + 10 * k for k in range(7)]


def test_years_are_written_as_iso_8601_does_down_to_1_bc_and_beyond():
    year_1 = at("0001-01-01")
    jan_1 = [year_1 - (366 + 365) * 86400, year_1 - 366 * 86400, year_1, at("0002-01-01")]  # year 0 was a leap year
    assert vela.plot.time_ticks(year_1 - 913 * 86400, year_1 + 548 * 86400, 5) == list(zip(jan_1, ["-0001", "0000", "0001", "0002"]))
    months = vela.plot.time_ticks(year_1 - 92 * 86400, year_1 + 10 * 86400, 5)
    assert [label for _, label in months] == ["Oct 0000", "Nov", "Dec", "Jan 0001"]


@pytest.mark.parametrize("tz, day, hours", [
    ("Europe/Berlin", "2026-03-29", 23),
    ("Europe/Berlin", "2026-10-25", 25),
    ("America/Sao_Paulo", "2018-11-04", 23),  # whose clock skipped midnight: the day starts at 01:00
])
def test_days_start_at_local_midnight_across_a_change_of_the_clock(tz, day, hours):
    change = dt.date.fromisoformat(day)
    dates = [change + dt.timedelta(days=k) for k in range(-3, 4)]
    ticks = vela.plot.time_ticks(at(dates[0].isoformat(), tz), at(dates[-1].isoformat(), tz), 7, tz)
    midnights = [at(date.isoformat(), tz) for date in dates]
    assert [value for value, _ in ticks] == midnights
    labels = [f"{date:%b} {date.day}" for date in dates]
    labels[0] += f" {change.year}"
    assert [label for _, label in ticks] == labels
    lengths = [(b - a) / 3600 for a, b in itertools.pairwise(midnights)]
    assert lengths == [24, 24, 24, hours, 24, 24]


@pytest.mark.parametrize("day, labels", [
    ("2026-03-29", ["Mar 29 2026 00:00", "01:00", "03:00", "04:00", "05:00"]),
    ("2026-10-25", ["Oct 25 2026 00:00", "01:00", "02:00", "02:00", "03:00", "04:00", "05:00"]),
])
def test_hours_follow_the_local_clock_through_a_change(day, labels):
    ticks = vela.plot.time_ticks(at(day, "Europe/Berlin"), at(f"{day}T05:00", "Europe/Berlin"), 6, "Europe/Berlin")
    assert [label for _, label in ticks] == labels
    assert [b - a for (a, _), (b, _) in itertools.pairwise(ticks)] == [3600] * (len(labels) - 1)


@pytest.mark.parametrize("tz, lo, hi, first, step, labels", [
    ("Asia/Kathmandu", "2026-03-14T03:00", "2026-03-14T23:00", "2026-03-14T06:00", 6 * HOUR,
     ["Mar 14 2026 06:00", "12:00", "18:00"]),  # 5:45 ahead of UTC
    ("Asia/Tokyo", "2026-12-31T20:00", "2027-01-01T03:00", "2026-12-31T20:00", 2 * HOUR,
     ["Dec 31 2026 20:00", "22:00", "Jan 1 2027 00:00", "02:00"]),
    ("America/New_York", "1950-01-10", "1950-03-15", "1950-01-16", days(14),  # every other Monday from 1970-01-05
     ["Jan 16 1950", "Jan 30", "Feb 13", "Feb 27", "Mar 13"]),
    ("Pacific/Auckland", "2026-01-20T12:00", "2026-06-20", "2026-02-01", months(1), ["Feb 2026", "Mar", "Apr", "May", "Jun"]),
])
def test_ticks_are_round_on_the_clock_and_calendar_of_the_zone(tz, lo, hi, first, step, labels):
    ticks = vela.plot.time_ticks(at(lo, tz), at(hi, tz), 5, tz)
    assert [label for _, label in ticks] == labels
    assert [value for value, _ in ticks] == list(stepping(first, step, len(labels), tz))


def test_a_zone_qt_does_not_know_is_named():
    with pytest.raises(ValueError, match="^time_ticks\\(\\): unknown time zone 'Mars/Olympus_Mons'$"):
        vela.plot.time_ticks(0, 1, tz="Mars/Olympus_Mons")


@pytest.mark.parametrize("lo, hi, most", [(0, float("nan"), 5), (float("-inf"), 0, 5), (3, 3, 5), (0, 86400, 0)])
def test_an_empty_or_unbounded_range_has_no_ticks(lo, hi, most):
    assert vela.plot.time_ticks(lo, hi, most) == []


def test_any_finite_range_gets_its_few_ticks_at_once():
    code = with_address_space_limit("""
        import json
        import vela.plot
        from support.process import REPORT
        ranges = [(-1e308, 1e308), (1e308, -1e308), (-1e308, -1e307), (8.9e12, 1e308), (-9e12 - 1, -9e12 + 1),
                  (1.7e9, 1.7e9 + 1e-12), (0, 1e-12), (-2.5e-7, 2.5e-7), (1e12, 1e12 + 0.5)]
        counts = [len(vela.plot.time_ticks(lo, hi, most, tz)) for lo, hi in ranges for most in (1, 10, 2**31 - 1)
                  for tz in ("UTC", "Europe/Berlin")]
        labels = [[label for _, label in vela.plot.time_ticks(lo, hi, 10)] for lo, hi in [ranges[0], ranges[6]]]
        print(REPORT + json.dumps({"most": max(counts), "labels": labels}))
    """)
    found = report(output_lines(code, timeout=60))
    assert found["most"] <= 1001
    assert found["labels"] == [["-200000", "-100000", "0000", "100000", "200000"], ["Jan 1 1970 00:00:00.000000"]]
