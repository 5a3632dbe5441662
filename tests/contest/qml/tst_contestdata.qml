import QtQuick 2.5
import QtTest 1.1
import ContestData 1.0

// The custom contest rules as QML sees them: two ContestData items, a copy
// through varData, and a binding on one of the constant values.
TestCase {
    id: testCase
    name: "ContestData"

    readonly property var keys: ["autoInc", "grabNumber", "grabTime", "grabDomain", "grabSerial", "grabITU",
        "grabCQ", "suggestCQ", "suggestITU", "suggestDomain", "suggestDXCC", "suggestNumber", "dupeBand",
        "dupeMode", "multBand", "multMode", "multCountry", "multPrefix", "suggestHintsIn", "nrSent", "bands",
        "modes"]

    ContestData { id: first }
    ContestData { id: second }

    property int evaluations: 0
    property bool secondCq: { evaluations++; return second.suggestCQ }

    // Every flag set and every text its own key.
    function allSet() {
        var o = {}
        for (var i = 0; i < keys.length; ++i)
            o[keys[i]] = i < 18 ? true : keys[i] + "-text"
        return o
    }

    function compareDefaults(item) {
        for (var i = 0; i < keys.length; ++i)
            compare(item[keys[i]], i < 18 ? false : "", keys[i])
    }

    function init() {
        first.reset()
        second.reset()
    }

    function test_startsWithTheDefaults() {
        compareDefaults(second)
        compare(Object.keys(second.toJson()).length, 22)
    }

    function test_varDataCopiesEveryValue() {
        first.fromJson(allSet())
        second.varData = first.varData
        var expected = allSet()
        for (var i = 0; i < keys.length; ++i)
            compare(second[keys[i]], expected[keys[i]], keys[i])
        // Later changes of the first do not follow.
        first.reset()
        compareDefaults(first)
        for (var j = 0; j < keys.length; ++j)
            compare(second[keys[j]], expected[keys[j]], keys[j])
    }

    function test_bindingIsNotEvaluatedAgain() {
        var before = evaluations
        first.fromJson({"suggestCQ": true})
        second.varData = first.varData
        compare(second.suggestCQ, true)
        compare(evaluations, before)
        compare(secondCq, false)
    }

    function test_varDataOfAnotherKindResets_data() {
        return [{tag: "number", value: 5}, {tag: "text", value: "suggestCQ"}, {tag: "object", value: {"suggestCQ": true}}]
    }

    function test_varDataOfAnotherKindResets(data) {
        second.fromJson(allSet())
        second.varData = data.value
        compareDefaults(second)
    }
}
