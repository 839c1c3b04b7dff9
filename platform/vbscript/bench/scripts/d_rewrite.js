// Dial records rewritten: each "name|number|prompt" line is split, the number stripped of punctuation, its country code and extension cut off, check-lettered and masked, the prompt's words recased, and the record joined again.
const names = ["  Alice Smith", "bob JONES ", " Carol de Vries", "DAVE O'Neil  ", "carol de vries"];
const prompts = ["press ONE for sales", " Press two For support ", "say the NAME of the person ", "enter your PIN then hash"];
const trim = (str) => str.replace(/^ +| +$/g, "");
let s = 7, h = 0;
for (let i = 1; i <= 25000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const t = s % 3;
  let raw;
  if (t === 0) {
    raw = "+44 (" + (s % 90 + 10) + ") " + s + "-" + (s % 977);
  } else if (t === 1) {
    raw = "0049 " + s + " " + (s % 977);
  } else {
    raw = "(0" + (s % 90 + 10) + ") " + s + "-" + (s % 97);
  }
  if (s % 5 === 0) raw = raw + " x" + (s % 300);
  const rec = names[i % 5] + "|" + raw + "|" + prompts[s % 4];
  const f = rec.split("|");
  const nm = trim(f[0]);
  let num = trim(f[1]).replaceAll("-", "").replaceAll(" ", "").replaceAll("(", "").replaceAll(")", "");
  const k = num.lastIndexOf("x");
  let ext;
  if (k >= 0) {
    ext = num.substring(k + 1);
    num = num.substring(0, k);
  } else {
    ext = "";
  }
  if (num.substring(0, 1) === "+") num = "00" + num.substring(1);
  let cc;
  if (num.substring(0, 2) === "00") {
    cc = num.substring(2, 4);
    num = "0" + num.substring(4);
  } else {
    cc = "44";
  }
  let sum = 0;
  for (let j = 1; j <= num.length; j++) {
    sum += (num.charCodeAt(j - 1) - 48) * (j % 3 + 1);
  }
  const chk = String.fromCharCode(65 + sum % 26);
  const words = trim(prompts[s % 4]).split(" ");
  for (let j = 0; j < words.length; j++) {
    const w = words[j];
    if (w.toLowerCase() === "pin") {
      words[j] = w.toUpperCase();
    } else {
      words[j] = w.substring(0, 1).toUpperCase() + w.substring(1).toLowerCase();
    }
  }
  const outl = [nm.substring(0, 1).toUpperCase() + nm.substring(1).toLowerCase(), cc,
    num.substring(0, 4) + "***" + num.slice(-2) + chk, ext, words.join(" ")].join(";");
  const lnm = nm.toLowerCase();
  const cmp = lnm < names[4] ? -1 : (lnm > names[4] ? 1 : 0);
  h = (h * 31 + outl.length + outl.charCodeAt(outl.length - 1) + outl.indexOf("For") + 1 + cmp + 1) % 1000003;
}
console.log(h);
