function add(a, b) { return a + b }
BEGIN { n = 0; for (i = 1; i <= 10000000; i++) n = add(n, 1); print n }
