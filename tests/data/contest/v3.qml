import QtQuick 2.5
import QMLExchange 1.0
import SQLQUERY 1.0

// A version-3.00 module: its root answers JSON commands, a child item the
// exchange records; it runs SQL of its own on the logbook.
Rectangle {
    id: module
    color: "#402030"
    property string contestVersion: "3.00"
    property string contestName: "Fixture 3.00"
    property int showResultCalls: 0
    property int lastType: -1

    function showResult() {
        showResultCalls += 1
    }
    function cmd(request) {
        return JSON.stringify({"Status": "OK"})
    }
    function runSql(text) {
        query.setSql(text)
        return query.execSql()
    }
    function firstValue(text) {
        query.setSql(text)
        if (!query.execSql() || !query.next())
            return "none"
        return String(query.value(0))
    }

    Query {
        id: query
    }
    QMLExchange {
        id: answer
    }

    Item {
        objectName: "exchangeAnswerer"
        function cmdVariant(request) {
            answer.varData = request
            module.lastType = answer.type
            answer.err = QMLExchange.OK
            answer.data = "answered " + answer.data
            return answer.varData
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 6
        Text {
            color: "#c6e1fa"
            font.pixelSize: 16
            text: "Contest module 3.00"
        }
        Text {
            color: "#e0e0e0"
            font.pixelSize: 12
            text: "Exchange: " + (module.lastType < 0 ? "none yet" : module.lastType)
        }
    }
}
