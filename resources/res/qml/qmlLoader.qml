// The view of every user plug-in: loads the plug-in file named by the
// context property "targetQML" and tells the runner ("parentObj") when it
// has loaded and when it goes away.
import QtQuick 2.5
import QtQuick.Window 2.2
import QtQuick.Controls 1.2

Item {
    id: root
    width: 200
    height: 200

    property string mainQmlVersion: "1.0.0"
    property color color: "#4f4f4f"
    // Set by newSize; the frame around the view keeps its size as the least.
    property int minimumWidth: 0
    property int minimumHeight: 0

    BusyIndicator {
        id: busy
        anchors.centerIn: parent
        height: 200
        width: height
        running: loader.status === Loader.Loading

        Text {
            anchors.centerIn: parent
            text: "QML loading ..."
            color: "#c6e1fa"
            font.pixelSize: 15
            visible: loader.status === Loader.Loading
        }
    }

    Loader {
        id: loader
        objectName: "qmlLoader"
        anchors.fill: parent
        active: true
        asynchronous: false
        visible: status === Loader.Ready

        property int check: -1
        property string qmlViewState: " "

        function runnerHas(name) {
            return typeof parentObj !== "undefined" && parentObj !== null && typeof parentObj[name] !== "undefined"
        }

        // Loads the plug-in afresh; the state its getState gives is kept in
        // qmlViewState for the new instance.
        function reload() {
            if (check === 1) {
                if (item && typeof item.getState === "function")
                    qmlViewState = item.getState()
                check = 0
            }
            if (check <= 0) {
                check = 0
                if (source.toString() !== "default.qml") {
                    var previous = source
                    source = ""
                    source = previous
                    if (item)
                        check = 1
                }
            }
        }

        function newSize(newWidth, newHeight, newMinimumWidth, newMinimumHeight) {
            root.height = newHeight
            root.width = newWidth
            root.minimumWidth = newMinimumWidth
            root.minimumHeight = newMinimumHeight
        }

        function logObjectNames(object, depth) {
            var indent = ""
            for (var i = 0; i < depth; ++i)
                indent += "  "
            console.log(indent + object.objectName)
            for (var j = 0; j < object.children.length; ++j)
                logObjectNames(object.children[j], depth + 1)
        }

        Component.onCompleted: {
            console.log("onCompleted!", targetQML)
            source = targetQML
        }
        onLoaded: {
            console.log("onLoaded:")
            if (runnerHas("loadedQML"))
                parentObj.loadedQML(targetQML)
        }
        Component.onDestruction: {
            console.log("onDestruction !!!")
            if (runnerHas("closeQML"))
                parentObj.closeQML(targetQML)
        }
    }
}
