# Numbers as keys: added, looked up and read, counted up by d[k] = d[k] + 1.
BEGIN {
    for (i = 0; i < 10000; i++) { d[i] = i * 2; count++ }
    s = 0
    for (i = 1; i <= 1000000; i++) { k = i % 10000; if (k in d) s = s + d[k] }
    for (i = 1; i <= 300000; i++) { k = (i * 13) % 10000; d[k] = d[k] + 1; s = s + d[k] }
    printf "%d %.0f %d %d\n", count, s, d[0], d[9999]
}
