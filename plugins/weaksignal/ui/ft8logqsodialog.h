#pragma once

// The "Log QSO Dialog": the operator confirms or corrects a finished QSO
// (the other station's call and grid, both reports) before the mode object
// hands it to the host's log; every change of the call goes to the mode at
// once through onCallChanged.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class FT8V2_LogQSODialog;
}

class FT8V2_LogQSODialog : public QDialog
{
    Q_OBJECT

public:
    explicit FT8V2_LogQSODialog(QWidget *parent = nullptr);
    ~FT8V2_LogQSODialog() override;

    QString MyCall;
    QString MyGrid;
    QString ReportSent;
    QString HisCall;
    QString HisGrid;
    QString ReportReceived;
    QString Name;

    std::unique_ptr<Ui::FT8V2_LogQSODialog> ui;

signals:
    void onCallChanged(QString text);

public slots:
    void accept() override;
    void editCallChanged(QString text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QMetaObject::Connection m_CallConnection;
};
