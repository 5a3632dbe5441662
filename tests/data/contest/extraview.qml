import QtQuick 2.5
import KovManager 1.0
import QmlContest 1.0

// A module that opens another module beside itself as an extra view, and
// can let its manager go again.
Rectangle {
    id: module
    color: "#203040"
    property string contestVersion: "3.00"
    property string contestName: "Extra view opener"
    property var manager: null

    function showResult() {}
    function cmd(request) {
        return JSON.stringify({"Status": "OK"})
    }
    // Opens the module file in a view of that size; true when it runs.
    function openExtra(file, width, height) {
        if (manager === null)
            manager = Qt.createQmlObject("import KovManager 1.0; KovManager {}", module)
        view.ContestName = "Extra " + file
        view.ContestFileName = file
        view.Width = width
        view.Height = height
        return manager.loadExtraQml(view)
    }
    function dropManager() {
        if (manager !== null)
            manager.destroy()
        manager = null
    }

    QmlContest {
        id: view
    }
    Text {
        anchors.centerIn: parent
        color: "white"
        text: module.contestName
    }
}
