#pragma once

#include <QDialog>
#include <QFont>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

// The Hellschreiber settings dialog: the two audio frequencies, the
// submode, the receive window's scale, the receive filter width and the
// four transmit fonts with the slot in use and a sample of it. It only
// holds values: the mode copies them in before exec() and out after an
// accepted one. The controls take the values when the dialog is shown.
class CDlgHellSettings : public QDialog
{
    Q_OBJECT

public:
    CDlgHellSettings(QWidget *pParent, int iFontNumber);

    // Slots 0..3 take the font without antialiasing; others are ignored.
    void setSampleFont(int iSlot, QFont font);

    QFont m_fonts[4];
    int m_iFontNumber = 0;
    int m_iFilterWidth = 200;
    double m_dRxFrequency = 1000.0;
    double m_dTxFrequency = 1000.0;
    int m_iScaleIndex = 1;
    int m_iModeIndex = 0;

signals:
    void dialog_loaded();

public slots:
    void accept() override;
    void doSelection();
    void onEditFont();
    void refreshText();

private slots:
    void init_settings();

protected:
    void showEvent(QShowEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    void retranslateUi();

    QLabel *m_pLabelTx, *m_pLabelRx, *m_pLabelMode, *m_pLabelFilter, *m_pLabelFont;
    QDoubleSpinBox *m_pTx, *m_pRx;
    QComboBox *m_pMode;
    QGroupBox *m_pScaleBox, *m_pFontBox;
    QRadioButton *m_pX1, *m_pX2;
    QRadioButton *m_apFontRadio[4];
    QSlider *m_pFilter;
    QPushButton *m_pFontButton;
    QDialogButtonBox *m_pButtons;
};
