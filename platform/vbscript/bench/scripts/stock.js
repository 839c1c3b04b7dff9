// An inventory model: items with quantities and prices behind properties, a
// store whose orders, restocking and valuation call the items' methods.
class Item {
  constructor() { this.mCode = 0; this.mQty = 0; this.mPrice = 0; this.mShipped = 0; }
  init(code, qty, price) { this.mCode = code; this.mQty = qty; this.mPrice = price; this.mShipped = 0; }
  get code() { return this.mCode; }
  get qty() { return this.mQty; }
  set qty(v) { this.mQty = v; }
  get price() { return this.mPrice; }
  set price(v) {
    if (v < 1) v = 1;
    this.mPrice = v;
  }
  get shipped() { return this.mShipped; }
  canShip(n) { return n <= this.mQty; }
  ship(n) {
    if (this.canShip(n)) {
      this.qty = this.qty - n;
      this.mShipped = this.mShipped + n;
      return n * this.price;
    } else {
      return 0;
    }
  }
  value() { return this.qty * this.price; }
}

class Store {
  constructor() { this.items = []; this.count = 0; this.mSales = 0; this.mMissed = 0; }
  init(n) {
    this.items = new Array(n);
    this.count = n;
    for (let i = 0; i < n; i++) {
      const it = new Item();
      it.init(i, 50 + i % 7, 100 + (i * 37) % 900);
      this.items[i] = it;
    }
    this.mSales = 0; this.mMissed = 0;
  }
  get sales() { return this.mSales; }
  get missed() { return this.mMissed; }
  order(code, n) {
    const got = this.items[code].ship(n);
    if (got === 0) {
      this.mMissed = this.mMissed + 1;
      this.restock(code, n * 3);
    } else {
      this.mSales = (this.mSales + got) % 1000003;
    }
  }
  restock(code, n) {
    const it = this.items[code];
    it.qty = it.qty + n;
    it.price = it.price + 1;
  }
  discount(pct) {
    for (let i = 0; i < this.count; i++) {
      this.items[i].price = this.items[i].price - Math.floor(this.items[i].price * pct / 100);
    }
  }
  totalValue() {
    let t = 0;
    for (let i = 0; i < this.count; i++) t = t + this.items[i].value();
    return t;
  }
}

const shop = new Store();
shop.init(40);
let seed = 7, check = 0;
for (let k = 1; k <= 240000; k++) {
  seed = (seed * 75 + 74) % 65537;
  shop.order(seed % 40, 1 + seed % 9);
  if (k % 2000 === 0) {
    shop.discount(5);
    check = (check + shop.totalValue()) % 1000003;
  }
}
console.log(shop.sales + " " + shop.missed + " " + check);
