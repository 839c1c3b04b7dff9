// Prompt templates filled in: each {name}, {amount} and {date} field found by scanning with InStr and Mid and put in with Replace, amounts spoken as pounds and pence in words, callers' names trimmed and recased with UCase and LCase, a receipt line padded with String and Space, and every filled prompt wrapped to 40 columns at word breaks.
const ones = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"];
const tens = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"];
const months = ["January", "February", "March", "April", "May", "June", "July", "August",
  "September", "October", "November", "December"];
const templates = ["Good morning {Name}. Your payment of {amount} was received on {date} and your account is now up to date.",
  "{NAME}, we could not take {amount} on {date}. Please call us back or press one to pay {amount} now.",
  "Thank you {name}. A refund of {Amount} will reach your card within five working days of {date}.",
  "Your next bill of {amount} is due on {DATE}. To hear it again press star, {name}."];
const rawNames = ["  aLIce ", "BOB", " carol", "dEv  ", "  ERIN  ", "farid", " Grace ", "heNRY"];

function words(n) {
  let s = "";
  if (n >= 1000) {
    s = words(Math.floor(n / 1000)) + " thousand";
    n = n % 1000;
    if (n === 0) return s;
  }
  if (n >= 100) {
    s = s + " " + ones[Math.floor(n / 100)] + " hundred";
    n = n % 100;
    if (n > 0) s = s + " and";
  }
  if (n >= 20) {
    s = s + " " + tens[Math.floor(n / 10)];
    if (n % 10 > 0) s = s + "-" + ones[n % 10];
  } else if (n > 0 || s === "") {
    s = s + " " + ones[n];
  }
  return s.trim();
}

function spokenAmount(pence) {
  const pounds = Math.floor(pence / 100), p = pence % 100;
  let s = words(pounds) + " pound";
  if (pounds !== 1) s += "s";
  if (p > 0) s += " and " + words(p) + " pence";
  return s;
}

function ordinal(d) {
  let suffix = "th";
  if (d % 10 === 1 && d !== 11) suffix = "st";
  if (d % 10 === 2 && d !== 12) suffix = "nd";
  if (d % 10 === 3 && d !== 13) suffix = "rd";
  return d + suffix;
}

function properName(raw) {
  const t = raw.trim();
  return t.substring(0, 1).toUpperCase() + t.substring(1).toLowerCase();
}

function fill(tpl, name, amount, date) {
  let s = tpl;
  let p = s.indexOf("{");
  while (p >= 0) {
    const q = s.indexOf("}", p);
    const field = s.substring(p, q + 1);
    let value;
    switch (field.toLowerCase()) {
      case "{name}": value = name; break;
      case "{amount}": value = amount; break;
      case "{date}": value = date; break;
      default: value = "";
    }
    s = s.split(field).join(value);
    p = s.indexOf("{", p + value.length);
  }
  return s;
}

function wrap(text, width) {
  let s = text, h = 0, lines = 0;
  while (s.length > width) {
    const cut = s.lastIndexOf(" ", width);
    let line = s.substring(0, cut);
    s = s.substring(cut + 1);
    line = line + " ".repeat(width - line.length) + "|";
    h = (h * 7 + line.trim().length + line.charCodeAt(0)) % 1000003;
    lines++;
  }
  return [(h * 7 + s.length) % 1000003, lines + 1];
}

let h = 0, seed = 11;
for (let i = 1; i <= 12000; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  let pence = (seed * 7 + i) % 250000;
  if (i % 6 === 0) pence = pence % 100;
  const day = seed % 28 + 1;
  const month = Math.floor(seed / 28) % 12;
  const name = properName(rawNames[i % 8]);
  const amount = spokenAmount(pence);
  const date = "the " + ordinal(day) + " of " + months[month];
  const text = fill(templates[i % 4], name, amount, date);
  const [w, lines] = wrap(text, 40);
  const receipt = (name.toUpperCase() + " " + ".".repeat(20)).substring(0, 20) +
    (" ".repeat(10) + Math.floor(pence / 100) + "." + ("0" + (pence % 100)).slice(-2)).slice(-10);
  h = (h * 31 + w + lines * 101 + text.length + text.indexOf("pence") + 1 + receipt.split(".").join("").length) % 1000003;
}
console.log(h);
