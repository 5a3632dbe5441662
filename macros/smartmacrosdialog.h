#pragma once

#include "macros/dlgmacrosformodes.h"

#include <QByteArray>
#include <QString>

// The smart-macro editor: the table editor fixed on one set, either the
// program-wide smart set ("smart-input.json", type 4) or, while a contest
// runs, the contest's set (type 2), of which it shows slots 48-64. Only
// " Apply " is offered. It is the central widget of a holder window (a
// QMainWindow, its parent) whose geometry and state stop saves and start
// restores. A contest without a macro file of its own saves under the save
// file name, which the set refuses while it is empty. GUI thread only.
class SmartMacrosDialog : public CDlgMacrosForModes
{
    Q_OBJECT
public:
    SmartMacrosDialog(const QString &stFileName, QWidget *pParent, int iSetType);

signals:
    // After " Apply ", with the file name of the edited set.
    void signalAccept(const QString &stName);

public slots:
    void start(const QString &stFileName);
    void stop();
    void accept() override;
    void slotSaveCurrentMacros() override;
    // A copy always goes to the contest macros folder.
    void slotSaveAs(bool bForContest) override;

private:
    QString m_stFileName;
    QByteArray m_baGeometry;
    QByteArray m_baState;
};
