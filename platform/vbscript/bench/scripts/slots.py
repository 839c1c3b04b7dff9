# Appointment slots: requests for a day and a time are turned into calendar
# dates, rounded up to a quarter-hour slot and checked against opening hours,
# all through small functions with locals of their own.
def is_leap(y):
    return (y % 4 == 0 and y % 100 != 0) or y % 400 == 0


def days_in_month(y, m):
    if m == 2:
        if is_leap(y):
            d = 29
        else:
            d = 28
    elif m == 4 or m == 6 or m == 9 or m == 11:
        d = 30
    else:
        d = 31
    return d


# Zeller's congruence: 0 is Saturday, 1 Sunday, ... 6 Friday.
def week_day_of(y, m, d):
    yy = y
    mm = m
    if mm < 3:
        mm = mm + 12; yy = yy - 1
    k = yy % 100
    j = yy // 100
    return (d + (13 * (mm + 1)) // 5 + k + k // 4 + j // 4 + 5 * j) % 7


# The date a number of days after 1 January of a year, by walking the months.
def date_code(year, offset):
    y = year
    m = 1
    d = offset + 1
    dim = days_in_month(y, m)
    while d > dim:
        d = d - dim
        m = m + 1
        if m > 12:
            m = 1; y = y + 1
        dim = days_in_month(y, m)
    return y * 10000 + m * 100 + d


def slot_start(minute, length):
    q = (minute + length - 1) // length
    return q * length


def is_open(wd, minute):
    if wd == 1:
        return False
    else:
        if wd == 0:
            opens = 600; closes = 840
        else:
            opens = 510; closes = 1050
        return minute >= opens and minute + 15 <= closes


def main():
    seed = 5
    booked = 0
    check = 0
    for i in range(1, 150001):
        seed = (seed * 61 + 17) % 30011
        code = date_code(2023 + seed % 3, seed % 400)
        y = code // 10000
        m = (code // 100) % 100
        d = code % 100
        minute = slot_start(450 + seed % 660, 15)
        wd = week_day_of(y, m, d)
        if is_open(wd, minute):
            booked = booked + 1
            check = (check + m * 31 + d + minute + wd) % 1000003
    print(str(booked) + " " + str(check))


main()
