#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CDlgRttyMSettings;
}

// The settings dialog of the multi-tone modes: a plain value editor. The
// caller fills m_fields, shows the dialog (the widgets take the fields in
// the show event, clamped to their ranges) and, when it is accepted, reads
// m_fields back. m_shown holds what the widgets showed when the dialog
// opened, so that the caller can apply only what the operator changed.
//
// Threading: GUI thread only.
class CDlgRttyMSettings : public QDialog
{
    Q_OBJECT

public:
    struct SFields
    {
        bool bAfc = false;
        bool bInverted = false;
        bool bSquelch = true;
        bool bManualTuning = false;
        int iRxStart = 0; // Hz
        int iTxStart = 0; // Hz
        int iThresholdPosition = 0; // 0..31, 31 the most permissive
        int iBandwidth = 250; // Hz
        int iTonesIdx = 2; // 0..7
        int iMargin = 2; // 1..10
    };

    explicit CDlgRttyMSettings(QWidget *pParent = nullptr);
    ~CDlgRttyMSettings() override;

    SFields m_fields;
    SFields m_shown;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    SFields readWidgets() const;

    std::unique_ptr<Ui::CDlgRttyMSettings> m_pUi;
};
