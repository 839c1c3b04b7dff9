# Caller ids as keys, far apart (5551000 + i * 37): counted up where they are there (half the look-ups miss), some removed and added again each round.
BEGIN {
    for (i = 0; i < 20000; i++) { d[5551000 + i * 74] = i; count++ }
    s = 0; miss = 0
    for (r = 1; r <= 40; r++) {
        for (i = 0; i < 40000; i++) {
            k = 5551000 + ((i * 7919 + r) % 40000) * 37
            if (k in d) { d[k] = d[k] + 1; s = s + d[k] % 1000 }
            else miss = miss + 1
        }
        for (i = 0; i < 200; i++) {
            k = 5551000 + ((r * 131 + i * 17) % 20000) * 74
            if (k in d) { delete d[k]; count-- }
            d[k] = r; count++
        }
    }
    printf "%d %.0f %d %d %d\n", count, s, miss, d[5551000], d[5551074]
}
