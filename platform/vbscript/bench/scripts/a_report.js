// A daily call-centre report: per-agent lines of padded columns (calls, answered, average talk time as m:ss, answer rate and a bar) under a centred title, totalled and put together as one text per day.
function minSec(secs) {
  return Math.floor(secs / 60) + ":" + String(secs % 60).padStart(2, "0");
}

const firsts = "Ann,Bob,Cyd,Dee,Eve,Fay,Gus,Hal".split(",");
const names = [];
for (let a = 0; a < 24; a++) names[a] = firsts[a % 8] + " " + String.fromCharCode(65 + a) + ".";
const rule = "-".repeat(48);
let seed = 1, check = 0;
let line = "";
for (let day = 1; day <= 3000; day++) {
  const title = "Daily report, day " + day;
  let report = " ".repeat(Math.floor((48 - title.length) / 2)) + title + "\r\n";
  report += "Agent".padEnd(12) + "Calls".padStart(6) + "Ans".padStart(6) + "Avg".padStart(7) +
    "Rate".padStart(6) + "  Bar\r\n" + rule + "\r\n";
  let totCalls = 0, totAns = 0, totTalk = 0;
  for (let a = 0; a < 24; a++) {
    seed = (seed * 121 + 13) % 30011;
    const calls = 20 + seed % 60;
    const answered = calls - Math.floor(seed / 7) % 15;
    const talk = answered * (60 + (seed * 3) % 240);
    const rate = Math.floor((answered * 100) / calls);
    line = names[a].padEnd(12) + String(calls).padStart(6) + String(answered).padStart(6) +
      minSec(Math.floor(talk / answered)).padStart(7) + (rate + "%").padStart(6) + "  " + "#".repeat(Math.floor(rate / 10));
    report += line + "\r\n";
    totCalls += calls; totAns += answered; totTalk += talk;
  }
  report += rule + "\r\n" + "Total".padEnd(12) + String(totCalls).padStart(6) + String(totAns).padStart(6) +
    minSec(Math.floor(totTalk / totAns)).padStart(7) + (Math.floor((totAns * 100) / totCalls) + "%").padStart(6) + "\r\n";
  const lines = report.split("\r\n");
  check = (check * 7 + report.length + lines.length - 1 + report.indexOf("100%") + 1 + report.indexOf("#########") + 1) % 1000003;
}
console.log(line + "|" + check);
