class Counter {
    constructor() { this._total = 0; }
    get value() { return this._total; }
    set value(v) { this._total = v; }
    add(n) { this._total = this._total + n; }
}
const c = new Counter();
for (let i = 1; i <= 1000000; i++) { c.add(3); c.value = c.value - 1; }
console.log(c.value);
