/*
 * Checks the personal data form: what it shows for a record, how the locator fills in the
 * coordinates, and when the fields reach the record and the settings file. The form holds a copy
 * of the record it is given; accept() moves the fields into that copy and stores it, and
 * destroying the form writes the copy as it then stands. A locator is turned into coordinates
 * either when its editing ends or once kLocatorDelay_ms have passed since the last key. Before
 * each function, and each row of its data, init() sets up a new settings file and a new message
 * recorder.
 */
#include "config/personaldatadlg.h"
#include "config/settings.h"
#include "tests/common/messagerecorder.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class TstPersonalDataDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void form_data();
    void form();
    void fieldsShowTheRecord();
    void callAndLocatorAreUpperCased();
    void locatorSetsCoordinatesAfterPause_data();
    void locatorSetsCoordinatesAfterPause();
    void endOfEditingSetsCoordinatesAtOnce();
    void emptyLocatorLeavesCoordinates();
    void acceptStoresFields();
    void destroyingPageWritesItsCopy();
    void languageChangeKeepsFieldsAndReappliesTexts();

private:
    // Lives from init() to cleanup(), so it covers one function or one data row.
    QScopedPointer<kovatest::MessageRecorder> m_pWarnings;
    // Ends the whole program when the field is missing, so callers may use the result without a
    // check.
    QLineEdit *edit(PersonalDataDlg &dlg, const char *name)
    {
        auto *p = dlg.findChild<QLineEdit *>(QLatin1String(name));
        if (!p)
            qFatal("no line edit %s", name);
        return p;
    }
    QScopedPointer<QTemporaryDir> m_pDir;
};

void TstPersonalDataDlg::init()
{
    // Emptied first on purpose: reset(new ...) alone would build the new recorder while the old
    // one still exists.
    m_pWarnings.reset();
    m_pWarnings.reset(new kovatest::MessageRecorder);
    m_pDir.reset(new QTemporaryDir);
    QVERIFY(m_pDir->isValid());
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
}

void TstPersonalDataDlg::cleanup()
{
    // Fails the function on a Qt warning it provoked.
    m_pWarnings.reset();
}

// Row and column give the label's cell in the grid; its field is expected one column to the right.
// The "&" marks the shortcut letter and is part of the text compared.
void TstPersonalDataDlg::form_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("buddy");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("call") << "labelCall"
                          << "&Call"
                          << "lineEditCall" << 0 << 0;
    QTest::newRow("state") << "labelState"
                           << "&State"
                           << "lineEditState" << 0 << 2;
    QTest::newRow("locator") << "labelLocator"
                             << "Locato&r"
                             << "lineEditLocator" << 0 << 4;
    QTest::newRow("qth") << "labelQTH"
                         << "&QTH"
                         << "lineEditQTH" << 1 << 0;
    QTest::newRow("county") << "labelCnty"
                            << "Cnt&y"
                            << "lineEditCnty" << 1 << 2;
    QTest::newRow("longitude") << "labelLongitude"
                               << "Longitu&de"
                               << "lineEditLongitude" << 1 << 4;
    QTest::newRow("name") << "labelName"
                          << "&Name"
                          << "lineEditName" << 2 << 0;
    QTest::newRow("iota") << "labelIota"
                          << "&IOTA"
                          << "lineEditIota" << 2 << 2;
    QTest::newRow("latitude") << "labelLatitude"
                              << "Latitud&e"
                              << "lineEditLatitude" << 2 << 4;
    QTest::newRow("equipment") << "labelEquipt"
                               << "E&quipments"
                               << "lineEditEquipt" << 3 << 0;
}

void TstPersonalDataDlg::form()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, buddy);
    QFETCH(int, row);
    QFETCH(int, column);
    // Reads the empty settings of this row, so the form is built from default values.
    PersonalData d;
    PersonalDataDlg dlg(d);
    QCOMPARE(dlg.objectName(), QString("PersonalDataDialog"));
    QCOMPARE(dlg.windowTitle(), QString("Personal data"));
    QCOMPARE(dlg.size(), QSize(592, 197));
    QVERIFY(!dlg.windowIcon().isNull());
    auto *pLabel = dlg.findChild<QLabel *>(label);
    QVERIFY(pLabel);
    QCOMPARE(pLabel->text(), text);
    // The buddy is the field that the label's shortcut letter moves the focus to; without one the
    // letter would do nothing.
    QVERIFY(pLabel->buddy());
    QCOMPARE(pLabel->buddy()->objectName(), buddy);
    auto *pGrid = qobject_cast<QGridLayout *>(dlg.layout());
    QVERIFY(pGrid);
    // No expected cell is -1, so a label that is not in the grid at all fails the comparison too.
    int r = -1, c = -1, rs = 0, cs = 0;
    pGrid->getItemPosition(pGrid->indexOf(pLabel), &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    pGrid->getItemPosition(pGrid->indexOf(pLabel->buddy()), &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column + 1);
    // The equipment field alone stretches over two columns.
    QCOMPARE(cs, buddy == "lineEditEquipt" ? 2 : 1);
}

void TstPersonalDataDlg::fieldsShowTheRecord()
{
    PersonalData d;
    // Lower case on purpose: the form shows the call in capitals even when the record does not
    // hold it so.
    d.call = "dl1abc";
    d.name = "Anna";
    d.qth = "Kiel";
    d.state = "SH";
    d.cnty = "Kiel county";
    d.iota = "EU-128";
    d.stLocator = "JO54";
    d.equipments = "100 W";
    d.longitude = 30.5;
    // -7.125 has an exact binary form, so it is a true tie at two decimals; the field shows it
    // rounded away from zero, as -7.13.
    d.latitude = -7.125;
    PersonalDataDlg dlg(d);
    QCOMPARE(edit(dlg, "lineEditCall")->text(), QString("DL1ABC"));
    QCOMPARE(edit(dlg, "lineEditName")->text(), QString("Anna"));
    QCOMPARE(edit(dlg, "lineEditQTH")->text(), QString("Kiel"));
    QCOMPARE(edit(dlg, "lineEditState")->text(), QString("SH"));
    QCOMPARE(edit(dlg, "lineEditCnty")->text(), QString("Kiel county"));
    QCOMPARE(edit(dlg, "lineEditIota")->text(), QString("EU-128"));
    QCOMPARE(edit(dlg, "lineEditLocator")->text(), QString("JO54"));
    QCOMPARE(edit(dlg, "lineEditEquipt")->text(), QString("100 W"));
    QCOMPARE(edit(dlg, "lineEditLongitude")->text(), QString("30.50"));
    QCOMPARE(edit(dlg, "lineEditLatitude")->text(), QString("-7.13"));
    // The dialog is not shown here, so the width has to be right from construction on.
    QCOMPARE(edit(dlg, "lineEditCall")->width(), 120);
}

void TstPersonalDataDlg::callAndLocatorAreUpperCased()
{
    PersonalData d;
    PersonalDataDlg dlg(d);
    dlg.show();
    QTest::keyClicks(edit(dlg, "lineEditCall"), "ok1xyz/p");
    // The digits and the slash are accepted and pass unchanged.
    QCOMPARE(edit(dlg, "lineEditCall")->text(), QString("OK1XYZ/P"));
    QTest::keyClicks(edit(dlg, "lineEditLocator"), "jo70");
    QCOMPARE(edit(dlg, "lineEditLocator")->text(), QString("JO70"));
    // The other fields take text as typed.
    QTest::keyClicks(edit(dlg, "lineEditName"), "Jan");
    QCOMPARE(edit(dlg, "lineEditName")->text(), QString("Jan"));
}

// The expected texts have no trailing zeros ("31"), unlike values shown from the record ("31.00").
// This tells a computed coordinate from a loaded one.
void TstPersonalDataDlg::locatorSetsCoordinatesAfterPause_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    // K is 10 and O is 14, counted from A as 0. Longitude is 10 * 20 - 180 + 5 * 2 = 30, latitude
    // 14 * 10 - 90 + 0 = 50; half a square (1 and 0.5) is added to reach the middle.
    QTest::newRow("square") << "KO50"
                            << "50.5"
                            << "31";
    QTest::newRow("square typed in lower case") << "ko50"
                                                << "50.5"
                                                << "31";
    // Three characters make no complete locator; both fields go to zero.
    QTest::newRow("three characters") << "KO5"
                                      << "0"
                                      << "0";
    // Two letters give the middle of the field: 0 + 10 and 50 + 5.
    QTest::newRow("field") << "JO"
                           << "55"
                           << "10";
    // Q is 16 and M is 12: longitude 12 + 16 * 5 / 60 = 13.3333, latitude 52 + 12 * 2.5 / 60 =
    // 52.5. No half cell is added at this length.
    QTest::newRow("subsquare") << "JO62QM"
                               << "52.5"
                               << "13.3333";
}

void TstPersonalDataDlg::locatorSetsCoordinatesAfterPause()
{
    QFETCH(QString, typed);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    PersonalData d;
    // Neither value is expected in a row below, so the latitude field has to change in each row.
    // The list of changes is read with last() and must not be empty.
    d.latitude = 1;
    d.longitude = 2;
    PersonalDataDlg dlg(d);
    dlg.show();
    QLineEdit *pLat = edit(dlg, "lineEditLatitude");
    QLineEdit *pLon = edit(dlg, "lineEditLongitude");
    QElapsedTimer clock;
    clock.start();
    QList<qint64> lChanges; // when the latitude field changed, since the start
    connect(pLat, &QLineEdit::textChanged, this, [&] { lChanges << clock.elapsed(); });

    // The first key, a pause shorter than the delay, then the rest: the
    // pause must not count, each key restarts the wait.
    QTest::keyClicks(edit(dlg, "lineEditLocator"), typed.left(1));
    const qint64 iFirstKey = clock.elapsed();
    QTest::qWait(150);
    const qint64 iPause = clock.elapsed() - iFirstKey;
    QTest::keyClicks(edit(dlg, "lineEditLocator"), typed.mid(1));
    // Taken after the last key was handled, when the wait has already begun, so the time measured
    // comes out slightly short rather than long.
    const qint64 iLastKey = clock.elapsed();
    // A loaded machine may stretch the pause past the delay; only a pause
    // that stayed short proves that nothing fired in between.
    if (iPause < PersonalDataDlg::kLocatorDelay_ms * 9 / 10)
        QVERIFY2(lChanges.isEmpty(), qPrintable(QString("pause %1 ms").arg(iPause)));
    // Keeps the event loop running so that the timer can fire. The longitude is then compared
    // without a further wait, so both fields have to be set in one go.
    QTRY_COMPARE_WITH_TIMEOUT(pLat->text(), latitude, 3000);
    QCOMPARE(pLon->text(), longitude);
    // A coarse timer may fire up to 5 % early.
    const qint64 iWait = lChanges.last() - iLastKey;
    QVERIFY2(iWait >= PersonalDataDlg::kLocatorDelay_ms * 9 / 10, qPrintable(QString::number(iWait)));
}

void TstPersonalDataDlg::endOfEditingSetsCoordinatesAtOnce()
{
    PersonalData d;
    PersonalDataDlg dlg(d);
    dlg.show();
    QTest::keyClicks(edit(dlg, "lineEditLocator"), "KO50");
    // Lets the delayed computation happen first; otherwise it could be what restores the values
    // further down.
    QTRY_COMPARE(edit(dlg, "lineEditLatitude")->text(), QString("50.5"));
    // Edited by hand, then the locator's editing ends again: recomputed
    // without waiting.
    edit(dlg, "lineEditLatitude")->setText("7");
    edit(dlg, "lineEditLongitude")->setText("8");
    QTest::keyClick(edit(dlg, "lineEditLocator"), Qt::Key_Return);
    // Compared with no event loop in between, so the Return key itself must have done the work.
    QCOMPARE(edit(dlg, "lineEditLatitude")->text(), QString("50.5"));
    QCOMPARE(edit(dlg, "lineEditLongitude")->text(), QString("31"));
}

void TstPersonalDataDlg::emptyLocatorLeavesCoordinates()
{
    PersonalData d;
    d.stLocator = "KO50";
    d.latitude = 50.5;
    d.longitude = 31;
    PersonalDataDlg dlg(d);
    dlg.show();
    QLineEdit *pLoc = edit(dlg, "lineEditLocator");
    // Selected so that the spaces replace the locator instead of adding to it.
    pLoc->selectAll();
    QTest::keyClicks(pLoc, "  ");
    QTest::keyClick(pLoc, Qt::Key_Return);
    // Return has tried the immediate path; waiting past the delay tries the other one.
    QTest::qWait(PersonalDataDlg::kLocatorDelay_ms + 100);
    // Still the two-decimal text from the record; a computation from KO50 would have left "50.5".
    QCOMPARE(edit(dlg, "lineEditLatitude")->text(), QString("50.50"));
    QCOMPARE(edit(dlg, "lineEditLongitude")->text(), QString("31.00"));
}

void TstPersonalDataDlg::acceptStoresFields()
{
    PersonalData d;
    // The form has no fields for these two. Accepting puts the report back to 599 but keeps the
    // info text.
    d.rst = "559";
    d.info = "kept";
    PersonalDataDlg dlg(d);
    dlg.show();
    QLineEdit *pCall = edit(dlg, "lineEditCall");
    // Text set without the validator (as a paste into a form without one
    // would) still leaves upper case.
    pCall->setValidator(nullptr);
    pCall->setText("ea3abc");
    QTest::keyClicks(edit(dlg, "lineEditName"), "Pau");
    QTest::keyClicks(edit(dlg, "lineEditQTH"), "Girona");
    QTest::keyClicks(edit(dlg, "lineEditEquipt"), "FT-991");
    QTest::keyClicks(edit(dlg, "lineEditState"), "CT");
    QTest::keyClicks(edit(dlg, "lineEditCnty"), "GI");
    QTest::keyClicks(edit(dlg, "lineEditIota"), "EU-001");
    QTest::keyClicks(edit(dlg, "lineEditLocator"), "jn12");
    // Set after the locator and accepted before its delay has run out, so these texts stand. JN12
    // would have given 3 and 42.5.
    edit(dlg, "lineEditLongitude")->setText("2.82");
    // Text that is no number is stored as 0.
    edit(dlg, "lineEditLatitude")->setText("north");
    dlg.accept();

    const PersonalData page = dlg.personalData();
    QCOMPARE(page.call, QString("EA3ABC"));
    QCOMPARE(page.rst, QString("599"));
    QCOMPARE(page.info, QString("kept"));
    QCOMPARE(page.stLocator, QString("JN12"));
    QCOMPARE(page.longitude, 2.82);
    QCOMPARE(page.latitude, 0.0);

    // The form, its record and the copy above are all still alive, so what is read here was
    // written by accept() and not by a destructor.
    Settings s;
    s.beginGroup("Personal data");
    QCOMPARE(s.value("call").toString(), QString("EA3ABC"));
    QCOMPARE(s.value("name").toString(), QString("Pau"));
    QCOMPARE(s.value("qth").toString(), QString("Girona"));
    QCOMPARE(s.value("equipments").toString(), QString("FT-991"));
    QCOMPARE(s.value("state").toString(), QString("CT"));
    QCOMPARE(s.value("cnty").toString(), QString("GI"));
    QCOMPARE(s.value("iota").toString(), QString("EU-001"));
    QCOMPARE(s.value("stLocator").toString(), QString("JN12"));
    QCOMPARE(s.value("rst").toString(), QString("599"));
    QCOMPARE(s.value("info").toString(), QString("kept"));
    QCOMPARE(s.value("longitude").toDouble(), 2.82);
    QCOMPARE(s.value("latitude").toDouble(), 0.0);
}

void TstPersonalDataDlg::destroyingPageWritesItsCopy()
{
    PersonalData d;
    // This record outlives the checks below, so only the form's copy can have written the call.
    d.call = "G4ABC";
    {
        PersonalDataDlg dlg(d);
        QTest::keyClicks(edit(dlg, "lineEditName"), "not accepted");
    }
    // Not accepted: the page's copy is the given record, written as it goes.
    Settings s;
    QCOMPARE(s.value("Personal data/call").toString(), QString("G4ABC"));
    QCOMPARE(s.value("Personal data/name").toString(), QString());
}

void TstPersonalDataDlg::languageChangeKeepsFieldsAndReappliesTexts()
{
    PersonalData d;
    // A locator with coordinates left at zero: the last check shows that neither opening the form
    // nor changing the language computes them.
    d.stLocator = "KO50";
    PersonalDataDlg dlg(d);
    dlg.show();
    QTest::keyClicks(edit(dlg, "lineEditCall"), "ua9xyz");
    QTest::keyClicks(edit(dlg, "lineEditName"), "Ivan");
    auto *pLabel = dlg.findChild<QLabel *>("labelCall");
    // Wrong texts put in by hand, so that the checks can tell rewritten texts from ones merely
    // left in place.
    pLabel->setText("stale");
    dlg.setWindowTitle("stale");

    QEvent ev(QEvent::LanguageChange);
    // sendEvent() delivers at once, so the texts can be compared right after it.
    QApplication::sendEvent(&dlg, &ev);

    QCOMPARE(pLabel->text(), QString("&Call"));
    QCOMPARE(dlg.windowTitle(), QString("Personal data"));
    QCOMPARE(edit(dlg, "lineEditCall")->text(), QString("UA9XYZ"));
    QCOMPARE(edit(dlg, "lineEditName")->text(), QString("Ivan"));
    QCOMPARE(edit(dlg, "lineEditLocator")->text(), QString("KO50"));
    QCOMPARE(edit(dlg, "lineEditLatitude")->text(), QString("0.00"));
}

QTEST_MAIN(TstPersonalDataDlg)
#include "tst_personaldatadlg.moc"
