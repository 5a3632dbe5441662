import QtQuick 2.5
import KovManager 1.0
import DxccInfo 1.0
import "rules.js" as Rules

// The base of the contest modules the program ships: the properties the
// module check reads, the contest log kept from the engine's commands and
// the results view. A module sets its names, bands, modes, Cabrillo
// contest and format, and its rules (see rules.js).
Rectangle {
    id: module
    color: "#2f3f4f"
    implicitWidth: 420
    implicitHeight: 170

    property string contestVersion: "2.01"
    property string contestName: ""
    property string contestShortDescription: ""
    property string contestStartDateTime: "current"
    property string contestEndDateTime: "48"
    property var validBand: []
    property var validMode: []
    property bool isEnabled: true
    property bool userDefined: false
    // What the Cabrillo export of this contest takes: the CONTEST names of
    // the Cabrillo dialog's list (one per mode where the contest has
    // several) and the index of its exchange format.
    property var cabrilloContests: []
    property int cabrilloFormat: 0
    property var rules: ({})
    // The rules in force: the module's, with its bands and modes.
    property var activeRules: Rules.withBandsAndModes(rules, validBand, validMode)

    property var contestLog: Rules.newLog()
    property var shownResults: Rules.results(contestLog)
    property var lookupObjects: null

    // The country data of a call; the look-up objects are made when the
    // first command needs them, so the module check never makes them.
    function countryOf(call) {
        if (!lookupObjects)
            lookupObjects = lookupComponent.createObject(module)
        var info = lookupObjects.info
        info.sCall = call
        if (lookupObjects.manager.getDxccInfo(info) < 0)
            return {waz: 0, itu: 0, prefix: ""}
        return {waz: info.Waz, itu: info.Itu, prefix: String(info.DxccPfx).trim()}
    }
    property var lookup: ({
        country: function (call) { return module.countryOf(call) },
        wpx: function (call) {
            module.countryOf(call)
            return String(module.lookupObjects.manager.getWpx(call))
        }
    })

    // The next exchange to send goes to the contest bar once the save that
    // changed the log has finished (the bar sets up its next QSO last).
    function logChanged() {
        Qt.callLater(module.sendNextExchange)
    }
    function sendNextExchange() {
        if (!lookupObjects)
            lookupObjects = lookupComponent.createObject(module)
        var own = String(lookupObjects.manager.myCall)
        var sent = Rules.sentExchange(activeRules, contestLog, own.length > 0 ? countryOf(own) : {waz: 0, itu: 0})
        if (sent.length > 0)
            mainwindow.slotSetNewExch(sent, "")
    }

    function showResult() {
        shownResults = Rules.results(contestLog)
    }
    function getState() {
        return ""
    }
    function setState(st) {
    }

    Component {
        id: lookupComponent
        QtObject {
            property KovManager manager: KovManager {}
            property DxccInfo info: DxccInfo {}
        }
    }

    // The engine's JSON commands (found as the one object declaring cmd).
    Item {
        objectName: "contestCommands"
        function cmd(request) {
            var answer = Rules.answer(module.activeRules, module.contestLog, String(request), module.lookup,
                                      module.logChanged)
            module.showResult()
            return answer
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4
        Text {
            color: "#c6e1fa"
            font.pixelSize: 16
            font.bold: true
            text: module.contestName
        }
        Text {
            color: "#e0e0e0"
            font.pixelSize: 13
            text: "QSOs: " + module.shownResults.qsos + "    Dupes: " + module.shownResults.dupes
                  + "    Multipliers: " + module.shownResults.mults
        }
        Text {
            color: "#ffffff"
            font.pixelSize: 15
            text: "Score: " + module.shownResults.score
        }
        Text {
            color: "#b0b0b0"
            font.pixelSize: 11
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Cabrillo: " + (module.cabrilloContests.length > 0 ? module.cabrilloContests.join(" / ")
                                                                      : "the contest chosen in the Cabrillo dialog")
                  + ", format " + Rules.cabrilloFormatName(module.cabrilloFormat)
        }
    }
}
