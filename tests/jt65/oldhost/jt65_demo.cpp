// The test host of the older mode interface with JT65.so loaded, for a
// picture: own call Q1AA at FN42, three periods of recorded-style audio
// decoded into the panel (a CQ, a reply to us, a contact between others),
// transmitting enabled and the CQ answered with a double click, the panel
// sized as a host's receive area would size it. The clock stands at the
// end of the last period.

#include "tests/jt65/oldhost/oldhost.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    oldhost::COldHost host;
    host.setWindowTitle(QStringLiteral("JT65.so in a host of the older mode interface"));
    QString error;
    const QString library =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/jt65/JT65.so"));
    if (!host.load(library, &error) || !host.start()) {
        std::fprintf(stderr, "jt65_demo: %s\n", qPrintable(error));
        return 1;
    }
    emit host.signalJTSetLogData(nullptr, QStringLiteral("Q1AA"), 1);
    emit host.signalJTSetLogData(nullptr, QStringLiteral("FN42"), 2);
    const QDateTime start(QDate::currentDate(), QTime(12, 0, 0), Qt::UTC);
    host.feed(oldhost::noisyPeriod(QStringLiteral("CQ Q2BB EN61"), 1270.0, 1270), start, 4096);
    host.feed(oldhost::noisyPeriod(QStringLiteral("Q1AA Q3CC R-15"), 820.0, 820), start.addSecs(60), 4096);
    host.feed(oldhost::noisyPeriod(QStringLiteral("Q4DD Q5EE JO22"), 1620.0, 1620), start.addSecs(120), 4096);
    host.tickAt(start.addSecs(179));
    host.show();
    QResizeEvent resize(QSize(1300, 560), host.size());
    emit host.signalRxResizeEvent(&resize);
    for (QPushButton *b : host.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("TX enable"))
            b->click();
    QTimer::singleShot(500, &host, [&host] {
        QTableWidget *table = host.decodeTable();
        if (table && table->rowCount() > 0) {
            table->selectRow(0);
            emit table->itemDoubleClicked(table->item(0, 3));
        }
        host.tickAt(QDateTime(QDate::currentDate(), QTime(12, 2, 59), Qt::UTC));
    });
    return app.exec();
}
