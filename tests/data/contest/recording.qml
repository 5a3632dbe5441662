import QtQuick 2.5
import QMLExchange 1.0
import SQLQUERY 1.0

// A recording module for every version: it keeps each JSON command (cmds)
// and each exchange record (variants: type, then the data's keys or value)
// it receives, with the contest rows present at that moment (rowsSeen), and
// answers from scripted properties: cmdAnswer verbatim when set, else a
// state from stateByCall (0 for other calls); the exchange answer carries
// variantErr and variantData, or the received data itself when variantData
// is unset. With dupesFromLog every answer expects the exchange "14", and a
// call's state is 0 (worked before) when the log holds it, else 1 (new).
Rectangle {
    id: module
    color: "#203020"
    property string contestVersion: "2.00"
    property var cmds: []
    property var variants: []
    property var rowsSeen: []
    property var lastVariantData
    property string cmdAnswer: ""
    property bool dupesFromLog: false
    property var stateByCall: ({})
    property int variantErr: 0
    property var variantData
    property var checks: []

    function showResult() {
    }
    function getState() {
        return ""
    }
    function setState(st) {
    }
    function contestRows() {
        query.setSql("SELECT COUNT(*) FROM tbl_qsoContest")
        if (!query.execSql() || !query.next())
            return -1
        return Number(query.value(0))
    }
    function loggedCount(call) {
        // Calls are checked before they go into the statement's text.
        if (!/^[A-Z0-9\/]+$/.test(call))
            return 0
        query.setSql("SELECT COUNT(*) FROM tbl_logQSO WHERE stCall = '" + call + "'")
        if (!query.execSql() || !query.next())
            return 0
        return Number(query.value(0))
    }
    function cmd(request) {
        cmds = cmds.concat([request])
        rowsSeen = rowsSeen.concat([contestRows()])
        if (cmdAnswer !== "")
            return cmdAnswer
        var o = JSON.parse(request)
        if (dupesFromLog) {
            var worked = o.QSO && o.QSO.stCall && loggedCount(o.QSO.stCall) > 0
            return JSON.stringify({"Status": "OK", "STATE": worked ? 0 : 1, "EXCH_RX": "14"})
        }
        var st = 0
        if (o.QSO && o.QSO.stCall && stateByCall[o.QSO.stCall] !== undefined)
            st = stateByCall[o.QSO.stCall]
        return JSON.stringify({"Status": "OK", "STATE": st})
    }

    Connections {
        target: mainwindow
        function onSignalCheckCall(dataCall) {
            module.checks = module.checks.concat([dataCall.sCall])
        }
    }
    Query {
        id: query
    }
    QMLExchange {
        id: answer
    }

    Text {
        anchors.centerIn: parent
        color: "#c6e1fa"
        font.pixelSize: 14
        text: "Recording module: " + module.cmds.length + " commands, " + module.variants.length + " exchanges"
    }

    Item {
        objectName: "exchangeAnswerer"
        function cmdVariant(request) {
            answer.varData = request
            var d = answer.data
            var seen = (d !== null && typeof d === "object") ? Object.keys(d).join(",") : String(d)
            module.variants = module.variants.concat([answer.type + ":" + seen])
            module.rowsSeen = module.rowsSeen.concat([module.contestRows()])
            module.lastVariantData = d
            answer.err = module.variantErr
            if (module.variantData !== undefined)
                answer.data = module.variantData
            return answer.varData
        }
    }
}
