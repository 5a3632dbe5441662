import QtQuick 2.5

// The module of a definition saved without one; never reloaded, even when
// its contest declares version 1.00.
Item {
    property string contestVersion: "1.00"
    property int showResultCalls: 0
    function showResult() {
        showResultCalls += 1
    }
    function getState() {
        return "default"
    }
    function setState(st) {}
}
