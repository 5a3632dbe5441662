#pragma once

#include "logbook/qsodata.h"

#include <QList>
#include <QString>
#include <QWidget>

// The short log in its dock: it follows the call being entered and the
// QSOs being saved. The paged log view itself comes with the log views.
// GUI thread only.
class CQsoStatisticBar : public QWidget
{
    Q_OBJECT
public:
    explicit CQsoStatisticBar(QWidget *parent = nullptr);
    ~CQsoStatisticBar() override;

    QString currentCall() const { return m_stCall; }

public slots:
    void OnCallChanged(QObject *sender, QString stCall);
    void OnContestCallChanged(QObject *sender, QList<QsoData> list);
    void OnLocatorChanged(QObject *sender, QString stCall, QString stLocator);
    void OnNewQSO(QObject *sender, QsoData qso);

private:
    QString m_stCall;
};
