// The QSO list over a 100,000-QSO log with QSOs on every ADIF band (6 m FT8
// at 50.313 MHz beyond the plan's 6 m "ALL" row among them): the band filter
// offers every band, and the spreadsheet export writes every QSO with its
// band, as the list shows it, read back by openpyxl.

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/typingprompt.h"
#include "../common/xlsxreadback.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logviews/dlgtablecolumnssetting.h"
#include "logviews/excelexport.h"
#include "logviews/searchmodel.h"
#include "logviews/xlsxbackend.h"
#include "qsolistwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using kovatest::child;

namespace {
constexpr int kQsos = 100000;
}

class TstQsoListBands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bandFilterOffersEveryBand();
    void spreadsheetHoldsEveryQso();

private:
    QTemporaryDir m_dir;
    CDBQuorvel m_db;
    FakeMainServices m_services;
    TypingPrompt m_prompt;
    QMap<QString, int> m_mapBandCount;
};

void TstQsoListBands::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false\nkova.*.info=false"));
    QVERIFY(m_db.openFile(m_dir.filePath(QStringLiteral("log.db3"))));
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(kQsos, kovatest::FixtureBands::EveryAdifBand);
    QVERIFY2(r.bOk, qPrintable(r.stError));
    for (int i = 0; i < kQsos; ++i)
        ++m_mapBandCount[kovatest::fixtureQso(i, kQsos, nullptr, kovatest::FixtureBands::EveryAdifBand).stBand];
    m_services.m_stMyCall = QStringLiteral("DL1FIX");
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
}

void TstQsoListBands::bandFilterOffersEveryBand()
{
    auto pDlg = kovatest::openQsoList();
    auto *pBands = child<QComboBox>(pDlg.get(), "cmbBandList");
    QStringList lOffered;
    for (int i = 0; i < pBands->count(); ++i)
        lOffered << pBands->itemText(i);
    QStringList lExpected;
    for (const kovatest::SFixtureBand &band : kovatest::kFixtureAdifBands)
        lExpected << QLatin1String(band.szName);
    QCOMPARE(lOffered, lExpected);
}

void TstQsoListBands::spreadsheetHoldsEveryQso()
{
    auto pDlg = kovatest::openQsoList();
    // The columns read back: UTC, frequency and band, mode, call, country,
    // the sent QSL and its date, DXCC; the others hidden.
    const QStringList lKept {"UTC", "Freq (Band)", "Mode", "Call", "Country", "QSL-S", "DXCC"};
    QString stEstimate;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pVisible = child<QListWidget>(pDialog, "listWidgetVisible");
        auto *pHide = child<QToolButton>(pDialog, "toolButtonHide");
        // The estimate of every column, before any is hidden.
        stEstimate = child<QLabel>(pDialog, "lblInfo")->text();
        for (int i = pVisible->count() - 1; i >= 0; --i) {
            if (lKept.contains(pVisible->item(i)->text()))
                continue;
            pVisible->setCurrentRow(i);
            pHide->click();
        }
        pDialog->accept();
    };
    QString stOpened;
    XlsxBackend::setOpener([&](const QString &stPath) { stOpened = stPath; });
    CExcelExport::setBackendFactory([this] { return std::make_unique<XlsxBackend>(m_dir.filePath("Exports")); });
    QElapsedTimer timer;
    timer.start();
    auto *pButton = child<QPushButton>(pDlg.get(), "btnExportLogToExcel");
    if (!pButton->isVisible())
        QTest::mouseClick(child<QToolButton>(pDlg.get(), "btnTools"), Qt::LeftButton);
    QTest::mouseClick(pButton, Qt::LeftButton);
    qInfo("spreadsheet export of %d QSOs: %lld ms", kQsos, timer.elapsed());
    CExcelExport::setBackendFactory({});
    XlsxBackend::setOpener({});
    m_prompt.m_fnDialog = nullptr;

    // A sane estimate of 100,000 QSOs of 38 columns: seconds, not a day.
    const QRegularExpressionMatch estimate =
        QRegularExpression(QStringLiteral("^Estimated time (\\d+) seconds$")).match(stEstimate);
    QVERIFY2(estimate.hasMatch(), qPrintable(stEstimate));
    QVERIFY2(estimate.captured(1).toInt() <= 60, qPrintable(stEstimate));
    QVERIFY(!stOpened.isEmpty());
    QCOMPARE(m_prompt.count("information"), 1);
    QCOMPARE(m_prompt.m_lEntries.last().stText, QStringLiteral("The workbook is written to\n") + stOpened);

    timer.restart();
    const QJsonObject book = kovatest::readXlsxBack(stOpened, true);
    qInfo("read back by openpyxl: %lld ms", timer.elapsed());
    QCOMPARE(book.value("rows").toInt(), kQsos);
    QCOMPARE(book.value("header").toArray().toVariantList(),
             (QVariantList {"UTC", "Frequency", "Band", "Mode", "Call", "Country", "QSL-S", "DXCC", "QSL-S date"}));
    const QJsonObject kinds = book.value("kinds").toObject();
    QCOMPARE(kinds.value("UTC").toObject().value("datetime").toInt(), kQsos);
    QCOMPARE(kinds.value("Frequency").toObject().value("int").toInt(), kQsos);
    QCOMPARE(kinds.value("Country").toObject().value("str").toInt(), kQsos);
    QCOMPARE(kinds.value("DXCC").toObject().value("int").toInt(), kQsos);
    // The fixture sends a paper QSL for every third QSO: dated, marked.
    QCOMPARE(kinds.value("QSL-S date").toObject().value("datetime").toInt(), (kQsos + 2) / 3);
    // Every QSO with the band it was made on.
    QMap<QString, int> mapBands;
    const QJsonObject bands = book.value("counts").toObject().value("Band").toObject();
    for (auto it = bands.begin(); it != bands.end(); ++it)
        mapBands.insert(it.key(), it.value().toInt());
    QCOMPARE(mapBands, m_mapBandCount);
}

QTEST_MAIN(TstQsoListBands)
#include "tst_qsolistbands.moc"
