#pragma once

#include <QDialog>

namespace Ui {
class CDlgWorldMapSettings;
}

// The world map's display settings, ini group "EarthScene": side of a spot
// square in pixels, how many spots are kept before a new one is added, and
// whether clicking a highlighted spot tunes to it (non-zero: on).
struct EarthMapSettings
{
    double m_dSpotSize = 5;
    int m_iSpotsLimit = 50;
    int m_iTuneOnClick = 1;

    static QString groupName();
    // Every missing key gives its default. Reading writes nothing.
    static EarthMapSettings load();
    void save() const;
};

// The settings dialog of the world map, opened from the map's gear button.
// It holds the three values while it is open; OK writes them, Close writes
// nothing.
class CDlgWorldMapSettings : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgWorldMapSettings(QWidget *parent = nullptr);
    ~CDlgWorldMapSettings() override;

    double spotSize() const { return m_settings.m_dSpotSize; }
    int spotsLimit() const { return m_settings.m_iSpotsLimit; }
    int tuneOnClick() const { return m_settings.m_iTuneOnClick; }

private slots:
    // Connected by name by the form.
    void on_okButton_clicked();
    void on_edtMaxSpots_valueChanged(double arg1);
    void on_edtSpotSize_valueChanged(double arg1);
    void on_chckTuneOnClick_stateChanged(int arg1);

private:
    Ui::CDlgWorldMapSettings *ui;
    EarthMapSettings m_settings;
};
