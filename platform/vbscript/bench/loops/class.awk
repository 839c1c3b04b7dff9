# awk has no objects: a record in an array, its members functions of it.
function counter_new(c) { c["total"] = 0 }
function counter_get(c) { return c["total"] }
function counter_let(c, v) { c["total"] = v }
function counter_add(c, n) { c["total"] = c["total"] + n }
BEGIN { counter_new(c); for (i = 1; i <= 1000000; i++) { counter_add(c, 3); counter_let(c, counter_get(c) - 1) } print counter_get(c) }
