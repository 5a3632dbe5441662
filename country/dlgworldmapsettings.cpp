/*
 * Loads and saves the world map's display settings and lets the user edit them in a dialog. The
 * widgets' change slots write into a working copy, m_settings, and only the OK slot stores that
 * copy.
 */
#include "country/dlgworldmapsettings.h"
#include "ui_dlgworldmapsettings.h"

#include "config/settings.h"

#include <cmath>

void initEarthMapResources();

QString EarthMapSettings::groupName()
{
    return QStringLiteral("EarthScene");
}

EarthMapSettings EarthMapSettings::load()
{
    EarthMapSettings s;
    Settings settings;
    settings.beginGroup(groupName());
    s.m_dSpotSize = settings.value(QStringLiteral("spotSize"), 5.0).toDouble();
    s.m_iSpotsLimit = settings.value(QStringLiteral("spotsLimit"), 50).toInt();
    s.m_iTuneOnClick = settings.value(QStringLiteral("tuneOnClick"), 1).toInt();
    settings.endGroup();
    return s;
}

void EarthMapSettings::save() const
{
    Settings settings;
    settings.beginGroup(groupName());
    settings.setValue(QStringLiteral("spotSize"), m_dSpotSize);
    settings.setValue(QStringLiteral("spotsLimit"), m_iSpotsLimit);
    settings.setValue(QStringLiteral("tuneOnClick"), m_iTuneOnClick);
    settings.endGroup();
}

CDlgWorldMapSettings::CDlgWorldMapSettings(QWidget *parent) : QDialog(parent), ui(new Ui::CDlgWorldMapSettings)
{
    initEarthMapResources();
    ui->setupUi(this);
    // setupUi() has already connected on_okButton_clicked by name, and slots run in connection
    // order, so the values are saved before the dialog is accepted.
    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The widgets are filled from this constant copy because each setValue() may fire a slot that
    // changes m_settings.
    const EarthMapSettings stored = EarthMapSettings::load();
    m_settings = stored;
    ui->edtSpotSize->setValue(stored.m_dSpotSize);
    ui->edtMaxSpots->setValue(stored.m_iSpotsLimit);
    // Checking the box stores its state (2), so OK always writes 0 or 2.
    ui->chckTuneOnClick->setChecked(stored.m_iTuneOnClick != 0);
}

CDlgWorldMapSettings::~CDlgWorldMapSettings()
{
    delete ui;
}

void CDlgWorldMapSettings::on_okButton_clicked()
{
    m_settings.save();
}

void CDlgWorldMapSettings::on_edtMaxSpots_valueChanged(double arg1)
{
    // The spin box delivers a double; rounding instead of truncating turns 49.9999 into 50, not
    // 49.
    m_settings.m_iSpotsLimit = int(std::lround(arg1));
}

void CDlgWorldMapSettings::on_edtSpotSize_valueChanged(double arg1)
{
    m_settings.m_dSpotSize = arg1;
}

void CDlgWorldMapSettings::on_chckTuneOnClick_stateChanged(int arg1)
{
    m_settings.m_iTuneOnClick = arg1;
}
