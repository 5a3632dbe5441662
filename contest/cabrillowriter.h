#pragma once

#include "logbook/hamlog.h"

#include <QString>

#include <functional>

class CLogProgress;
class QsoData;

// The header values and the exchange format of a Cabrillo 3.0 contest log,
// as the Cabrillo header dialog collects them.
struct SCabrilloSettings
{
    QString stCall;
    QString stLocation;
    QString stContest;
    QString stAssisted = QStringLiteral("NON-ASSISTED");
    QString stBand = QStringLiteral("ALL");
    QString stPower = QStringLiteral("HIGH");
    QString stMode = QStringLiteral("CW");
    QString stOperator = QStringLiteral("SINGLE-OP");
    QString stStation = QStringLiteral("FIXED");
    QString stTime = QStringLiteral("6-HOURS");
    QString stTransmitter = QStringLiteral("ONE");
    QString stOverlay = QStringLiteral("OVER-50");
    bool bCertificate = true;
    int iScore = 0;
    QString stClub;
    QString stName;
    QString stEmail;
    QString stAddress; // line breaks kept
    QString stOperators;
    QString stSoapbox; // line breaks kept
    int iFormat = 0; // CCabrilloWriter::Format
    QString stSntName; // sent name of the NAQP and NA Sprint formats
    QString stDomain; // sent domain of the same formats
};

// Writes the header, one "QSO:" line per selected QSO and "END-OF-LOG:".
// It is also the Cabrillo header step of the log export for header values
// that are already confirmed (confirmHeader() accepts at once); the header dialog
// fills the settings and hands the writing to it.
//
// GUI thread, on the logbook connection; pending events are processed
// after every line.
class CCabrilloWriter : public CCabrilloHeader
{
public:
    enum Format {
        Simple = 0, // "Simple (RST & exch number)"
        Naqp = 1, // "NAQP (name & domain)"
        NaSprint = 2, // "NA Sprint (nr & name & domain)"
        CqWwRtty = 3, // "CQ/RJ WW RTTY"
        BartgSprint = 4, // "BARTG Sprint (no RST)"
        BartgRtty = 5, // "BARTG RTTY (with time)"
        Digifest = 6, // "DIGIFEST, UR-DX-DIGI"
        Swl = 7, // "SWL"
    };

    explicit CCabrilloWriter(const SCabrilloSettings &settings, const QString &stContestCall = QString());

    QString headerText() const;
    // One "QSO:" line ending in "\n", upper case.
    QString qsoLine(const QsoData &qso);
    // The own state of the "CQ/RJ WW RTTY" format when the own call is in
    // the USA or Canada, else empty. Asked (m_fnAskState) once per export:
    // the first answer, or a cancelled question's empty text, serves every
    // later line until writeFile starts the next export.
    QString askState();

    // False, after a warning, when the file cannot be created.
    bool writeFile(const QString &stFileName, const QString &stCriteria);

    // CCabrilloHeader
    bool confirmHeader() override { return true; }
    QString contestCall() const override { return m_stContestCall; }
    bool exportCabrillo(const QString &stFileName, const QString &stCriteria, int iReserved) override;

    SCabrilloSettings m_settings;
    QString m_stContestCall;
    // Asks the operator for his state abbreviation; empty when cancelled.
    std::function<QString()> m_fnAskState;
    CLogProgress *m_pProgress = nullptr;

private:
    bool m_bStateAsked = false;
    QString m_stAskedState;
};
