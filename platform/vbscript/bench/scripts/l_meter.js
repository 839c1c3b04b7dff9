// An audio level meter on a line: blocks of samples made by a tone oscillator recursion plus noise, passed through a biquad low-pass filter, scaled by an automatic gain control that follows the block's RMS level in dB towards a target with attack and decay constants, and metered as RMS and peak in dB (Sqr, Log, ^), with clipped samples counted.
const BLOCK_SIZE = 160;
const TARGET = -18;
const ATTACK = 0.5;
const DECAY = 0.05;

const buf = new Array(BLOCK_SIZE).fill(0);
let b0, b1, b2, a1, a2;
let x1 = 0, x2 = 0, o1 = 0, o2 = 0;
let gain = 1, clipped = 0, seed = 9;

function lowPassSetup(cutoff, rate) {
  const w = 2 * 3.14159265358979 * cutoff / rate;
  const cw = Math.cos(w);
  const alpha = Math.sin(w) / (2 * 0.7071);
  const a0 = 1 + alpha;
  b0 = (1 - cw) / 2 / a0;
  b1 = (1 - cw) / a0;
  b2 = b0;
  a1 = -2 * cw / a0;
  a2 = (1 - alpha) / a0;
}

function makeBlock(amp, freq, rate) {
  const c2 = 2 * Math.cos(2 * 3.14159265358979 * freq / rate);
  let y1 = Math.sin(2 * 3.14159265358979 * freq / rate);
  let y2 = 0;
  for (let k = 0; k < BLOCK_SIZE; k++) {
    seed = (seed * 1103 + 12345) % 65536;
    const noise = (seed / 65536 - 0.5) * 400;
    buf[k] = amp * y1 + noise;
    const y0 = c2 * y1 - y2;
    y2 = y1;
    y1 = y0;
  }
}

function filterBlock() {
  for (let k = 0; k < BLOCK_SIZE; k++) {
    const s = buf[k];
    const o = b0 * s + b1 * x1 + b2 * x2 - a1 * o1 - a2 * o2;
    x2 = x1;
    x1 = s;
    o2 = o1;
    o1 = o;
    buf[k] = o;
  }
}

function toDb(level) {
  if (level < 1) level = 1;
  return 20 * Math.log(level / 32768) / Math.log(10);
}

function meterBlock() {
  let sum = 0, peak = 0;
  for (let k = 0; k < BLOCK_SIZE; k++) {
    let v = buf[k] * gain;
    if (v > 32767) {
      v = 32767;
      clipped++;
    } else if (v < -32768) {
      v = -32768;
      clipped++;
    }
    sum += v * v;
    if (Math.abs(v) > peak) peak = Math.abs(v);
  }
  return [toDb(Math.sqrt(sum / BLOCK_SIZE)), toDb(peak)];
}

function adjustGain(levelDb) {
  const err = TARGET - levelDb;
  const wanted = Math.pow(10, err / 20);
  if (err < 0) {
    gain = gain * (1 + ATTACK * (wanted - 1));
  } else {
    gain = gain * (1 + DECAY * (wanted - 1));
  }
  if (gain < 0.05) gain = 0.05;
  if (gain > 20) gain = 20;
}

lowPassSetup(3400, 8000);
let h = 0, loud = 0;
for (let blk = 1; blk <= 6000; blk++) {
  let amp = ((blk * 37) % 23) * 1500;
  if (blk % 11 === 0) amp = 0;
  const freq = 300 + (blk * 53) % 3000;
  makeBlock(amp, freq, 8000);
  filterBlock();
  const [rms, peakDb] = meterBlock();
  adjustGain(rms);
  if (peakDb > -6) loud++;
  h = (h * 31 + Math.floor(rms * 10 + 2000) + Math.floor(peakDb * 10 + 2000) * 3 + Math.floor(gain * 1000)) % 1000003;
}
console.log(clipped + " " + loud + " " + h);
