import QtQuick 2.5
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import QtQuick.Controls.Styles 1.2
import QtQuick.Window 2.2

// The host of a contest module: loads the module named by the engine
// ("mainwindow") and forwards the function requests of version-1.00 modules
// to the module's root item. A version-1.00 module is reloaded on the
// engine's signalShowResults, keeping its view state through getState and
// setState.
Rectangle {
    id: root
    width: 800
    height: 640
    color: "#4f4f4f"

    property string mainQmlVersion: "1.0.0"
    property string contestName: "Test"

    function contestCheckWholeQsoState(call) {
        if (loader.item && typeof loader.item.checkWholeQsoQml === "function")
            return loader.item.checkWholeQsoQml(call)
        return -1
    }

    function contestCheckQsoState(call, stBand, stMode) {
        if (loader.item && typeof loader.item.checkQsoQml === "function")
            return loader.item.checkQsoQml(stBand, stMode, call)
        return -1
    }

    function contestGetQsoExch(call) {
        if (loader.item && typeof loader.item.getQsoExch === "function")
            return loader.item.getQsoExch(call)
        return ""
    }

    BusyIndicator {
        id: busy
        width: 100
        height: 100
        anchors.centerIn: parent
        running: loader.status === Loader.Loading

        Text {
            anchors.top: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            visible: busy.running
            text: "Loading Contest..."
            color: "#c6e1fa"
            font.pixelSize: 15
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        asynchronous: true
        visible: status === Loader.Ready

        property int check: -1
        property string tabViewState: " "

        // Set once: the engine's context property goes to null while a
        // closing view waits for deletion.
        Component.onCompleted: source = mainwindow.getNameQML()

        onLoaded: {
            if (check === 0 && tabViewState !== " ")
                item.setState(tabViewState)
            item.parent = root
            item.showResult()
            mainwindow.qmlLoaded()
        }

        Component.onDestruction: {
            if (mainwindow)
                mainwindow.closeQML()
        }

        function reload() {
            if (check === 1) {
                tabViewState = item.getState()
                check = 0
            }
            if (check <= 0) {
                check = 0
                var oldSource = source
                var text = oldSource.toString()
                if (text === "default.qml" || text.substring(text.lastIndexOf("/") + 1) === "default.qml")
                    return
                source = ""
                source = oldSource
                if (item)
                    check = 1
            }
        }

        function newSize(qWidth, qHeight, qMinW, qMinH) {
            root.width = qWidth
            root.height = qHeight
            root.Layout.minimumWidth = qMinW
            root.Layout.minimumHeight = qMinH
        }
    }

    Connections {
        target: mainwindow
        function onSignalShowResults() {
            loader.asynchronous = false
            loader.reload()
        }
    }
}
