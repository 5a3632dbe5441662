#pragma once

// QSO records as a logging program broadcasts them over UDP when a QSO is
// logged (an ADIF header, then one record of blank-separated fields), for
// the UDP service's tests and bench/bench_udp_log. Record i has a call of
// its own (distinct up to 1.7 million) and starts i seconds after dtBase.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace udptest {

// A valid call of a real prefix for every index.
inline QString callOf(int i)
{
    static const char *const kPrefixes[] = {"DL", "G", "F", "K", "W", "JA", "VK", "PA", "OH", "SM"};
    QString st = QLatin1String(kPrefixes[i % 10]) + QChar('0' + (i / 10) % 10);
    int iRest = i / 100;
    for (int k = 0; k < 3; ++k) {
        st += QChar('A' + iRest % 26);
        iRest /= 26;
    }
    return st;
}

inline QString field(const char *pszName, const QString &stValue)
{
    return QStringLiteral("<%1:%2>%3 ").arg(QLatin1String(pszName)).arg(stValue.size()).arg(stValue);
}

inline QByteArray qsoRecord(int i, const QDateTime &dtBase)
{
    const QDateTime dtOn = dtBase.addSecs(i);
    const QDateTime dtOff = dtOn.addSecs(45);
    QString st = QStringLiteral("<adif_ver:5>3.1.0 <programid:6>WSJT-X <EOH> ");
    st += field("call", callOf(i));
    st += field("gridsquare", QStringLiteral("JO31"));
    st += field("mode", QStringLiteral("FT8"));
    st += field("rst_sent", QStringLiteral("-10"));
    st += field("rst_rcvd", QStringLiteral("-14"));
    st += field("qso_date", dtOn.toString(QStringLiteral("yyyyMMdd")));
    st += field("time_on", dtOn.toString(QStringLiteral("HHmmss")));
    st += field("qso_date_off", dtOff.toString(QStringLiteral("yyyyMMdd")));
    st += field("time_off", dtOff.toString(QStringLiteral("HHmmss")));
    st += field("band", QStringLiteral("20m"));
    st += field("freq", QStringLiteral("14.075%1").arg(i % 1000, 3, 10, QLatin1Char('0')));
    st += field("station_callsign", QStringLiteral("DL1TST"));
    st += field("my_gridsquare", QStringLiteral("JO62QM"));
    st += field("comment", QStringLiteral("TNX QSO 73"));
    st += QStringLiteral("<EOR>");
    return st.toUtf8();
}

} // namespace udptest
