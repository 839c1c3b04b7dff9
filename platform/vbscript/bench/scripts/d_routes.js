// Call routing by longest dialled prefix: a dictionary of prefix routes is tried from the longest prefix down, calls and minutes are counted per route in dictionaries keyed by the route's name, routes are withdrawn and restored, and the totals are walked through the keys and values.
const routes = new Map(), calls = new Map(), mins = new Map();
for (let i = 1; i <= 600; i++) {
  const pre = String(10000 + (i * 7919) % 90000).substring(0, i % 4 + 2);
  if (!routes.has(pre)) routes.set(pre, "R" + (i % 37));
}
let s = 11, h = 0, held = "", heldRoute;
for (let i = 1; i <= 300000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const num = String(10000 + s) + String((s * 7) % 1000);
  let route = "LOCAL";
  for (let k = 6; k >= 2; k--) {
    const p = num.substring(0, k);
    if (routes.has(p)) {
      route = routes.get(p);
      break;
    }
  }
  if (calls.has(route)) {
    calls.set(route, calls.get(route) + 1);
    mins.set(route, mins.get(route) + s % 600);
  } else {
    calls.set(route, 1);
    mins.set(route, s % 600);
  }
  if (i % 500 === 0) {
    if (held !== "") routes.set(held, heldRoute);
    held = num.substring(0, 3);
    if (routes.has(held)) {
      heldRoute = routes.get(held);
      routes.delete(held);
    } else {
      held = "";
    }
    route = "R" + (Math.floor(i / 500) % 37);
    if (calls.has(route)) {
      h = (h * 31 + calls.get(route) + mins.get(route)) % 1000003;
      calls.delete(route);
      mins.delete(route);
    }
    h = (h * 31 + calls.size + routes.size) % 1000003;
  }
}
for (const [key, n] of calls) {
  h = (h + key.length * n + mins.get(key) * key.charCodeAt(key.length - 1)) % 1000003;
}
console.log(h);
