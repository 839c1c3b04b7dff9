# N-queens by recursive backtracking: counts the solutions for boards of 4 to 11
# and the squares tried on the way.
n = 0
tried = 0
cols = [0] * 32
diag_a = [0] * 32
diag_b = [0] * 32


def place(row):
    global tried
    if row == n:
        return 1
    else:
        count = 0
        for c in range(n):
            tried = tried + 1
            if cols[c] == 0:
                if diag_a[row + c] == 0 and diag_b[row - c + n] == 0:
                    cols[c] = 1; diag_a[row + c] = 1; diag_b[row - c + n] = 1
                    count = count + place(row + 1)
                    cols[c] = 0; diag_a[row + c] = 0; diag_b[row - c + n] = 0
        return count


total = 0
for n in range(4, 12):
    solutions = place(0)
    total = total * 10 + solutions % 10
    total = total % 1000003
print(str(total) + " " + str(tried))
