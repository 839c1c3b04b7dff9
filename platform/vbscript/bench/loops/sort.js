function sortedEnds(n) {
    const a = new Array(n).fill(0);
    let x = 7;
    for (let i = 0; i < n; i++) { x = (x * 1103 + 12345) % 65536; a[i] = x; }
    for (let i = 0; i < n - 1; i++)
        for (let j = 0; j < n - 1 - i; j++)
            if (a[j] > a[j + 1]) { const t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; }
    let bad = 0;
    for (let i = 1; i < n; i++) if (a[i - 1] > a[i]) bad = bad + 1;
    return a[0] + a[n - 1] + bad * 1000000;
}
console.log(sortedEnds(3000));
