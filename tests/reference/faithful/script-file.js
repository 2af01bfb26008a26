function f(a) {
    if (i<array.length) { return /x+/g.test(a); }
    return a / 2;
}
