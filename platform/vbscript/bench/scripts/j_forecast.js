// Call-volume forecasting over a generated series of hourly call counts: a moving average and its error, Holt exponential smoothing (level and trend) with its squared forecast error, and Poisson probabilities (Exp of k Log lambda less lambda less Log k!) that an hour's calls overrun the agents planned for it.
const profile = [4, 3, 2, 2, 3, 6, 14, 30, 55, 70, 76, 72, 65, 68, 71, 66, 58, 45, 33, 25, 18, 12, 8, 6];
const n = 24 * 1000;
const counts = [];
let seed = 11;
for (let i = 0; i < n; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  let v = profile[i % 24] + Math.floor(seed / 16) % 11 - 5;
  if (v < 0) v = 0;
  counts.push(v);
}

const logFact = [0];
for (let i = 1; i <= 200; i++) logFact[i] = logFact[i - 1] + Math.log(i);

function poissonAtMost(lambda, cap) {
  let total = 0;
  const lg = Math.log(lambda);
  for (let k = 0; k <= cap; k++) total += Math.exp(k * lg - lambda - logFact[k]);
  return total;
}

function movingError(win) {
  let sum = 0, total = 0;
  for (let j = 0; j < n; j++) {
    sum += counts[j];
    if (j >= win) sum -= counts[j - win];
    if (j >= win - 1) {
      const ma = sum / win;
      total += Math.abs(ma - counts[j]);
    }
  }
  return total / (n - win + 1);
}

function holtError(alpha, beta) {
  let level = counts[0], trend = 0, e = 0;
  for (let j = 1; j < n; j++) {
    const fc = level + trend;
    e += (counts[j] - fc) * (counts[j] - fc);
    const prevLevel = level;
    level = alpha * counts[j] + (1 - alpha) * (level + trend);
    trend = beta * (level - prevLevel) + (1 - beta) * trend;
  }
  return e / (n - 1);
}

let maErr = 0;
for (let w = 2; w <= 12; w++) maErr += movingError(w);
let best = -1, bestAlpha = 0;
for (let a = 1; a <= 9; a++) {
  for (let b = 1; b <= 5; b++) {
    const he = holtError(a / 10, b / 20);
    if (best < 0 || he < best) {
      best = he;
      bestAlpha = a * 10 + b;
    }
  }
}

const hourMean = new Array(24).fill(0);
for (let i = 0; i < n; i++) hourMean[i % 24] += counts[i];
for (let i = 0; i < 24; i++) {
  hourMean[i] = hourMean[i] / (n / 24);
  if (hourMean[i] < 0.5) hourMean[i] = 0.5;
}
let risk = 0;
for (let day = 0; day < 400; day++) {
  for (let i = 0; i < 24; i++) {
    const lambda = hourMean[i] * (1 + (day % 7) / 20);
    const cap = Math.floor(lambda) + 2 + day % 3;
    risk += 1 - poissonAtMost(lambda, cap);
  }
}
console.log(Math.floor(maErr * 1000) + " " + Math.floor(best * 1000) + " " + bestAlpha + " " + Math.floor(risk * 100000));
