import QtQuick 2.5
import "kova"
import "kova/rules.js" as Rules

// A contest with the operator's own rules: the exchange, dupe and
// multiplier checks, bands and modes set with "Edit ..." in the contest
// settings. Its Cabrillo contest is chosen in the Cabrillo dialog.
ContestModule {
    contestName: "CUSTOM"
    contestShortDescription: "Custom contest: your own rules (exchange, dupes, multipliers, bands, modes) from Edit ... in the contest settings. Simple Cabrillo format."
    userDefined: true
    cabrilloFormat: 0
    rules: customRules()

    function customRules() {
        return Rules.customRules(typeof userDefinedData === "undefined" ? null : userDefinedData)
    }
}
