// The list of configured CATs, its file and the driver catalogue: the list
// dialog and the entry dialog driven offscreen, with the entry dialog run by
// a prompt that types into it, and the catalogue over the build's real
// CatDLLs folder.

#include "cathost/catdrivercatalogue.h"
#include "cathost/catlistfile.h"
#include "cathost/dlgcatsettings.h"
#include "cathost/dlgcattlist.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/userprompt.h"
#include "tests/common/testdirs.h"

#include "tests/catdrivers/dialogtools.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/typingprompt.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Builds one entry of the list as the file stores it. All three members are present even when
// empty, so comparing with cat("A") demands an empty "DllName" and "Description", not missing
// ones.
QJsonObject cat(const QString &stName, const QString &stDll = QString(), const QString &stDescription = QString())
{
    return QJsonObject {{"Name", stName}, {"DllName", stDll}, {"Description", stDescription}};
}

QByteArray json(const QJsonArray &arr)
{
    return QJsonDocument(arr).toJson(QJsonDocument::Indented);
}

// The texts in row order, so one comparison covers both the names and their places.
QStringList itemTexts(const QListWidget *pList)
{
    QStringList l;
    for (int i = 0; i < pList->count(); ++i)
        l << pList->item(i)->text();
    return l;
}

} // namespace

// Drives the dialogs against one list file in a temporary data folder. The recorder and the prompt
// live for the whole run, while init() puts the file, the driver folder and the prompt back before
// each data row. Qt Test runs the slots in the order they are declared, and some tests leave files
// in m_dirDrivers, so moving a test can change what it finds there.
class TestCatList : public QObject
{
    Q_OBJECT

private:
    // Becomes the "UserData" folder in initTestCase(). libraryPath() also puts a library name
    // here, to have an existing file outside the driver folder.
    QTemporaryDir m_dirData;
    // A driver folder the tests fill themselves. init() does not empty it. Its child "none" is not
    // created by any test and serves as a driver folder that does not exist.
    QTemporaryDir m_dirDrivers;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // Holds what to do with the next entry dialog in m_fnDialog and the texts of the message boxes
    // in m_lBoxes. Both outlast a click, so init() clears them.
    TypingPrompt *m_pPrompt = nullptr;

    static QString realDriverFolder() { return testdirs::binDir("/CatDLLs"); }

    // A failing QVERIFY in here leaves this helper but not the test that called it; the test runs
    // on, already marked as failed. The file is closed on return, so a dialog built next reads the
    // full content.
    void writeList(const QByteArray &ba)
    {
        QFile f(CatListFile::path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ba);
    }
    QByteArray listBytes() const
    {
        QFile f(CatListFile::path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Types the name into the entry dialog (the first catalogue item stays)
    // and presses okButton.
    static std::function<void(QDialog *)> typeName(const QString &stName)
    {
        // The name is captured by value, because the function is stored in the prompt and runs
        // later, when the dialog comes up.
        return [stName](QDialog *pDlg) {
            auto *pName = pDlg->findChild<QLineEdit *>("edtName");
            // An edited entry already shows its old name. Without clearing it first, the typed
            // text would be added to that name instead of replacing it.
            pName->selectAll();
            pName->del();
            QTest::keyClicks(pName, stName);
            QTest::mouseClick(pDlg->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        };
    }

private slots:
    // The order matters: the "UserData" value is set first, then the folder cache is dropped, and
    // then the database is opened, so that a folder looked up from here on comes from the
    // temporary one and not from the user's own data.
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid() && m_dirDrivers.isValid());
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());
        resetFolderCache();
        QVERIFY(CDBQuorvel::instance()->open());
        m_pRecorder = new kovatest::MessageRecorder;
        m_pPrompt = new TypingPrompt;
    }
    void cleanupTestCase()
    {
        delete m_pPrompt;
        delete m_pRecorder;
    }
    // Qt Test calls this before each data row, not just once per test function. The catalogue
    // folder is static and keeps its last value, so a test that needs another folder sets it
    // itself after this has run.
    void init()
    {
        QFile::remove(CatListFile::path());
        CatDriverCatalogue::setFolder(realDriverFolder());
        m_pPrompt->m_lBoxes.clear();
        m_pPrompt->m_fnDialog = nullptr;
    }
    // Checking after each row, and not once at the end, makes an unexpected message fail the row
    // that caused it.
    void cleanup() { m_pRecorder->check(); }

    // The list dialog over a file, then one action: what the list shows and
    // selects, whether it can be accepted, and what the file holds after.
    void listCases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("currentCat");
        QTest::addColumn<QString>("action"); // "", "new:<name>", "edit:<row>:<name>", "delete:<row>"
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<QJsonArray>("after"); // empty: the file is unchanged

        // Two entries with the same name, told apart by their descriptions alone, so the file
        // shows which of the two an action touched.
        const QJsonArray two {cat("A", "", "first A"), cat("A", "", "second A")};
        QTest::newRow("no file") << QByteArray("<none>") << "A"
                                 << "" << QStringList() << -1 << false << QJsonArray();
        QTest::newRow("empty array") << json({}) << ""
                                     << "" << QStringList() << -1 << false << QJsonArray();
        QTest::newRow("no file, New") << QByteArray("<none>") << ""
                                      << "new:IC-7300" << QStringList {"IC-7300"} << 0 << true
                                      << QJsonArray {cat("IC-7300")};
        // With equal names the last match becomes the current row: "A" fits rows 0 and 1, and row
        // 1 is expected.
        QTest::newRow("two equal names: second selected") << json(two) << "A"
                                                          << "" << QStringList {"A", "A"} << 1 << true << QJsonArray();
        // Deleting goes by name and not by row. Row 1 is selected, its name is "A", and the first
        // "A" in the file goes, which leaves "second A".
        QTest::newRow("two equal names: delete takes the first")
            << json(two) << "A"
            << "delete:1" << QStringList {"A"} << 0 << true << QJsonArray {cat("A", "", "second A")};
        // The new "B" takes the place of the old one at index 1 and its description becomes empty,
        // but the selection ends on the last row, 2, and not on the replaced one.
        QTest::newRow("New under an existing name replaces it in place")
            << json({cat("A"), cat("B", "", "old B"), cat("C")}) << ""
            << "new:B" << QStringList {"A", "B", "C"} << 2 << true << QJsonArray {cat("A"), cat("B"), cat("C")};
        QTest::newRow("rename in place") << json({cat("A"), cat("B")}) << ""
                                         << "edit:1:Z" << QStringList {"A", "Z"} << 1 << true
                                         << QJsonArray {cat("A"), cat("Z")};
        // The save looks for the new name first. Row 1 is renamed from "B" to "A", so entry 0 is
        // overwritten and loses "old A", while "B" stays as it was and stays selected.
        QTest::newRow("rename onto an earlier entry")
            << json({cat("A", "", "old A"), cat("B", "", "old B")}) << ""
            << "edit:1:A" << QStringList {"A", "B"} << 1 << true << QJsonArray {cat("A"), cat("B", "", "old B")};
        // Elements that are not objects get no row, so the list shows just "A". They still keep
        // their places in the file, and the new entry goes behind the last of them.
        QTest::newRow("non-objects kept by a save") << json({1, cat("A"), "text", QJsonArray {2}}) << ""
                                                    << "new:B" << QStringList {"A", "B"} << 1 << true
                                                    << QJsonArray {1, cat("A"), "text", QJsonArray {2}, cat("B")};
        // Rows and array positions differ here: row 0 is "A", which stands at index 1 of the file.
        // Removing by row number would take the 1 instead.
        QTest::newRow("non-objects kept by a delete")
            << json({1, cat("A"), "text", cat("B")}) << ""
            << "delete:0" << QStringList {"B"} << 0 << true << QJsonArray {1, "text", cat("B")};
        // The action is not empty here, so the empty "after" is compared with the file and does
        // not mean that the file is unchanged.
        QTest::newRow("deleting the only CAT") << json({cat("A")}) << "A"
                                               << "delete:0" << QStringList() << -1 << false << QJsonArray {};
    }
    void listCases()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, currentCat);
        QFETCH(QString, action);
        QFETCH(QStringList, items);
        QFETCH(int, currentRow);
        QFETCH(bool, okEnabled);
        QFETCH(QJsonArray, after);

        // No driver folder: every saved entry gets an empty "DllName".
        CatDriverCatalogue::setFolder(m_dirDrivers.filePath("none"));
        // The warning is allowed just for the rows without a file. In the other rows the file
        // exists, and the same message would be a real failure.
        if (file != "<none>")
            writeList(file);
        else
            m_pRecorder->allow(QStringLiteral("Couldn't open \"CatList.json\" file."));
        // Read before the dialog is built, so a write made by merely opening the list would show
        // up as a difference too.
        const QByteArray baBefore = listBytes();

        CDlgCattList dlg(currentCat, nullptr);
        auto *pList = dlg.findChild<QListWidget *>("listCats");
        // "edit:1:Z" gives "edit", "1" and "Z". An empty action gives one empty string, so
        // lAction[0] exists and none of the branches is taken.
        const QStringList lAction = action.split(':');
        if (lAction[0] == "new") {
            // The typing has to be set up before the click, because the entry dialog runs within
            // the click, and the checks below expect it to be finished when the click returns.
            m_pPrompt->m_fnDialog = typeName(lAction[1]);
            QTest::mouseClick(dlg.findChild<QToolButton *>("btnNewCat"), Qt::LeftButton);
        } else if (lAction[0] == "edit") {
            pList->setCurrentRow(lAction[1].toInt());
            m_pPrompt->m_fnDialog = typeName(lAction[2]);
            QTest::mouseClick(dlg.findChild<QToolButton *>("btnEditCat"), Qt::LeftButton);
        } else if (lAction[0] == "delete") {
            pList->setCurrentRow(lAction[1].toInt());
            QTest::mouseClick(dlg.findChild<QToolButton *>("btnDeleteCat"), Qt::LeftButton);
        }

        QCOMPARE(itemTexts(pList), items);
        QCOMPARE(pList->currentRow(), currentRow);
        QCOMPARE(dlg.findChild<QPushButton *>("okButton")->isEnabled(), okEnabled);
        QVERIFY(m_pPrompt->m_lBoxes.isEmpty());
        // Without an action the raw bytes must be equal, so even a rewrite in another format
        // fails. After an action the parsed arrays are compared, and the exact format is left to
        // newEntryFileBytes().
        if (action.isEmpty())
            QCOMPARE(listBytes(), baBefore);
        else
            QCOMPARE(QJsonDocument::fromJson(listBytes()).array(), after);
    }

    // A New entry's file, byte for byte, with the first library of the real
    // catalogue and its description.
    void newEntryFileBytes()
    {
        // A folder with a single library fixes which one is the first catalogue item, and so the
        // "DllName" that is saved.
        CatDriverCatalogue::setFolder(m_dirDrivers.path());
        // QFile::copy() fails when the target exists. This test therefore has to run before
        // libraryPath(), which leaves a file of the same name in this folder.
        QVERIFY(QFile::copy(realDriverFolder() + "/RigFlexRadio.so", m_dirDrivers.filePath("RigFlexRadio.so")));
        CDlgCattList dlg(QString(), nullptr);
        m_pPrompt->m_fnDialog = [](QDialog *pDlg) {
            auto *pDescription = pDlg->findChild<QPlainTextEdit *>("edtDescription");
            // Replaces the text the dialog has taken from the catalogue. The line feed checks that
            // a description of several lines is escaped in the file.
            pDescription->setPlainText("line 1\nline 2");
            // typeName() returns a function, which is called at once on the same dialog. The
            // quotes in the name check the escaping.
            typeName("Flex \"main\"")(pDlg);
        };
        QTest::mouseClick(dlg.findChild<QToolButton *>("btnNewCat"), Qt::LeftButton);
        QFile::remove(m_dirDrivers.filePath("RigFlexRadio.so"));

        // QJsonObject keeps its keys sorted, so "Description" comes before "DllName" and "Name",
        // whatever the order in which they were set.
        QCOMPARE(listBytes(), QByteArray("[\n"
                                         "    {\n"
                                         "        \"Description\": \"line 1\\nline 2\",\n"
                                         "        \"DllName\": \"RigFlexRadio.so\",\n"
                                         "        \"Name\": \"Flex \\\"main\\\"\"\n"
                                         "    }\n"
                                         "]\n"));
        QCOMPARE(itemTexts(dlg.findChild<QListWidget *>("listCats")), QStringList {"Flex \"main\""});
        QCOMPARE(dlg.findChild<QLabel *>("lblInfo")->text(), QString("line 1\nline 2"));
    }

    // The look-up of the CAT bar takes the first entry of a name.
    void getCatField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("field");
        // Field 0 reads "DllName" and field 1 reads "Name". The returned bool tells whether the
        // name was found, not whether the field holds a text: "B" has no "DllName" and still gives
        // true with an empty text.
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("out");
        QTest::newRow("first of two: DllName") << "A" << 0 << true << "RigOne.so";
        QTest::newRow("first of two: Name") << "A" << 1 << true << "A";
        QTest::newRow("other field") << "A" << 2 << true << "";
        QTest::newRow("case matters") << "a" << 0 << false << "";
        QTest::newRow("missing member") << "B" << 0 << true << "";
    }
    void getCatField()
    {
        QFETCH(QString, name);
        QFETCH(int, field);
        QFETCH(bool, found);
        QFETCH(QString, out);
        // The leading "x" has no name and must be stepped over. The second "A" carries another
        // library, so a look-up that took the last match would return "RigTwo.so".
        writeList(json({"x", cat("A", "RigOne.so"), cat("A", "RigTwo.so"), QJsonObject {{"Name", "B"}}}));
        // A value from before the call shows that the output is cleared on a miss as well, and not
        // just left alone.
        QString stOut = "stale";
        QCOMPARE(CDlgCattList::getCatField(name, stOut, field), found);
        QCOMPARE(stOut, out);
    }
    void getCatFieldWithoutFile()
    {
        m_pRecorder->allow(QStringLiteral("Couldn't open \"CatList.json\" file."));
        QString stOut = "stale";
        QVERIFY(!CDlgCattList::getCatField("A", stOut, 0));
        QVERIFY(stOut.isEmpty());
        QVERIFY(m_pRecorder->texts("kova.cathost").contains("Couldn't open \"CatList.json\" file."));
    }

    // A file that is not a list: no CATs, a log warning, and a save or a
    // delete refused with a box, the file untouched.
    void notAnArrayIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("object") << QByteArray("{\"Name\": \"A\"}");
        QTest::newRow("broken") << QByteArray("[{\"Name\": \"A\"");
        QTest::newRow("number") << QByteArray("42");
    }
    void notAnArrayIsNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        m_pRecorder->allow(QStringLiteral("does not hold a list of CATs"));
        writeList(content);
        QString stOut;
        QVERIFY(!CDlgCattList::getCatField("A", stOut, 0));
        {
            // The inner block destroys this list before the file is replaced for the second half
            // of the test.
            CDlgCattList dlg("A", nullptr);
            QCOMPARE(dlg.findChild<QListWidget *>("listCats")->count(), 0);
            m_pPrompt->m_fnDialog = typeName("B");
            QTest::mouseClick(dlg.findChild<QToolButton *>("btnNewCat"), Qt::LeftButton);
        }
        // The refused save is the only box so far. Opening the list over the bad file gives a log
        // message but no box.
        QCOMPARE(m_pPrompt->m_lBoxes.size(), 1);
        QVERIFY(m_pPrompt->m_lBoxes[0].contains("does not hold a list of CATs"));
        QCOMPARE(listBytes(), content);

        // A delete: the file is replaced behind the list's back.
        writeList(json({cat("A")}));
        // The list is built over a good file, so "A" is there to be deleted. The bad content comes
        // afterwards and is met by the delete, which has to read the file again instead of writing
        // back what the list holds.
        CDlgCattList dlg("A", nullptr);
        writeList(content);
        QTest::mouseClick(dlg.findChild<QToolButton *>("btnDeleteCat"), Qt::LeftButton);
        QCOMPARE(m_pPrompt->m_lBoxes.size(), 2);
        QCOMPARE(listBytes(), content);
        // The row stays too, so the list does not show a deletion that did not reach the file.
        QCOMPARE(itemTexts(dlg.findChild<QListWidget *>("listCats")), QStringList {"A"});
        // The bad content is met by the look-up, by the first list, by its save and by the delete.
        // The test asks for at least three warnings and leaves the exact count open.
        QVERIFY(m_pRecorder->texts("kova.cathost").filter("does not hold a list of CATs").size() >= 3);
    }

    // Zero bytes are not valid JSON, yet they count as a list without CATs and not as a broken
    // file: New may write to it, and no warning is allowed for here.
    void emptyFileIsAnEmptyList()
    {
        writeList("");
        CatDriverCatalogue::setFolder(m_dirDrivers.filePath("none"));
        CDlgCattList dlg(QString(), nullptr);
        QCOMPARE(dlg.findChild<QListWidget *>("listCats")->count(), 0);
        m_pPrompt->m_fnDialog = typeName("A");
        QTest::mouseClick(dlg.findChild<QToolButton *>("btnNewCat"), Qt::LeftButton);
        QCOMPARE(QJsonDocument::fromJson(listBytes()).array(), QJsonArray {cat("A")});
    }

    // The entry dialog refuses an empty name and a name with a folder
    // separator with a box, and stays open without writing.
    void entryNameRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty") << ""
                               << "The CAT name is required.";
        QTest::newRow("slash") << "a/b"
                               << "The CAT name may not contain \"/\" or \"\\\".";
        QTest::newRow("backslash") << "a\\b"
                                   << "The CAT name may not contain \"/\" or \"\\\".";
    }
    void entryNameRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        // The flag is true with an empty entry for a new CAT, and false where a stored entry is
        // handed over for editing.
        CDlgCatSettings dlg(QJsonObject(), nullptr, true);
        // show() returns at once, so the typing can be called directly without the prompt. It is
        // also needed for the check below, as a dialog that was not shown is not visible in any
        // case.
        dlg.show();
        typeName(name)(&dlg);
        QCOMPARE(m_pPrompt->m_lBoxes, QStringList {box});
        QVERIFY(dlg.isVisible());
        // Rejected is also the result of a dialog nobody has closed yet, so it is the visibility
        // that tells a refused name from a cancelled dialog.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(listBytes(), QByteArray("<none>"));
    }

    // A stored "DllName" names a library only as a bare "Rig*.so" of the
    // driver folder.
    void libraryPath_data()
    {
        QTest::addColumn<QString>("dllName");
        QTest::addColumn<bool>("usable");
        QTest::newRow("bare name") << "RigFlexRadio.so" << true;
        QTest::newRow("parent folder") << "../CatDLLs/RigFlexRadio.so" << false;
        QTest::newRow("dot folder") << "./RigFlexRadio.so" << false;
        // The "@" is replaced with the path of the data folder in libraryPath(). The file exists
        // there, so the refusal comes from the path and not from a missing file.
        QTest::newRow("absolute, existing") << "@/RigX.so" << false;
        QTest::newRow("backslash") << "Rig\\x.so" << false;
        QTest::newRow("not Rig*") << "Other.so" << false;
        QTest::newRow("not .so") << "RigFlexRadio.dll" << false;
        QTest::newRow("case") << "rigflexradio.so" << false;
        QTest::newRow("absent") << "RigNone.so" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("folder named Rig*.so") << "RigDir.so" << false;
    }
    void libraryPath()
    {
        QFETCH(QString, dllName);
        QFETCH(bool, usable);
        CatDriverCatalogue::setFolder(m_dirDrivers.path());
        // The files are empty, since only names and existence are asked for. They exist so that
        // "Other.so", the ".dll" and the name with the backslash are refused for their names. They
        // stay in the folder for the tests that follow.
        for (const char *psz : {"RigFlexRadio.so", "Other.so", "RigFlexRadio.dll", "Rig\\x.so"}) {
            QFile f(m_dirDrivers.filePath(psz));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The name passes the "Rig*.so" pattern and the path exists, so what is refused here is
        // that it is a folder.
        QDir(m_dirDrivers.path()).mkpath("RigDir.so");
        QFile fAbs(m_dirData.filePath("RigX.so"));
        QVERIFY(fAbs.open(QIODevice::WriteOnly));
        dllName.replace("@", m_dirData.path());
        const QString stPath = CatDriverCatalogue::libraryPath(dllName);
        QCOMPARE(!stPath.isEmpty(), usable);
        if (usable)
            QCOMPARE(stPath, QFileInfo(m_dirDrivers.filePath(dllName)).absoluteFilePath());
    }

    // The catalogue over the build's drivers: FlexRadio with its lines, the
    // stored texts of an existing entry, and the first library for an entry
    // whose library is gone.
    void catalogueOverRealDrivers()
    {
        CDlgCatSettings dlg(QJsonObject(), nullptr, true);
        auto *pCombo = dlg.findChild<QComboBox *>("cmbCatList");
        QVERIFY(pCombo->count() >= 3);
        QStringList lNames;
        // The item data is a text with fields separated by "|", the first of which is the file
        // name of the library.
        for (int i = 0; i < pCombo->count(); ++i)
            lNames << pCombo->itemData(i).toString().section('|', 0, 0);
        QStringList lSorted = lNames;
        // The order is by file name without regard to case, so it is compared with a copy sorted
        // in the same way and not with a fixed list of drivers.
        std::sort(lSorted.begin(), lSorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(lNames, lSorted);
        const int iFlex = pCombo->findText("FlexRadio");
        QVERIFY(iFlex >= 0);
        pCombo->setCurrentIndex(iFlex);
        // Four lines and an empty one: the text ends with two line feeds.
        const QString stText = dlg.findChild<QPlainTextEdit *>("edtDescription")->toPlainText();
        QVERIFY(stText.endsWith("\nVersion: 1.00\n\n"));
        const QStringList lLines = stText.split('\n');
        QCOMPARE(lLines.size(), 6);
        QCOMPARE(lLines[0], QString("RigFlexRadio.so"));
        QCOMPARE(lLines[1], QString("FullName=Transiver FlexRadio"));
        QVERIFY(lLines[2].startsWith("ModelList="));
        // "ModelList=" has 10 characters, so mid(10) starts at the first model. The models are
        // sorted before the comparison, as their order is not part of the check.
        QStringList lModels = lLines[2].mid(10).split(';', Qt::SkipEmptyParts);
        lModels.sort();
        QCOMPARE(lModels, (QStringList {"1000 series", "3000 series", "5000 series", "6000 series",
                                        "All models (Kenwood commands)"}));
        QCOMPARE(lLines[3], QString("Version: 1.00"));
        QCOMPARE(lLines[4], QString());
        QCOMPARE(lLines[5], QString());
        QVERIFY(dlg.findChild<QLineEdit *>("edtName")->text().isEmpty());

        // The library is found by its file name, but the description stays the stored one and is
        // not replaced by the catalogue's text.
        CDlgCatSettings dlgEdit(cat("Mine", "RigFlexRadio.so", "kept text"), nullptr, false);
        QCOMPARE(dlgEdit.findChild<QComboBox *>("cmbCatList")->currentText(), QString("FlexRadio"));
        QCOMPARE(dlgEdit.findChild<QPlainTextEdit *>("edtDescription")->toPlainText(), QString("kept text"));
        QCOMPARE(dlgEdit.findChild<QLineEdit *>("edtName")->text(), QString("Mine"));

        // With the library gone, the stored name and description are dropped as well: the dialog
        // looks like one for a new entry with the first library chosen.
        CDlgCatSettings dlgGone(cat("Mine", "RigGone.so", "kept text"), nullptr, false);
        QCOMPARE(dlgGone.findChild<QComboBox *>("cmbCatList")->currentIndex(), 0);
        QVERIFY(dlgGone.findChild<QLineEdit *>("edtName")->text().isEmpty());
        QVERIFY(dlgGone.findChild<QPlainTextEdit *>("edtDescription")->toPlainText().startsWith(lNames[0] + "\n"));
    }

    // A file that is not a library is left out of the catalogue.
    void catalogueSkipsBrokenLibraries()
    {
        CatDriverCatalogue::setFolder(m_dirDrivers.path());
        QFile f(m_dirDrivers.filePath("RigBroken.so"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a library");
        // Closed before the scan, so the text is in the file and not still in the buffer of QFile.
        f.close();
        QVERIFY(QFile::copy(realDriverFolder() + "/RigKenwood.so", m_dirDrivers.filePath("RigKenwood.so")));
        m_pRecorder->allow(QStringLiteral("driver library not loaded"));
        const QList<SCatDriverItem> lItems = CatDriverCatalogue::scan();
        // Removed before the comparisons, because a failing QCOMPARE returns at once and would
        // leave both files behind.
        QFile::remove(m_dirDrivers.filePath("RigBroken.so"));
        QFile::remove(m_dirDrivers.filePath("RigKenwood.so"));
        // After libraryPath() the folder also holds an empty "RigFlexRadio.so" and a folder
        // "RigDir.so". Both must be left out as well for the count to be 1.
        QCOMPARE(lItems.size(), 1);
        QCOMPARE(lItems[0].stFileName, QString("RigKenwood.so"));
    }

    // Settings opens the driver's own settings for the CAT through the
    // real library and closes the instance again; a name outside the
    // driver folder loads nothing.
    void settingsButton_data()
    {
        QTest::addColumn<QString>("dllName");
        QTest::addColumn<bool>("opened");
        QTest::newRow("driver of the folder") << "RigFlexRadio.so" << true;
        QTest::newRow("path outside") << "../CatDLLs/RigFlexRadio.so" << false;
        QTest::newRow("absolute path") << testdirs::binDir("/CatDLLs/RigFlexRadio.so") << false;
    }
    void settingsButton()
    {
        QFETCH(QString, dllName);
        QFETCH(bool, opened);
        // Written straight to the file, since the entry dialog offers libraries from its list and
        // would not produce a path.
        writeList(json({cat("Flex", dllName)}));
        CDlgCattList dlg("Flex", nullptr);
        // The driver's dialog is modal: a timer answers it with Cancel.
        QString stShown;
        QTimer answer;
        // The timer repeats, because the driver's dialog does not exist yet when it starts. It
        // ticks inside the modal loop that the click below enters, and rejecting the dialog lets
        // that click return.
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&]() {
            if (QDialog *pDialog = catdialog::shownDialog(&dlg)) {
                stShown = pDialog->windowTitle();
                pDialog->reject();
            }
        });
        answer.start();
        QTest::mouseClick(dlg.findChild<QToolButton *>("btnCatSettings"), Qt::LeftButton);
        answer.stop();
        // For a refused path no dialog comes up, so stShown keeps its initial empty value.
        QCOMPARE(stShown, opened ? QString("FlexRadio CAT settings - ") : QString());
    }

    // Accept hands the chosen CAT to the caller and keeps the geometry and
    // the name in the settings table; the next list restores the geometry.
    void acceptStoresChoiceAndGeometry()
    {
        writeList(json({cat("A", "", "about A"), cat("B", "", "about B")}));
        {
            CDlgCattList dlg("A", nullptr);
            QCOMPARE(dlg.findChild<QLabel *>("lblInfo")->text(), QString("about A"));
            auto *pList = dlg.findChild<QListWidget *>("listCats");
            const QRect rc = pList->visualItemRect(pList->item(1));
            dlg.show();
            // A click on the viewport, whose coordinates visualItemRect() uses, selects the row
            // the way a user does, and the info label has to follow.
            QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, rc.center());
            QCOMPARE(dlg.findChild<QLabel *>("lblInfo")->text(), QString("about B"));
            // A size that the test sets itself, so that finding it again in the next list can only
            // come from the stored geometry.
            dlg.resize(650, 400);
            QTest::mouseClick(dlg.findChild<QPushButton *>("okButton"), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.currentCat(), QString("B"));
        }
        CDBQuorvel *pDb = CDBQuorvel::instance();
        // The database object is shared by the whole run, so the group has to be closed again
        // before the next list uses it.
        QVERIFY(pDb->beginGroup("dlgCatList"));
        const QString stCurrent = pDb->value("currentCat");
        const QString stGeometry = pDb->value("geometry");
        pDb->endGroup();
        QCOMPARE(stCurrent, QString("B"));
        QVERIFY(!stGeometry.isEmpty());
        CDlgCattList dlg(QString(), nullptr);
        QCOMPARE(dlg.size(), QSize(650, 400));
        // The stored "B" is not taken as the choice. The list was given no name, so nothing is
        // selected and it cannot be accepted.
        QVERIFY(!dlg.findChild<QPushButton *>("okButton")->isEnabled());
    }
};

QTEST_MAIN(TestCatList)
#include "tst_catlist.moc"
