// Prompt texts for amounts: numbers 0..999999 spoken as words ("one hundred twenty three thousand ...") from arrays of words, shown padded with Space, and prompt templates filled field by field, each "{name}" found with InStr and put in with Replace.
const ones = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"];
const tens = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"];
const fieldNames = ["name", "amount", "calls", "queue"];
const fieldValues = ["", "", "", ""];
const templates = ["Hello {name}, your balance is {amount} pounds.",
  "{name}, you have {calls} new messages. Press one to hear them.",
  "There are {calls} callers ahead of you in the {queue} queue, {name}.",
  "You owe {amount} pounds. To pay {amount} pounds now, press two."];

function belowThousand(n) {
  let s = "";
  const r = n % 100;
  if (n >= 100) s = ones[Math.floor(n / 100)] + " hundred";
  if (r >= 20) {
    s = s + " " + tens[Math.floor(r / 10)];
    if (r % 10 > 0) s = s + " " + ones[r % 10];
  } else if (r > 0) {
    s = s + " " + ones[r];
  }
  return s.trim();
}

function speak(n) {
  if (n === 0) return "zero";
  let s = "";
  if (n >= 1000) s = belowThousand(Math.floor(n / 1000)) + " thousand";
  if (n % 1000 > 0) s = s + " " + belowThousand(n % 1000);
  return s.trim();
}

function fieldValue(key) {
  for (let i = 0; i < fieldNames.length; i++) {
    if (fieldNames[i] === key) return fieldValues[i];
  }
  return "";
}

function fill(tpl) {
  let s = tpl;
  let p = s.indexOf("{");
  while (p >= 0) {
    const q = s.indexOf("}", p);
    const key = s.substring(p + 1, q);
    s = s.split("{" + key + "}").join(fieldValue(key));
    p = s.indexOf("{");
  }
  return s;
}

function capital(s) {
  return s.substring(0, 1).toUpperCase() + s.substring(1);
}

const names = ["Alice", "Bob", "Carol", "Dev", "Erin", "Farid", "Grace"];
let h = 0, seed = 7;
for (let i = 1; i <= 20000; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  let n = (seed * 15 + i) % 1000000;
  if (i % 5 === 0) n = n % 1000;
  const words = speak(n);
  const ns = String(n);
  const line = " ".repeat(12 - ns.length) + ns + "  " + capital(words);
  fieldValues[0] = names[i % 7];
  fieldValues[1] = words;
  fieldValues[2] = speak(i % 40);
  fieldValues[3] = "sales   billing support ".substr((i % 3) * 8, 8).trim();
  const text = fill(templates[i % 4]);
  const spaces = text.length - text.split(" ").join("").length;
  h = (h * 31 + line.length + text.length * 7 + text.indexOf("thousand") + 1 + spaces) % 1000003;
}
console.log(h);
