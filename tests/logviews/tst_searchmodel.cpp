// The QSO list's model and item delegate over a filled logbook: titles and
// marks, the DXCC column's own look-up, the column order, and what the
// delegate paints, compared with the same text or picture painted directly.

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "config/generalsettings.h"
#include "config/settings.h"
#include "country/countrylist.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/searchmodel.h"
#include "platform/scriptedprompt.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pictures are compared pixel by pixel, so the delegate's cell and the expected one must have the
// same size, format, pen and font.
const QSize kCell(140, 26);

// Also serves as the expected picture wherever the delegate must paint nothing.
QImage blankCell()
{
    QImage img(kCell, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

// Paints one cell without a view. The style option is filled by hand with the painter's own font
// and a black text colour, so that a text comes out just as textCell() draws it.
QImage paintCell(const QAbstractItemDelegate &delegate, const QModelIndex &index)
{
    QImage img = blankCell();
    QPainter painter(&img);
    painter.setPen(Qt::black);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), kCell);
    option.font = painter.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette.setColor(QPalette::Text, Qt::black);
    delegate.paint(&painter, option, index);
    return img;
}

// Draws the expected text. iDx moves the whole rectangle to the right without changing its width.
QImage textCell(const QString &stText, int iFlags, int iDx = 0)
{
    QImage img = blankCell();
    QPainter painter(&img);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), kCell).adjusted(iDx, 0, iDx, 0), iFlags, stText);
    return img;
}

} // namespace

// initTestCase() fills one logbook and adds a QSO with special values. Each test then builds its
// own model with load() and checks the model's data and titles, or paints single cells with the
// delegate and compares the pictures. The logbook is shared and one test adds to it, so the order
// of the slots matters for the counts.
class TstSearchModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void columnsOfTheListQuery();
    void marks_data();
    void marks();
    void dxccColumnFromLookUp();
    void columnOrder_data();
    void columnOrder();
    void paintsQslDatesByFlags();
    void paintsTimeCoordinatesZones();
    void paintsFlagOrCountryName();

private:
    // A model over the list query of the criteria (owned by the test).
    CSearchModelDelegate *load(const QString &stCriteria, int iFlags, int *pCount = nullptr);
    QTemporaryDir m_dir;
    ScriptedUserPrompt m_prompt;
    CDBQuorvel m_db;
    FakeMainServices m_services;
    // The services point to this object, so a test changes what the delegate paints just by
    // setting a flag here, with no new model or delegate.
    SGeneralSettings m_settings;
    // Declared after m_db and so destroyed before it.
    std::unique_ptr<CLogDb> m_pLog;
    const QString m_stOwnCall = QStringLiteral("1A0KM");
};

void TstSearchModel::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    setSettingsFile(m_dir.filePath(QStringLiteral("kova.ini")));
    QVERIFY(m_db.openFile(m_dir.filePath(QStringLiteral("log.db3"))));
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(5000);
    QVERIFY2(r.bOk, qPrintable(r.stError));
    m_services.m_pSettings = &m_settings;
    m_pLog = std::make_unique<CLogDb>();

    // One QSO of the test's own: QSL bits 0x10002 with all six dates,
    // a coordinate in degrees and minutes, zones 0, an entity without flag.
    QsoData q;
    q.clear();
    q.stMyCall = kovatest::fixtureOwnCall();
    q.stCall = m_stOwnCall;
    // Older than the fixture's newest QSO, so that row 0 of the unfiltered list remains the last
    // fixture QSO, as columnsOfTheListQuery() expects.
    q.dtStartTime = QDateTime(QDate(2020, 5, 1), QTime(13, 45, 10), Qt::UTC);
    q.dtEndTime = q.dtStartTime.addSecs(60);
    q.stMode = QStringLiteral("CW");
    q.uiFqTx = q.uiFqRx = 14025000;
    q.uiDxPfx = uint(lookupDxcc(m_stOwnCall));
    q.iDxcc = 246;
    // All six dates are filled but only two bits are set, which lets paintsQslDatesByFlags() see
    // that the bits decide what is shown, not the presence of a date.
    q.qslFlags = 0x10002;
    for (QDate *pDate :
         {&q.dateQslSent, &q.dateQslRcvd, &q.dateEQslSent, &q.dateEQslRcvd, &q.dateLoTWQslSent, &q.dateLoTWQslRcvd})
        *pDate = QDate(2020, 6, 1);
    // One coordinate that can be converted to degrees and one that cannot, for
    // paintsTimeCoordinatesZones().
    q.stLat = QStringLiteral("N050 27.123");
    q.stLon = QStringLiteral("not a place");
    QVERIFY2(m_pLog->insertQso(q), qPrintable(m_pLog->lastError()));
}

// The flags are passed apart from the criteria and not derived from them, so a test can combine
// any marks with any selection. The column order is read here, so a stored order must be in the
// settings before the call.
CSearchModelDelegate *TstSearchModel::load(const QString &stCriteria, int iFlags, int *pCount)
{
    auto *pModel = new CSearchModelDelegate(iFlags, this);
    pModel->loadColumnOrder();
    int iCount = 0;
    // The count covers the whole selection, while the model at first holds only part of its rows.
    pModel->setQuery(m_pLog->queryQsos(stCriteria, iCount));
    if (pCount)
        *pCount = iCount;
    return pModel;
}

void TstSearchModel::columnsOfTheListQuery()
{
    int iCount = 0;
    std::unique_ptr<CSearchModelDelegate> pModel(load(QString(), 0, &iCount));
    // The 5,000 fixture QSOs and the one added in initTestCase(). Slots run in the order of their
    // declaration, and dxccColumnFromLookUp() adds another QSO later, so this check has to stay
    // before it.
    QCOMPARE(iCount, 5001);
    QCOMPARE(pModel->columnCount(), int(qsolist::ColumnCount));
    // The base model fetches in steps; the rest comes on demand.
    QCOMPARE(pModel->rowCount(), 256);
    QVERIFY(pModel->canFetchMore());
    const QStringList lstTitles = {
        "UTC",     "Freq (Band)", "Mode",      "Submode",   "Call",        "Country", "RST-S", "RST-R",
        "Exchg-S", "Exchg-R",     "Name",      "QTH",       "Notes",       "QSL-S",   "QSL-R", "My Call",
        "State",   "Cnty",        "Region",    "Iota",      "DXCC",        "ITUz",    "CQz",   "Cont",
        "Loc",     "Lat",         "Lon",       "QSL via",   "QSL message", "QSL-S",   "QSL-R", "eQSL-S",
        "eQSL-R",  "LoTWQSL-S",   "LoTWQSL-R", "QSL-S via", "QSL-R via",   "Custom",  ""};
    for (int c = 0; c < lstTitles.size(); ++c)
        QCOMPARE(pModel->headerData(c, Qt::Horizontal).toString(), lstTitles.at(c));
    // One past the last column, 38: the answer is an empty title.
    QCOMPARE(pModel->headerData(39, Qt::Horizontal).toString(), QString());
    // Rows are numbered, not titled.
    QCOMPARE(pModel->headerData(4, Qt::Vertical).toString(), QStringLiteral("5"));
    // Newest first: the last fixture QSO; record ids in the last column.
    const QModelIndex first = pModel->index(0, qsolist::ColCall);
    QCOMPARE(first.data().toString(), kovatest::fixtureQso(4999, 5000).stCall);
    QCOMPARE(pModel->index(0, qsolist::ColFreqBand).data().toString().endsWith(QLatin1String(")")), true);
    QVERIFY(pModel->index(0, qsolist::ColRecId).data().toInt() > 0);
}

void TstSearchModel::marks_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QList<int>>("marked");
    QTest::newRow("call") << int(qsolist::FlagCall) << QList<int> {4, 10, 11};
    QTest::newRow("text") << int(qsolist::FlagText) << QList<int> {4, 10, 11};
    QTest::newRow("to date only") << int(qsolist::FlagToDate) << QList<int> {};
    // The four flags together mark UTC, Freq (Band), Submode and Country. The Mode column, 2,
    // stays without a mark although the mode is filtered.
    QTest::newRow("from, band, mode, entity")
        << int(qsolist::FlagFromDate | qsolist::FlagBand | qsolist::FlagMode | qsolist::FlagEntity)
        << QList<int> {0, 1, 3, 5};
}

void TstSearchModel::marks()
{
    QFETCH(int, flags);
    QFETCH(QList<int>, marked);
    // The criteria are the same for every row and serve only to get a few cells; the marks must
    // follow the flags alone.
    std::unique_ptr<CSearchModelDelegate> pModel(load(QStringLiteral("stcall=DL1AAA"), flags));
    QCOMPARE(pModel->rowCount(), 4);
    for (int c = 0; c < pModel->columnCount(); ++c) {
        const QString stTitle = pModel->headerData(c, Qt::Horizontal).toString();
        const QVariant colour = pModel->index(0, c).data(Qt::ForegroundRole);
        if (marked.contains(c)) {
            QVERIFY2(stTitle.endsWith(QLatin1String(" * ")), qPrintable(stTitle));
            QCOMPARE(colour.value<QColor>(), QColor(227, 216, 131, 255));
        } else {
            QVERIFY2(!stTitle.contains(QLatin1Char('*')), qPrintable(stTitle));
            // Without a mark the model gives no colour at all, which leaves the choice to the
            // palette.
            QVERIFY(!colour.isValid());
        }
    }
}

void TstSearchModel::dxccColumnFromLookUp()
{
    // A stored entity code that the look-up of the call does not confirm.
    const QString stCall = QStringLiteral("Q9QQQ");
    // Guards the test: if this call ever resolved to an entity, the -1 expected below would no
    // longer follow.
    QVERIFY(lookupDxcc(stCall) < 0);
    QsoData q = kovatest::fixtureQso(3, 5000);
    q.stCall = stCall;
    // The code 230 is stored with the QSO, yet the column must show the look-up's result for the
    // call.
    q.iDxcc = 230;
    q.dtStartTime = QDateTime(QDate(2019, 1, 1), QTime(10, 0), Qt::UTC);
    QVERIFY(m_pLog->insertQso(q));
    std::unique_ptr<CSearchModelDelegate> pModel(load(QStringLiteral("stcall=") + stCall, 0));
    QCOMPARE(pModel->rowCount(), 1);
    const QModelIndex dxcc = pModel->index(0, qsolist::ColDxcc);
    QCOMPARE(dxcc.data().toInt(), -1);
    CSearchItemDelegate delegate;
    // A negative code is painted as an empty cell, not as "-1".
    QCOMPARE(paintCell(delegate, dxcc), blankCell());

    // A resolvable call shows the look-up's code, painted as its number.
    std::unique_ptr<CSearchModelDelegate> pDl(load(QStringLiteral("stcall=DL1AAA"), 0));
    QCOMPARE(pDl->index(0, qsolist::ColDxcc).data().toInt(), 230);
    QCOMPARE(paintCell(delegate, pDl->index(0, qsolist::ColDxcc)), textCell("230", Qt::AlignLeft | Qt::AlignVCenter));
}

// The stored text is a list of "column,position" pairs, each closed by a semicolon. A text with
// too few entries, such as the two in the second row, is ignored as a whole and each column keeps
// its own number.
void TstSearchModel::columnOrder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("expected"); // positions of columns 0, 1, 2, 4 and 38
    QTest::newRow("none") << QString() << QList<int> {0, 1, 2, 4, 38};
    QTest::newRow("two entries") << "1,5;0,7" << QList<int> {0, 1, 2, 4, 38};
    QString stFull;
    // Column c goes to position 38 - c: 0 to 38, 4 to 34, and 38 to 0. In the last row, "4,100"
    // then replaces the 34, and the "x" given for column 2 counts as 0.
    for (int c = 0; c < 39; ++c)
        stFull += QStringLiteral("%1,%2;").arg(c).arg(38 - c);
    QTest::newRow("all, reversed") << stFull << QList<int> {38, 37, 36, 34, 0};
    // A later entry replaces an earlier one; one number alone is skipped, a
    // column out of range too; a column without entry takes 0.
    QTest::newRow("replaced, single, out of range")
        << (stFull + QStringLiteral("4,100;2;2,x;99,1;")) << QList<int> {38, 37, 0, 100, 0};
}

void TstSearchModel::columnOrder()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, expected);
    {
        // The block ends the writing object before load() reads the stored order.
        Settings settings;
        settings.beginGroup(QStringLiteral("searchResultsDlg"));
        settings.setValue(QStringLiteral("Columns-order"), stored);
        settings.endGroup();
    }
    std::unique_ptr<CSearchModelDelegate> pModel(load(QStringLiteral("stcall=DL1AAA"), 0));
    const int kColumnsShown[] = {0, 1, 2, 4, 38};
    // The model hands out the position of a column as its header data under Qt::UserRole.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(pModel->headerData(kColumnsShown[i], Qt::Horizontal, Qt::UserRole).toInt(), expected.at(i));
    Settings settings;
    // Removes the whole group, so the models of the later tests start without a stored order.
    settings.remove(QStringLiteral("searchResultsDlg"));
}

void TstSearchModel::paintsQslDatesByFlags()
{
    std::unique_ptr<CSearchModelDelegate> pModel(load(QStringLiteral("stcall=") + m_stOwnCall, 0));
    QCOMPARE(pModel->rowCount(), 1);
    CSearchItemDelegate delegate;
    // 0x10002: the eQSL sent and paper received dates only.
    for (int c = 29; c <= 34; ++c) {
        // Of the columns 29 to 34 only the paper card received, 30, and the eQSL sent, 31, may
        // show their date.
        const bool bShown = c == 30 || c == 31;
        QCOMPARE(paintCell(delegate, pModel->index(0, c)) != blankCell(), bShown);
    }
    const QImage sent = paintCell(delegate, pModel->index(0, qsolist::ColQslSentFlags));
    const QImage rcvd = paintCell(delegate, pModel->index(0, qsolist::ColQslRcvdFlags));
    QVERIFY(sent != blankCell());
    QVERIFY(rcvd != blankCell());
    // The two columns draw different pictures for the same QSO, so a mix-up of sent and received
    // would be noticed.
    QVERIFY(sent != rcvd);
    // A QSO without marks shows no card.
    std::unique_ptr<CSearchModelDelegate> pNone(load(QStringLiteral("stcall=") + kovatest::fixtureCall(7), 0));
    int iRowWithout = -1;
    for (int r = 0; r < pNone->rowCount(); ++r)
        if (pNone->index(r, qsolist::ColQslSentFlags).data().toUInt() == 0)
            iRowWithout = r;
    // Makes sure that a QSO without flags was found; otherwise the check below would be about no
    // row at all.
    QVERIFY(iRowWithout >= 0);
    QCOMPARE(paintCell(delegate, pNone->index(iRowWithout, qsolist::ColQslSentFlags)), blankCell());
}

void TstSearchModel::paintsTimeCoordinatesZones()
{
    std::unique_ptr<CSearchModelDelegate> pModel(load(QStringLiteral("stcall=") + m_stOwnCall, 0));
    CSearchItemDelegate delegate;
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    // The time is the one text drawn 4 pixels further to the right.
    QCOMPARE(paintCell(delegate, pModel->index(0, qsolist::ColUtc)), textCell("2020-05-01 13:45:10", kLeft, 4));
    m_settings.m_bStringLocationFormat = false;
    // 27.123 minutes are 27.123 / 60 = 0.45205 degrees, which with the 50 whole degrees is shown
    // as 50.4520. With the setting on, the stored text is painted as it is.
    QCOMPARE(paintCell(delegate, pModel->index(0, qsolist::ColLat)), textCell("50.4520", kLeft));
    m_settings.m_bStringLocationFormat = true;
    QCOMPARE(paintCell(delegate, pModel->index(0, qsolist::ColLat)), textCell("N050 27.123", kLeft));
    m_settings.m_bStringLocationFormat = false;
    // A text that is no coordinate leaves the cell empty when degrees are asked for.
    QCOMPARE(paintCell(delegate, pModel->index(0, qsolist::ColLon)), blankCell());
    // Zone 0 stands for no zone and must not be painted as a number.
    QCOMPARE(paintCell(delegate, pModel->index(0, qsolist::ColItuz)), blankCell());
    QCOMPARE(paintCell(delegate, pModel->index(0, qsolist::ColCqz)), blankCell());
    std::unique_ptr<CSearchModelDelegate> pDl(load(QStringLiteral("stcall=DL1AAA"), 0));
    QCOMPARE(paintCell(delegate, pDl->index(0, qsolist::ColCqz)), textCell("14", kLeft));
}

void TstSearchModel::paintsFlagOrCountryName()
{
    CSearchItemDelegate delegate;
    const int kCentre = Qt::AlignCenter | Qt::TextWordWrap;
    std::unique_ptr<CSearchModelDelegate> pOwn(load(QStringLiteral("stcall=") + m_stOwnCall, 0));
    const QModelIndex own = pOwn->index(0, qsolist::ColCountry);
    const QString stOwnName = countryNameByPrefixIndex(own.data().toInt());
    // This and the next check secure what the test rests on: the entity has a name but no flag
    // picture, while the German one further down has a flag.
    QVERIFY(!stOwnName.isEmpty());
    QVERIFY(QPixmap(flagByPrefixIndex(own.data().toInt())).isNull());
    std::unique_ptr<CSearchModelDelegate> pDl(load(QStringLiteral("stcall=DL1AAA"), 0));
    const QModelIndex dl = pDl->index(0, qsolist::ColCountry);
    const QPixmap flag(flagByPrefixIndex(dl.data().toInt()));
    QVERIFY(!flag.isNull());

    m_settings.m_bShowFlags = false;
    QCOMPARE(paintCell(delegate, dl), textCell(QStringLiteral("Fed. Rep. of Germany"), kCentre));
    m_settings.m_bShowFlags = true;
    // Flags are wanted but there is none for this entity, so its name is painted instead of an
    // empty cell.
    QCOMPARE(paintCell(delegate, own), textCell(stOwnName, kCentre));
    QImage expected = blankCell();
    {
        QPainter painter(&expected);
        // The flag is drawn in its own size, centred in the cell with whole-number halves: one 24
        // pixels wide would start at (140 - 24) / 2 = 58.
        painter.drawPixmap((kCell.width() - flag.width()) / 2, (kCell.height() - flag.height()) / 2, flag);
    }
    QCOMPARE(paintCell(delegate, dl), expected);
    m_settings.m_bShowFlags = false;
}

QTEST_MAIN(TstSearchModel)
#include "tst_searchmodel.moc"
