import QtQuick 2.5
import "kova"

// A zone contest: RST and the CQ zone (expected from the country data of
// the call); each zone is a multiplier on each band.
ContestModule {
    contestName: "CQ-ZONE"
    contestShortDescription: "Zone contest: RST and CQ zone. Multipliers: CQ zones per band. Cabrillo CQ-WW-CW / CQ-WW-SSB / CQ-WW-RTTY, Simple format."
    validBand: ["160m", "80m", "40m", "20m", "15m", "10m"]
    validMode: ["CW", "SSB", "RTTY"]
    cabrilloContests: ["CQ-WW-CW", "CQ-WW-SSB", "CQ-WW-RTTY"]
    cabrilloFormat: 0
    rules: ({exchange: "cqzone", mult: "zone", multPerBand: true})
}
