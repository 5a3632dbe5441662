// Key-edge jitter of the CW keying thread while the driver polls a radio.
//
// A FlexRadio driver instance polls a fake radio on a pseudo-terminal
// every 300 ms (the radio answers every poll, so the reply parser runs in
// the driver's thread too) while a keyer end on 127.0.0.1 feeds it "CH"
// timelines and answers every "NC" with the next one. Each key edge is
// timestamped where the keying thread drives the line; the report gives,
// per element, how far the time between its two edges is from the
// element's length.
//
// Run by hand: bench_cat_keying [rounds]; KOVA_BENCH_VERBOSE=1 lists every
// element more than 2 ms off. Works in a temporary user folder.

#include "catdrivers/flexradio/rigflexradio.h"

#include "platform/installregistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkDatagram>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The key line as the keying thread drives it, with a time per edge.
class TimedFlex : public CRigFlexRadio
{
public:
    TimedFlex(const QString &stName, quint16 uOut) : CRigFlexRadio(stName, 0, uOut) { m_clock.start(); }
    void slotSetCwState(bool bState) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_listEdges.append(qMakePair(bState, m_clock.nsecsElapsed()));
        }
        CRigFlexRadio::slotSetCwState(bState);
    }
    QList<QPair<bool, qint64>> edges()
    {
        QMutexLocker lock(&m_mutex);
        return m_listEdges;
    }

private:
    QMutex m_mutex;
    QElapsedTimer m_clock;
    QList<QPair<bool, qint64>> m_listEdges;
};

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QByteArray binary(const QJsonObject &obj)
{
    return QJsonDocument(obj).toBinaryData();
}
QJsonObject fromBinary(const QByteArray &ba)
{
    return QJsonDocument::fromBinaryData(ba).object();
}
QT_WARNING_POP

// One round: a mix of dots, dashes and gaps at about 20 wpm.
const int kElements[] = {60, 60, 180, 60, 60, 60, 60, 180, 180, 60, 60, 60, 180, 60, 60, 420};
constexpr int kElementCount = int(sizeof(kElements) / sizeof(kElements[0]));

QString roundText()
{
    QStringList items;
    for (int i = 0; i < kElementCount; ++i)
        items << QStringLiteral("%1,%2").arg(i % 2 == 0 ? 1 : 0).arg(kElements[i]);
    items << QStringLiteral("2,0");
    return items.join(QLatin1Char(';'));
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing of the user's own folders is touched.
    QTemporaryDir dirScratch;
    if (!dirScratch.isValid())
        return 1;
    qputenv("HOME", dirScratch.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dirScratch.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", dirScratch.filePath("data").toLocal8Bit());
    qputenv("QT_LOGGING_RULES", "kova.catdriver=false");

    QCoreApplication app(argc, argv);
    const int iRounds = argc > 1 ? qMax(1, atoi(argv[1])) : 20;

    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), dirScratch.path());

    const int iMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (iMaster < 0 || grantpt(iMaster) != 0 || unlockpt(iMaster) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    const int iSlave = ::open(ptsname(iMaster), O_RDWR | O_NOCTTY);
    {
        QSettings ini(dirScratch.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        ini.setValue("CatSerialPorts/COM41", QString::fromLocal8Bit(ptsname(iMaster)));
    }
    {
        QFile file(dirScratch.filePath("RigFlexRadio.json"));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QJsonObject values {{"imodelID", 0}, {"iComPort", 41}, {"iBaudRate", 7}};
        file.write(QJsonDocument(QJsonObject {{"Settings", QJsonArray {QJsonObject {{"bench", values}}}}}).toJson());
    }

    // The radio answers every poll.
    int iPolls = 0;
    QSocketNotifier radio(iMaster, QSocketNotifier::Read);
    QObject::connect(&radio, &QSocketNotifier::activated, [&]() {
        char buf[256];
        const ssize_t r = ::read(iMaster, buf, sizeof(buf));
        if (r > 0 && QByteArray(buf, int(r)).contains("FA;")) {
            ++iPolls;
            const QByteArray reply =
                QByteArray("FA000140") + QByteArray::number(74000 + iPolls % 7) + ";FB00007074000;MD2;FT0;";
            if (::write(iMaster, reply.constData(), size_t(reply.size())) < 0)
                std::fprintf(stderr, "radio write failed\n");
        }
    });

    QUdpSocket keyer;
    keyer.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QObject host;
    TimedFlex flex(QStringLiteral("bench"), keyer.localPort());
    flex.attachHost(&host);
    const quint16 uIn = flex.processCW()->inPort();

    const QByteArray baRound = binary(QJsonObject {{"command", "CW"}, {"subcommand", "CH"}, {"data", roundText()}});
    int iSent = 0;
    auto sendRound = [&]() {
        ++iSent;
        keyer.writeDatagram(baRound, QHostAddress(QHostAddress::LocalHost), uIn);
    };
    QObject::connect(&keyer, &QUdpSocket::readyRead, [&]() {
        while (keyer.hasPendingDatagrams()) {
            const QJsonObject obj = fromBinary(keyer.receiveDatagram().data());
            if (obj.value("subcommand").toString() != QLatin1String("NC"))
                continue;
            if (iSent < iRounds)
                sendRound();
            else
                QTimer::singleShot(50, &app, &QCoreApplication::quit);
        }
    });
    QTimer::singleShot(400, [&]() { sendRound(); });
    app.exec();

    // Fold repeated states (a gap after a gap is no edge) and pair each
    // edge with the element that started there.
    QList<QPair<bool, qint64>> edges;
    for (const auto &e : flex.edges()) {
        if (edges.isEmpty() ? e.first : edges.last().first != e.first)
            edges << e;
    }
    QList<double> listDev;
    int iElement = 0;
    for (int i = 0; i + 1 < edges.size(); ++i) {
        // Round boundaries: the last gap of a round ends with the next
        // round's first dot, after an NC round trip; it is no element.
        const int iIndex = iElement % kElementCount;
        ++iElement;
        if (iIndex == kElementCount - 1)
            continue;
        const double dSpanMs = double(edges.at(i + 1).second - edges.at(i).second) / 1e6;
        listDev << qAbs(dSpanMs - kElements[iIndex]);
        if (qEnvironmentVariableIsSet("KOVA_BENCH_VERBOSE") && qAbs(dSpanMs - kElements[iIndex]) > 2.0)
            std::printf("element %d (%d ms): %.3f ms\n", iIndex, kElements[iIndex], dSpanMs);
    }
    std::sort(listDev.begin(), listDev.end());
    if (listDev.isEmpty()) {
        std::fprintf(stderr, "no key edges recorded\n");
        return 1;
    }
    double dSum = 0;
    for (double d : listDev)
        dSum += d;
    const double dP99 = listDev.at(qMin(listDev.size() - 1, int(listDev.size() * 0.99)));
    std::printf("cat_keying: %d rounds, %d elements, %d polls answered\n", iRounds, int(listDev.size()), iPolls);
    std::printf("cat_keying: element length error  mean %.3f ms  p99 %.3f ms  max %.3f ms\n", dSum / listDev.size(),
                dP99, listDev.last());
    std::printf("cat_keying: within 2 ms: %.1f %%\n",
                100.0 * double(std::count_if(listDev.begin(), listDev.end(), [](double d) { return d <= 2.0; }))
                    / listDev.size());

    flex.closeConnection();
    ::close(iSlave);
    ::close(iMaster);
    return 0;
}
