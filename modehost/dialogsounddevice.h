#pragma once

#include <QDialog>
#include <QIcon>

#include <memory>
#include <set>

class ComboBoxDelegate;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class SoundDevices;
class SpinBoxDelegate;
namespace Ui {
class DlgSoundDevice;
}

// CDialogSoundDevice: the sound devices of one spectrum window. Lists the
// registry's input and output descriptors (the KiwiSDR pseudo-device left
// out), lets the user choose one of each by its name box and edit its
// sample rate, channel and visibility; the edits are written into the
// registry's descriptors in place (applyTables). Hidden devices are listed
// when they are the current or chosen one, or while "Show only visible" is
// off. Without a registry (null) the tables stay empty.
//
// Threading: GUI thread only. One modal run per object.
class CDialogSoundDevice : public QDialog
{
    Q_OBJECT
public:
    CDialogSoundDevice(SoundDevices *pDevices, QWidget *parent, int currentInput, int currentOutput);
    ~CDialogSoundDevice() override;

    // The descriptor positions chosen in the tables, -1 when none.
    int selectedInput() const { return m_iSelectedInput; }
    int selectedOutput() const { return m_iSelectedOutput; }

    // Writes both tables into the registry's descriptors; false without a
    // registry.
    bool applyTables();

public slots:
    // Applies the tables without closing the dialog.
    void accept() override;
    void slotViewInChanged(QStandardItem *item);
    void slotViewOutChanged(QStandardItem *item);
    // Applies the tables and closes the dialog, accepted when they were
    // applied.
    void slotBtnAccept(bool);
    void slotBtnCancel(bool);
    // Lists all devices, or only the visible ones again, keeping the edits.
    void slotBtnShowHide(bool);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct STable
    {
        bool bInput = true;
        QTableView *pView = nullptr;
        QStandardItemModel *pModel = nullptr;
        ComboBoxDelegate *pRates = nullptr;
        SpinBoxDelegate *pAdjustment = nullptr;
        ComboBoxDelegate *pChannels = nullptr;
        int iCurrent = -1;
        int *pSelected = nullptr;
    };
    void setUpTable(STable &table);
    void fillTable(STable &table);
    void applyTable(const STable &table);
    void retranslate();

    std::unique_ptr<Ui::DlgSoundDevice> m_pUi;
    SoundDevices *m_pDevices;
    int m_iSelectedInput = -1;
    int m_iSelectedOutput = -1;
    const int m_iCurrentInput;
    const int m_iCurrentOutput;
    bool m_bShowAll = false;
    QIcon m_iconChecked;
    QIcon m_iconUnchecked;
    STable m_tableIn;
    STable m_tableOut;
    // Descriptors this run has applied already: a later apply keeps the
    // changed mark an earlier one set (a toggle applies, then the Save).
    std::set<int> m_setApplied;
};
