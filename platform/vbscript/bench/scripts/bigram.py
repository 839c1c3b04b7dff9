# A word-pair index: words drawn from a vocabulary, each word and each pair of
# neighbouring words counted in dictionaries, then a list of queries looked up
# and the tables walked through their keys and items.
def main():
    syl = "ka lo mi re su ta ne po".split(" ")
    vocab = [None] * 60
    for i in range(60):
        vocab[i] = syl[i % 8] + syl[(i // 8) % 8] + syl[(i * 3) % 7]

    words = {}
    pairs = {}
    seed = 11
    prev = ""
    for i in range(1, 400001):
        seed = (seed * 109 + 89) % 32749
        w = vocab[seed % 60]
        if w in words:
            words[w] = words[w] + 1
        else:
            words[w] = 1
        if prev != "":
            key = prev + " " + w
            if key in pairs:
                pairs[key] = pairs[key] + 1
            else:
                pairs[key] = 1
        prev = w

    hits = 0
    check = 0
    for i in range(200000):
        a = vocab[i % 60]
        b = vocab[(i * 7) % 60]
        key = a + " " + b
        if key in pairs:
            hits = hits + 1
            check = (check + pairs[key] * words[a]) % 1000003

    keys = list(pairs.keys())
    items = list(pairs.values())
    for i in range(len(keys)):
        check = (check + len(keys[i]) * items[i]) % 1000003
    keys = list(words.keys())
    for i in range(len(keys)):
        check = (check + words[keys[i]] * len(keys[i])) % 1000003
    print(str(len(words)) + " " + str(len(pairs)) + " " + str(hits) + " " + str(check))


main()
