#pragma once

#include <QWidget>

#include <memory>

class ComboBoxDelegate;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class SoundDevices;
class SpinBoxDelegate;
namespace Ui {
class DlgSoundDevice;
}

// CDlgSoundDevice: the sound device page of the configuration dialog. Lists
// every input and output descriptor of the registry (the KiwiSDR
// pseudo-device left out) and edits their sample rates; accept() writes the
// rates (and adjustments) into the registry's descriptors in place and keeps
// each descriptor's channel and visibility. Its geometry is kept in the ini
// file, group "Sound devices dialog", key "geometry": read when built,
// written when destroyed. Without a registry (null) the tables stay empty.
//
// Threading: GUI thread only.
class CDlgSoundDevice : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgSoundDevice(SoundDevices *pDevices, QWidget *parent = nullptr);
    ~CDlgSoundDevice() override;

public slots:
    // Called by the configuration dialog when the user confirms.
    void accept();
    void slotViewInChanged(QStandardItem *item);
    void slotViewOutChanged(QStandardItem *item);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct STable
    {
        QTableView *pView = nullptr;
        QStandardItemModel *pModel = nullptr;
        ComboBoxDelegate *pRates = nullptr;
        SpinBoxDelegate *pAdjustment = nullptr;
    };
    void fillTable(STable &table, bool bInput);
    void applyTable(const STable &table);
    void retranslate();

    std::unique_ptr<Ui::DlgSoundDevice> m_pUi;
    SoundDevices *m_pDevices;
    STable m_tableIn;
    STable m_tableOut;
};
