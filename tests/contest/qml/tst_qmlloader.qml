import QtQuick 2.5
import QtTest 1.1

TestCase {
    id: testCase
    name: "QmlLoader"
    when: windowShown
    width: 400
    height: 300

    Component {
        id: loaderComponent
        Loader {
            source: loaderUrl
        }
    }

    // The loader's root item, its Loader, and the runner's counts reset.
    function makeLoader() {
        parentObj.reset()
        var holder = createTemporaryObject(loaderComponent, testCase)
        verify(holder.item !== null, "the loader document did not load")
        var loader = findChild(holder.item, "qmlLoader")
        verify(loader !== null)
        return { holder: holder, root: holder.item, loader: loader }
    }

    function test_loadsTarget() {
        var l = makeLoader()
        compare(l.root.mainQmlVersion, "1.0.0")
        compare(l.root.color, "#4f4f4f")
        compare(l.loader.status, Loader.Ready)
        compare(l.loader.item.objectName, "fixture")
        compare(l.loader.check, -1)
        compare(l.loader.qmlViewState, " ")
        compare(parentObj.loadedCount, 1)
        compare(parentObj.lastLoaded, targetQML.toString())
    }

    function test_newSize() {
        var l = makeLoader()
        l.loader.newSize(320, 180, 100, 50)
        compare(l.root.width, 320)
        compare(l.root.height, 180)
        compare(l.root.minimumWidth, 100)
        compare(l.root.minimumHeight, 50)
        // The loader fills the root item, and so does the plug-in.
        compare(l.loader.width, 320)
        compare(l.loader.height, 180)
    }

    function test_reloadKeepsState() {
        var l = makeLoader()
        var first = l.loader.item
        var firstSerial = first.serial
        // The first reload has no state to keep yet.
        l.loader.reload()
        compare(l.loader.check, 1)
        compare(l.loader.qmlViewState, " ")
        verify(l.loader.item !== null)
        compare(parentObj.loadedCount, 2)
        // The next one keeps what the running instance tells.
        var secondSerial = l.loader.item.serial
        l.loader.reload()
        compare(l.loader.qmlViewState, "state of " + secondSerial)
        compare(l.loader.check, 1)
        compare(parentObj.loadedCount, 3)
        verify(firstSerial !== undefined)
    }

    function test_destructionTellsRunner() {
        var l = makeLoader()
        l.holder.source = ""
        compare(parentObj.closedCount, 1)
        compare(parentObj.lastClosed, targetQML.toString())
    }
}
