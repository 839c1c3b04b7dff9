# N-queens by recursive backtracking: counts the solutions for boards of 4 to 11
# and the squares tried on the way.
function place(row,    c, count) {
  if (row == n) {
    return 1
  } else {
    count = 0
    for (c = 0; c < n; c++) {
      tried = tried + 1
      if (cols[c] == 0) {
        if (diag_a[row + c] == 0 && diag_b[row - c + n] == 0) {
          cols[c] = 1; diag_a[row + c] = 1; diag_b[row - c + n] = 1
          count = count + place(row + 1)
          cols[c] = 0; diag_a[row + c] = 0; diag_b[row - c + n] = 0
        }
      }
    }
    return count
  }
}

BEGIN {
  for (i = 0; i < 32; i++) { cols[i] = 0; diag_a[i] = 0; diag_b[i] = 0 }
  total = 0; tried = 0
  for (n = 4; n <= 11; n++) {
    solutions = place(0)
    total = total * 10 + solutions % 10
    total = total % 1000003
  }
  print total " " tried
}
