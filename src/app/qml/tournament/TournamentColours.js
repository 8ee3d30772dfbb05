.pragma library
// The stage screen's three backgrounds: open, failed, won.
function of(name) {
    if (name === "green") return "#7CC24E"
    if (name === "red") return "#E84A6F"
    if (name === "blue") return "#4FC3F7"
    return "#8A94A6"
}
function dark(name) {
    if (name === "green") return "#4E8F2A"
    if (name === "red") return "#B0264A"
    if (name === "blue") return "#2A86B8"
    return "#4A5568"
}
