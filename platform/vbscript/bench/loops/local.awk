function add_one(a,    t) { t = a + 1; return t }
BEGIN { n = 0; for (i = 1; i <= 5000000; i++) n = add_one(n); print n }
