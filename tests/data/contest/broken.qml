import QtQuick 2.5

// Does not compile: a property of an unknown type.
Rectangle {
    property int contestVersion: "3.00"
    property NoSuchType helper
    function showResult() {}
}
