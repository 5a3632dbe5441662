#pragma once

// The settings dialog of a driver library: model, CAT port and its lines,
// the roles of RTS and DTR, a separate PTT port, a WinKey port, the CW
// options and the default modes. The driver hands it a copy of an
// instance's settings and takes the copy back when the operator presses OK.
//
// One form serves every vendor: the FlexRadio values are the form's own,
// and a vendor class passes its title, model label, model table, first
// picture and the few controls that differ (SCatDialogVendor).
//
// On showing, the dialog lists the serial ports (CatPortNames::portInfos)
// and looks for the maker's two USB interfaces: an HID interface (through
// the framework's HID seam), offered as an extra port, and a dual-port
// serial interface, whose two ports it names as the CAT and the PTT port.

#include "catdrivers/framework/catsettings.h"

#include <QDialog>
#include <QString>

#include <memory>

class CCatModelTable;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTimer;

namespace Ui {
class CDlgRigFlexRadio;
}

// What a vendor's dialog changes in the common form. Texts are untranslated
// and translated under the vendor class's name; a null text keeps the form's.
struct SCatDialogVendor
{
    // The vendor class's name: the dialog's object name and the context
    // its texts are translated under.
    const char *pszClassName = nullptr;
    const char *pszTitle = nullptr; // "<vendor> CAT settings"
    const char *pszModelLabel = nullptr; // "<vendor> model"
    // The picture the picture label starts with (the vendor's logo); null
    // or empty: none until a model is chosen.
    const char *pszFirstPicture = nullptr;
    bool bDigShown = false; // "DIG ... is" label and list shown and enabled
    const char *pszDigLabel = nullptr;
    // The PTT port's RTS and DTR lists: choosing the first or the second
    // entry of one selects the same entry of the other.
    bool bPttLinesCoupled = true;
    const char *pszVoiceLabel = nullptr;
    const char *pszVoiceLabelName = nullptr; // object name of that label

    SCatDialogVendor() = default;
    SCatDialogVendor(const char *pszClass, const char *pszTitleText, const char *pszModelText,
                     const char *pszPicture = nullptr)
        : pszClassName(pszClass), pszTitle(pszTitleText), pszModelLabel(pszModelText), pszFirstPicture(pszPicture)
    {
    }
};

// The maker's interfaces as the dialog recognises them.
constexpr quint16 kMakerHidVendorId = 0x0483;
constexpr quint16 kMakerHidProductId = 0xA1DE;
constexpr quint16 kMakerDualVendorId = 0x0403;
constexpr quint16 kMakerDualProductId = 0x6010;
// The manufacturer texts: the HID interface carries the short one; an HID
// device with the long one shows that the dual-port interface is attached.
extern const char *const kMakerShortManufacturer;
extern const char *const kMakerLongManufacturer;

class CDlgRigFlexRadio : public QDialog
{
    Q_OBJECT
public:
    // The FlexRadio dialog over the library's model table.
    explicit CDlgRigFlexRadio(const CCatModelTable &models, QWidget *pParent = nullptr);
    ~CDlgRigFlexRadio() override;

    void setSettings(const SCatDriverSettings &settings) { m_settings = settings; }
    const SCatDriverSettings &settings() const { return m_settings; }
    // The text naming the dual-port interface's CAT and PTT ports; empty
    // when none is attached.
    const QString &portText() const { return m_stPortText; }
    // Runs while two interfaces are attached; null before.
    QTimer *tickTimer() const { return m_pTickTimer; }

signals:
    void dialog_loaded();

public slots:
    void accept() override;
    // Selects the stored ports in the three port lists.
    void doSelection();
    void slotModelChanged(int iIndex);
    void slotTickTimer();
    void init_settings();
    // Gives the typed device path a port number and makes it the CAT port.
    void slotAddDevicePath();

protected:
    CDlgRigFlexRadio(const CCatModelTable &models, const SCatDialogVendor &vendor, QWidget *pParent);
    void showEvent(QShowEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private slots:
    void on_comboPttRts_currentIndexChanged(int index);
    void on_comboPttDtr_currentIndexChanged(int index);

private:
    void applyVendorTexts();
    QString vendorText(const char *pszText) const;
    void detectHidInterface();
    void listSerialPorts();
    // Port boxes wide enough for their device names (after each fill).
    void fitPortBoxes();
    void showInterface(bool bHid);
    void selectPort(QComboBox *pCombo, int iPort);

    std::unique_ptr<Ui::CDlgRigFlexRadio> m_pUi;
    const CCatModelTable &m_models;
    SCatDialogVendor m_vendor;
    SCatDriverSettings m_settings;
    QStandardItemModel *m_pModelItems = nullptr;
    QString m_stPortText;
    QLineEdit *m_pDevicePath = nullptr;
    QString m_stCaption; // the title's suffix; always empty
    QString m_stHidName;
    QString m_stDualName;
    int m_iInterfaces = 0;
    bool m_bDualHidSeen = false;
    int m_iTick = 0;
    QTimer *m_pTickTimer = nullptr;
};

// Runs a settings dialog modally on a copy of the settings: true, with the
// copy updated, when it was accepted.
bool runCatSettingsDialog(CDlgRigFlexRadio &dlg, SCatDriverSettings &settings);

// The same for a vendor dialog class that needs no arguments; a driver
// library's SCatLibrary names it as its settings dialog.
template <class TDialog> bool runCatSettingsDialog(SCatDriverSettings &settings)
{
    TDialog dlg;
    return runCatSettingsDialog(dlg, settings);
}
