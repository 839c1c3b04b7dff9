BEGIN { n = 0; for (i = 1; i <= 10000000; i++) n = (n + i * 3) % 1000003; print n }
