# Prompt texts for amounts: numbers 0..999999 spoken as words ("one hundred twenty three thousand ...") from arrays of words, shown padded with Space, and prompt templates filled field by field, each "{name}" found with InStr and put in with Replace.
ones = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"]
tens = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
field_names = ["name", "amount", "calls", "queue"]
field_values = ["", "", "", ""]
templates = ["Hello {name}, your balance is {amount} pounds.",
             "{name}, you have {calls} new messages. Press one to hear them.",
             "There are {calls} callers ahead of you in the {queue} queue, {name}.",
             "You owe {amount} pounds. To pay {amount} pounds now, press two."]


def below_thousand(n):
    s = ""
    r = n % 100
    if n >= 100:
        s = ones[n // 100] + " hundred"
    if r >= 20:
        s = s + " " + tens[r // 10]
        if r % 10 > 0:
            s = s + " " + ones[r % 10]
    elif r > 0:
        s = s + " " + ones[r]
    return s.strip()


def speak(n):
    if n == 0:
        return "zero"
    s = ""
    if n >= 1000:
        s = below_thousand(n // 1000) + " thousand"
    if n % 1000 > 0:
        s = s + " " + below_thousand(n % 1000)
    return s.strip()


def field_value(key):
    for i in range(len(field_names)):
        if field_names[i] == key:
            return field_values[i]
    return ""


def fill(tpl):
    s = tpl
    p = s.find("{")
    while p >= 0:
        q = s.find("}", p)
        key = s[p + 1:q]
        s = s.replace("{" + key + "}", field_value(key))
        p = s.find("{")
    return s


def capital(s):
    return s[:1].upper() + s[1:]


names = ["Alice", "Bob", "Carol", "Dev", "Erin", "Farid", "Grace"]
h = 0
seed = 7
for i in range(1, 20001):
    seed = (seed * 1103 + 12345) % 65536
    n = (seed * 15 + i) % 1000000
    if i % 5 == 0:
        n = n % 1000
    words = speak(n)
    ns = str(n)
    line = " " * (12 - len(ns)) + ns + "  " + capital(words)
    field_values[0] = names[i % 7]
    field_values[1] = words
    field_values[2] = speak(i % 40)
    field_values[3] = "sales   billing support "[(i % 3) * 8:(i % 3) * 8 + 8].strip()
    text = fill(templates[i % 4])
    h = (h * 31 + len(line) + len(text) * 7 + text.find("thousand") + 1 + (len(text) - len(text.replace(" ", "")))) % 1000003
print(h)
