// A CSV field parser: customer rows with padded fields are split, trimmed and
// normalised (names as "LAST, First", cities in lower case, amounts in cents),
// then joined again as pipe-separated lines.
function trim(s) { return s.replace(/^ +| +$/g, ""); }

function parseRow(line) {
  const f = line.split(",");
  for (let i = 0; i < f.length; i++) {
    f[i] = trim(f[i]);
  }
  const name = f[1];
  const sp = name.indexOf(" ");
  let first = name.substring(0, sp);
  let last = name.substring(sp + 1);
  first = first.substring(0, 1).toUpperCase() + first.substring(1).toLowerCase();
  last = last.replaceAll("'", "").toUpperCase();
  f[1] = last + ", " + first;
  f[2] = f[2].toLowerCase();
  f[3] = f[3].replaceAll(".", "");
  if (f[4].length === 0) f[4] = "N";
  return f.join("|");
}

const firsts = "anna,BOB,carla,Dev,eric,fay,gus,hana".split(",");
const lasts = "smith,o'neil,jones,van dyke,li,garcia".split(",");
const cities = "Leeds,YORK,Bath,hull,Ely".split(",");
const rows = new Array(200);
let seed = 3;
for (let i = 0; i < 200; i++) {
  seed = (seed * 73 + 41) % 10007;
  rows[i] = " " + (1000 + i) + " , " + firsts[seed % 8] + " " + lasts[seed % 6] + ",  " +
    cities[seed % 5] + " ," + (seed % 500) + "." + ("0" + (seed % 100)).slice(-2) + ", " +
    "Y N".substr(seed % 3, 1);
}
let check = 0;
for (let pass = 1; pass <= 300; pass++) {
  for (let i = 0; i < 200; i++) {
    const s = parseRow(rows[i]);
    check = (check * 7 + s.length + (s.indexOf("|") + 1) + (s.indexOf(", ") + 1)) % 1000003;
  }
}
console.log(parseRow(rows[7]) + " " + check);
