# Opening hours worked out without date functions: times of the week held as seconds, helpers with locals turn them into hhmmss clock numbers and back, say whether a moment falls in a day's opening hours (with a lunch break on some days), add minutes across midnight and the week's end, and find the next opening for calls that come in while closed.
open_at = [0, 83000, 80000, 80000, 80000, 80000, 93000]
close_at = [0, 173000, 200000, 200000, 200000, 180000, 130000]
lunch_at = [0, 123000, 0, 130000, 0, 123000, 0]

WEEK_SECONDS = 604800
DAY_SECONDS = 86400


def seconds_to_clock(secs):
    h = secs // 3600
    m = (secs // 60) % 60
    s = secs % 60
    return h * 10000 + m * 100 + s


def clock_to_seconds(clock):
    h = clock // 10000
    m = (clock // 100) % 100
    s = clock % 100
    return h * 3600 + m * 60 + s


def is_business_hour(t):
    day = t // DAY_SECONDS
    secs = t % DAY_SECONDS
    if open_at[day] == 0:
        return False
    opens = clock_to_seconds(open_at[day])
    closes = clock_to_seconds(close_at[day])
    if secs < opens or secs >= closes:
        return False
    if lunch_at[day] > 0:
        lunch = clock_to_seconds(lunch_at[day])
        if lunch <= secs < lunch + 2700:
            return False
    return True


def add_minutes(t, mins):
    total = t + mins * 60
    return total % WEEK_SECONDS


def next_opening(t):
    day = t // DAY_SECONDS
    secs = t % DAY_SECONDS
    if lunch_at[day] > 0:
        lunch = clock_to_seconds(lunch_at[day])
        if lunch <= secs < lunch + 2700:
            return day * DAY_SECONDS + lunch + 2700
    for k in range(8):
        d = (day + k) % 7
        if open_at[d] > 0:
            opens = clock_to_seconds(open_at[d])
            if k > 0 or secs < opens:
                return d * DAY_SECONDS + opens
    return t


def wait(from_t, to_t):
    w = to_t - from_t
    if w < 0:
        w += WEEK_SECONDS
    return w


def main():
    seed, h = 5, 0
    answered = closed = overran = waited = 0
    for i in range(1, 300001):
        seed = (seed * 1103 + 12345) % 65536
        t = (seed * 10 + i * 7) % WEEK_SECONDS
        length = seed % 47 + 1
        if is_business_hour(t):
            answered += 1
            finish = add_minutes(t, length)
            if not is_business_hour(finish):
                overran += 1
            h = (h * 31 + seconds_to_clock(finish % DAY_SECONDS) + finish // DAY_SECONDS) % 1000003
        else:
            closed += 1
            opening = next_opening(t)
            waited = (waited + wait(t, opening) // 60) % 1000003
            h = (h * 31 + seconds_to_clock(opening % DAY_SECONDS) + clock_to_seconds(seconds_to_clock(t % DAY_SECONDS)) % 977) % 1000003
    print(answered, closed, overran, waited, h)


main()
