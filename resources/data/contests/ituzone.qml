import QtQuick 2.5
import "kova"

// A contest with RST and the ITU zone (expected from the country data of
// the call); each zone is a multiplier on each band.
ContestModule {
    contestName: "ITU-ZONE"
    contestShortDescription: "ITU zone contest: RST and ITU zone. Multipliers: ITU zones per band. Cabrillo IARU-HF, Simple format."
    validBand: ["160m", "80m", "40m", "20m", "15m", "10m"]
    validMode: ["CW", "SSB"]
    cabrilloContests: ["IARU-HF"]
    cabrilloFormat: 0
    rules: ({exchange: "ituzone", mult: "zone", multPerBand: true})
}
