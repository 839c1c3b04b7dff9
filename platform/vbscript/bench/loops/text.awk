function join(a, n, sep,    i, t) { t = a[1]; for (i = 2; i <= n; i++) t = t sep a[i]; return t }
BEGIN {
    s = "the quick brown fox jumps over the lazy dog"
    n = 0
    for (i = 1; i <= 300000; i++) {
        p = index(s, "fox")
        w = toupper(substr(s, p, 3))
        r = s; gsub(/lazy/, "busy", r)
        c = split(r, a, " ")
        n = n + p + length(w) + length(join(a, c, "-")) + c - 1
    }
    print n
}
