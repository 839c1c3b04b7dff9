// N-queens by recursive backtracking: counts the solutions for boards of 4 to 11
// and the squares tried on the way.
let n = 0, tried = 0;
const cols = new Array(32).fill(0), diagA = new Array(32).fill(0), diagB = new Array(32).fill(0);

function place(row) {
  if (row === n) {
    return 1;
  } else {
    let count = 0;
    for (let c = 0; c < n; c++) {
      tried = tried + 1;
      if (cols[c] === 0) {
        if (diagA[row + c] === 0 && diagB[row - c + n] === 0) {
          cols[c] = 1; diagA[row + c] = 1; diagB[row - c + n] = 1;
          count = count + place(row + 1);
          cols[c] = 0; diagA[row + c] = 0; diagB[row - c + n] = 0;
        }
      }
    }
    return count;
  }
}

let total = 0;
for (n = 4; n <= 11; n++) {
  const solutions = place(0);
  total = total * 10 + solutions % 10;
  total = total % 1000003;
}
console.log(total + " " + tried);
