// The rules the shipped contest modules share: the contest log they keep
// from the engine's ADD_QSO and DEL_QSO commands, dupe and multiplier
// checks, exchange checks and the score. Each module gives its rules
// (exchange kind, dupe and multiplier scope, bands and modes) and a look-up
// of the country data of a call; everything here is plain functions over
// the log object the module keeps, so a reloaded module rebuilds it from
// the engine's replay.
.pragma library

var STATE_WORKED = 0;
var STATE_NEW = 1;
var STATE_NEW_MULT = 2;
var STATE_OUT_OF_RULES = 4;

var kUsStates = "AL AK AZ AR CA CO CT DE FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT NE NV NH NJ NM NY NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY DC";
var kProvinces = "NB NS QC ON MB SK AB BC NL NU NT YT PE";

var kCabrilloFormats = ["Simple (RST & exch number)", "NAQP (name & domain)", "NA Sprint (nr & name & domain)",
                        "CQ/RJ WW RTTY", "BARTG Sprint (no RST)", "BARTG RTTY (with time)",
                        "DIGIFEST, UR-DX-DIGI", "SWL"];

function cabrilloFormatName(i) {
    return i >= 0 && i < kCabrilloFormats.length ? kCabrilloFormats[i] : "";
}

// A module's rules with the bands and modes it declares.
function withBandsAndModes(rules, bands, modes) {
    var r = {};
    for (var k in rules)
        r[k] = rules[k];
    if (r.bands === undefined)
        r.bands = textList(bands);
    if (r.modes === undefined)
        r.modes = textList(modes);
    return r;
}

// The rules of a custom contest, from the record the contest settings'
// "Edit ..." dialog fills (the engine's userDefinedData).
function customRules(data) {
    if (!data)
        return {exchange: "any", mult: "", bands: [], modes: []};
    var exchange = "any";
    if (data.suggestCQ)
        exchange = "cqzone";
    else if (data.suggestITU)
        exchange = "ituzone";
    else if (data.suggestDXCC)
        exchange = "dxcc";
    else if (data.suggestNumber)
        exchange = "serial";
    var mult = "";
    if (data.multCountry)
        mult = "country";
    else if (data.multPrefix)
        mult = "wpx";
    return {
        exchange: exchange,
        mult: mult,
        multPerBand: !!data.multBand,
        multPerMode: !!data.multMode,
        dupeAnyBand: !!data.dupeBand,
        dupeAnyMode: !!data.dupeMode,
        bands: textList(data.bands),
        modes: textList(data.modes)
    };
}

function newLog() {
    return {qsos: {}, entries: {}, dupes: {}, mults: {}, dupeCount: 0};
}

function textList(v) {
    if (v === undefined || v === null)
        return [];
    if (typeof v === "string")
        return v.split(";").filter(function (s) { return s.length > 0; });
    var l = [];
    for (var i = 0; i < v.length; ++i)
        l.push(String(v[i]));
    return l;
}

function modeGroup(mode) {
    var m = String(mode || "").toUpperCase();
    if (m.indexOf("CW") === 0)
        return "CW";
    if (m === "SSB" || m === "USB" || m === "LSB" || m === "AM" || m === "FM")
        return "PH";
    return "DG";
}

function inList(list, value) {
    if (list.length === 0)
        return true;
    var v = String(value || "").toUpperCase();
    for (var i = 0; i < list.length; ++i) {
        if (list[i].toUpperCase() === v)
            return true;
    }
    return false;
}

// Bands are compared without case; a mode counts when it or its group
// (CW, PH for voice, DG for data) is listed, so "SSB" allows USB and LSB.
function withinRules(rules, qso) {
    if (!inList(textList(rules.bands), qso.stBand))
        return false;
    var modes = textList(rules.modes);
    if (modes.length === 0 || inList(modes, qso.stMode))
        return true;
    var group = modeGroup(qso.stMode);
    for (var i = 0; i < modes.length; ++i) {
        if (modeGroup(modes[i]) === group)
            return true;
    }
    return false;
}

function dupeKey(rules, qso) {
    var k = String(qso.stCall || "").toUpperCase();
    if (!rules.dupeAnyBand)
        k += "#" + String(qso.stBand || "").toUpperCase();
    if (!rules.dupeAnyMode)
        k += "#" + modeGroup(qso.stMode);
    return k;
}

function isNumber(text, lo, hi) {
    if (!/^[0-9]{1,5}$/.test(text))
        return false;
    var n = Number(text);
    return n >= lo && n <= hi;
}

function isValidExchange(rules, text) {
    var t = String(text || "").trim().toUpperCase();
    switch (rules.exchange) {
    case "serial":
        return isNumber(t, 1, 99999);
    case "cqzone":
        return isNumber(t, 1, 40);
    case "ituzone":
        return isNumber(t, 1, 90);
    case "state":
        return /^[A-Z]{2}$/.test(t) && (kUsStates.indexOf(t) >= 0 || kProvinces.indexOf(t) >= 0 || t === "DX");
    case "dxcc":
        return /^[A-Z0-9\/]{1,6}$/.test(t);
    default:
        return t.length > 0;
    }
}

// A zone as the contest writes it: the number without leading zeros.
function zoneText(n) {
    return n > 0 ? String(n) : "";
}

// The exchange the station is expected to send: its zone or country from
// the country data, or what it sent in an earlier QSO of the log.
function expectedExchange(rules, log, call, lookup) {
    var c = String(call || "").toUpperCase();
    if (c.length === 0)
        return "";
    if (rules.exchange === "cqzone")
        return zoneText(lookup.country(c).waz);
    if (rules.exchange === "ituzone")
        return zoneText(lookup.country(c).itu);
    if (rules.exchange === "dxcc")
        return lookup.country(c).prefix;
    if (rules.exchange === "state") {
        for (var id in log.qsos) {
            var q = log.qsos[id];
            if (q.stCall.toUpperCase() === c && q.stExchgRcvd.trim().length > 0)
                return q.stExchgRcvd.trim().toUpperCase();
        }
    }
    return "";
}

// The multiplier a QSO counts for, "" for none; with an exchange still to
// come, the call's country data stand in for a zone or country.
function multiplierOf(rules, qso, lookup) {
    var call = String(qso.stCall || "").toUpperCase();
    var exch = String(qso.stExchgRcvd || "").trim().toUpperCase();
    var m = "";
    switch (rules.mult) {
    case "wpx":
        m = lookup.wpx(call);
        break;
    case "zone":
        m = exch.length > 0 ? String(Number(exch)) : expectedExchange(rules, newLog(), call, lookup);
        break;
    case "country":
        m = lookup.country(call).prefix;
        break;
    case "exchange":
        m = exch === "DX" ? "" : exch;
        break;
    }
    if (m.length === 0)
        return "";
    if (rules.multPerBand)
        m += "#" + String(qso.stBand || "").toUpperCase();
    if (rules.multPerMode)
        m += "#" + modeGroup(qso.stMode);
    return m;
}

// The part of an engine QSO the rules read.
function keptQso(qso) {
    return {
        uiRecId: String(qso.uiRecId),
        stCall: String(qso.stCall || ""),
        stBand: String(qso.stBand || ""),
        stMode: String(qso.stMode || ""),
        stExchgRcvd: String(qso.stExchgRcvd || "")
    };
}

function count(rules, log, qso, lookup) {
    var entry = {
        dupe: dupeKey(rules, qso),
        mult: multiplierOf(rules, qso, lookup),
        counts: withinRules(rules, qso)
    };
    if (entry.counts && log.dupes[entry.dupe] > 0)
        entry.counts = false;
    log.entries[qso.uiRecId] = entry;
    log.dupes[entry.dupe] = (log.dupes[entry.dupe] || 0) + 1;
    if (!entry.counts)
        log.dupeCount += 1;
    else if (entry.mult.length > 0)
        log.mults[entry.mult] = (log.mults[entry.mult] || 0) + 1;
}

// Counts again in log order (record ids), so that the second of two QSOs
// becomes the counted one when the first is deleted.
function recount(rules, log, lookup) {
    log.entries = {};
    log.dupes = {};
    log.mults = {};
    log.dupeCount = 0;
    Object.keys(log.qsos).sort(function (a, b) { return Number(a) - Number(b); }).forEach(function (id) {
        count(rules, log, log.qsos[id], lookup);
    });
}

function addQso(rules, log, qso, lookup) {
    var kept = keptQso(qso);
    var replaces = log.qsos[kept.uiRecId] !== undefined;
    log.qsos[kept.uiRecId] = kept;
    if (replaces)
        recount(rules, log, lookup);
    else
        count(rules, log, kept, lookup);
}

function removeQso(rules, log, qso, lookup) {
    var id = String(qso.uiRecId);
    if (log.qsos[id] === undefined)
        return;
    delete log.qsos[id];
    recount(rules, log, lookup);
}

function qsoState(rules, log, qso, lookup) {
    if (!withinRules(rules, qso))
        return STATE_OUT_OF_RULES;
    if (log.dupes[dupeKey(rules, qso)] > 0)
        return STATE_WORKED;
    var m = multiplierOf(rules, qso, lookup);
    if (m.length > 0 && !(log.mults[m] > 0))
        return STATE_NEW_MULT;
    return STATE_NEW;
}

function results(log) {
    var qsos = 0;
    for (var id in log.qsos) {
        if (log.entries[id].counts)
            ++qsos;
    }
    var mults = Object.keys(log.mults).length;
    return {qsos: qsos, dupes: log.dupeCount, mults: mults, score: qsos * Math.max(mults, 1)};
}

function qsoList(v) {
    if (v === undefined || v === null)
        return [];
    return Array.isArray(v) ? v : [v];
}

// What this station sends next: the next serial number, or its own zone;
// "" where the operator types it (a state, a custom exchange).
function sentExchange(rules, log, ownCountry) {
    if (rules.exchange === "serial")
        return String(Object.keys(log.qsos).length + 1);
    if (rules.exchange === "cqzone")
        return zoneText(ownCountry.waz);
    if (rules.exchange === "ituzone")
        return zoneText(ownCountry.itu);
    return "";
}

// One JSON command of the engine, answered as a JSON text; logChanged runs
// after a QSO was added or deleted.
function answer(rules, log, requestText, lookup, logChanged) {
    var r;
    try {
        r = JSON.parse(requestText);
    } catch (e) {
        return JSON.stringify({"Status": "Error", "Message": "not a JSON command"});
    }
    var a = {"Status": "OK"};
    switch (r.TYPE) {
    case "ADD_QSO":
        qsoList(r.QSO).forEach(function (q) { addQso(rules, log, q, lookup); });
        logChanged();
        break;
    case "DEL_QSO":
        qsoList(r.QSO).forEach(function (q) { removeQso(rules, log, q, lookup); });
        logChanged();
        break;
    case "CHECK_CALL":
    case "CHECK_CALL_PARTIAL":
        a.STATE = r.QSO ? qsoState(rules, log, r.QSO, lookup) : STATE_NEW;
        break;
    case "GET_QSO_EXCH":
        a.EXCH_RX = r.QSO ? expectedExchange(rules, log, r.QSO.stCall, lookup) : "";
        break;
    case "IS_VALID_EXCH":
        a.IS_VALID_EXCH = isValidExchange(rules, r.EXCH) ? 1 : 0;
        break;
    default:
        break;
    }
    return JSON.stringify(a);
}
