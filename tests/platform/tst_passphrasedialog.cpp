// The passphrase dialog as the operator uses it: typing, the reason OK stays
// off, OK and Cancel; and the program's prompt running it.
#include "platform/passphrasedialog.h"
#include "platform/qtuserprompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Reaches the dialog's widgets through their object names, so "buttons", "editPassphrase",
// "editRepeat" and "lblProblem" are a contract with the dialog: renaming one there breaks these
// tests.
class TstPassphraseDialog : public QObject
{
    Q_OBJECT

    static QPushButton *ok(CPassphraseDialog &dialog)
    {
        return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok);
    }
    static QLineEdit *edit(CPassphraseDialog &dialog, const char *pszName)
    {
        // Gives null when the dialog has no such field, which is how the test for an existing
        // passphrase shows that the repeat field is missing.
        return dialog.findChild<QLineEdit *>(QLatin1String(pszName));
    }

private slots:
    void newPassphraseMustBeLongAndTypedTwice()
    {
        CPassphraseDialog dialog(QStringLiteral("Protect saved passwords"), QStringLiteral("Choose one."), true);
        dialog.show();
        // The label's isVisible() further down is true only while the window itself is shown, so
        // the test waits for the window first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *pProblem = dialog.findChild<QLabel *>(QStringLiteral("lblProblem"));
        QCOMPARE(edit(dialog, "editPassphrase")->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(dialog, "editRepeat")->echoMode(), QLineEdit::Password);
        QVERIFY(!ok(dialog)->isEnabled());
        // Five characters, below the minimum of 8, so the length is the reason shown although the
        // repeat field is empty as well.
        QTest::keyClicks(edit(dialog, "editPassphrase"), QStringLiteral("short"));
        QCOMPARE(pProblem->text(), QStringLiteral("At least 8 characters, please."));
        QVERIFY(!ok(dialog)->isEnabled());
        // keyClicks() adds to what is there: "short" becomes "short but fine" with 14 characters.
        // The length is then fine, and the difference from the repeat field becomes the reason.
        QTest::keyClicks(edit(dialog, "editPassphrase"), QStringLiteral(" but fine"));
        QTest::keyClicks(edit(dialog, "editRepeat"), QStringLiteral("short but"));
        QCOMPARE(pProblem->text(), QStringLiteral("The two entries differ."));
        QVERIFY(pProblem->isVisible());
        QVERIFY(!ok(dialog)->isEnabled());
        QTest::keyClicks(edit(dialog, "editRepeat"), QStringLiteral(" fine"));
        QVERIFY(!pProblem->isVisible());
        QVERIFY(ok(dialog)->isEnabled());
        QTest::mouseClick(ok(dialog), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.passphrase(), QStringLiteral("short but fine"));
    }

    void existingPassphraseNeedsOneField()
    {
        CPassphraseDialog dialog(QStringLiteral("Saved passwords"), QStringLiteral("Enter it."), false);
        dialog.show();
        QVERIFY(!edit(dialog, "editRepeat"));
        QVERIFY(!ok(dialog)->isEnabled());
        // The minimum length holds for new passphrases only; one character is enough to try an
        // existing one.
        QTest::keyClicks(edit(dialog, "editPassphrase"), QStringLiteral("x"));
        QVERIFY(ok(dialog)->isEnabled());
        QTest::keyClick(edit(dialog, "editPassphrase"), Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The program's prompt: what is typed comes back; Cancel gives nothing.
    void programPromptRunsTheDialog()
    {
        QtUserPrompt prompt;
        for (const bool bAccept : {true, false}) {
            // getPassphrase() does not return until the dialog closes, so the typing is queued
            // beforehand and runs inside the dialog's own event loop.
            QTimer::singleShot(0, this, [bAccept]() {
                auto *pDialog = qobject_cast<CPassphraseDialog *>(QApplication::activeModalWidget());
                QVERIFY(pDialog);
                QTest::keyClicks(pDialog->findChild<QLineEdit *>(QStringLiteral("editPassphrase")),
                                 QStringLiteral("typed passphrase"));
                // Both rounds type the same text first, so the second one shows that Cancel drops
                // it.
                if (bAccept)
                    pDialog->accept();
                else
                    pDialog->reject();
            });
            const QString stGot =
                prompt.getPassphrase(QStringLiteral("Saved passwords"), QStringLiteral("Enter it."), false);
            QCOMPARE(stGot, bAccept ? QStringLiteral("typed passphrase") : QString());
        }
    }
};

QTEST_MAIN(TstPassphraseDialog)
#include "tst_passphrasedialog.moc"
