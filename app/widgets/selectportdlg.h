#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

// The settings of the serial port that user QML plug-ins reach: port, line
// settings, what RTS and DTR are used for, flow control, whether the device
// is disabled, an azimuth offset and two world-map options. The dialog only
// shows and collects values: the caller fills the public values, runs it
// (each showing fills the editors from them) and, on acceptance, reads them
// back. Ports are listed as "COMn" by the CAT framework's port numbers (ini
// group "CatSerialPorts"), so "COM12" is port 12 on Linux too, each with the
// device behind it; a device path typed in gets the next free number.
// Devices whose system name begins with "NULL_" are never offered. GUI
// thread only.
class SelectPortDlg : public QDialog
{
    Q_OBJECT
public:
    // The text is not used.
    explicit SelectPortDlg(const QString &stText, QWidget *parent = nullptr);
    ~SelectPortDlg() override;

    // Where the ports come from: numbers with their device paths, in
    // order. CatPortNames::availablePorts unless a test installs another
    // (nullptr puts it back).
    using PortLister = QList<QPair<int, QString>> (*)();
    static void setPortLister(PortLister pLister);

    // What the combo boxes offer, index 0 first.
    static const QStringList &baudRates();
    static const QStringList &dataBits();
    static const QStringList &parities();
    static const QStringList &stopBits();
    static const QStringList &rtsUses();
    static const QStringList &dtrUses();

    int m_iPortNr = 0; // n of "COMn"
    int m_iBaudRate = 0; // index into baudRates()
    int m_iDataBits = 0;
    int m_iParity = 0;
    int m_iStopBits = 0;
    int m_iRTS = 0;
    int m_iDTR = 0;
    bool m_bFlowControl = false;
    bool m_bDisabled = false;
    int m_iAzimutOffset = 0; // degrees, -359 to 359
    bool m_bShowMapOptions = false; // shows the three world-map rows
    bool m_bShowMoveTo = false;
    bool m_bShowOffset = false;

signals:
    void dialog_loaded();

public slots:
    // Fills the editors from the values.
    void initData();
    // Reads the editors back into the values, then accepts.
    void accept() override;
    // Gives the typed device path a port number and selects it.
    void slotAddDevicePath();

protected:
    void showEvent(QShowEvent *pEvent) override;

private:
    // Fills the port box, the port iSelected chosen when listed.
    void listPorts(int iSelected);
    QComboBox *addCombo(QGridLayout *pGrid, int iRow, const char *pszLabelName, const QString &stLabel,
                        const char *pszComboName);

    QComboBox *m_pPortNr = nullptr;
    QLineEdit *m_pDevicePath = nullptr;
    QComboBox *m_pBaudRate = nullptr;
    QComboBox *m_pDataBits = nullptr;
    QComboBox *m_pParity = nullptr;
    QComboBox *m_pStopBits = nullptr;
    QComboBox *m_pRTS = nullptr;
    QComboBox *m_pDTR = nullptr;
    QCheckBox *m_pFlow = nullptr;
    QCheckBox *m_pDisabled = nullptr;
    QLabel *m_pLabelShowOffset = nullptr;
    QCheckBox *m_pShowOffset = nullptr;
    QLabel *m_pLabelShowMoveTo = nullptr;
    QCheckBox *m_pShowMoveTo = nullptr;
    QLabel *m_pLabelAzimut = nullptr;
    QSpinBox *m_pAzimut = nullptr;
};
