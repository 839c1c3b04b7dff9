# Word frequencies of the menu prompts' texts: each prompt is put together from phrases, a caller's reference and balance, its punctuation removed and its words lower-cased as keys, counted in a dict with the prompt each word was first heard in, and the commonest word and a hash over all keys found by walking the keys.
openers = ["Welcome to", "Thank you for calling", "You have reached", "Hello and welcome to"]
companies = ["City Gas", "Northern Water", "Acme Telecom", "The Council", "Harbour Bank"]
topics = ["billing", "a New Account", "Technical Support", "payments", "our Opening Hours", "moving home", "a meter reading"]
numbers = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
closers = ["Please listen carefully, as our options have changed.", "To hear these options again, press star.",
           "Calls may be recorded for training!", "Otherwise, please hold.", "Did you know you can pay online?"]


def prompt_text(s):
    return (openers[s % 4] + " " + companies[(s // 4) % 5] + ". Your reference is REF" + str(s % 700) +
            ", and your balance is " + str(s % 90) + " pounds. For " + topics[s % 7] + ", press " + numbers[s % 10] +
            ". For " + topics[(s // 7) % 7] + ", press " + numbers[(s // 3) % 10] + ". " + closers[(s // 5) % 5])


def words_of(text):
    t = text.lower()
    t = t.replace(",", "").replace(".", "").replace("!", "").replace("?", "")
    return t.split(" ")


freq = {}
first_seen = {}
s = 17
total = 0
for i in range(1, 20001):
    s = (s * 1103 + 12345) % 65536
    words = words_of(prompt_text(s))
    for w in words:
        if w in freq:
            freq[w] += 1
        else:
            freq[w] = 1
            first_seen[w] = i
    total += len(words)
best = ""
best_n = 0
h = 0
for k, f in freq.items():
    if f > best_n or (f == best_n and k < best):
        best = k
        best_n = f
    h = (h + f * len(k) + first_seen[k] * ord(k[0])) % 1000003
h = (h * 31 + len(freq)) % 1000003
h = (h * 31 + total) % 1000003
h = (h * 31 + best_n * len(best)) % 1000003
print(h, best)
