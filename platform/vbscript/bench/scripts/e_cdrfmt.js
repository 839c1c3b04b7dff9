// SIP call records rewritten: each "uri,seconds,disposition,queue" line is split, the caller and gateway cut out of the URI, the number's plus replaced and masked, the length shown as hh:mm:ss, the gateway as three digits, fields recased and joined by bars.
const disps = [" answered", "No Answer ", "BUSY", " failed "];
const queues = ["  Sales", "Support  ", " BILLING "];
const two = (n) => String(n).padStart(2, "0");
let s = 3, h = 0;
for (let i = 1; i <= 60000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const line = "sip:+44" + (7000000 + s * 3) + "@gw" + (s % 40) + ".example.net;tag=" + (s % 977) + "," + ((s * 7) % 5000) + "," + disps[s % 4] + "," + queues[i % 3];
  const f = line.split(",");
  const uri = f[0];
  const at = uri.indexOf("@");
  const semi = uri.indexOf(";");
  const user = uri.substring(4, at).replace("+", "00");
  const host = uri.substring(at + 1, semi);
  const tag = uri.substring(uri.indexOf("tag=") + 4);
  const dur = parseInt(f[1], 10);
  const hms = two(Math.floor(dur / 3600)) + ":" + two(Math.floor(dur / 60) % 60) + ":" + two(dur % 60);
  const disp = f[2].trim().toUpperCase();
  const queue = f[3].trim().toLowerCase();
  const gw = host.substring(2, host.indexOf(".")).padStart(3, "0");
  const outl = [user.substring(0, 4) + "****" + user.slice(-3), gw, hms, disp, queue, tag].join("|");
  h = (h * 31 + outl.length + outl.indexOf("ANSWER") + 1 + outl.indexOf(":") + 1 + tag.length) % 1000003;
}
console.log(h);
