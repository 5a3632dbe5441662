#pragma once

#include "services/qslsettings.h"

#include <QObject>
#include <QWidget>

class CDBQuorvel;
class CManagerSlotSignal;

namespace Ui {
class dlgCallBookSettings;
}

// The "Callbook settings" page of the configuration dialog: callbook
// look-ups on or off, one of the four services and a login and password for
// each. Reads section "callBookSettingsDlg" of the settings table when built
// and writes it on accept(); passwords go through the secret store
// (SProtectedPassword), and a password field the operator did not touch
// keeps what is stored. "Test login" saves the page, then asks the main
// window for a login-only look-up; its outcome comes back through the hub.
//
// Threading: GUI thread.
class CCallBookSettingsDlg : public QWidget
{
    Q_OBJECT
public:
    // The settings table is the logbook's and the hub the program's (their
    // instance()) when null.
    explicit CCallBookSettingsDlg(QWidget *parent = nullptr, CDBQuorvel *pDb = nullptr,
                                  CManagerSlotSignal *pHub = nullptr);
    ~CCallBookSettingsDlg() override;

    // The sample call of the login test (never reaches the service).
    static QString testCall();

public slots:
    // Writes the page's settings.
    void accept();
    // Enables the controls of the chosen service while look-ups are on.
    void doSelection();
    // Saves the page and starts the login test.
    void slotTestCallbook();
    // Shows the test's outcome, whoever sends it.
    void slotTestConnection(QObject *sender, QString stText);

private:
    struct SServiceControls;
    QList<SServiceControls> serviceControls() const;

    Ui::dlgCallBookSettings *m_pUi = nullptr;
    CDBQuorvel *m_pDb = nullptr;
    SProtectedPassword m_aPasswords[4];
};
