BEGIN {
    for (i = 0; i < 1000; i++) { keys[i] = "key" i; d[keys[i]] = i }
    n = 0
    for (i = 1; i <= 2000000; i++) { k = keys[i % 1000]; if (k in d) n = n + d[k] }
    print n
}
