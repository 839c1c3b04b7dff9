# Prompt templates filled in: each {name}, {amount} and {date} field found by scanning with InStr and Mid and put in with Replace, amounts spoken as pounds and pence in words, callers' names trimmed and recased with UCase and LCase, a receipt line padded with String and Space, and every filled prompt wrapped to 40 columns at word breaks.
ones = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"]
tens = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
months = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]
templates = ["Good morning {Name}. Your payment of {amount} was received on {date} and your account is now up to date.",
             "{NAME}, we could not take {amount} on {date}. Please call us back or press one to pay {amount} now.",
             "Thank you {name}. A refund of {Amount} will reach your card within five working days of {date}.",
             "Your next bill of {amount} is due on {DATE}. To hear it again press star, {name}."]
raw_names = ["  aLIce ", "BOB", " carol", "dEv  ", "  ERIN  ", "farid", " Grace ", "heNRY"]


def words(n):
    s = ""
    if n >= 1000:
        s = words(n // 1000) + " thousand"
        n = n % 1000
        if n == 0:
            return s
    if n >= 100:
        s = s + " " + ones[n // 100] + " hundred"
        n = n % 100
        if n > 0:
            s = s + " and"
    if n >= 20:
        s = s + " " + tens[n // 10]
        if n % 10 > 0:
            s = s + "-" + ones[n % 10]
    elif n > 0 or s == "":
        s = s + " " + ones[n]
    return s.strip(" ")


def spoken_amount(pence):
    pounds, p = pence // 100, pence % 100
    s = words(pounds) + " pound"
    if pounds != 1:
        s += "s"
    if p > 0:
        s += " and " + words(p) + " pence"
    return s


def ordinal(d):
    suffix = "th"
    if d % 10 == 1 and d != 11:
        suffix = "st"
    if d % 10 == 2 and d != 12:
        suffix = "nd"
    if d % 10 == 3 and d != 13:
        suffix = "rd"
    return str(d) + suffix


def proper_name(raw):
    t = raw.strip(" ")
    return t[:1].upper() + t[1:].lower()


def fill(tpl, name, amount, date):
    s = tpl
    p = s.find("{")
    while p >= 0:
        q = s.find("}", p)
        field = s[p:q + 1]
        key = field.lower()
        if key == "{name}":
            value = name
        elif key == "{amount}":
            value = amount
        elif key == "{date}":
            value = date
        else:
            value = ""
        s = s.replace(field, value)
        p = s.find("{", p + len(value))
    return s


def wrap(text, width):
    s, h, lines = text, 0, 0
    while len(s) > width:
        cut = s.rfind(" ", 0, width + 1)
        line = s[:cut]
        s = s[cut + 1:]
        line = line + " " * (width - len(line)) + "|"
        h = (h * 7 + len(line.strip(" ")) + ord(line[0])) % 1000003
        lines += 1
    return (h * 7 + len(s)) % 1000003, lines + 1


def main():
    h, seed = 0, 11
    for i in range(1, 12001):
        seed = (seed * 1103 + 12345) % 65536
        pence = (seed * 7 + i) % 250000
        if i % 6 == 0:
            pence = pence % 100
        day = seed % 28 + 1
        month = (seed // 28) % 12
        name = proper_name(raw_names[i % 8])
        amount = spoken_amount(pence)
        date = "the " + ordinal(day) + " of " + months[month]
        text = fill(templates[i % 4], name, amount, date)
        w, lines = wrap(text, 40)
        receipt = (name.upper() + " " + "." * 20)[:20] + (" " * 10 + str(pence // 100) + "." + ("0" + str(pence % 100))[-2:])[-10:]
        h = (h * 31 + w + lines * 101 + len(text) + text.find("pence") + 1 + len(receipt.replace(".", ""))) % 1000003
    print(h)


main()
