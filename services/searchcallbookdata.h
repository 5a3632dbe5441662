#pragma once

#include <QObject>
#include <QString>

// The callbook client: looks up the call being logged in the online
// callbooks the operator enabled and reports what it finds, field by field.
// The main window connects its signals to the log bar by signature text and
// its test result to the signal hub.
//
// So far no callbook service is built: no settings are read, no look-up is
// started and none of the signals is emitted.
//
// Threading: GUI thread.
class CSearchCallBookData : public QObject
{
    Q_OBJECT
public:
    explicit CSearchCallBookData(QObject *parent = nullptr);
    ~CSearchCallBookData() override;

signals:
    void callBookName(QString name);
    void callBookQTH(QString qth);
    void callBookLocator(QString locator);
    void callBookQslManager(QString qslManager);
    void callBookNotes(QString notes);
    void signalChangeCallBookSettings(bool enabled);
    void signalTestConnectionFinished(QObject *sender, QString _result);

public slots:
    // Re-reads the callbook settings.
    void reLoadSettings();
    // Starts a look-up of the call when it is longer than three characters
    // and a service is enabled.
    void OnCallChanged(QObject *sender, QString call);
};
