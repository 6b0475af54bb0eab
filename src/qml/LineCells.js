.pragma library

// Cell texts and colours shared by the Today, Favorite and Static tables.

var trueColor = "#34C759";
var falseColor = "#FF3B30";

// Seconds since the epoch in local time as "MM-dd HH:mm" (withYear: "yyyy-MM-dd HH:mm").
// Qt's conversion reads the system's zone at each call (the script engine's own Date keeps
// the zone it started with), so a text evaluated again after a zone change shows the new
// zone's time; the callers join it with emptyStringForTimeZone for that.
function localTime(seconds, withYear) {
    return Qt.formatDateTime(new Date(seconds * 1000), withYear ? "yyyy-MM-dd HH:mm"
                                                                : "MM-dd HH:mm");
}

function ping(line) {
    return line.qOnLine ? String(line.qPing) : "--";
}

function bindTime(line) {
    return line.qBindTime === 0 ? "" : localTime(line.qBindTime, false);
}

function bindPort(line) {
    return line.qBindPort !== 0 && !line.qIsExpired ? String(line.qBindPort) : "";
}

// A today line can be used while it is not expired and has been bound.
function usable(line) {
    return !line.qIsExpired && line.qBindTime > 0;
}

function flagText(flag) {
    return flag ? "true" : "false";
}

function flagColor(flag) {
    return flag ? trueColor : falseColor;
}

// The Today rows: online lines, offline ones too when they are shown, of the billing
// mode shown.
function todayRowShown(line, showOffline, rechargeMode) {
    return (line.qOnLine || showOffline) && line.qAuthType === rechargeMode;
}

function isApiLine(line) {
    return line.qBindType === 1 || line.qBindType === 4;
}

function isTrafficLine(line) {
    return line.qAuthType === 1;
}

// "Check" is offered for an online, bound, unexpired line.
function canCheck(line) {
    return line.qOnLine && line.qBindPort !== 0 && !line.qIsExpired;
}

// "Apply" (a return for a refund of the IP balance) for lines billed by IP count.
function canReturn(line) {
    return line.qAuthType === 0;
}

// The area text of a selection: "US-Dallas-Texas", "random" for a missing city or state.
function emptyOrDash(text) {
    return text === undefined || text === null || text === "" || text === "-";
}

function areaText(line) {
    return line.qCountry + "-" + (emptyOrDash(line.qCity) ? "random" : line.qCity) + "-"
            + (emptyOrDash(line.qState) ? "random" : line.qState);
}
