import QtQuick 2.5
import "kova"

// A general DX contest: RST and a serial number; each WPX prefix is a
// multiplier once; a station counts once per band and mode.
ContestModule {
    contestName: "DX-SERIAL"
    contestShortDescription: "DX contest: RST and serial number. Multipliers: WPX prefixes. Cabrillo CQ-WPX-CW / CQ-WPX-SSB, Simple format."
    validBand: ["160m", "80m", "40m", "20m", "15m", "10m"]
    validMode: ["CW", "SSB"]
    cabrilloContests: ["CQ-WPX-CW", "CQ-WPX-SSB"]
    cabrilloFormat: 0
    rules: ({exchange: "serial", mult: "wpx"})
}
