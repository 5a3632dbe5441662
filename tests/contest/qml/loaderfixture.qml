// Plugin for Kova4
//Name:Loader fixture
import QtQuick 2.5

Rectangle {
    objectName: "fixture"
    width: 120
    height: 60
    color: "#335577"
    property int serial: Math.floor(Math.random() * 1000000)

    function getState() {
        return "state of " + serial
    }
}
