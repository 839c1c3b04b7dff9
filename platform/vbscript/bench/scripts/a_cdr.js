// Call detail records: padded semicolon fields split and trimmed, numbers normalised and masked, durations priced by the dialled prefix, logged again comma-joined.
const prefixes = "0113,0207,07700,0800,0909,0161".split(",");
const statuses = "answered,BUSY,No Answer,Answered,ANSWERED,failed".split(",");
const bands = "peak, off peak,weekend ".split(",");
let seed = 17, check = 0, billed = 0, failed = 0;
let line = "";
for (let i = 1; i <= 40000; i++) {
  seed = (seed * 91 + 7) % 30011;
  const rec = "  " + (70000 + i) + " ; +44 113 " + (4960000 + seed) + " ;" + prefixes[seed % 6] +
    (100000 + (seed * 13) % 900000) + "; " + statuses[seed % 6] + " ; " +
    ("0" + (seed % 47)).slice(-2) + ":" + ("0" + ((seed * 7) % 60)).slice(-2) + " ;" + bands[seed % 3];

  const f = rec.split(";");
  for (let j = 0; j < f.length; j++) {
    f[j] = f[j].trim();
  }
  let caller = f[1].replaceAll(" ", "");
  if (caller.substring(0, 3) === "+44") caller = "0" + caller.substring(3);
  const called = f[2];
  const status = f[3].toUpperCase();
  const p = f[4].indexOf(":");
  const secs = parseInt(f[4].substring(0, p), 10) * 60 + parseInt(f[4].substring(p + 1), 10);
  let cost;
  if (status === "ANSWERED") {
    let rate;
    if (called.substring(0, 2) === "07") {
      rate = 12;
    } else if (called.substring(0, 4) === "0800") {
      rate = 0;
    } else if (called.substring(0, 2) === "09") {
      rate = 150;
    } else {
      rate = 4;
    }
    if (f[5].indexOf("off") >= 0 || f[5] === "weekend") rate = Math.floor(rate / 2);
    cost = Math.floor((secs + 59) / 60) * rate;
    billed++;
  } else {
    cost = 0;
    if (status.indexOf("FAIL") === 0) failed++;
  }
  f[1] = caller.substring(0, 5) + "XXX" + caller.slice(-3);
  f[3] = status.replaceAll(" ", "_").toLowerCase();
  f[4] = String(secs);
  f[5] = f[5].replaceAll(" ", "-") + "=" + cost;
  line = f.join(",");
  check = (check * 7 + line.length + line.indexOf("XXX") + 1 + cost) % 1000003;
}
console.log(line + " " + billed + " " + failed + " " + check);
