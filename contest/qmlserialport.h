#pragma once

#include "contest/qmlfiledialog.h"

#include <QByteArray>
#include <QList>
#include <QSerialPort>

// The bytes a format gives for unsigned 32-bit numbers, as QML plug-ins
// send them to a device: "\r", "\n" and "\t" (backslash and letter) become
// the control characters; an empty format gives the numbers in decimal,
// one after another. Otherwise every "%" starts "%%" or a conversion of
// flags "-+ #0", a width and a "." precision of at most 64 each, and one of
// "diuoxXc", with no more conversions than numbers; the output is what
// printf gives for such a conversion of the number (d and i see it as a
// signed 32-bit value; c the low eight bits). The result is cut at its
// first zero byte. False, with nothing in baOut, for a format outside that.
bool formatSerialNumbers(const QString &stFormat, const QList<quint32> &lNumbers, QByteArray &baOut);

// A serial port for QML plug-ins (KovDialogs 1.0, SerialPort). The plug-in
// names a folder whose "port.ini" holds the settings; openDLG() lets the
// operator choose them in the port settings dialog and opens "COMn" (the
// CAT framework's port numbers, ini group "CatSerialPorts"); bytes go out
// through sendData/sendFormatedData and come in through comDataReady. The
// item also carries a save-file dialog (open/close, as FileSaveDialog) that
// leaves fileUrl empty. Draws nothing; GUI thread only.
class CQmlSerialPort : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    Q_PROPERTY(bool showMoveTo READ showMoveTo NOTIFY showMoveToChanged)
    Q_PROPERTY(bool showOffset READ showOffset NOTIFY showOffsetChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY fileUrlChanged)
    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(int offset_azimut READ offsetAzimut WRITE setOffsetAzimut NOTIFY azimutChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
public:
    // The settings of "port.ini", with their defaults.
    struct SPortSettings
    {
        int iPort = 1;
        int iBaudRate = 2;
        int iDataBits = 1;
        int iParity = 0;
        int iStopBits = 2;
        int iRts = 1;
        int iDtr = 1;
        bool bFlowControl = false;
        bool bDisabled = false;
        int iAzimut = 0;
        bool bShowMoveTo = false;
        bool bShowOffset = false;
    };

    explicit CQmlSerialPort(QQuickItem *parent = nullptr);
    ~CQmlSerialPort() override;

    bool valid() const { return m_core.valid(); }
    bool showMoveTo() const { return m_settings.bShowMoveTo; }
    bool showOffset() const { return m_settings.bShowOffset; }
    QUrl fileUrl() const { return m_fileUrl; }
    QString filename() const { return m_stFilename; }
    void setFilename(const QString &st);
    QString folder() const { return m_stFolder; }
    void setFolder(const QString &st);
    int offsetAzimut() const { return m_settings.iAzimut; }
    void setOffsetAzimut(int i) { m_settings.iAzimut = i; }
    QString title() const { return m_stTitle; }
    void setTitle(const QString &st);
    QStringList nameFilters() const { return m_lNameFilters; }
    void setNameFilters(const QStringList &l);

    const SPortSettings &settings() const { return m_settings; }
    QSerialPort &port() { return m_port; }

    Q_INVOKABLE void openDLG();
    Q_INVOKABLE void sendData(const QByteArray &data);
    Q_INVOKABLE void sendFormatedData(const QString &strFormat, quint32 data);
    Q_INVOKABLE void sendFormatedData(const QString &strFormat, quint32 data, quint32 data1);
    Q_INVOKABLE void sendFormatedData(const QString &strFormat, quint32 data, quint32 data1, quint32 data2);
    Q_INVOKABLE void sendFormatedData(const QString &strFormat, quint32 data, quint32 data1, quint32 data2,
                                      quint32 data3);
    Q_INVOKABLE void sendFormatedData(const QString &strFormat, quint32 data, quint32 data1, quint32 data2,
                                      quint32 data3, quint32 data4);
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void fileUrlChanged();
    void filenameChanged();
    void folderChanged();
    void azimutChanged();
    void titleChanged();
    void nameFiltersChanged();
    void accepted();
    void rejected();
    void comPortError(QString strError);
    void comPortStateChanged(int state);
    void comDataReady(QByteArray data);
    void validChanged();
    void showMoveToChanged();
    void showOffsetChanged();

protected slots:
    virtual void accept();
    virtual void reject();

private slots:
    void handleComError(QSerialPort::SerialPortError serialPortError);
    void slotReadyRead();

private:
    void loadSettings(const QString &stFile);
    void saveSettings(const QString &stFile) const;
    void openPort();
    void sendFormatted(const QString &stFormat, const QList<quint32> &lNumbers);

    QSerialPort m_port;
    SPortSettings m_settings;
    bool m_bLineSetup = false; // the line requests of an open are judged apart
    CFileDialogCore m_core;
    QUrl m_fileUrl;
    QString m_stFilename;
    QString m_stFolder;
    QString m_stTitle;
    QStringList m_lNameFilters;
};

// Registers FileSaveDialog and CQmlSerialPort as the types "FileSaveDialog"
// and "SerialPort" of the QML module KovDialogs 1.0.
void registerKovDialogTypes();
