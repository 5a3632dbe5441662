import QtQuick 2.5
import "kova"

// A state and province contest: RST and the US state or Canadian province
// (two letters; DX stations send DX); each state or province is a
// multiplier on each band.
ContestModule {
    contestName: "STATE-PROVINCE"
    contestShortDescription: "State/province contest: RST and US state or Canadian province (DX for others). Multipliers: states and provinces per band. Cabrillo ARRL-DX-CW / ARRL-DX-SSB, Simple format."
    validBand: ["160m", "80m", "40m", "20m", "15m", "10m"]
    validMode: ["CW", "SSB"]
    cabrilloContests: ["ARRL-DX-CW", "ARRL-DX-SSB"]
    cabrilloFormat: 0
    rules: ({exchange: "state", mult: "exchange", multPerBand: true})
}
