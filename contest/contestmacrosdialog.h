#pragma once

#include "macros/dlgmacrosformodes.h"

#include <QByteArray>
#include <QString>

// The editor of one contest's macro set: the macro-set table editor fixed
// to a contest set (type 2, no set selector), driven by the contest list
// dialog. It lives as the central widget of a top-level window that the
// contest list keeps while it is open; start shows that window where stop
// left it (kept in memory only), accepting saves the set and reports its
// file name with signalAccept. A contest without a macro file yet is saved
// under the save-as name (the contest list sets "<contest>.json") without
// touching the running contest's set. "Save as" always proposes the contest
// macros folder. GUI thread only.
class ContestMacrosDialog : public CDlgMacrosForModes
{
    Q_OBJECT
public:
    ContestMacrosDialog(const QString &stFileName, QWidget *pParent);
    ~ContestMacrosDialog() override;

    // Empties the set, loads the file as a contest set and refills the table.
    void loadContestMacros(const QString &stFileName);
    // The contest's macro file as given to the last start.
    QString contestFileName() const { return m_stContestFile; }

signals:
    void signalAccept(QString name);

public slots:
    void start(const QString &fileName);
    void stop();
    void accept() override;
    void slotSaveCurrentMacros() override;
    void slotSaveAs(bool bForContest) override;

private:
    QString m_stContestFile;
    QByteArray m_windowGeometry;
    QByteArray m_windowState;
};
