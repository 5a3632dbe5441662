import QtQuick 2.5

// A version-2.00 module: JSON commands through cmd. "STOP" asks the engine
// to end the contest from within the handler and then goes on using it.
Rectangle {
    id: module
    color: "#304020"
    property string contestVersion: "2.00"
    property string contestName: "Fixture 2.00"
    property int showResultCalls: 0
    property string afterStop: ""

    function showResult() {
        showResultCalls += 1
    }
    function cmd(request) {
        var o = JSON.parse(request)
        if (o.TYPE === "STOP") {
            mainwindow.signalStopContest(mainwindow, false)
            afterStop = mainwindow.getNameQML()
        }
        return JSON.stringify({"Status": "OK", "TYPE": o.TYPE})
    }

    Text {
        anchors.centerIn: parent
        color: "#c6e1fa"
        font.pixelSize: 14
        text: "Contest module 2.00"
    }
}
