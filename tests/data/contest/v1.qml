import QtQuick 2.5

// A version-1.00 module: answers the host's forwarded functions and keeps
// its view state across reloads.
Rectangle {
    id: module
    color: "#203040"
    property string contestVersion: "1.00"
    property string contestName: "Fixture 1.00"
    property int showResultCalls: 0
    property int setStateCalls: 0
    property string state1: "fresh"

    function showResult() {
        showResultCalls += 1
    }
    function getState() {
        return "kept:" + state1
    }
    function setState(st) {
        setStateCalls += 1
        state1 = st
    }
    function checkQsoQml(stBand, stMode, call) {
        return call === "DL1ABC" ? 2 : 1
    }
    function checkWholeQsoQml(call) {
        return [1, 2, 3]
    }
    function getQsoExch(call) {
        return "599 " + call
    }

    Text {
        anchors.centerIn: parent
        color: "#c6e1fa"
        font.pixelSize: 14
        text: "Contest module 1.00"
    }
}
