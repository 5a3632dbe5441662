/*
 * Moves a QSO between the public strings and the line edits: showEvent fills the edits and accept
 * reads them back, so a cancelled dialog leaves the strings as they were.
 */
#include "plugins/weaksignal/ui/ft8logqsodialog.h"

#include "ui_ft8logqsodialog.h"

FT8V2_LogQSODialog::FT8V2_LogQSODialog(QWidget *parent) : QDialog(parent), ui(new Ui::FT8V2_LogQSODialog)
{
    ui->setupUi(this);
    ui->LabelName->hide();
    ui->EditName->hide();
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
FT8V2_LogQSODialog::~FT8V2_LogQSODialog() = default;

void FT8V2_LogQSODialog::showEvent(QShowEvent *event)
{
    ui->EditHisCall->setText(HisCall);
    // Once: a second show would report every change twice.
    if (!m_CallConnection)
        m_CallConnection =
            connect(ui->EditHisCall, &QLineEdit::textChanged, this, &FT8V2_LogQSODialog::editCallChanged);
    ui->EditHisGrID->setText(HisGrid);
    ui->EditHisReport->setText(ReportReceived);
    ui->EditMyReport->setText(ReportSent);
    ui->EditName->setText(Name);
    QDialog::showEvent(event);
}

void FT8V2_LogQSODialog::accept()
{
    // Stored before the base accept(), which emits finished; WS_HandOffQSO reads these strings in
    // its handler.
    HisCall = ui->EditHisCall->text();
    HisGrid = ui->EditHisGrID->text();
    ReportReceived = ui->EditHisReport->text();
    ReportSent = ui->EditMyReport->text();
    Name = ui->EditName->text();
    QDialog::accept();
}

void FT8V2_LogQSODialog::editCallChanged(QString text)
{
    emit onCallChanged(text);
}
