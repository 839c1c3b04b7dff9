# Text keys built at run time ("ext" n): looked up and counted up, new ones added, then gone over by their keys and their items, with the count, each round.
BEGIN {
    for (i = 1; i <= 3000; i++) { d["ext" (1000 + i)] = i; count++ }
    s = 0; lens = 0; found = 0
    for (r = 1; r <= 140; r++) {
        for (i = 1; i <= 3000; i++) {
            k = "ext" (1000 + (i * 7 + r * 13) % 4000)
            if (k in d) { d[k] = d[k] + r; found = found + 1 }
            else { d[k] = r; count++ }
        }
        for (k in d) lens = lens + length(k)
        for (k in d) s = s + d[k] % 97
        s = s + count * 2
    }
    printf "%d %.0f %d %d %d %d\n", count, s, lens, found, d["ext1001"], d["ext4999"]
}
