function sorted_ends(n,    a, i, j, t, x, bad) {
    x = 7
    for (i = 0; i < n; i++) { x = (x * 1103 + 12345) % 65536; a[i] = x }
    for (i = 0; i < n - 1; i++)
        for (j = 0; j < n - 1 - i; j++)
            if (a[j] > a[j + 1]) { t = a[j]; a[j] = a[j + 1]; a[j + 1] = t }
    bad = 0
    for (i = 1; i < n; i++) if (a[i - 1] > a[i]) bad = bad + 1
    return a[0] + a[n - 1] + bad * 1000000
}
BEGIN { print sorted_ends(3000) }
