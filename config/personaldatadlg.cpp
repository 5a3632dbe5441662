/*
 * Fills the form from the page's own record, derives the coordinates from the locator, and reads
 * the form back in accept(). The timer and the end of editing lead to the same slot, which writes
 * to the form's fields only; the record itself changes in accept() alone.
 */
#include "config/personaldatadlg.h"

#include "country/locator.h"
#include "ui_personaldatadlg.h"

#include <QEvent>

static void initConfigResources()
{
    // The pictures live in a static library: register them explicitly.
    Q_INIT_RESOURCE(config);
}

PersonalDataDlg::PersonalDataDlg(const PersonalData &data, QWidget *parent)
    : QWidget(parent), m_personalData(data), m_pUi(new Ui::PersonalDataDialog)
{
    initConfigResources();
    m_pUi->setupUi(this);
    m_pUi->lineEditCall->setValidator(&m_upperCase);
    m_pUi->lineEditLocator->setValidator(&m_upperCase);
    // Filled before the connections are made: otherwise setting the locator would start the timer
    // and replace the stored coordinates with those worked out from the locator.
    fillFields();

    m_locatorTimer.setInterval(kLocatorDelay_ms);
    connect(m_pUi->lineEditLocator, &QLineEdit::textChanged, &m_locatorTimer, qOverload<>(&QTimer::start));
    connect(&m_locatorTimer, &QTimer::timeout, this, &PersonalDataDlg::slotDelayedEditTimer);
    connect(m_pUi->lineEditLocator, &QLineEdit::editingFinished, this, &PersonalDataDlg::slotDelayedEditTimer);
}

PersonalDataDlg::~PersonalDataDlg() = default;

void PersonalDataDlg::fillFields()
{
    m_pUi->lineEditCall->setText(m_personalData.call.toUpper());
    m_pUi->lineEditName->setText(m_personalData.name);
    m_pUi->lineEditQTH->setText(m_personalData.qth);
    m_pUi->lineEditState->setText(m_personalData.state);
    m_pUi->lineEditCnty->setText(m_personalData.cnty);
    m_pUi->lineEditIota->setText(m_personalData.iota);
    m_pUi->lineEditLocator->setText(m_personalData.stLocator);
    m_pUi->lineEditEquipt->setText(m_personalData.equipments);
    m_pUi->lineEditLongitude->setText(QString::number(m_personalData.longitude, 'f', 2));
    m_pUi->lineEditLatitude->setText(QString::number(m_personalData.latitude, 'f', 2));
}

void PersonalDataDlg::slotDelayedEditTimer()
{
    // The timer repeats by itself, so it is stopped here; left running, it would keep overwriting
    // coordinates typed by hand.
    m_locatorTimer.stop();
    const QString stLocator = m_pUi->lineEditLocator->text().trimmed();
    if (stLocator.isEmpty())
        return;
    const GridPosition pos = locatorToGrid(stLocator.toUpper());
    m_pUi->lineEditLatitude->setText(QString::number(pos.dLat, 'g', 6));
    m_pUi->lineEditLongitude->setText(QString::number(pos.dLon, 'g', 6));
}

void PersonalDataDlg::accept()
{
    PersonalData &d = m_personalData;
    d.call = m_pUi->lineEditCall->text().toUpper();
    d.name = m_pUi->lineEditName->text();
    d.qth = m_pUi->lineEditQTH->text();
    d.equipments = m_pUi->lineEditEquipt->text();
    d.state = m_pUi->lineEditState->text();
    d.cnty = m_pUi->lineEditCnty->text();
    d.iota = m_pUi->lineEditIota->text();
    d.stLocator = m_pUi->lineEditLocator->text();
    d.rst = PersonalData::defaultReport();
    // A text that is no number gives 0.
    d.longitude = m_pUi->lineEditLongitude->text().toDouble();
    d.latitude = m_pUi->lineEditLatitude->text().toDouble();
    d.save();
}

void PersonalDataDlg::changeEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange) {
        // Re-applying the form's texts must not cost the operator what is
        // typed: every field keeps its value across the switch.
        const QList<QLineEdit *> lEdits = findChildren<QLineEdit *>();
        QStringList lTexts;
        for (const QLineEdit *pEdit : lEdits)
            lTexts << pEdit->text();
        m_pUi->retranslateUi(this);
        // Only a field whose text changed is set again, since setText() with a different text
        // emits textChanged; for the locator that starts the timer and the coordinates are worked
        // out anew.
        for (int i = 0; i < lEdits.size(); ++i)
            if (lEdits[i]->text() != lTexts[i])
                lEdits[i]->setText(lTexts[i]);
    }
    QWidget::changeEvent(pEvent);
}
