// SMS text codec: messages built from words are percent-encoded and decoded back with Asc/Chr/Hex/Mid, cut into 160-character segments at word breaks with Left/Mid/InStrRev, and a record of each is joined and split with Join/Split.
function encode(text) {
  let out = "";
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    const a = text.charCodeAt(i);
    if ((a >= 48 && a <= 57) || (a >= 65 && a <= 90) || (a >= 97 && a <= 122) || c === "-" || c === "." || c === "_") {
      out += c;
    } else if (c === " ") {
      out += "+";
    } else {
      out += "%" + ("0" + a.toString(16).toUpperCase()).slice(-2);
    }
  }
  return out;
}

function decode(text) {
  let out = "";
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (c === "+") {
      out += " ";
    } else if (c === "%") {
      out += String.fromCharCode(parseInt(text.substr(i + 1, 2), 16));
      i += 2;
    } else {
      out += c;
    }
    i++;
  }
  return out;
}

function segment(text) {
  const parts = [];
  let rest = text;
  while (rest.length > 160) {
    const cut = rest.lastIndexOf(" ", 160);
    if (cut < 0) {
      parts.push(rest.slice(0, 160));
      rest = rest.slice(160);
    } else {
      parts.push(rest.slice(0, cut));
      rest = rest.slice(cut + 1);
    }
  }
  parts.push(rest);
  return parts;
}

const words = ["your", "call", "is", "important", "to", "us", "please", "hold", "the", "line",
  "agent", "queue", "50%", "a&b", "why?", "tel:+441613", "#5", "[menu]", "caf=1", "ok"];
let seed = 7, h = 0, nseg = 0, bad = 0, encTotal = 0;
for (let m = 1; m <= 1200; m++) {
  seed = (seed * 1103 + 12345) % 65536;
  const nw = 10 + Math.floor(seed / 16) % 50;
  const wbuf = [];
  for (let j = 0; j < nw; j++) {
    seed = (seed * 1103 + 12345) % 65536;
    wbuf.push(words[Math.floor(seed / 16) % 20]);
  }
  const msg = wbuf.join(" ");
  const enc = encode(msg);
  const dec = decode(enc);
  if (dec !== msg) bad++;
  const segs = segment(msg);
  nseg += segs.length;
  for (const s of segs) {
    h = (h * 31 + s.length + s.charCodeAt(s.length - 1)) % 1000003;
  }
  const rec = ["44" + (7700000 + m), String(segs.length), String(enc.length), wbuf[0]].join("|");
  const fields = rec.split("|");
  h = (h * 31 + parseInt(fields[2], 10) + fields[3].length * parseInt(fields[1], 10) + parseInt(fields[0].slice(-3), 10)) % 1000003;
  encTotal += enc.length;
}
console.log(h + " " + nseg + " " + encTotal + " " + bad);
